#include "TolvarStepImage.h"

// SEAM: switches itself on once the depth-chip image update is in the tree.
#if __has_include("TolvarImage.h")
#include "TolvarImage.h"
#define QX_HAVE_TOLVAR_IMAGE 1
#else
#define QX_HAVE_TOLVAR_IMAGE 0
#endif

#if QX_HAVE_TOLVAR_IMAGE
namespace {
class TolvarImageAdapter : public TolvarStepImage {
public:
    TolvarImageAdapter(CFlashAccess* flash, QXDeviceCallback* callback, uint32_t serialNumber,
                       CFirmwarePackage* package)
        : m_image(flash, callback, serialNumber, package) {}
    bool LoadFromFile(const char* path) override { return m_image.LoadFromFile(path); }
    bool Update(bool rectify, bool skipFile204) override {
        return m_image.Update(rectify, skipFile204);
    }

private:
    CTolvarImage m_image;
};
}  // namespace

std::unique_ptr<TolvarStepImage> MakeTolvarStepImage(CFlashAccess* flash,
                                                     QXDeviceCallback* callback,
                                                     uint32_t serialNumber,
                                                     CFirmwarePackage* package) {
    return std::make_unique<TolvarImageAdapter>(flash, callback, serialNumber, package);
}
bool TolvarImageAvailable() {
    return true;
}
#else
std::unique_ptr<TolvarStepImage> MakeTolvarStepImage(CFlashAccess*, QXDeviceCallback*, uint32_t,
                                                     CFirmwarePackage*) {
    return nullptr;
}
bool TolvarImageAvailable() {
    return false;
}
#endif
