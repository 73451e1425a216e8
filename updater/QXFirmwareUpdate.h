#pragma once

#include <vector>

#include "KeyBlock.h"
#include "QXDeviceCallback.h"

// Progress display of every long flash transfer: one dot per tick.
class QXFirmwareUpdateCallback : public QXDeviceCallback {
public:
    void tick(int unused) override;
    virtual ~QXFirmwareUpdateCallback();
};

// Result codes of a flashkit run (the process exit status modulo 256).
enum UpdaterResult : int {
    kResultSuccess = 0,
    kResultNothingToUpdate = 101,
    kResultParameter = -1,
    kResultModuleId = -2,
    kResultCamera = -3,
    kResultNotNewer = -5,
    kResultFile = -8,
    kResultUnsupported = -19,
    kResultNoSuchSerial = -20,
    kResultFailed = -10000,
};

// The whole flashkit run: options, log set-up, camera lookup, version rules, confirmation and
// the ISP, firmware and depth-chip steps with the restart. key is the signing authority's key
// block the signature check trusts (the built-in one in the product); backupDirectory is where
// the depth-chip step keeps the camera's data while it rewrites it (null or empty: nowhere).
// Never throws.
int RunFirmwareUpdate(int argc, const char* const* argv, const KeyBlock& key,
                      const char* backupDirectory);

// Prints and logs a hexadecimal dump of a 4096-byte lens-shading table, sixteen bytes a line,
// formatting each piece into message (1024 bytes).
void lsc_dump(char* message, const unsigned char* table);

// Version text to its four fields; fields not read stay 0.
void parse_version_text(const char* text, int* field1, int* field2, int* field3, int* field4);
// "oemId" list text: "oemId", a separator, then numbers separated by ','.
bool parse_oem_id_list(const char* text, std::vector<int>* ids);
