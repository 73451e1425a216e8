// Status word, disparity shift, emitter, stream intent and module type on the simulated
// camera's extension unit.

#include <functional>
#include <vector>

#include "QXDeviceFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST_F(QXDeviceTest, StatusAndDisparityShiftAreLittleEndianWords) {
    QXDevice& d = Open();
    SetSelector(20, {0x07, 0x00, 0x01, 0x80});
    uint32_t status = 0;
    EXPECT_TRUE(d.GetStatus(status));
    EXPECT_EQ(status, 0x80010007u);

    EXPECT_TRUE(d.setDisParityShift(512));
    EXPECT_TRUE(d.setDisParityShift(0));
    ASSERT_EQ(Writes(19).size(), 2u);
    EXPECT_EQ(Writes(19)[0], (Bytes{0x00, 0x02, 0x00, 0x00}));
    SetSelector(19, {0x2C, 0x01, 0, 0});
    uint32_t shift = 0;
    EXPECT_TRUE(d.getDisParityShift(shift));
    EXPECT_EQ(shift, 300u);
}

TEST_F(QXDeviceTest, DisparityShiftIsCheckedByTheLibraryAndByTheCamera) {
    QXDevice& d = Open();
    EXPECT_THROW_TEXT(d.setDisParityShift(513), std::runtime_error,
                      "Disparity shift is out of range!");
    EXPECT_THROW_TEXT(d.setDisParityShift(0xFFFFFFFF), std::runtime_error,
                      "Disparity shift is out of range!");
    EXPECT_EQ(Ioctls(), 0u);

    // The camera takes the value and then reports it out of range.
    camera->XU().ReportAfterWrites(19, 5);
    EXPECT_THROW_TEXT(d.setDisParityShift(100), std::runtime_error,
                      "Disparity shift to set is out of range. The min is 0 and the max is 512.");
    EXPECT_EQ(Selector(19), (Bytes{100, 0, 0, 0}));

    // Another code, or a code that cannot be read, is no refusal.
    camera->XU().ReportAfterWrites(19, 1);
    EXPECT_TRUE(d.setDisParityShift(101));
    camera->XU().ReportAfterWrites(19, 5);
    camera->XU().FailReads(12);
    EXPECT_TRUE(d.setDisParityShift(102));
}

TEST_F(QXDeviceTest, EmitterStateDependsOnTheCaptureState) {
    QXDevice& d = Open();
    struct Case {
        bool capturing;
        bool zEnabled;
        uint8_t byte;
        bool on;
    } cases[] = {
        {false, true, 0x00, true},  {false, false, 0x00, false}, {false, true, 0x04, false},
        {false, false, 0x06, true}, {false, true, 0x01, true},   {false, false, 0x01, false},
        {true, true, 0x06, false},  {true, false, 0x01, true},   {true, true, 0x00, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "capturing " << c.capturing << " Z " << c.zEnabled
                                        << " byte " << int(c.byte));
        QXDeviceTestPeer::SetCapturing(d, false);
        d.enableZ(c.zEnabled);
        QXDeviceTestPeer::SetCapturing(d, c.capturing);
        SetSelector(8, {c.byte});
        bool on = !c.on;
        EXPECT_TRUE(d.getEmitterControl(on));
        EXPECT_EQ(on, c.on);
    }
    EXPECT_TRUE(d.setEmitterControl(0x03));
    EXPECT_EQ(Writes(8).back(), Bytes{0x03});
}

TEST_F(QXDeviceTest, StreamIntentOnlyBeforeCapture) {
    QXDevice& d = Open();
    EXPECT_TRUE(d.SetStreamIntent(0x05));
    EXPECT_EQ(Writes(3), std::vector<Bytes>{Bytes{0x05}});
    SetSelector(3, {0x07});
    uint8_t intent = 0;
    EXPECT_TRUE(d.GetStreamIntent(intent));
    EXPECT_EQ(intent, 0x07);

    QXDeviceTestPeer::SetCapturing(d, true);
    Mark();
    EXPECT_THROW_TEXT(d.SetStreamIntent(1), std::logic_error,
                      "SetStreamIntent can only be called before stream started.");
    EXPECT_THROW_TEXT(d.GetStreamIntent(intent), std::logic_error,
                      "GetStreamIntent can only be called before stream started.");
    EXPECT_EQ(Ioctls(), 0u);

    // A device without a transport refuses the read in the same way.
    QXDevice bare(nullptr, nullptr, -1, false);
    EXPECT_THROW_TEXT(bare.GetStreamIntent(intent), std::logic_error,
                      "GetStreamIntent can only be called before stream started.");
    EXPECT_THROW_TEXT(bare.SetStreamIntent(1), std::runtime_error,
                      "XUWrite failed in QXDevice::SetStreamIntent");
    uint32_t value = 0;
    EXPECT_FALSE(bare.ReadRegister(1, value));
    EXPECT_FALSE(bare.sensorCommand6(1));
    EXPECT_THROW_TEXT(bare.WriteRegister(1, 1), std::runtime_error,
                      "SendCommand failed in QXDevice::WriteRegister");
    EXPECT_EQ(bare.getModuleType(), 0);
}

TEST_F(QXDeviceTest, ModuleTypeIsZeroWhenTheCameraDoesNotAnswer) {
    QXDevice& d = Open();
    SetSelector(24, {4});
    EXPECT_EQ(d.getModuleType(), 4);
    camera->XU().FailReads(24);
    EXPECT_EQ(d.getModuleType(), 0);
}

TEST_F(QXDeviceTest, FailedExtensionUnitTransfersThrowTheirOwnText) {
    QXDevice& d = Open();
    sim.FailIoctlAlways(UVCIOC_CTRL_QUERY, EIO);
    uint32_t u32 = 77;
    uint8_t u8 = 77;
    bool on = true;
    struct Case {
        const char* text;
        std::function<void()> call;
    } cases[] = {
        {"XURead failed QXDevice::GetStatus", [&] { d.GetStatus(u32); }},
        {"XUWrite failed in QXDevice::setDisParityShift", [&] { d.setDisParityShift(1); }},
        {"XURead failed in QXDevice::getDisParityShift", [&] { d.getDisParityShift(u32); }},
        {"XUWrite failed QXDevice::setEmitterControl", [&] { d.setEmitterControl(1); }},
        {"XURead failed QXDevice::getEmitterControl", [&] { d.getEmitterControl(on); }},
        {"XUWrite failed in QXDevice::SetStreamIntent", [&] { d.SetStreamIntent(1); }},
        {"XURead failed in QXDevice::GetStreamIntent", [&] { d.GetStreamIntent(u8); }},
    };
    for (const auto& c : cases) EXPECT_THROW_TEXT(c.call(), std::runtime_error, c.text);
    EXPECT_EQ(u32, 77u);
    EXPECT_EQ(u8, 77);
    EXPECT_TRUE(on);
    EXPECT_EQ(d.getModuleType(), 0);
}

}  // namespace
