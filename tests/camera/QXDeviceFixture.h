#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "FlashAccess.h"
#include "FlashFileSystem.h"
#include "FrameGrabber.h"
#include "QXDevice.h"
#include "QXDeviceMgr.h"
#include "SimSpiFlash.h"
#include "TransportFixture.h"

// Reaches the state that only capture, a later part of the device, changes, and the fields that
// construction sets without offering them.
struct QXDeviceTestPeer {
    static void SetCapturing(QXDevice& d, bool capturing) { d.m_beforeCapture = !capturing; }
    static QXUVC* Transport(const QXDevice& d) { return d.m_uvc; }
    static bool OwnsUvc(const QXDevice& d) { return d.m_ownsUvc; }
    static bool OwnsFlash(const QXDevice& d) { return d.m_ownsFlash; }
    static bool IsOpen(const QXDevice& d) { return d.m_isOpen; }
    static bool NoSync(const QXDevice& d) { return d.m_noSync; }
    static CFlashAccess* Flash(const QXDevice& d) { return d.m_flashAccess; }
    static CFlashFileSystem* FileSystem(const QXDevice& d) { return d.m_fileSystem; }
    static FrameGrabber* Grabber(const QXDevice& d) { return d.m_frameGrabber; }
    static uint32_t StreamMask(const QXDevice& d) { return d.m_streamMask; }
    static int32_t LRZHeight(const QXDevice& d) { return d.m_lrzHeight; }
    static void LRZ(const QXDevice& d, int32_t* w, int32_t* h, int32_t* fps) {
        *w = d.m_lrzWidth;
        *h = d.m_lrzHeight;
        *fps = d.m_lrzFps;
    }
    static void Third(const QXDevice& d, int32_t* w, int32_t* h, int32_t* fps) {
        *w = d.m_thirdWidth;
        *h = d.m_thirdHeight;
        *fps = d.m_thirdFps;
    }
    struct Flags {
        bool packedRaw10, discovery, powerLine;
        bool operator==(const Flags& o) const {
            return packedRaw10 == o.packedRaw10 && discovery == o.discovery &&
                   powerLine == o.powerLine;
        }
    };
    static Flags FeatureFlags(const QXDevice& d) {
        return {d.m_fwPackedRaw10, d.m_fwDiscovery, d.m_fwPowerLine};
    }
    static void SetFeatureFlags(QXDevice& d, Flags f) {
        d.m_fwPackedRaw10 = f.packedRaw10;
        d.m_fwDiscovery = f.discovery;
        d.m_fwPowerLine = f.powerLine;
    }
    static void Nodes(const QXDevice& d, int32_t* depth, int32_t* lr, int32_t* third) {
        *depth = d.m_depthNode;
        *lr = d.m_lrNode;
        *third = d.m_thirdNode;
    }
    static const char* VersionText(const QXDevice& d) { return d.m_firmwareVersion; }
    static void ClearVersionCache(QXDevice& d) {
        d.m_firmwareVersion[0] = '\0';
        d.m_ispVersion = 0;
    }
    static void SetThirdRow(QXDevice& d, uint32_t index, QXDevice::ThirdModeEntry row) {
        d.m_thirdModes[index] = row;
        if (d.m_thirdModeCount <= index) d.m_thirdModeCount = index + 1;
    }
    static void SetLRZRow(QXDevice& d, uint32_t index, QXDevice::LRZModeEntry row) {
        d.m_lrzModes[index] = row;
        if (d.m_lrzModeCount <= index) d.m_lrzModeCount = index + 1;
    }
};

// Expects statement to throw exactly Type with exactly the text.
#define EXPECT_THROW_TEXT(statement, Type, text)                               \
    do {                                                                       \
        try {                                                                  \
            statement;                                                         \
            ADD_FAILURE() << "no exception from " #statement;                  \
        } catch (const Type& e) {                                              \
            EXPECT_EQ(typeid(e), typeid(Type)) << #statement;                  \
            EXPECT_EQ(std::string(e.what()), std::string(text)) << #statement; \
        } catch (const std::exception& e) {                                    \
            ADD_FAILURE() << #statement " threw another type: " << e.what();   \
        }                                                                      \
    } while (0)

// The simulated K520 (nodes 2, 5, 6 among others, without gaps) with its flash formatted for serial
// kSerial, a fresh camera manager, and a device opened on a transport that it creates itself.
class QXDeviceTest : public TransportTest {
protected:
    static constexpr uint32_t kSerial = 0x00A1B2C3;
    static constexpr uint32_t kRegion0 = 0xA1000;
    static constexpr uint32_t kRegion7 = 0xA6000;

    QXDeviceTest() : flash(qxsim::SimSpiFlash::Install(*camera)) {
        flash->FormatWithSerial(kSerial);
        // The camera manager scans /dev/video nodes up to the first gap.
        sim.AddForeignNode(1, "Integrated Camera: IR");
        sim.AddForeignNode(3, "USB Audio Video");
        // Lookups by node number count nodes whose name only begins with a model prefix, the
        // device list does not: such a node would shift one count against the other.
        sim.RemoveNode(kPrefixOnly);
        sim.AddForeignNode(kPrefixOnly, "USB2.0 HD UVC WebCam");
        m_savedMgr = g_deviceMgr;
        g_deviceMgr = std::make_shared<QXDeviceMgr>();
    }
    ~QXDeviceTest() override { g_deviceMgr = m_savedMgr; }

    // Builds the device (first form, transport created) and forgets what opening it cost.
    QXDevice& Open() {
        device = std::make_unique<QXDevice>(nullptr, false, false);
        EXPECT_TRUE(QXDeviceTestPeer::IsOpen(*device));
        Mark();
        return *device;
    }
    void Mark() {
        sim.Log().Clear();
        flash->ResetCounts();
    }
    // Payloads written to the selector since the mark.
    std::vector<std::vector<uint8_t>> Writes(uint8_t selector) {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& r : sim.Log().XU(selector, qxsim::SimExtensionUnit::kSetCur)) {
            if (r.ok()) out.push_back(r.payload);
        }
        return out;
    }
    // Ioctls of any kind since the mark: zero means nothing reached the camera.
    size_t Ioctls() {
        return sim.Log().Count(
            [](const qxsim::SimRequest& r) { return r.kind == qxsim::SimRequest::Ioctl; });
    }
    std::vector<uint8_t> Selector(uint8_t selector) { return camera->XU().Find(selector)->value; }
    void SetSelector(uint8_t selector, std::vector<uint8_t> value) {
        camera->XU().Find(selector)->value = std::move(value);
    }

    std::shared_ptr<qxsim::SimSpiFlash> flash;
    std::unique_ptr<QXDevice> device;

private:
    std::shared_ptr<QXDeviceMgr> m_savedMgr;
};
