#pragma once

#include <deque>
#include <vector>

#include "QXDeviceFixture.h"
#include "QXUVCImpl.h"

// The fields that capture decides without offering them.
struct QXDeviceCaptureTestPeer {
    static bool SyncFrames(const QXDevice& d) { return d.m_syncFrames; }
    static bool BeforeCapture(const QXDevice& d) { return d.m_beforeCapture; }
    static void SetPackedRaw10(QXDevice& d, bool on) { d.m_fwPackedRaw10 = on; }
    static void SetDiscovery(QXDevice& d, bool on) { d.m_fwDiscovery = on; }
};

// The real transport on the simulated bus, with the capture calls it receives on record.
class RecordingTransport : public QXUVC {
public:
    struct OpenCall {
        int32_t stream, node, width, height, frameRate, format;
        bool paired;
    };
    struct Checks {
        int32_t lr, z, third, thirdFormat;
        bool counted;
        int32_t step, zClock;
    };

    std::vector<OpenCall> opens;
    std::vector<Checks> checks;
    std::vector<int32_t> starts;
    int stops = 0;
    int failOpenOf = -1;  // stream whose open fails
    bool failCommands = false;
    // Last-error codes the camera reports, one per read of selector 12, before its own.
    std::deque<uint8_t> lastErrorCodes;
    int lastErrorReads = 0;

    const OpenCall* OpenOf(int32_t stream) const {
        for (const OpenCall& o : opens) {
            if (o.stream == stream) return &o;
        }
        return nullptr;
    }

    bool OpenStream(int32_t stream, int32_t node, int32_t width, int32_t height, int32_t frameRate,
                    int32_t format, bool paired) override {
        opens.push_back({stream, node, width, height, frameRate, format, paired});
        if (stream == failOpenOf) return false;
        return m_inner.OpenStream(stream, node, width, height, frameRate, format, paired);
    }
    bool StartStreaming(int32_t mask) override {
        starts.push_back(mask);
        return m_inner.StartStreaming(mask);
    }
    bool StopStreaming() override {
        ++stops;
        return m_inner.StopStreaming();
    }
    void SetUpFrameChecks(int32_t lr, int32_t z, int32_t third, int32_t thirdFormat, bool counted,
                          int32_t step, int32_t zClock) override {
        checks.push_back({lr, z, third, thirdFormat, counted, step, zClock});
        m_inner.SetUpFrameChecks(lr, z, third, thirdFormat, counted, step, zClock);
    }

    bool OpenStreamAnyNode(int32_t s, int32_t n, int32_t w, int32_t h, int32_t f, int32_t fmt,
                           bool p) override {
        return m_inner.OpenStreamAnyNode(s, n, w, h, f, fmt, p);
    }
    bool Open(int32_t unused, bool lrOnly) override { return m_inner.Open(unused, lrOnly); }
    bool OpenNodes(int32_t lr, int32_t third) override { return m_inner.OpenNodes(lr, third); }
    bool Close() override { return m_inner.Close(); }
    bool IsModeSupported(int32_t s, const StreamMode* m, int32_t n) override {
        return m_inner.IsModeSupported(s, m, n);
    }
    int32_t GetModes(int32_t s, const StreamMode** t, int32_t n) override {
        return m_inner.GetModes(s, t, n);
    }
    bool XURead(uint32_t s, void* d, int32_t* n) override {
        if (s == kLastErrorSelector) {
            ++lastErrorReads;
            if (!lastErrorCodes.empty() && d && n && *n == 1) {
                *static_cast<uint8_t*>(d) = lastErrorCodes.front();
                lastErrorCodes.pop_front();
                return true;
            }
        }
        return m_inner.XURead(s, d, n);
    }
    bool XUWrite(uint32_t s, void* d, int32_t* n) override { return m_inner.XUWrite(s, d, n); }
    bool SendCommand(void* q, void* r) override {
        return !failCommands && m_inner.SendCommand(q, r);
    }
    uint32_t GetNextSequenceNumber() override { return m_inner.GetNextSequenceNumber(); }
    bool SetControl(int32_t s, int32_t t, int32_t m, int32_t v) override {
        return m_inner.SetControl(s, t, m, v);
    }
    bool GetControl(int32_t s, int32_t t, int32_t* m, int32_t* v) override {
        return m_inner.GetControl(s, t, m, v);
    }
    bool QueryControl(int32_t s, int32_t t, int32_t* a, int32_t* b, int32_t* c, int32_t* d,
                      int32_t* f) override {
        return m_inner.QueryControl(s, t, a, b, c, d, f);
    }
    bool GetFrame(int32_t s, uint8_t** d, int32_t* n, double* t1, double* t2,
                  int32_t timeoutMs) override {
        return m_inner.GetFrame(s, d, n, t1, t2, timeoutMs);
    }
    void SetBlock(bool block) override { m_inner.SetBlock(block); }
    bool SetIoctlRetry(int32_t c, int32_t d) override { return m_inner.SetIoctlRetry(c, d); }
    bool GetIoctlRetry(int32_t* c, int32_t* d) override { return m_inner.GetIoctlRetry(c, d); }
    void Reserved(bool flag) override { m_inner.Reserved(flag); }

private:
    static constexpr uint32_t kLastErrorSelector = 12;
    CQXUVC m_inner;
};

// A device on a recording transport over the simulated K520, whose clocks are event driven: the
// reader threads' selects and the start's wait for first frames pass as soon as the camera has
// nothing left to send, and never before, however busy the machine is.
class CaptureTest : public QXDeviceTest {
protected:
    using CapturePeer = QXDeviceCaptureTestPeer;

    CaptureTest() { sim.Clock().SetEventDriven(); }
    ~CaptureTest() override {
        // The device closes its file system through the transport.
        try {
            if (device) device->stopCapture();
        } catch (const std::exception&) {
        }
        device.reset();
    }

    QXDevice& OpenRecorded(bool noSync = false) {
        transport = std::make_unique<RecordingTransport>();
        device = std::make_unique<QXDevice>(transport.get(), noSync, false);
        EXPECT_TRUE(QXDeviceTestPeer::IsOpen(*device));
        Mark();
        return *device;
    }
    // One frame waiting on each enabled stream, so that a stream start sees its first frames.
    void DeliverFirstFrames(uint32_t mask) {
        if (mask & kMaskZ) sim.Stream(kZ).Deliver(1);
        if (mask & kMaskLeftRight) sim.Stream(kLR).Deliver(1);
        if (mask & kMaskThird) sim.Stream(kThird).Deliver(1);
    }
    void Enable(QXDevice& d, uint32_t mask) {
        d.enableZ(mask & kMaskZ);
        d.enableLR(mask & kMaskLeftRight);
        d.enableThird(mask & kMaskThird);
    }

    std::unique_ptr<RecordingTransport> transport;
};
