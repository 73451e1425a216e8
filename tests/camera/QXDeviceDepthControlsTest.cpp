#include <cstring>
#include <functional>
#include <vector>

#include "CalibFixtures.h"
#include "QXDeviceFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST_F(QXDeviceTest, ZRangeAndUnitsPayloads) {
    QXDevice& d = Open();
    EXPECT_TRUE(d.setMinMaxZ(500, 4000));
    EXPECT_TRUE(d.setZUnits(0x01020304));
    ASSERT_EQ(Writes(5).size(), 1u);
    EXPECT_EQ(Writes(5)[0], (Bytes{0xF4, 0x01, 0xA0, 0x0F}));
    EXPECT_EQ(Writes(4)[0], (Bytes{0x04, 0x03, 0x02, 0x01}));

    uint16_t lo = 0, hi = 0;
    EXPECT_TRUE(d.getMinMaxZ(lo, hi));
    EXPECT_EQ(lo, 500);
    EXPECT_EQ(hi, 4000);
    uint32_t units = 0;
    EXPECT_TRUE(d.getZUnits(units));
    EXPECT_EQ(units, 0x01020304u);
}

TEST_F(QXDeviceTest, OneByteSwitchesReadAnyNonZeroByteAsOn) {
    QXDevice& d = Open();
    d.setLRRectification(true);
    d.setUseEmbeddedFrameCountsThird(false);
    EXPECT_EQ(Writes(7)[0], Bytes{1});
    EXPECT_EQ(Writes(13)[0], Bytes{0});

    bool on = false;
    SetSelector(7, {2});
    EXPECT_TRUE(d.getLRRectification(on));
    EXPECT_TRUE(on);
    SetSelector(13, {0});
    d.getUseEmbeddedFrameCountsThird(on);
    EXPECT_FALSE(on);
    SetSelector(13, {0x80});
    d.getUseEmbeddedFrameCountsThird(on);
    EXPECT_TRUE(on);

    d.setDisparityRT(0xA5);
    EXPECT_EQ(Writes(26)[0], Bytes{0xA5});
    uint8_t rt = 0;
    SetSelector(26, {0x3C});
    d.getDisparityRT(rt);
    EXPECT_EQ(rt, 0x3C);
}

TEST_F(QXDeviceTest, DisparityModePayloadCarriesTheMultiplierUnaligned) {
    QXDevice& d = Open();
    EXPECT_TRUE(d.setDisparityOutputMode(true, 2.0));
    EXPECT_EQ(Writes(6)[0], (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}));
    EXPECT_TRUE(d.setDisparityOutputMode(true, 1.0));
    EXPECT_TRUE(d.setDisparityOutputMode(false, 1000.0));
    EXPECT_EQ(Writes(6)[2], (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x8F, 0x40}));

    bool on = true;
    double multiplier = 0;
    SetSelector(6, {1, 0, 0, 0, 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F});
    EXPECT_TRUE(d.getDisparityOutputMode(on, multiplier));
    EXPECT_TRUE(on);
    EXPECT_EQ(multiplier, 0.1);
}

TEST_F(QXDeviceTest, DisparityMultiplierOutOfRangeIsRefusedBeforeSending) {
    QXDevice& d = Open();
    for (double m : {0.999, 1000.5, -1.0, 0.0 / 0.0}) {
        EXPECT_THROW_TEXT(d.setDisparityOutputMode(false, m), std::runtime_error,
                          "Disparity to set is out of range.");
    }
    EXPECT_EQ(Ioctls(), 0u);
}

TEST_F(QXDeviceTest, DisparityModeActsOnTheCameraErrorCode) {
    QXDevice& d = Open();
    camera->XU().ReportAfterWrites(6, 5);
    EXPECT_THROW_TEXT(d.setDisparityOutputMode(true, 2.0), std::runtime_error,
                      "Disparity to set is out of range.");
    camera->XU().ReportAfterWrites(6, 1);
    EXPECT_THROW_TEXT(d.setDisparityOutputMode(true, 2.0), std::runtime_error,
                      "Disparity cannot be changed wile camera is streaming.");
    camera->XU().ReportAfterWrites(6, 6);
    EXPECT_TRUE(d.setDisparityOutputMode(true, 2.0));
    // An unreadable code is no refusal.
    camera->XU().ReportAfterWrites(6, 5);
    camera->XU().FailReads(12);
    EXPECT_TRUE(d.setDisparityOutputMode(true, 2.0));
    EXPECT_EQ(Writes(6).size(), 4u) << "each setting reached the camera";
}

TEST_F(QXDeviceTest, TolvarConstantsTravelAsCommandsWithTheSequenceInWordOne) {
    QXDevice& d = Open();
    EXPECT_TRUE(d.setTOLVARConstant(161, 5));
    uint32_t value = 0;
    EXPECT_TRUE(d.getTOLVARConstant(161, value));
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(camera->TolvarConstants()[161], 5u);

    const auto commands = sim.Log().CommandsSent();
    ASSERT_EQ(commands.size(), 2u);
    auto word = [](const Bytes& b, size_t i) {
        return uint32_t(b[4 * i]) | uint32_t(b[4 * i + 1]) << 8 | uint32_t(b[4 * i + 2]) << 16 |
               uint32_t(b[4 * i + 3]) << 24;
    };
    EXPECT_EQ(word(commands[0], 0), 0x41u);
    EXPECT_EQ(word(commands[0], 2), 0x10u);
    EXPECT_EQ(word(commands[0], 3), 161u);
    EXPECT_EQ(word(commands[0], 4), 5u);
    EXPECT_EQ(word(commands[1], 0), 0x42u);
    EXPECT_EQ(word(commands[1], 1), word(commands[0], 1) + 1) << "a fresh sequence number";
    EXPECT_EQ(word(commands[1], 2), 0x10u);
    EXPECT_EQ(word(commands[1], 4), 0u);
    for (const Bytes& c : commands) {
        for (size_t i = 5; i < 64; ++i) EXPECT_EQ(word(c, i), 0u);
    }
}

TEST_F(QXDeviceTest, TolvarConstantsIgnoreTheReplyStatus) {
    QXDevice& d = Open();
    camera->Channel().SetHandler(
        0x41, [](qxsim::SimCameraDevice&, qxsim::SimCommandChannel::Exchange& x) {
            x.reply.SetWord(3, 0xE1);
        });
    EXPECT_TRUE(d.setTOLVARConstant(161, 5));
}

TEST_F(QXDeviceTest, DepthAndRecParametersPassThroughInOrder) {
    QXDevice& d = Open();
    const int32_t depth[10] = {1, -2, 3, -4, 5, -6, 7, -8, 9, 0x7FFFFFFF};
    EXPECT_TRUE(d.setDepth(depth));
    const Bytes sent = Writes(10)[0];
    ASSERT_EQ(sent.size(), 40u);
    EXPECT_EQ(Bytes(sent.begin() + 4, sent.begin() + 8), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
    int32_t back[10] = {};
    EXPECT_TRUE(d.getDepth(back));
    EXPECT_EQ(std::memcmp(back, depth, sizeof depth), 0);

    double b[9], c[5], dd[2], e[2];
    for (int i = 0; i < 9; ++i) b[i] = 1.5 * i;
    for (int i = 0; i < 5; ++i) c[i] = -0.25 * i;
    dd[0] = 1e300;
    dd[1] = -0.0;
    e[0] = 3.0;
    e[1] = 4.0;
    EXPECT_TRUE(d.setRecParameters(0xDEADBEEF, b, c, dd, e, 42.0));
    const Bytes rec = Writes(25)[0];
    ASSERT_EQ(rec.size(), 156u);
    EXPECT_EQ(Bytes(rec.begin(), rec.begin() + 4), (Bytes{0xEF, 0xBE, 0xAD, 0xDE}));
    double f;
    std::memcpy(&f, rec.data() + 148, 8);
    EXPECT_EQ(f, 42.0);

    uint32_t first = 0;
    double b2[9], c2[5], d2[2], e2[2], f2 = 0;
    EXPECT_TRUE(d.getRecParameters(first, b2, c2, d2, e2, f2));
    EXPECT_EQ(first, 0xDEADBEEFu);
    EXPECT_EQ(std::memcmp(b2, b, sizeof b), 0);
    EXPECT_EQ(std::memcmp(c2, c, sizeof c), 0);
    EXPECT_EQ(std::memcmp(d2, dd, sizeof dd), 0);
    EXPECT_EQ(std::memcmp(e2, e, sizeof e), 0);
    EXPECT_EQ(f2, 42.0);
}

TEST_F(QXDeviceTest, ResetClosesTheLeftRightNode) {
    QXDevice& d = Open();
    EXPECT_TRUE(d.Reset());
    EXPECT_EQ(Writes(16), (std::vector<Bytes>{Bytes{1}}));
    EXPECT_EQ(camera->Generation(), 1u);
    uint32_t units = 0;
    EXPECT_THROW_TEXT(d.getZUnits(units), std::runtime_error,
                      "XURead failed in QXDevice::getZUnits");
}

// Every depth-processing transfer against a camera that answers nothing.
struct TransferCase {
    const char* text;
    std::function<void(QXDevice&)> call;
};

TEST_F(QXDeviceTest, DepthTransfersThatFailThrowTheirOwnText) {
    QXDevice& d = Open();
    sim.FailIoctlAlways(UVCIOC_CTRL_QUERY, EIO);
    bool b = true;
    uint32_t u = 77;
    uint16_t lo = 77, hi = 77;
    double m = 77;
    uint8_t byte = 77;
    int32_t depth[10] = {};
    double g9[9], g5[5], g2[2], h2[2], f;
    const TransferCase cases[] = {
        {"XUWrite failed in QXDevice::setLRRectification",
         [](QXDevice& x) { x.setLRRectification(true); }},
        {"XURead failed in QXDevice::getLRRectification",
         [&](QXDevice& x) { x.getLRRectification(b); }},
        {"XUWrite failed in QXDevice::setZUnits", [](QXDevice& x) { x.setZUnits(1); }},
        {"XURead failed in QXDevice::getZUnits", [&](QXDevice& x) { x.getZUnits(u); }},
        {"XUWrite failed in QXDevice::setDisparityOutputMode",
         [](QXDevice& x) { x.setDisparityOutputMode(true, 2.0); }},
        {"XURead failed in QXDevice::getDisparityOutputMode",
         [&](QXDevice& x) { x.getDisparityOutputMode(b, m); }},
        {"XUWrite failed in QXDevice::setMinMaxZ", [](QXDevice& x) { x.setMinMaxZ(1, 2); }},
        {"XURead failed in QXDevice::getMinMaxZ", [&](QXDevice& x) { x.getMinMaxZ(lo, hi); }},
        {"SendCommand failed in QXDevice::setTOLVARConstant",
         [](QXDevice& x) { x.setTOLVARConstant(161, 1); }},
        {"SendCommand failed in QXDevice::getTOLVARConstant",
         [&](QXDevice& x) { x.getTOLVARConstant(161, u); }},
        {"XUWrite failed in QXDevice::setUseEmbeddedFrameCountsThird",
         [](QXDevice& x) { x.setUseEmbeddedFrameCountsThird(true); }},
        {"XURead failed in QXDevice::getUseEmbeddedFrameCountsThird",
         [&](QXDevice& x) { x.getUseEmbeddedFrameCountsThird(b); }},
        {"XUWrite failed in QXDevice::setDepth", [&](QXDevice& x) { x.setDepth(depth); }},
        {"XURead failed in QXDevice::getDepth", [&](QXDevice& x) { x.getDepth(depth); }},
        {"XUWrite failed in QXDevice::setRecParameters",
         [&](QXDevice& x) { x.setRecParameters(1, g9, g5, g2, h2, 1.0); }},
        {"XURead failed in QXDevice::getRecParameters",
         [&](QXDevice& x) { x.getRecParameters(u, g9, g5, g2, h2, f); }},
        {"XUWrite failed in QXDevice::setDisparityRT", [](QXDevice& x) { x.setDisparityRT(1); }},
        {"XURead failed in QXDevice::getDisparityRT", [&](QXDevice& x) { x.getDisparityRT(byte); }},
    };
    for (double& v : g9) v = 0;
    for (double& v : g5) v = 0;
    g2[0] = g2[1] = h2[0] = h2[1] = 0;
    for (const TransferCase& c : cases) {
        EXPECT_THROW_TEXT(c.call(d), std::runtime_error, c.text);
    }
    EXPECT_TRUE(b) << "out-parameters are not set by a failed read";
    EXPECT_EQ(u, 77u);
    EXPECT_EQ(lo, 77);
    EXPECT_EQ(m, 77);
    EXPECT_EQ(byte, 77);
    // The reset write is reported as done: the camera may drop off before it answers.
    EXPECT_TRUE(d.Reset());
}

// Calibration regions: the block in bytes 0..2047, extra data from 2048 (serial number first).
class QXDeviceCalibTest : public QXDeviceTest {
protected:
    Bytes Region(uint32_t address) {
        const auto& image = flash->Image();
        return Bytes(image.begin() + address, image.begin() + address + 4096);
    }
};

TEST_F(QXDeviceCalibTest, ReadCalibRectParametersParsesRegionZeroOrSeven) {
    Bytes region = Region(kRegion0);
    ASSERT_TRUE(
        serializeCalibRectParametersToRegion(calibtest::validCalibration(), region.data(), 4096));
    flash->Poke(kRegion0, region.data(), region.size());
    QXDevice& d = Open();
    QXCalibRectParameters p{};
    EXPECT_TRUE(d.readCalibRectParameters(p, false));
    EXPECT_EQ(p.versionNumber, 2u);
    EXPECT_EQ(p.intrinsicsLeft.fx, 600.0f);
    EXPECT_EQ(p.B[0], -58.8f);
    QXCalibRectParameters blank{};
    EXPECT_FALSE(d.readCalibRectParameters(blank, true)) << "region 7 holds no block";
}

TEST_F(QXDeviceCalibTest, ExtraDataReadsFromByte2048) {
    QXDevice& d = Open();
    uint8_t serial[4] = {};
    EXPECT_TRUE(d.readCalibExtraData(serial, 4, false));
    EXPECT_EQ(Bytes(serial, serial + 4), (Bytes{0xC3, 0xB2, 0xA1, 0x00}));

    Bytes big(5000, 0x5A);
    EXPECT_TRUE(d.readCalibExtraData(big.data(), 5000, false));
    const Bytes region = Region(kRegion0);
    EXPECT_EQ(Bytes(big.begin(), big.begin() + 2048), Bytes(region.begin() + 2048, region.end()));
    EXPECT_EQ(big[2048], 0x5A) << "at most 2048 bytes are copied";
}

TEST_F(QXDeviceCalibTest, ExtraDataWriteKeepsTheBlockAndTakesTheEraseCounter) {
    Bytes region = Region(kRegion0);
    ASSERT_TRUE(
        serializeCalibRectParametersToRegion(calibtest::validCalibration(), region.data(), 4096));
    flash->Poke(kRegion0, region.data(), region.size());
    QXDevice& d = Open();
    const uint32_t counterBefore = flash->Word(kRegion0 + 4092);

    Bytes extra(2048);
    for (size_t i = 0; i < extra.size(); ++i) extra[i] = uint8_t(i * 7 + 1);
    EXPECT_TRUE(d.writeCalibExtraData(extra.data(), 2048, false));
    const Bytes after = Region(kRegion0);
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 2048),
              Bytes(region.begin(), region.begin() + 2048));
    EXPECT_EQ(Bytes(after.begin() + 2048, after.begin() + 4092),
              Bytes(extra.begin(), extra.begin() + 2044));
    EXPECT_EQ(flash->Word(kRegion0 + 4092), counterBefore + 1) << "not the caller's last bytes";

    // A short write patches only its own bytes.
    const uint8_t three[3] = {9, 8, 7};
    EXPECT_TRUE(d.writeCalibExtraData(three, 3, true));
    const Bytes seven = Region(kRegion7);
    EXPECT_EQ(Bytes(seven.begin() + 2048, seven.begin() + 2052), (Bytes{9, 8, 7, 0xFF}));
}

TEST_F(QXDeviceCalibTest, FailedRegionReadsHandOnNothingAndWriteNothing) {
    QXDevice& d = Open();
    flash->FailPageReadsFrom(1);
    QXCalibRectParameters p{};
    EXPECT_FALSE(d.readCalibRectParameters(p, false));
    Bytes buffer(16, 0xAB);
    EXPECT_FALSE(d.readCalibExtraData(buffer.data(), 16, false));
    EXPECT_EQ(buffer, Bytes(16, 0xAB));
    const Bytes image = flash->Image();
    EXPECT_FALSE(d.writeCalibExtraData(buffer.data(), 16, false));
    EXPECT_EQ(flash->Count().sectorErases, 0u);
    EXPECT_EQ(flash->Count().pagePrograms, 0u);
    EXPECT_EQ(flash->Image(), image);
}

TEST_F(QXDeviceCalibTest, FailedRegionWriteIsAFailure) {
    QXDevice& d = Open();
    flash->FailPageWritesFrom(1);
    const uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_FALSE(d.writeCalibExtraData(data, 4, false));
}

TEST_F(QXDeviceCalibTest, NegativeLengthsAndMissingFileSystemAreRefused) {
    QXDevice& d = Open();
    uint8_t buffer[4] = {};
    EXPECT_FALSE(d.readCalibExtraData(buffer, -1, false));
    EXPECT_FALSE(d.writeCalibExtraData(buffer, -1, false));
    EXPECT_FALSE(d.readCalibExtraData(nullptr, 4, false));
    EXPECT_EQ(flash->Count().commands, 0u);

    QXDevice noFlash(static_cast<int32_t>(kSerial), false, false, false);
    Mark();
    QXCalibRectParameters p{};
    EXPECT_FALSE(noFlash.readCalibRectParameters(p, false));
    EXPECT_FALSE(noFlash.readCalibExtraData(buffer, 4, false));
    EXPECT_FALSE(noFlash.writeCalibExtraData(buffer, 4, true));
    EXPECT_EQ(Ioctls(), 0u);
}

}  // namespace
