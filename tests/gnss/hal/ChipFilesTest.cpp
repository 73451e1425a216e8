// Patch file names, the settings-file header, the 16-bit byte sum, the configuration payload
// builders and the init summary texts.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Hal02_InitSummary.h"
#include "Hal04_PatchFile.h"
#include "Hal15_Revision.h"
#include "HalPatch.h"
#include "HalSettings.h"
#include "PorticoPlatform.h"
#include "TraceCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string Name(uint8_t cpu, uint8_t letter, uint8_t major, uint8_t minor, uint16_t product) {
    char name[HAL_PATCH_NAME_LEN];
    Hal04_00GetPatchFile(name, cpu, letter, major, minor, product);
    return name;
}

class ChipFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv(PORTICO_ENV_PROD_BOOT_MODE);
        unsetenv(PORTICO_ENV_FW_PROD_KEY);
        Hal04_SetMEPatchTypeNextInit(0);
    }
    bool Traced(const std::string& t) const {
        const auto v = m_trace.texts(LBS_OSA_TRACE_MOD_HAL);
        return std::find(v.begin(), v.end(), t) != v.end();
    }
    qxtest::TraceCapture m_trace;
};

TEST_F(ChipFilesTest, PatchFileNamesFollowTheChipIdentity) {
    struct Case {
        uint8_t cpu, letter, major, minor;
        uint16_t product;
        const char* name;
    };
    const Case cases[] = {
        {'M', 'p', 2, 0, 256, "/etc/gnss/firmware/MECPU_COMMON_0x100_GNSS_2.0.ptc"},
        {'M', 'm', 2, 0, 256, ""},
        {'M', 'm', 1, 1, 512, "/etc/gnss/firmware/MECPU_EMER_0x200_GNSS_SPE_1.1.ptc"},
        {'M', 'm', 1, 0, 3431, "InputError"},
        {'M', 'p', 3, 0, 256, "InputError"},
        {'P', 'o', 1, 0, 5, "/etc/gnss/firmware/CONFIG_5_GNSS_1.0.cfg"},
        {'P', 'a', 10, 11, 3431, "/etc/gnss/firmware/CPCPU_APP_0xD67_GNSS_a.b.ptc"},
        {'P', 'f', 2, 0, 5, "/etc/gnss/firmware/CPCPU_SSF_5_GNSS_2.0.ssf"},
        {'P', 'g', 2, 0, 5, "/etc/gnss/firmware/CPCPU_GNCPRAM_5_GNSS_2.0.ptc"},
        {'P', 'h', 2, 0, 5, "/etc/gnss/firmware/CPCPU_GNCSRAM_5_GNSS_2.0.ptc"},
        {'P', 's', 2, 0, 5, "/etc/gnss/firmware/CPCPU_SENS_5_GNSS_2.0.ptc"},
        {'M', 'e', 2, 0, 256, "/etc/gnss/firmware/MECPU_SLIMPE_0x100_GNSS_2.0.ptc"},
        {'M', 'i', 2, 0, 256, "/etc/gnss/firmware/MECPU_SLIMLC_0x100_GNSS_2.0.ptc"},
        {'M', 'f', 2, 0, 256, "/etc/gnss/firmware/MECPU_SSF_0x100_GNSS_2.0.ssf"},
        {'M', 'p', 1, 0, 5, "/etc/gnss/firmware/MECPU_NORM_5_GNSS_1.0.ptc"},
        {'P', 'x', 1, 0, 5, "InputError"},
        {'Q', 'p', 1, 0, 5, "InputError"},
        {'P', 'p', 1, 0, 77, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.name, Name(c.cpu, c.letter, c.major, c.minor, c.product)) << c.name;
    EXPECT_TRUE(Traced("Hal04_00GetPatchFile : Product ID incorrect  4d"));
    EXPECT_EQ(0, Hal04_00GetPatchFile(nullptr, 'P', 'p', 1, 0, 5));
}

TEST_F(ChipFilesTest, ProductionBootKeyAndSlcVariantChangeTheName) {
    setenv(PORTICO_ENV_PROD_BOOT_MODE, "1", 1);
    setenv(PORTICO_ENV_FW_PROD_KEY, "1", 1);
    EXPECT_EQ("/etc/gnss/firmware/CPCPU_SOCFW_5_GNSS_2.0_PROD_p.ptc", Name('P', 'p', 2, 0, 5));
    unsetenv(PORTICO_ENV_PROD_BOOT_MODE);
    unsetenv(PORTICO_ENV_FW_PROD_KEY);
    Hal04_SetMEPatchTypeNextInit(1);
    EXPECT_EQ("/etc/gnss/firmware/CONFIG_0x100_GNSS_SLC_1.0.cfg", Name('P', 'o', 1, 0, 256));
    Hal04_SetMEPatchTypeNextInit(7);
    EXPECT_TRUE(Traced("Hal04_SetMEPatchTypeNextInit : Invalid patch type 7"));
    EXPECT_EQ("/etc/gnss/firmware/CONFIG_0x100_GNSS_SLC_1.0.cfg", Name('P', 'o', 1, 0, 256));
}

TEST_F(ChipFilesTest, ChecksumIsTheByteSum) {
    const uint8_t data[] = {0xFF, 0xFF, 0x01};
    EXPECT_EQ(0x1FF, Hal04_ComputeChecksum(data, 3));
    EXPECT_EQ(0, Hal04_ComputeChecksum(nullptr, 3));
    EXPECT_EQ(0, Hal04_ComputeChecksum(data, 0x10000));  // length taken as u16
    EXPECT_TRUE(Traced("Hal04_ComputeChecksum: data length is zero"));
}

FILE* TempFile(const Bytes& content) {
    FILE* f = tmpfile();
    fwrite(content.data(), 1, content.size(), f);
    rewind(f);
    return f;
}

// A settings file of size bytes whose header is plain (declaring value bytes) or long (declaring
// value 32-bit words).
Bytes Settings(size_t size, bool plain, uint32_t value) {
    Bytes b(size, 0x11);
    if (plain) {
        b[0] = 2;
        b[1] = 0;
        b[2] = 2;
        b[3] = uint8_t(value);
        b[4] = uint8_t(value >> 8);
    } else {
        b[0] = 9;
        for (int i = 0; i < 4; ++i) b[24 + i] = uint8_t(value >> (8 * i));
    }
    return b;
}

Bytes WithStart(Bytes b, uint8_t b0, uint8_t b1, uint8_t b2) {
    b[0] = b0;
    b[1] = b1;
    b[2] = b2;
    return b;
}

TEST_F(ChipFilesTest, SettingsFileLengthCountsTheWholeFileAndNeverPassesItsEnd) {
    struct Case {
        const char* what;
        Bytes file;
        uint32_t length;
    };
    const Case cases[] = {
        {"plain header, 0x1234 bytes from the start", Settings(0x1234, true, 0x1234), 0x1234},
        {"plain header shorter than the file", Settings(0x2000, true, 0x1234), 0x1234},
        {"plain header longer than the file", Settings(0x1000, true, 0x1234), 0},
        {"long header, 128 bytes declared as 32 words", Settings(128, false, 32), 128},
        {"long header shorter than the file", Settings(128, false, 16), 64},
        {"long header one word longer than the file", Settings(128, false, 33), 0},
        {"long header of the 28 bytes it needs", Settings(28, false, 7), 28},
        {"long header whose byte count would overflow", Settings(128, false, 0x40000010), 0},
        {"byte 0 above 2: a long header", WithStart(Settings(64, false, 16), 3, 0, 2), 64},
        {"byte 1 not 0: a long header", WithStart(Settings(64, false, 16), 1, 1, 2), 64},
        {"byte 2 not 2: a long header", WithStart(Settings(64, false, 16), 1, 0, 3), 64},
        {"too short for either header", Bytes{1, 0}, 0},
        {"too short for a long header", Bytes(27, 0x11), 0},
    };
    for (const Case& c : cases) {
        FILE* f = TempFile(c.file);
        EXPECT_EQ(c.length, Hal19_GetSsfFileLength(f)) << c.what;
        EXPECT_EQ(0, ftell(f)) << c.what;  // the download starts at byte 0
        fclose(f);
    }
    EXPECT_EQ(0u, Hal19_GetSsfFileLength(nullptr));
    EXPECT_TRUE(Traced("Hal19_GetSsfFileLength : File Pointer is NULL"));
}

typedef void (*Builder)(const uint8_t*, uint16_t*, uint8_t*);

Bytes Build(Builder b, const uint8_t* block) {
    uint8_t out[HAL_PAYLOAD_MAX];
    uint16_t len = 0;
    b(block, &len, out);
    return Bytes(out, out + len);
}

uint16_t SumOf(const Bytes& p) {
    uint16_t s = 0;
    for (size_t i = 0; i + 2 < p.size(); ++i) s = uint16_t(s + p[i]);
    return s;
}

TEST_F(ChipFilesTest, PayloadBuildersGiveTheirLengthsAndSums) {
    struct Case {
        Builder builder;
        uint8_t flagsAt;
        uint16_t flags;
        size_t length;
    };
    const Case cases[] = {
        {Hal12_TesselX0ConstructPEConfPayload, 0, 0, 4},
        {Hal12_TesselX0ConstructPEConfPayload, 0, 0x000F, 17},
        {Hal12_BrindleConstructPEConfPayload, 0, 0x0001, 8},
        {Hal12_BrindleConstructMEConfPayload, 6, 0, 4},
        {Hal12_BrindleConstructMEConfPayload, 6, 0x01FF, 52},
        {Hal12_VantaConstructPEConfPayload, 0, 0x0002, 5},
        {Hal12_VantaConstructPEConfPayload, 0, 0x0007, 26},
        {Hal12_VantaConstructMEConfPayload, 32, 0x005F, 40},
        {Hal12_VantaConstructMEConfPayload, 32, 0x0020, 4},
    };
    for (const Case& c : cases) {
        uint8_t block[HAL_CHIP_SETTINGS_LEN];
        for (size_t i = 0; i < sizeof block; ++i) block[i] = uint8_t(i + 1);
        block[c.flagsAt] = uint8_t(c.flags);
        block[c.flagsAt + 1] = uint8_t(c.flags >> 8);
        const Bytes p = Build(c.builder, block);
        ASSERT_EQ(c.length, p.size()) << "flags " << c.flags;
        EXPECT_EQ(uint8_t(c.flags), p[0]);
        EXPECT_EQ(uint16_t(p[p.size() - 2] | p[p.size() - 1] << 8), SumOf(p));
    }
    uint8_t vanta[HAL_CHIP_SETTINGS_LEN] = {};
    vanta[32] = 0x20;
    EXPECT_EQ((Bytes{0x20, 0x00, 0x20, 0x00}), Build(Hal12_VantaConstructMEConfPayload, vanta));
}

TEST_F(ChipFilesTest, BrindleMeSectionsCarryWordsLowByteFirst) {
    uint8_t block[HAL_CHIP_SETTINGS_LEN] = {};
    block[6] = 0x03;  // bits 0 and 1
    block[8] = 1;     // TCXO
    block[10] = 0x77;
    block[14] = 0x34;
    block[15] = 0x12;
    const Bytes p = Build(Hal12_BrindleConstructMEConfPayload, block);
    ASSERT_EQ(2u + 4 + 12 + 2, p.size());
    EXPECT_EQ((Bytes{1, 0, 0, 0}), Bytes(p.begin() + 2, p.begin() + 6));
    EXPECT_EQ(0x77, p[6]);
    EXPECT_EQ(0x34, p[9]);
    EXPECT_EQ(0x12, p[10]);
    EXPECT_EQ(0, p[16]);
    EXPECT_EQ(0, p[17]);
}

TEST_F(ChipFilesTest, InitSummaryPrintsRecordedPositionsThenTheClosingBanner) {
    memset(&g_RevisionCntxt, 0, sizeof g_RevisionCntxt);
    g_RevisionCntxt.u32_ProductId = 3431;
    g_RevisionCntxt.u32_RevInfoType = HAL_REV_TYPE_LONG;
    g_RevisionCntxt.u32_PMajor = 1;
    HalInitSummary s{};
    s.u8_Buffers = 9;
    s.u8_Steps = 3;
    s.a_Results[1] = 0;
    s.a_Results[2] = -3;
    Hal02_InitSummaryVanta88(&s);
    const auto lines = m_trace.texts(LBS_OSA_TRACE_MOD_HAL);
    const std::vector<std::string> want = {
        "\n\n *****************  Initialization Summarry for Vanta88 ***************\n",
        "  Revision Number --  1.0 \tProduct ID  -- 3431",
        " Initialization Step  --  Success -- Get Chip buffer success, 9 avaialble buffer ",
        " Initialization Step  --  Success -- Config file --               File name : "
        "/etc/gnss/firmware/CONFIG_0xD67_GNSS_1.0.cfg ",
        " Initialization Step  --  Failure -- Infra  patch --              Err File Open failed -- "
        "File name /etc/gnss/firmware/CPCPU_SOCFW_0xD67_GNSS_1.0.ptc",
        " \n*****************  Initialization Summarry for Vanta88 ***************\n\n",
    };
    EXPECT_EQ(want, lines);
}

TEST_F(ChipFilesTest, FastDownloadReplyShorterThanItsBlockIdIsRefused) {
    memset(&g_RevisionCntxt, 0, sizeof g_RevisionCntxt);
    g_RevisionCntxt.u32_RevInfoType = HAL_REV_TYPE_LONG;
    const uint8_t frame[] = {'z', 'x', 'B', 'P', 'P', 2, 0, 0, ' ', 0, '\n'};
    g_PatchDnldResp = HalPatchDnldResp{};
    Hal19_HandlePatchResp(frame, sizeof frame);
    EXPECT_TRUE(Traced(" Hal19_HandlePatchResp , Incorrect length 11"));
    EXPECT_EQ(0, g_PatchDnldResp.u8_Status);
}

}  // namespace
