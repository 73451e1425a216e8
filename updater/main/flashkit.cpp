// flashkit: brings the attached depth camera's firmware up to date.
#include "KeyBlock.h"
#include "QXFirmwareUpdate.h"
#include "TolvarImage.h"

int main(int argc, char** argv) {
    return RunFirmwareUpdate(argc, argv, BuiltInKeyBlock(), CTolvarImage::kDefaultBackupDirectory);
}
