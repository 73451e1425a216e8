// What GNM derives from its configuration records: the LSIM user and platform records, the
// getters other parts read, the texts a client may set, the XO type and the cache size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TraceCapture.h"
#include "gnm03HwStatus.h"
#include "gnm30Config.h"
#include "gnm31UserCfg.h"
#include "gnm32PltfmCfg.h"
#include "gnm32PosCacheFileSz.h"
#include "gnm34TaTraceCfg.h"

namespace {

class GnmConfigRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, 0x1F};
        LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
        Gnm31_01SetDefaultUserCfg(&m_user);
    }
    bool Traced(const std::string& text) const {
        const auto t = m_trace.texts(LBS_OSA_TRACE_MOD_GNM);
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    GnmLsimUserCfg Lsim() const {
        GnmLsimUserCfg out;
        memset(&out, 0xEE, sizeof out);
        Gnm31_07BuildLsimUserCfg(&m_user, &out);
        return out;
    }

    qxtest::TraceCapture m_trace;
    GnmUsrConfig m_user;
};

TEST_F(GnmConfigRecordsTest, LsimCapabilityBitsFollowTheUserRecord) {
    struct Case {
        const char* what;
        std::function<void(GnmUsrConfig&)> change;
        uint32_t caps;
    };
    const Case cases[] = {
        // Defaults: GNSS enabled, MO and MT sessions, the control plane's semi-automatic session.
        {"defaults", [](GnmUsrConfig&) {}, 0x080C1},
        {"GNSS disabled", [](GnmUsrConfig& u) { u.u32_ConfigMask &= ~0x800u; }, 0x080C0},
        {"user plane with the default SUPL mask",
         [](GnmUsrConfig& u) { u.u32_ConfigMask |= 0x001; }, 0x0ACCF},
        {"user plane, multi-session, SHA1 override, MO triggered",
         [](GnmUsrConfig& u) {
             u.u32_ConfigMask |= 0x001;
             u.u32_SuplMask = 0xC1;
         },
         0x092C9},
        {"SUPL bits without the user plane", [](GnmUsrConfig& u) { u.u32_SuplMask = 0xFF; },
         0x080C1},
        {"fine time assistance", [](GnmUsrConfig& u) { u.u32_CpMask = 0x3; }, 0x081C1},
        {"control-plane group not set",
         [](GnmUsrConfig& u) {
             u.u32_CpMask = 0x3;
             u.u32_SectionMask &= ~0x040u;
         },
         0x000C1},
        {"control plane, preference, aiding",
         [](GnmUsrConfig& u) { u.u32_ConfigMask |= 0x002 | 0x004 | 0x020 | 0x040 | 0x080; },
         0x3C0F1},
        {"sensors, hot start and position ready are not carried",
         [](GnmUsrConfig& u) { u.u32_ConfigMask |= 0x100 | 0x200 | 0x400; }, 0x080C1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gnm31_01SetDefaultUserCfg(&m_user);
        c.change(m_user);
        EXPECT_EQ(Lsim().u32_Capabilities, c.caps);
    }
}

TEST_F(GnmConfigRecordsTest, LsimUserRecordCarriesServersTimersAndTheTable) {
    GnmSlpEntry& sim1 = m_user.a_SimSlp[0];
    sim1.u8_SimId = 7;
    sim1.u32_AddressType = 2;
    strcpy(sim1.a_Address, "supl.example.org");
    memcpy(sim1.a_Address + 17, "tail", 4);  // beyond the length and its end
    sim1.u8_AddressLength = 16;
    sim1.u16_Port = 7275;
    GnmSlpEntry& sim2 = m_user.a_SimSlp[1];
    sim2.u8_SimId = 2;
    sim2.u32_AddressType = 4;  // a form LSIM does not know
    strcpy(sim2.a_Address, "ignored");
    sim2.u8_AddressLength = 7;
    sim2.u16_Port = 99;
    m_user.wlanSlp.u8_SimId = 5;
    m_user.wlanSlp.u32_AddressType = 1;
    strcpy(m_user.wlanSlp.a_Address, "10.0.0.1");
    m_user.wlanSlp.u8_AddressLength = 8;
    m_user.wlanSlp.u16_Port = 7276;
    m_user.a_SimEslp[3].u8_SimId = 9;
    strcpy(m_user.a_SimEslp[3].a_Addresses, "e1;e2;");
    m_user.u8_SuplUt2 = 11;
    m_user.u8_SuplUt3 = 12;
    m_user.u16_NotificationTimeout = 30;
    for (int r = 0; r < 6; ++r)
        for (int s = 0; s < 5; ++s) m_user.a_Constellations[r][s] = uint8_t(10 * r + s);

    GnmLsimUserCfg l = Lsim();
    EXPECT_EQ(l.a_SimServers[0].u8_SimId, 7);
    EXPECT_EQ(l.a_SimServers[0].i32_AddressType, 2);
    EXPECT_EQ(std::string(l.a_SimServers[0].a_Address, 256),
              std::string("supl.example.org") + std::string(240, '\0'));
    EXPECT_EQ(l.a_SimServers[0].u16_Port, 7275);
    EXPECT_EQ(l.a_SimServers[1].u8_SimId, 2);
    EXPECT_EQ(l.a_SimServers[1].i32_AddressType, 0);
    EXPECT_EQ(l.a_SimServers[1].a_Address[0], '\0');
    EXPECT_EQ(l.a_SimServers[1].u16_Port, 0);
    EXPECT_EQ(l.wlanServer.u8_SimId, 0xFF) << "the WLAN entry is named by 0xFF";
    EXPECT_EQ(l.wlanServer.i32_AddressType, 1);
    EXPECT_STREQ(l.wlanServer.a_Address, "10.0.0.1");
    EXPECT_EQ(l.wlanServer.u16_Port, 7276);
    EXPECT_STREQ(l.a_PlatformVersion, "Arvex GNSS HSW version 7.11");
    EXPECT_EQ(l.i32_PrefPosMethod, 2);
    // Default SUPL set mask 0x03: intervals but no UT timers.
    EXPECT_EQ(l.i32_MinReportInterval, 30);
    EXPECT_EQ(l.i32_MaxReportInterval, 3600);
    EXPECT_EQ(l.u8_Ut2, 0);
    EXPECT_EQ(l.u8_Ut3, 0);
    EXPECT_EQ(l.a_WhiteLists[3].u8_SimId, 9);
    EXPECT_EQ(l.a_WhiteLists[3].a_Addresses[0][0], '\0') << "addresses stay empty";
    EXPECT_EQ(l.u16_NotificationTimeout, 0) << "not marked as set";
    EXPECT_EQ(memcmp(l.a_Constellations, m_user.a_Constellations, 30), 0)
        << "the record's own row order, GALILEO fifth and BEIDOU sixth";
    const std::vector<uint8_t> reserved(l.a_Reserved, l.a_Reserved + 20);
    EXPECT_EQ(reserved, std::vector<uint8_t>(20, 0));

    m_user.u32_SuplSetMask = 0x40;
    m_user.u32_SectionMask |= 0x100;
    m_user.u32_SuplPrefPosMethod = 7;
    l = Lsim();
    EXPECT_EQ(l.u8_Ut2, 11);
    EXPECT_EQ(l.u8_Ut3, 12);
    EXPECT_EQ(l.i32_MinReportInterval, 0);
    EXPECT_EQ(l.u16_NotificationTimeout, 30);
    EXPECT_EQ(l.i32_PrefPosMethod, 3);
    m_user.u32_SectionMask &= ~0x020u;
    EXPECT_EQ(Lsim().u8_Ut2, 0) << "the SUPL group is not set";
}

TEST_F(GnmConfigRecordsTest, LsimPlatformRecordReordersTheConstellations) {
    GnmPltfmConfig p;
    Gnm32_01SetDefaultPltfmCfg(&p);
    // File order GPS, GLONASS, BEIDOU, GALILEO, SBAS, QZSS.
    for (uint16_t i = 0; i < 6; ++i) {
        p.cfg.msa.a_Items[i] = uint16_t(0x100 + i);
        p.cfg.msb.a_Items[i] = uint16_t(0x200 + i);
    }
    p.cfg.msa.u8_Common = 0xF4;
    memset(p.cfg.a_NvDir, 'n', sizeof p.cfg.a_NvDir);  // no end within the field
    GnmLsimPltfmCfg l;
    memset(&l, 0xEE, sizeof l);
    Gnm32_15BuildLsimPltfmCfg(&p, &l);
    EXPECT_EQ(l.u16_MsaCommon, 0xF4);
    EXPECT_EQ(l.u16_MsbCommon, 0x07);
    // LSIM's order GPS, GLONASS, BEIDOU, SBAS, QZSS, GALILEO.
    const uint16_t msa[6] = {0x100, 0x101, 0x102, 0x104, 0x105, 0x103};
    const uint16_t msb[6] = {0x200, 0x201, 0x202, 0x204, 0x205, 0x203};
    EXPECT_EQ(memcmp(l.a_MsaItems, msa, sizeof msa), 0);
    EXPECT_EQ(memcmp(l.a_MsbItems, msb, sizeof msb), 0);
    EXPECT_EQ(std::string(l.a_NvDir), std::string(243, 'n'));
}

TEST_F(GnmConfigRecordsTest, GettersReadTheUserRecord) {
    Gnm31_01SetDefaultUserCfg(&g_UsrConfig);
    EXPECT_TRUE(Gnm30_20GetConfigEle(0x800));
    EXPECT_TRUE(Gnm30_20GetConfigEle(0x801));
    EXPECT_FALSE(Gnm30_20GetConfigEle(0x001));
    uint32_t lo = 1, hi = 2;
    // Default SUPL mask 0x3E has version 2.
    EXPECT_EQ(Gnm30_21GetMinMaxReportingIntvl(&lo, &hi), 1);
    EXPECT_EQ(lo, 30u);
    EXPECT_EQ(hi, 3600u);
    lo = 1;
    EXPECT_EQ(Gnm30_21GetMinMaxReportingIntvl(&lo, nullptr), 0);
    EXPECT_EQ(lo, 1u);
    g_UsrConfig.u32_SuplMask = 0x2E;
    hi = 2;
    EXPECT_EQ(Gnm30_21GetMinMaxReportingIntvl(&lo, &hi), 0);
    EXPECT_EQ(lo, 1u);
    EXPECT_EQ(hi, 2u);
    EXPECT_EQ(Gnm30_22UseSuplMoTrigService(), 0);
    g_UsrConfig.u32_SuplMask = 0x80;
    EXPECT_EQ(Gnm30_22UseSuplMoTrigService(), 1);
    // Before the chip is known the record is all zero.
    memset(&g_UsrConfig, 0, sizeof g_UsrConfig);
    EXPECT_FALSE(Gnm30_20GetConfigEle(0xFFFFFFFFu));
}

TEST_F(GnmConfigRecordsTest, ClientDirectoriesStayInTheGnssTreesAndDevicesBelowDev) {
    struct Case {
        std::string text;
        bool dir, device;
    };
    const Case cases[] = {
        {"/var/log/gnss", true, false},
        {"/var/log/gnss/nv", true, false},
        {"/var/log/gnss/nv/", true, false},
        {"/var/log//gnss///nv", true, false},
        {"/etc/gnss", true, false},
        {"/etc/gnss/nvm2", true, false},
        {"/tmp/x", false, false},
        {"/var/log/gnss/../x", false, false},
        {"/var/log/gnss/./x", false, false},
        {"/var/log/gnss/..", false, false},
        {"/var/log/gnss/...", true, false},
        {"var/log/gnss", false, false},
        {"/var/log/gnssx", false, false},
        {"/var/log", false, false},
        {"/etc", false, false},
        {"", false, true},
        {"/dev/ttyS1", false, true},
        {"/dev/serial/by-id/x", false, true},
        {"/dev/", false, false},
        {"/dev", false, false},
        {"/dev/../etc/x", false, false},
        {"/devx/tty", false, false},
        {"dev/tty", false, false},
        {"/tmp/tty", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char dir[GNM_PLTFM_DIR_LEN] = {};
        char device[GNM_PLTFM_DEVICE_LEN] = {};
        memcpy(dir, c.text.data(), c.text.size());
        memcpy(device, c.text.data(), c.text.size());
        EXPECT_EQ(Gnm32_03IsAllowedDir(dir), c.dir);
        EXPECT_EQ(Gnm32_04IsAllowedDevice(device), c.device);
    }
    // A text must end within its field: 243 characters for a directory, 239 for a device.
    char dir[GNM_PLTFM_DIR_LEN];
    const std::string base = "/var/log/gnss/";
    memset(dir, 'a', sizeof dir);
    memcpy(dir, base.data(), base.size());
    dir[243] = '\0';
    EXPECT_TRUE(Gnm32_03IsAllowedDir(dir));
    dir[243] = 'a';
    EXPECT_FALSE(Gnm32_03IsAllowedDir(dir));
    char device[GNM_PLTFM_DEVICE_LEN];
    memset(device, 't', sizeof device);
    memcpy(device, "/dev/", 5);
    device[239] = '\0';
    EXPECT_TRUE(Gnm32_04IsAllowedDevice(device));
    device[239] = 't';
    EXPECT_FALSE(Gnm32_04IsAllowedDevice(device));
}

TEST_F(GnmConfigRecordsTest, XoTypeNeedsTheChipSettingsOfAKnownProduct) {
    struct Case {
        uint32_t mask, product;
        uint8_t xoFlag;
        uint8_t type;
    };
    const Case cases[] = {
        {0x1BF, 0, 0, 1}, {0x1BF, 0, 1, 2}, {0x1BF, 1, 0, 1}, {0x1BF, 1, 7, 2},
        {0x1BF, 2, 0, 1}, {0x1BF, 2, 1, 2}, {0x13F, 1, 1, 0}, {0x1BF, 3, 1, 0},
    };
    const size_t xoAt[3] = {1088, 1040, 1134};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " " << c.product << " " << int(c.xoFlag));
        Gnm32_01SetDefaultPltfmCfg(&g_PltfmConfig);
        g_PltfmConfig.cfg.u32_Mask = c.mask;
        g_PltfmConfig.u32_Product = c.product;
        if (c.product < 3) reinterpret_cast<uint8_t*>(&g_PltfmConfig)[xoAt[c.product]] = c.xoFlag;
        EXPECT_EQ(Gnm32_20GetHWXOType(), c.type);
    }
}

TEST_F(GnmConfigRecordsTest, CacheSizeOfZeroBecomesTheDefaultInTheRecord) {
    Gnm32_01SetDefaultPltfmCfg(&g_PltfmConfig);
    g_PltfmConfig.cfg.u32_PosCacheMaxSize = 4096;
    EXPECT_EQ(Gnm32_22GetPosCacheFileSz(), 4096u);
    g_PltfmConfig.cfg.u32_PosCacheMaxSize = 0;
    EXPECT_EQ(Gnm32_22GetPosCacheFileSz(), 204800u);
    EXPECT_EQ(g_PltfmConfig.cfg.u32_PosCacheMaxSize, 204800u);
}

TEST_F(GnmConfigRecordsTest, TaGroupsAreZeroToSix) {
    Gnm34_01SetDefaultTaTraceCfg(&g_TaLogConfig);
    Gnm34_02SaveModTaTraceCfg(3, 0x105);  // the low byte counts
    Gnm34_02SaveModTaTraceCfg(9, 4);
    EXPECT_TRUE(Traced("Gnm34_02 : Input error"));
    const uint8_t want[7] = {2, 2, 2, 5, 2, 2, 2};
    EXPECT_EQ(memcmp(g_TaLogConfig.a_Severity, want, 7), 0);
    EXPECT_EQ(Gnm34_15GetTaTraceCfg(3), 5);
    EXPECT_EQ(Gnm34_15GetTaTraceCfg(6), 2);
    m_trace.clear();
    EXPECT_EQ(Gnm34_15GetTaTraceCfg(7), 0);
    EXPECT_FALSE(Traced("Gnm34_15 : Input error"));
    EXPECT_EQ(Gnm34_15GetTaTraceCfg(8), 0);
    EXPECT_TRUE(Traced("Gnm34_15 : Input error"));
}

}  // namespace
