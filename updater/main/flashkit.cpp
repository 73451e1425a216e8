// flashkit: brings the attached depth camera's firmware up to date.
#include "KeyBlock.h"
#include "QXFirmwareUpdate.h"
#include "StandardDescriptors.h"
#include "TolvarImage.h"

int main(int argc, char** argv) {
    OpenClosedStandardDescriptors();
    return RunFirmwareUpdate(argc, argv, BuiltInKeyBlock(), CTolvarImage::kDefaultBackupDirectory);
}
