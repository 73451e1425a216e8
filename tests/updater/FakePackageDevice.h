#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "FirmwarePackageDevice.h"

// A camera for the package reader: a 1 MB flash image (erased), version answers, the module-type
// selector, one command reply and the device status, with switches to make each operation fail.
// It records every write-side call so tests can prove that nothing was written.
class FakePackageDevice : public FirmwarePackageDevice {
public:
    FakePackageDevice() : flash(0x100000, 0xFF) { std::memcpy(versionText, "1.0.70.21", 9); }

    void putWord(uint32_t address, uint32_t value) {
        for (int i = 0; i < 4; ++i) flash[address + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    // A formatted file system: the region addresses in superblock words 0..4.
    void formatSuperblock() {
        for (uint32_t w = 0; w < 5; ++w) putWord(0xA0000 + 4 * w, 0xA1000 + 0x1000 * w);
    }

    bool IsOpened() override { return opened; }
    bool ReadVersions(uint8_t* text16, uint32_t* ispVersion) override {
        if (failVersions) return false;
        std::memcpy(text16, versionText, 16);
        *ispVersion = ispVersionWord;
        return true;
    }
    bool ReadPages(uint32_t address, uint8_t* destination, uint32_t pages) override {
        ++pageReads;
        if (failReads || pages == 0 || address + pages * 256ull > flash.size()) return false;
        std::memcpy(destination, &flash[address], pages * 256);
        return true;
    }
    bool EraseSector(uint32_t address) override {
        erasedWithLatch.push_back(latchArmed);
        if (failErase) return false;
        std::memset(&flash[address], 0xFF, 0x1000);
        return true;
    }
    bool SetWriteLatch(bool arm) override {
        latchArmed = arm;
        return true;
    }
    bool ClearWriteLatch() override {
        latchArmed = false;
        return true;
    }
    bool XURead(uint8_t selector, uint8_t* data, uint32_t length) override {
        lastSelector = selector;
        if (failXU || length != 1) return false;
        data[0] = moduleType;
        return true;
    }
    uint32_t GetNextSequenceNumber() override { return ++sequence; }
    bool SendCommand(const uint8_t* request256, uint8_t* reply256) override {
        lastRequest.assign(request256, request256 + 256);
        if (failCommand) return false;
        std::memcpy(reply256, reply, 256);
        return true;
    }
    bool ReadFileSystemInfo(uint32_t* tolvarVersion, uint32_t* oldTolvarVersion,
                            uint8_t* calibrationRegion4096) override {
        if (failFileSystem) return false;
        std::memcpy(tolvarVersion, &flash[0xA0000 + 24], 4);
        std::memcpy(oldTolvarVersion, &flash[0xA0000 + 20], 4);
        std::memcpy(calibrationRegion4096, &flash[0xA1000], 4096);
        return true;
    }
    bool ReadDeviceStatus(uint32_t serialNumber, uint32_t* status) override {
        ++statusReads;
        statusSerial = serialNumber;
        if (throwOnStatus) throw std::runtime_error("QXDevice::QXDevice");
        if (failStatus) return false;
        *status = deviceStatus;
        return true;
    }

    std::vector<uint8_t> flash;
    bool opened = true;
    uint8_t versionText[16] = {};
    uint32_t ispVersionWord = 0x0506;
    uint8_t moduleType = 1;
    uint8_t reply[256] = {};
    uint32_t deviceStatus = 0;
    uint32_t sequence = 0;
    bool failVersions = false, failReads = false, failErase = false, failXU = false;
    bool failCommand = false, failFileSystem = false, failStatus = false, throwOnStatus = false;
    bool latchArmed = false;
    int pageReads = 0, statusReads = 0;
    uint32_t statusSerial = 0;
    uint8_t lastSelector = 0;
    std::vector<uint8_t> lastRequest;
    std::vector<bool> erasedWithLatch;
};
