#pragma once

#include <cstdint>
#include <memory>

class CFlashAccess;
class CFirmwarePackage;
class QXDeviceCallback;

// The depth-chip image as the updater's run drives it: load (from the file or the loaded
// package, digest checked) and rewrite the depth-chip range of the flash.
class TolvarStepImage {
public:
    virtual ~TolvarStepImage() = default;
    virtual bool LoadFromFile(const char* path) = 0;
    virtual bool Update(bool rectify, bool skipFile204) = 0;
};

// SEAM: the depth-chip image update (CTolvarImage, "TolvarImage.h") is built separately. Until
// it is part of the build this returns null and TolvarImageAvailable() is false; the run then
// leaves the depth-chip step out and says so.
std::unique_ptr<TolvarStepImage> MakeTolvarStepImage(CFlashAccess* flash,
                                                     QXDeviceCallback* callback,
                                                     uint32_t serialNumber,
                                                     CFirmwarePackage* package);
bool TolvarImageAvailable();
