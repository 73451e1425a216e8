// LSIM's configuration from GNM's user and platform records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "LsimTraces.h"
#include "lsim01main.h"
#include "lsim13config.h"
#include "lsim16cbrp.h"

namespace {

GnmLsimUserCfg* NewUser() {
    return static_cast<GnmLsimUserCfg*>(calloc(1, sizeof(GnmLsimUserCfg)));
}

void Send(GnmLsimUserCfg* user, GnmLsimPltfmCfg* platform) {
    GnmLsimConfigInd msg{};
    msg.p_UserCfg = user;
    msg.p_PltfmCfg = platform;
    AgpsFsmObject obj{0x83, GNM_LSIM_LSIM_CONFIG_IND, &msg};
    lsim13_01SetConfig(&obj);
    EXPECT_EQ(nullptr, msg.p_UserCfg);
    EXPECT_EQ(nullptr, msg.p_PltfmCfg);
}

class LsimConfig : public ::testing::Test {
protected:
    void SetUp() override {
        memset(&g_LsimUserConfig, 0, sizeof g_LsimUserConfig);
        memset(vg_lsim_SlpConfig, 0, sizeof vg_lsim_SlpConfig);
        lsim16_02CbrpDeInit();
        lsim13_11InitAidReqMasks();
        traces.clear();
    }
    lsimtest::LsimTraces traces;
};

TEST_F(LsimConfig, DefaultMasksUntilThePlatformRecord) {
    const uint16_t msa[7] = {0x04, 0x0040, 0x0050, 0x0040, 0, 0, 0};
    const uint16_t msb[7] = {0x06, 0x0021, 0x0231, 0x0021, 0, 0, 0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(msa[i], g_LsimAsstReqMaskMsa[i]) << i;
        EXPECT_EQ(msb[i], g_LsimAsstReqMaskMsb[i]) << i;
    }
}

TEST_F(LsimConfig, PlatformRecordReplacesMasksAndOpensTheDatabaseOnce) {
    GnmLsimPltfmCfg* p = static_cast<GnmLsimPltfmCfg*>(calloc(1, sizeof(GnmLsimPltfmCfg)));
    p->u16_MsbCommon = 0x07;
    p->a_MsaItems[0] = 0x0008;
    // No terminator: a directory of a private one, named up to the field's end.
    char tmpl[] = "/tmp/lsimcfg.XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    const std::string parent = tmpl;
    memset(p->a_NvDir, 'd', sizeof p->a_NvDir);
    memcpy(p->a_NvDir, (parent + "/").data(), parent.size() + 1);
    const std::string nvDir(p->a_NvDir, sizeof p->a_NvDir);
    Send(nullptr, p);
    EXPECT_TRUE(std::filesystem::exists(nvDir + "/GNSSCbrp.bin"));
    EXPECT_EQ(0x07, g_LsimAsstReqMaskMsb[0]);
    EXPECT_EQ(0x0008, g_LsimAsstReqMaskMsa[1]);
    EXPECT_EQ(0, g_LsimAsstReqMaskMsa[0]);
    EXPECT_EQ(1, g_LsimCbrpInit);
    EXPECT_TRUE(traces.lsim(" PLTCFG : MSA Aid Request Mandatory Mask      "));
    EXPECT_FALSE(traces.lsim("lsim16_01CbrpInit: Cbrp Already Initialized"));

    // A second record replaces the masks whole but leaves the database as it is.
    p = static_cast<GnmLsimPltfmCfg*>(calloc(1, sizeof(GnmLsimPltfmCfg)));
    p->u16_MsaCommon = 0x02;
    strcpy(p->a_NvDir, "/var/log/gnss/other");
    Send(nullptr, p);
    EXPECT_EQ(0x02, g_LsimAsstReqMaskMsa[0]);
    EXPECT_EQ(0, g_LsimAsstReqMaskMsa[1]);
    EXPECT_EQ(0, g_LsimAsstReqMaskMsb[0]);
    EXPECT_EQ(1, g_LsimCbrpInit);
    EXPECT_TRUE(traces.lsim("lsim16_01CbrpInit: Cbrp Already Initialized"));
    lsim16_02CbrpDeInit();
    std::filesystem::remove_all(parent);
}

struct UserCase {
    const char* what;
    int32_t method, heldMethod;
    uint16_t timeoutS;
    uint32_t timeoutMs;
};

TEST_F(LsimConfig, UserRecordMethodAndTimeout) {
    const UserCase cases[] = {
        {"method 3 held as 2, 30 s", 3, 2, 30, 30000},
        {"method 1 kept, no time-out", 1, 1, 0, 0},
    };
    for (const UserCase& c : cases) {
        SCOPED_TRACE(c.what);
        GnmLsimUserCfg* u = NewUser();
        u->i32_PrefPosMethod = c.method;
        u->u16_NotificationTimeout = c.timeoutS;
        Send(u, nullptr);
        EXPECT_EQ(c.heldMethod, g_LsimUserConfig.i32_PrefPosMethod);
        EXPECT_EQ(c.timeoutMs, g_LsimNotifTimeoutMs);
    }
}

TEST_F(LsimConfig, SuplServerEntries) {
    GnmLsimUserCfg* u = NewUser();
    u->a_SimServers[0] = {0, 1, {}, 0};
    strcpy(u->a_SimServers[0].a_Address, "slp.example.net");
    u->a_SimServers[1] = {1, 1, {}, 7276};
    memset(u->a_SimServers[1].a_Address, 'a', 256);  // unterminated
    Send(u, nullptr);
    EXPECT_STREQ("slp.example.net", vg_lsim_SlpConfig[0].a_Address);
    EXPECT_EQ(7275, vg_lsim_SlpConfig[0].v_Port);
    EXPECT_EQ(15, vg_lsim_SlpConfig[0].v_AddressLen);
    EXPECT_EQ(std::string(255, 'a'), vg_lsim_SlpConfig[1].a_Address);
    EXPECT_EQ(255, vg_lsim_SlpConfig[1].v_AddressLen);
    EXPECT_EQ(7276, vg_lsim_SlpConfig[1].v_Port);
    EXPECT_TRUE(traces.lsim(" USRCFG : SIM0 SIM ID           : 0"));
    EXPECT_TRUE(traces.lsim(" USRCFG : SIM1 SLP Address      : " + std::string(256, 'a')));

    // Address type 0 leaves the earlier entry in place.
    u = NewUser();
    u->a_SimServers[0] = {0, 0, {}, 9};
    strcpy(u->a_SimServers[0].a_Address, "other.example.net");
    Send(u, nullptr);
    EXPECT_STREQ("slp.example.net", vg_lsim_SlpConfig[0].a_Address);
    EXPECT_EQ(7275, vg_lsim_SlpConfig[0].v_Port);
}

TEST_F(LsimConfig, UnterminatedTextsAreReadWithinTheirFields) {
    GnmLsimUserCfg* u = NewUser();
    memset(u->a_PlatformVersion, 'v', sizeof u->a_PlatformVersion);
    u->a_WhiteLists[3].u8_SimId = 3;
    memset(u->a_WhiteLists[3].a_Addresses[9], 'w', 256);
    Send(u, nullptr);
    EXPECT_TRUE(traces.lsim(" USRCFG : SIMID : 3 ESLP Whitelist Address [9]     : " +
                            std::string(256, 'w')));
}

TEST_F(LsimConfig, MessageWithNeitherRecordOnlyTracesItsArrival) {
    Send(nullptr, nullptr);
    EXPECT_EQ(std::vector<std::string>{"LSIM-MSC:GNM_LSIM_LSIM_CONFIG_IND --> LSIM"},
              traces.texts(LBS_OSA_TRACE_MOD_LSIM));
}

}  // namespace
