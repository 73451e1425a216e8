// Register accesses, the imager and sensor command families and their request words, on the
// simulated camera's command channel.

#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "QXDeviceFixture.h"
#include "SimCommandChannel.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t WordOf(const Bytes& block, size_t index) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | block.at(4 * index + size_t(i));
    return v;
}

// The request words a command carries besides its sequence number.
struct Words {
    uint32_t opcode, parameter, reg, value;
    bool operator==(const Words& o) const {
        return opcode == o.opcode && parameter == o.parameter && reg == o.reg && value == o.value;
    }
};
std::ostream& operator<<(std::ostream& os, const Words& w) {
    return os << std::hex << "{0x" << w.opcode << ", 0x" << w.parameter << ", 0x" << w.reg << ", 0x"
              << w.value << "}";
}

// The device with a camera that also understands the sensor commands: reads answer from the
// register space of word 1, writes store word 4 there, and a status can be forced per target.
class QXDeviceRegistersTest : public QXDeviceTest {
protected:
    static constexpr uint32_t kStatusFailed = 0x20;

    QXDeviceRegistersTest() {
        auto& channel = camera->Channel();
        auto withStatus = [this](qxsim::SimCommandChannel::Handler inner) {
            return [this, inner](qxsim::SimCameraDevice& d, qxsim::SimCommandChannel::Exchange& x) {
                inner(d, x);
                if (failedTargets.count(x.request.Word(1))) x.reply.SetWord(3, kStatusFailed);
            };
        };
        channel.SetHandler(0x11, withStatus(channel.GetHandler(0x11)));
        channel.SetHandler(0x12, withStatus(channel.GetHandler(0x12)));
        channel.SetHandler(
            0x25, withStatus([](qxsim::SimCameraDevice& d, qxsim::SimCommandChannel::Exchange& x) {
                x.reply.SetWord(4, d.Registers(0x2500 + x.request.Word(1))[x.request.Word(3)]);
            }));
        channel.SetHandler(
            0x26, withStatus([](qxsim::SimCameraDevice& d, qxsim::SimCommandChannel::Exchange& x) {
                d.Registers(0x2600 + x.request.Word(1))[x.request.Word(3)] = x.request.Word(4);
            }));
    }

    // The commands sent since the mark; every byte past word 4 must be zero.
    std::vector<Words> Sent() {
        std::vector<Words> out;
        for (const Bytes& b : sim.Log().CommandsSent()) {
            for (size_t i = 5; i < 64; ++i) EXPECT_EQ(WordOf(b, i), 0u) << "word " << i;
            out.push_back({WordOf(b, 0), WordOf(b, 1), WordOf(b, 3), WordOf(b, 4)});
        }
        return out;
    }
    std::vector<uint32_t> Sequences() {
        std::vector<uint32_t> out;
        for (const Bytes& b : sim.Log().CommandsSent()) out.push_back(WordOf(b, 2));
        return out;
    }

    std::set<uint32_t> failedTargets;
};

struct CommandCase {
    const char* name;
    std::function<bool(QXDevice&)> call;
    Words words;
};

TEST_F(QXDeviceRegistersTest, EveryCommandCarriesItsRequestWords) {
    QXDevice& d = Open();
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    const CommandCase cases[] = {
        {"ReadRegister",
         [&](QXDevice& x) { return x.ReadRegister(0x80001234, u32); },
         {0x11, 0x10, 0x80001234, 0}},
        {"WriteRegister",
         [](QXDevice& x) { return x.WriteRegister(0x80001234, 0xDEADBEEF); },
         {0x12, 0x10, 0x80001234, 0xDEADBEEF}},
        {"ReadRegisterThird 8 space",
         [&](QXDevice& x) { return x.ReadRegisterThird(0x000C, u8, true); },
         {0x27, 0x000, 0xC, 0}},
        {"ReadRegisterThird 8 other",
         [&](QXDevice& x) { return x.ReadRegisterThird(0x000C, u8, false); },
         {0x27, 0x001, 0xC, 0}},
        {"ReadRegisterThird 16 other",
         [&](QXDevice& x) { return x.ReadRegisterThird(0x1000, u16, false); },
         {0x27, 0x101, 0x1000, 0}},
        {"ReadRegisterThird 32 space",
         [&](QXDevice& x) { return x.ReadRegisterThird(0x1000, u32, true); },
         {0x27, 0x200, 0x1000, 0}},
        {"WriteRegisterThird 8 other",
         [](QXDevice& x) { return x.WriteRegisterThird(0x20, uint8_t(0xAB), false); },
         {0x28, 0x001, 0x20, 0xAB}},
        {"WriteRegisterThird 16 space",
         [](QXDevice& x) { return x.WriteRegisterThird(0x20, uint16_t(0xABCD), true); },
         {0x28, 0x100, 0x20, 0xABCD}},
        {"WriteRegisterThird 32 other",
         [](QXDevice& x) { return x.WriteRegisterThird(0x20, uint32_t(0x89ABCDEF), false); },
         {0x28, 0x201, 0x20, 0x89ABCDEF}},
        {"writeImagerReg 8 sensor 1",
         [](QXDevice& x) { return x.writeImagerReg(1, 0x3012, uint8_t(0x5A)); },
         {0x12, 0x50011, 0x3012, 0x5A}},
        {"writeImagerReg 8 sensor 2",
         [](QXDevice& x) { return x.writeImagerReg(2, 0x3012, uint8_t(0x5A)); },
         {0x12, 0x40011, 0x3012, 0x5A}},
        {"writeImagerReg 8 Third",
         [](QXDevice& x) { return x.writeImagerReg(16, 0xFFFF, uint8_t(0xFF)); },
         {0x12, 0x110011, 0xFFFF, 0xFF}},
        {"writeImagerReg 16 Third",
         [](QXDevice& x) { return x.writeImagerReg(16, 0x0102, uint16_t(0xFFEE)); },
         {0x12, 0x210011, 0x0102, 0xFFEE}},
        {"writeImagerReg 32 Third",
         [](QXDevice& x) { return x.writeImagerReg(16, 0x0102, uint32_t(0xFFEEDDCC)); },
         {0x12, 0x310011, 0x0102, 0xFFEEDDCC}},
        {"readImagerReg 8 sensor 1",
         [&](QXDevice& x) { return x.readImagerReg(1, 0x3000, u8); },
         {0x11, 0x50011, 0x3000, 0}},
        {"readImagerReg 8 sensor 2",
         [&](QXDevice& x) { return x.readImagerReg(2, 0x3000, u8); },
         {0x11, 0x40011, 0x3000, 0}},
        {"readImagerReg 8 Third",
         [&](QXDevice& x) { return x.readImagerReg(16, 0x3000, u8); },
         {0x11, 0x110011, 0x3000, 0}},
        {"readImagerReg 16 Third",
         [&](QXDevice& x) { return x.readImagerReg(16, 0x3000, u16); },
         {0x11, 0x210011, 0x3000, 0}},
        {"readImagerReg 32 Third",
         [&](QXDevice& x) { return x.readImagerReg(16, 0x3000, u32); },
         {0x11, 0x310011, 0x3000, 0}},
        {"readSensorRegister",
         [&](QXDevice& x) { return x.readSensorRegister(1, 0x3012, u16); },
         {0x25, 1, 0x3012, 0}},
        {"writeSensorRegister imager 1",
         [](QXDevice& x) { return x.writeSensorRegister(1, 0x3012, 0x0100); },
         {0x26, 0x101, 0x3012, 0x100}},
        {"writeSensorRegister imager 0",
         [](QXDevice& x) { return x.writeSensorRegister(0, 0xFFFF, 0xFFFF); },
         {0x26, 0x100, 0xFFFF, 0xFFFF}},
        {"sensorCommand2",
         [](QXDevice& x) { return x.sensorCommand2(0, 0x1234); },
         {0x26, 0x200, 0x1234, 0}},
        {"sensorCommand3",
         [](QXDevice& x) { return x.sensorCommand3(1, 0xFFFF); },
         {0x26, 0x301, 0xFFFF, 0}},
        {"sensorCommand5",
         [](QXDevice& x) { return x.sensorCommand5(0xAB); },
         {0x26, 0x500, 0, 0xAB}},
        {"sensorCommand6",
         [](QXDevice& x) { return x.sensorCommand6(0x01); },
         {0x26, 0x600, 0, 0x01}},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        Mark();
        EXPECT_TRUE(c.call(d));
        const std::vector<Words> sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], c.words);
    }
}

TEST_F(QXDeviceRegistersTest, ReadsHandBackTheLowBitsOfTheReplyValue) {
    QXDevice& d = Open();
    camera->Registers(0x10)[0x4000] = 0xCAFEF00D;
    camera->Registers(0x50011)[0x3000] = 0x1234;
    camera->Registers(0x210011)[0x3000] = 0xABCD1234;
    camera->Registers(0x2501)[0x3012] = 0x00017777;
    camera->ThirdRegisters()[0x000C] = 0x11223344;

    uint32_t u32 = 0;
    EXPECT_TRUE(d.ReadRegister(0x4000, u32));
    EXPECT_EQ(u32, 0xCAFEF00Du);
    uint8_t u8 = 0;
    EXPECT_TRUE(d.readImagerReg(1, 0x3000, u8));
    EXPECT_EQ(u8, 0x34);
    uint16_t u16 = 0;
    EXPECT_TRUE(d.readImagerReg(16, 0x3000, u16));
    EXPECT_EQ(u16, 0x1234);
    EXPECT_TRUE(d.readSensorRegister(1, 0x3012, u16));
    EXPECT_EQ(u16, 0x7777);
    EXPECT_TRUE(d.ReadRegisterThird(0x000C, u8, true));
    EXPECT_EQ(u8, 0x44);
    EXPECT_TRUE(d.ReadRegisterThird(0x000C, u16, true));
    EXPECT_EQ(u16, 0x3344);
    EXPECT_TRUE(d.ReadRegisterThird(0x000C, u32, false));
    EXPECT_EQ(u32, 0x11223344u);

    // Writes land where the reads find them.
    EXPECT_TRUE(d.WriteRegister(0x4004, 7));
    EXPECT_EQ(camera->Registers(0x10)[0x4004], 7u);
    EXPECT_TRUE(d.writeSensorRegister(0, 0x301A, 0x10D8));
    EXPECT_EQ(camera->Registers(0x2600 + 0x100)[0x301A], 0x10D8u);
}

TEST_F(QXDeviceRegistersTest, EveryRequestTakesAFreshSequenceNumber) {
    QXDevice& d = Open();
    uint32_t u32 = 0;
    d.ReadRegister(1, u32);
    d.WriteRegister(1, 2);
    d.writeImagerReg(17, 0x3000, uint8_t(1));
    d.sensorCommand5(1);
    const std::vector<uint32_t> sequences = Sequences();
    ASSERT_EQ(sequences.size(), 6u);
    EXPECT_EQ(std::set<uint32_t>(sequences.begin(), sequences.end()).size(), 6u);
}

// Sensors 3 and 17 write every imager in turn and report a failure of any as false.
TEST_F(QXDeviceRegistersTest, ImagerWritesFanOutToEveryTarget) {
    QXDevice& d = Open();
    struct Case {
        int32_t sensor;
        std::set<uint32_t> failing;
        bool result;
        std::vector<uint32_t> targets;
    } cases[] = {
        {3, {}, true, {0x50011, 0x40011}},
        {3, {0x50011}, false, {0x50011, 0x40011}},
        {3, {0x40011}, false, {0x50011, 0x40011}},
        {17, {}, true, {0x50011, 0x40011, 0x110011}},
        {17, {0x110011}, false, {0x50011, 0x40011, 0x110011}},
        {17, {0x50011, 0x40011}, false, {0x50011, 0x40011, 0x110011}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "sensor " << c.sensor << " failing " << c.failing.size());
        failedTargets = c.failing;
        Mark();
        bool result = !c.result;
        EXPECT_NO_THROW(result = d.writeImagerReg(c.sensor, 0x301A, uint8_t(0x42)));
        EXPECT_EQ(result, c.result);
        std::vector<uint32_t> targets;
        for (const Words& w : Sent()) {
            EXPECT_EQ(w.opcode, 0x12u);
            EXPECT_EQ(w.reg, 0x301Au);
            EXPECT_EQ(w.value, 0x42u);
            targets.push_back(w.parameter);
        }
        EXPECT_EQ(targets, c.targets);
    }
}

TEST_F(QXDeviceRegistersTest, BadSensorsAreRefusedBeforeAnythingIsSent) {
    QXDevice& d = Open();
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    struct Case {
        const char* text;
        std::function<void()> call;
    } cases[] = {
        {"Bad sensor targeted in QXDevice::writeImagerReg One",
         [&] { d.writeImagerReg(4, 0, uint8_t(0)); }},
        {"Bad sensor targeted in QXDevice::writeImagerReg One",
         [&] { d.writeImagerReg(0, 0, uint8_t(0)); }},
        {"Bad sensor targeted in QXDevice::writeImagerReg One",
         [&] { d.writeImagerReg(-1, 0, uint8_t(0)); }},
        {"Bad sensor targeted in QXDevice::writeImagerReg Two",
         [&] { d.writeImagerReg(1, 0, uint16_t(0)); }},
        {"Bad sensor targeted in QXDevice::writeImagerReg Two",
         [&] { d.writeImagerReg(17, 0, uint16_t(0)); }},
        {"Bad sensor targeted in QXDevice::writeImagerReg Three",
         [&] { d.writeImagerReg(3, 0, uint32_t(0)); }},
        {"Bad sensor targeted in QXDevice::readImagerReg One", [&] { d.readImagerReg(3, 0, u8); }},
        {"Bad sensor targeted in QXDevice::readImagerReg One", [&] { d.readImagerReg(17, 0, u8); }},
        {"Bad sensor targeted in QXDevice::readImagerReg Two", [&] { d.readImagerReg(2, 0, u16); }},
        {"Bad sensor targeted in QXDevice::readImagerReg Three",
         [&] { d.readImagerReg(1, 0, u32); }},
    };
    for (const auto& c : cases) EXPECT_THROW_TEXT(c.call(), std::invalid_argument, c.text);
    EXPECT_EQ(Ioctls(), 0u);
}

// A single imager that does not report the command done is an error; its read value is kept.
TEST_F(QXDeviceRegistersTest, ImagerCommandsThatAreNotDoneThrow) {
    QXDevice& d = Open();
    failedTargets = {0x50011, 0x210011, 0x310011};
    camera->Registers(0x50011)[0x20] = 0x99;
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    EXPECT_THROW_TEXT(d.writeImagerReg(1, 0x10, uint8_t(1)), std::runtime_error,
                      "SendCommand failed QXDevice::writeImagerReg One");
    EXPECT_THROW_TEXT(d.writeImagerReg(16, 0x10, uint16_t(1)), std::runtime_error,
                      "SendCommand failed QXDevice::writeImagerReg two");
    EXPECT_THROW_TEXT(d.writeImagerReg(16, 0x10, uint32_t(1)), std::runtime_error,
                      "SendCommand failed QXDevice::writeImagerReg Three");
    EXPECT_THROW_TEXT(d.readImagerReg(1, 0x20, u8), std::runtime_error,
                      "SendCommand failed QXDevice::readImagerReg One");
    EXPECT_EQ(u8, 0x99);
    EXPECT_THROW_TEXT(d.readImagerReg(16, 0x10, u16), std::runtime_error,
                      "SendCommand failed QXDevice::readImagerReg Two");
    EXPECT_THROW_TEXT(d.readImagerReg(16, 0x10, u32), std::runtime_error,
                      "SendCommand failed QXDevice::readImagerReg Three");
    // The device registers do not look at the status.
    failedTargets = {0x10};
    EXPECT_TRUE(d.ReadRegister(0x10, u32));
    EXPECT_TRUE(d.WriteRegister(0x10, 1));
}

TEST_F(QXDeviceRegistersTest, SensorCommandsReportFailuresAsFalse) {
    QXDevice& d = Open();
    uint16_t u16 = 0x5555;
    // Imagers above 1 do not exist: nothing is sent.
    EXPECT_FALSE(d.writeSensorRegister(2, 0x3012, 0x100));
    EXPECT_FALSE(d.sensorCommand2(2, 1));
    EXPECT_FALSE(d.sensorCommand3(0xFFFF, 1));
    EXPECT_FALSE(d.readSensorRegister(2, 0x3012, u16));
    EXPECT_EQ(u16, 0x5555);
    EXPECT_EQ(Ioctls(), 0u);

    // A camera that does not report the command done.
    failedTargets = {0x001, 0x101, 0x200, 0x301, 0x500, 0x600};
    camera->Registers(0x2501)[0x3012] = 0xBEEF;
    EXPECT_FALSE(d.readSensorRegister(1, 0x3012, u16));
    EXPECT_EQ(u16, 0xBEEF) << "stored whenever the request was sent";
    EXPECT_FALSE(d.writeSensorRegister(1, 0x3012, 0x100));
    EXPECT_FALSE(d.sensorCommand2(0, 1));
    EXPECT_FALSE(d.sensorCommand3(1, 1));
    EXPECT_FALSE(d.sensorCommand5(1));
    EXPECT_FALSE(d.sensorCommand6(1));
    EXPECT_EQ(Sent().size(), 6u);
}

TEST_F(QXDeviceRegistersTest, FailedTransfersAreFalseForReadsAndThrowForWrites) {
    QXDevice& d = Open();
    sim.FailIoctlAlways(UVCIOC_CTRL_QUERY, EIO);
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    EXPECT_FALSE(d.ReadRegister(1, u32));
    EXPECT_FALSE(d.ReadRegisterThird(1, u8, true));
    EXPECT_FALSE(d.ReadRegisterThird(1, u16, true));
    EXPECT_FALSE(d.ReadRegisterThird(1, u32, true));
    EXPECT_FALSE(d.readSensorRegister(0, 1, u16));
    EXPECT_FALSE(d.writeSensorRegister(0, 1, 1));
    EXPECT_FALSE(d.sensorCommand5(1));
    EXPECT_FALSE(d.writeImagerReg(3, 1, uint8_t(1)));
    EXPECT_THROW_TEXT(d.WriteRegister(1, 1), std::runtime_error,
                      "SendCommand failed in QXDevice::WriteRegister");
    for (int width = 0; width < 3; ++width) {
        EXPECT_THROW_TEXT(width == 0   ? d.WriteRegisterThird(1, uint8_t(1), true)
                          : width == 1 ? d.WriteRegisterThird(1, uint16_t(1), true)
                                       : d.WriteRegisterThird(1, uint32_t(1), true),
                          std::runtime_error, "SendCommand failed in QXDevice::WriteRegisterThird");
    }
    EXPECT_THROW_TEXT(d.writeImagerReg(2, 1, uint8_t(1)), std::runtime_error,
                      "SendCommand failed QXDevice::writeImagerReg One");
    EXPECT_THROW_TEXT(d.readImagerReg(16, 1, u32), std::runtime_error,
                      "SendCommand failed QXDevice::readImagerReg Three");
}

}  // namespace
