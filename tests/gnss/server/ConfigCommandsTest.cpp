// Configuration commands: wire records to GNM's requests (seen as the messages GNM receives, from
// a stand-in GNM module), the configuration capability, the read and its answer, which reaches
// only the connection that asked.
#include <fcntl.h>

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "GnmStateTables.h"
#include "PorticoMem.h"
#include "ServerFixture.h"
#include "agpscodec.h"
#include "gnssServer09Config.h"

namespace {

using gnsstest::Bytes;
using gnsstest::Pair;

// What GNM received, payloads copied whole.
struct GnmInbox {
    std::mutex mutex;
    std::vector<std::pair<uint32_t, Bytes>> messages;
};
GnmInbox g_Inbox;

size_t PayloadSize(uint32_t id) {
    static const std::map<uint32_t, size_t> sizes = {
        {GNM_SET_USER_CONFIG, sizeof(GnmSetUserCfgMsg)},
        {GNM_SET_PLTFM_CONFIG, sizeof(GnmSetPltfmCfgMsg)},
        {GNM_SET_TRACE_CONFIG, sizeof(GnmSetTraceCfgMsg)},
        {GNM_SET_MOD_TRACE_CONFIG, sizeof(GnmSetModTraceCfgMsg)},
        {GNM_SET_ME_TRACE_CONFIG, sizeof(GnmSetMeTraceCfgMsg)},
        {GNM_SET_TA_TRACE_CONFIG, sizeof(GnmSetTaTraceCfgMsg)},
        {GNM_SET_TA_MOD_TRACE_CONFIG, sizeof(GnmSetTaModTraceCfgMsg)},
        {GNM_SET_SLP_ADDR, sizeof(GnmSetSlpAddrMsg)},
        {GNM_GET_CONFIG, sizeof(GnmGetConfigMsg)},
    };
    auto it = sizes.find(id);
    return it != sizes.end() ? it->second : 8;
}

const AgpsFsmStateRow* TakeGnmMessage(AgpsFsmObject* p_Obj) {
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const uint8_t* p = static_cast<const uint8_t*>(p_Obj->p_MsgData);
    std::lock_guard<std::mutex> lock(g_Inbox.mutex);
    g_Inbox.messages.push_back({p_Obj->msgId, Bytes(p, p + PayloadSize(p_Obj->msgId))});
    return nullptr;
}

template <typename T>
T As(const Bytes& b) {
    T v;
    memcpy(&v, b.data(), sizeof v);
    return v;
}

void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
uint32_t Get32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
uint16_t Get16(const Bytes& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}
void PutText(Bytes& b, size_t at, const std::string& s) {
    memcpy(b.data() + at, s.data(), s.size());
}

// A wire SLP entry at offset at.
void PutSlp(Bytes& b, size_t at, uint8_t sim, const std::string& address, uint32_t type,
            uint8_t lengthByte, uint16_t port) {
    b[at] = sim;
    PutText(b, at + 1, address);
    Put32(b, at + 260, type);
    b[at + 264] = lengthByte;
    Put16(b, at + 266, port);
}

class ConfigCommandsTest : public gnsstest::ServerTest {
protected:
    void SetUp() override {
        gnsstest::ServerTest::SetUp();
        LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, 0x1F};
        LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_SERVER, &cfg);
        {
            std::lock_guard<std::mutex> lock(g_Inbox.mutex);
            g_Inbox.messages.clear();
        }
        static const AgpsFsmStateRow rows[] = {
            {AGPS_FSM_END_ROW_ID, nullptr, 0u},
            {AGPS_FSM_DEFAULT_ROW_ID, TakeGnmMessage, 0u},
        };
        const AgpsFsmEntry table[] = {
            {0xAE, GNM_MODULE_ID, rows, nullptr, nullptr, 22, {nullptr, nullptr}},
            {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
        };
        ASSERT_EQ(AgpsSpawnFsm(table), 1);
    }
    Pair& Client(uint32_t capabilities) {
        Pair& p = Connect();
        sClientDB[GnssServer03_07FindClientIndex(p.serverFd)].capabilityMask = capabilities;
        return p;
    }
    uint32_t Ask(const Pair& p, uint32_t command, const Bytes& payload, uint32_t requestId = 5) {
        return ServerTest::Ask(p, command, requestId, payload);
    }
    // Messages GNM got until now (each post is handled before a later one).
    static std::vector<std::pair<uint32_t, Bytes>> Inbox() {
        // A message to GNM with a known id passes everything posted before it.
        for (int i = 0; i < 200; ++i) {
            {
                std::lock_guard<std::mutex> lock(g_Inbox.mutex);
                if (!g_Inbox.messages.empty() && g_Inbox.messages.back().first == kFence) {
                    auto out = g_Inbox.messages;
                    out.pop_back();
                    g_Inbox.messages.clear();
                    return out;
                }
            }
            if (i == 0) AgpsSendFsmMsg(GNM_MODULE_ID, GNM_MODULE_ID, kFence, PORTICO_CALLOC(1, 8));
            usleep(5000);
        }
        ADD_FAILURE() << "GNM's stand-in does not answer";
        return {};
    }
    static constexpr uint32_t kFence = 0x80FD03u;
};

TEST_F(ConfigCommandsTest, EveryConfigurationCommandButTheSlpAddressNeedsTheCapability) {
    struct Case {
        uint32_t command;
        size_t size;
        uint32_t message;  // what GNM then receives
        const char* refusal;
    };
    const char* change = "***** Client [%d] Not capable of Changing Configurations ******";
    const Case cases[] = {
        {GNSS_SOCKET_SET_USER_CONFIG, 2748, GNM_SET_USER_CONFIG, change},
        {GNSS_SOCKET_SET_PLTFM_CONFIG, 1016, GNM_SET_PLTFM_CONFIG, change},
        {GNSS_SOCKET_SET_LOG_CONFIG, 12, GNM_SET_MOD_TRACE_CONFIG, change},
        {GNSS_SOCKET_SET_TALOG_CONFIG, 8, GNM_SET_TA_MOD_TRACE_CONFIG, change},
        {GNSS_SOCKET_SET_SYS_LOG_CONFIG, 272, GNM_SET_TRACE_CONFIG, change},
        {GNSS_SOCKET_SET_SYS_TALOG_CONFIG, 56, GNM_SET_TA_TRACE_CONFIG, change},
        {GNSS_SOCKET_SET_MELOG_CONFIG, 34, GNM_SET_ME_TRACE_CONFIG, change},
        {GNSS_SOCKET_GET_CONFIG, 4, GNM_GET_CONFIG,
         "***** Client [%d] Not capable of Getting Configurations ******"},
        {GNSS_SOCKET_SET_SLP_INFO, 268, GNM_SET_SLP_ADDR, nullptr},
    };
    Pair& without = Client(0x0100 | 0x0001);
    Pair& with = Client(0x4000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Bytes payload(c.size, 0);
        if (c.command == GNSS_SOCKET_GET_CONFIG) payload[0] = 1;
        m_trace.clear();
        const uint32_t refused = Ask(without, c.command, payload);
        if (c.refusal != nullptr) {
            EXPECT_EQ(refused, 2u);
            char line[120];
            snprintf(line, sizeof line, c.refusal, int(without.serverFd));
            EXPECT_TRUE(Traced(line)) << line;
            EXPECT_TRUE(Inbox().empty());
        } else {
            EXPECT_EQ(refused, 0u);
            EXPECT_EQ(Inbox().size(), 1u);
        }
        EXPECT_EQ(Ask(with, c.command, payload), 0u);
        const auto inbox = Inbox();
        ASSERT_EQ(inbox.size(), 1u);
        EXPECT_EQ(inbox[0].first, c.message);
        // One byte short is refused before any check.
        payload.pop_back();
        EXPECT_EQ(Ask(with, c.command, payload), 1u);
        EXPECT_TRUE(Inbox().empty());
    }
}

// A user configuration wire record with every field set.
Bytes FullUserWire(uint32_t sections, uint32_t suplSet) {
    Bytes w(2748, 0);
    Put32(w, 0, 0x0FFF);
    Put32(w, 4, 0x0C19);
    Put32(w, 8, sections);
    w[12] = 1;
    w[13] = 2;
    w[14] = 1;
    w[15] = 7;
    for (size_t r = 0; r < 6; ++r)
        for (size_t s = 0; s < 8; ++s) w[16 + 8 * r + s] = uint8_t(10 * r + s);  // 5 to 7 unused
    Put32(w, 64, 0x91);                                                          // SUPL mask
    Put32(w, 68, 0x81);                                                          // its change mask
    Put32(w, 72, suplSet);                                                       // set mask
    w[76] = 1;
    Put32(w, 80, 15);
    Put32(w, 84, 900);
    for (size_t i = 0; i < 4; ++i)
        PutSlp(w, 88 + 268 * i, uint8_t(i), "sim" + std::to_string(i) + ".example", 1, 200,
               uint16_t(7000 + i));
    for (size_t i = 0; i < 4; ++i) {
        w[1160 + 257 * i] = uint8_t(20 + i);
        PutText(w, 1160 + 257 * i + 1, "eslp" + std::to_string(i) + ".example");
    }
    PutSlp(w, 2188, 0xFF, "wlan.example", 2, 0, 0);
    w[2456] = 30;
    PutText(w, 2457, "wlan.eslp");
    w[2713] = 4;
    w[2714] = 5;
    Put32(w, 2716, 0x2);  // control-plane mask
    Put32(w, 2720, 0x3);  // its change mask
    for (size_t i = 0; i < 5; ++i) w[2724 + i] = 1;
    Put16(w, 2732, 60);
    Put16(w, 2734, 20);
    Put16(w, 2736, 25);
    Put16(w, 2740, 45);
    Put16(w, 2742, 2021);
    return w;
}

TEST_F(ConfigCommandsTest, UserConfigurationWireBecomesGnmsUpdate) {
    Pair& p = Client(0x4000);
    ASSERT_EQ(Ask(p, GNSS_SOCKET_SET_USER_CONFIG, FullUserWire(0x3FF, 0x7F)), 0u);
    const auto inbox = Inbox();
    ASSERT_EQ(inbox.size(), 1u);
    const GnmSetUserCfgMsg m = As<GnmSetUserCfgMsg>(inbox[0].second);
    const GnmUsrConfig& r = m.cfg;
    EXPECT_EQ(m.u32_ConfigChangeMask, 0x0FFFu);
    EXPECT_EQ(r.u32_ConfigMask, 0x0C19u);
    EXPECT_EQ(r.u32_SectionMask, 0x3FFu);
    EXPECT_EQ(r.u16_SensitivityTtff, 1);
    EXPECT_EQ(r.u16_PowerPref, 2);
    EXPECT_EQ(r.u16_SensitivityMode, 1);
    EXPECT_EQ(r.u16_ColdStartMode, 7);
    for (size_t row = 0; row < 6; ++row)
        for (size_t s = 0; s < 5; ++s)
            EXPECT_EQ(r.a_Constellations[row][s], uint8_t(10 * row + s)) << row << " " << s;
    EXPECT_EQ(r.u32_SuplMask, 0x91u);
    EXPECT_EQ(m.u32_SuplChangeMask, 0x81u);
    EXPECT_EQ(r.u32_SuplSetMask, 0x7Fu);
    EXPECT_EQ(r.u32_SuplPrefPosMethod, 1u);
    EXPECT_EQ(r.u32_SuplMinReportInterval, 15u);
    EXPECT_EQ(r.u32_SuplMaxReportInterval, 900u);
    for (uint8_t i = 0; i < 4; ++i) {
        const std::string address = "sim" + std::to_string(i) + ".example";
        EXPECT_EQ(r.a_SimSlp[i].u8_SimId, i);
        EXPECT_EQ(std::string(r.a_SimSlp[i].a_Address), address);
        EXPECT_EQ(r.a_SimSlp[i].u8_AddressLength, address.size()) << "the length byte is not used";
        EXPECT_EQ(r.a_SimSlp[i].u32_AddressType, 1u);
        EXPECT_EQ(r.a_SimSlp[i].u16_Port, 7000 + i);
        EXPECT_EQ(std::string(r.a_SimEslp[i].a_Addresses),
                  "eslp" + std::to_string(i) + ".example;");
        EXPECT_EQ(r.a_SimEslp[i].u8_SimId, 20 + i);
    }
    EXPECT_STREQ(r.wlanSlp.a_Address, "wlan.example");
    EXPECT_EQ(r.wlanSlp.u8_AddressLength, 12);
    EXPECT_EQ(r.wlanSlp.u8_SimId, 0xFF);
    EXPECT_STREQ(r.wlanEslp.a_Addresses, "wlan.eslp;");
    EXPECT_EQ(r.u8_SuplUt2, 4);
    EXPECT_EQ(r.u8_SuplUt3, 5);
    EXPECT_EQ(r.u32_CpMask, 0x2u);
    EXPECT_EQ(m.u32_CpChangeMask, 0x3u);
    EXPECT_EQ(Bytes(r.a_SensorAiding, r.a_SensorAiding + 8), (Bytes{1, 1, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(r.u16_PosReadyMaxAge, 60);
    EXPECT_EQ(r.u16_PosReadyHorAcc, 20);
    EXPECT_EQ(r.u16_PosReadyVerAcc, 25);
    EXPECT_EQ(r.u16_NotificationTimeout, 45);
    EXPECT_EQ(r.u16_EarliestYear, 2021);
    EXPECT_EQ(m.u8_Store, 1);

    // Section mask 0 and change mask 0: only the always-copied fields reach GNM.
    Bytes w = FullUserWire(0, 0x7F);
    Put32(w, 0, 0);
    ASSERT_EQ(Ask(p, GNSS_SOCKET_SET_USER_CONFIG, w), 0u);
    const auto second = Inbox();
    ASSERT_EQ(second.size(), 1u);
    GnmSetUserCfgMsg expect;
    memset(&expect, 0, sizeof expect);
    expect.cfg.u32_ConfigMask = 0x0C19;
    expect.cfg.u16_PosReadyMaxAge = 60;  // configuration bit 0x400 carries them
    expect.cfg.u16_PosReadyHorAcc = 20;
    expect.cfg.u16_PosReadyVerAcc = 25;
    expect.u8_Store = 1;
    GnmSetUserCfgMsg got = As<GnmSetUserCfgMsg>(second[0].second);
    memset(&got.hdr, 0, sizeof got.hdr);
    EXPECT_EQ(memcmp(&got, &expect, sizeof got), 0);
}

TEST_F(ConfigCommandsTest, AnSlpAddressWithoutItsEndIsRefusedWhenTaken) {
    struct Case {
        const char* what;
        size_t entry;  // 88 + 268 x SIM, or the WLAN entry at 2188
        uint32_t suplSet;
        uint32_t sections;
        uint32_t status;
    };
    const Case cases[] = {
        {"SIM entry set", 88 + 268 * 2, 0x04, 0x020, 1},
        {"WLAN entry set", 2188, 0x10, 0x020, 1},
        {"SIM entry not set", 88 + 268 * 2, 0x10, 0x020, 0},
        {"SUPL group not set", 2188, 0x10, 0x001, 0},
    };
    Pair& p = Client(0x4000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes w = FullUserWire(c.sections, c.suplSet);
        memset(w.data() + c.entry + 1, 'x', 256);
        EXPECT_EQ(Ask(p, GNSS_SOCKET_SET_USER_CONFIG, w), c.status);
        EXPECT_EQ(Inbox().size(), c.status == 0 ? 1u : 0u) << "a refused request changes nothing";
    }
    // 255 characters fit with their end.
    Bytes w = FullUserWire(0x020, 0x04);
    memset(w.data() + 88 + 1, 'y', 255);
    ASSERT_EQ(Ask(p, GNSS_SOCKET_SET_USER_CONFIG, w), 0u);
    const auto inbox = Inbox();
    ASSERT_EQ(inbox.size(), 1u);
    const GnmSetUserCfgMsg m = As<GnmSetUserCfgMsg>(inbox[0].second);
    EXPECT_EQ(m.cfg.a_SimSlp[0].u8_AddressLength, 255);
    EXPECT_EQ(std::string(m.cfg.a_SimSlp[0].a_Address, 256), std::string(255, 'y') + '\0');
}

bool FailEveryAllocation(void*, const char*) {
    return true;
}

TEST_F(ConfigCommandsTest, UserConfigurationWithoutMemoryForItsTextsIsNoResource) {
    GnmUserCfgReq req;
    portico_SetCallocFailHook(FailEveryAllocation, nullptr);
    const uint32_t result = gnssServer09_20UserWireToReq(FullUserWire(0x3FF, 0x7F).data(), &req);
    portico_SetCallocFailHook(nullptr, nullptr);
    EXPECT_EQ(result, 6u);
    for (const GnmEslpAddrList& l : req.a_SimEslp)
        for (const char* a : l.ap_Addresses) EXPECT_EQ(a, nullptr);
}

TEST_F(ConfigCommandsTest, OtherSettersPassTheirRecords) {
    Pair& p = Client(0x4000);
    // Platform: the texts only with their bits.
    Bytes pw(1016, 0);
    Put32(pw, 0, 0x148);  // NV directory, link, sleep time-out
    pw[4] = 0x05;
    Put16(pw, 6 + 2 * 5, 0x0100);
    pw[18] = 0x06;
    Put32(pw, 32, 4096);
    PutText(pw, 36, "/var/log/gnss/nv");
    PutText(pw, 280, "/etc/gnss/calib");  // bit not set
    PutText(pw, 524, "/var/log/gnss/log");
    Put32(pw, 768, 460800);
    PutText(pw, 772, "/dev/ttyS3");
    Put32(pw, 1012, 30);
    ASSERT_EQ(Ask(p, GNSS_SOCKET_SET_PLTFM_CONFIG, pw), 0u);
    // Trace, one module: a number beyond a byte names no module.
    Bytes mw(12, 0);
    Put32(mw, 0, 0x10D);
    mw[4] = 2;
    Put16(mw, 6, 128);
    mw[8] = 0x0F;
    ASSERT_EQ(Ask(p, GNSS_SOCKET_SET_LOG_CONFIG, mw), 0u);
    // Trace, all modules.
    Bytes tw(272, 0);
    tw[0] = 1;
    tw[1] = 1;
    memset(tw.data() + 2, 0xEE, 6);  // no single-file settings on the wire
    for (size_t m = 0; m < 22; ++m) {
        Put32(tw, 8 + 12 * m, 99);
        tw[8 + 12 * m + 4] = uint8_t(m % 4);
        Put16(tw, 8 + 12 * m + 6, uint16_t(m));
        tw[8 + 12 * m + 8] = uint8_t(m + 1);
    }
    ASSERT_EQ(Ask(p, GNSS_SOCKET_SET_SYS_LOG_CONFIG, tw), 0u);
    // TA: seven pairs, then one.
    Bytes aw(56, 0);
    for (size_t g = 0; g < 7; ++g) {
        Put32(aw, 8 * g, 50);
        Put32(aw, 8 * g + 4, uint32_t(g));
    }
    ASSERT_EQ(Ask(p, GNSS_SOCKET_SET_SYS_TALOG_CONFIG, aw), 0u);
    Bytes ew(8, 0);
    Put32(ew, 0, 3);
    Put32(ew, 4, 4);
    ASSERT_EQ(Ask(p, GNSS_SOCKET_SET_TALOG_CONFIG, ew), 0u);
    // ME: first byte, block, last byte.
    Bytes me(34, 0);
    me[0] = 'r';
    for (size_t i = 0; i < 32; ++i) me[1 + i] = uint8_t(i);
    me[33] = 0x77;
    ASSERT_EQ(Ask(p, GNSS_SOCKET_SET_MELOG_CONFIG, me), 0u);
    // SLP: its own length byte counts.
    Bytes sw(268, 0);
    PutSlp(sw, 0, 2, "slp.example.and.more", 3, 11, 0);
    ASSERT_EQ(Ask(p, GNSS_SOCKET_SET_SLP_INFO, sw), 0u);

    const auto inbox = Inbox();
    ASSERT_EQ(inbox.size(), 7u);
    const GnmPltfmConfigReq pr = As<GnmSetPltfmCfgMsg>(inbox[0].second).cfg.cfg;
    EXPECT_EQ(pr.u32_Mask, 0x148u);
    EXPECT_EQ(pr.msa.u8_Common, 0x05);
    EXPECT_EQ(pr.msa.a_Items[5], 0x0100);
    EXPECT_EQ(pr.msb.u8_Common, 0x06);
    EXPECT_EQ(pr.u32_PosCacheMaxSize, 4096u);
    EXPECT_STREQ(pr.a_NvDir, "/var/log/gnss/nv");
    EXPECT_STREQ(pr.a_CalibDir, "");
    EXPECT_STREQ(pr.a_LogDir, "");
    EXPECT_EQ(pr.u32_BaudRate, 460800u);
    EXPECT_STREQ(pr.a_DeviceName, "/dev/ttyS3");
    EXPECT_EQ(pr.u32_SleepTimeout, 30u);
    EXPECT_EQ(As<GnmSetPltfmCfgMsg>(inbox[0].second).u8_Store, 1);

    const GnmTraceModuleCfg mr = As<GnmSetModTraceCfgMsg>(inbox[1].second).setting;
    EXPECT_EQ(mr.u8_Module, 0xFF);
    EXPECT_EQ(mr.u8_Destination, 2);
    EXPECT_EQ(mr.u16_FileSize, 128);
    EXPECT_EQ(mr.u8_Severity, 0x0F);

    const GnmTraceCfgImage ti = As<GnmSetTraceCfgMsg>(inbox[2].second).image;
    EXPECT_EQ(ti.u8_FlowTraces, 1);
    EXPECT_EQ(ti.u8_PrivateInfo, 1);
    EXPECT_EQ(ti.u8_SingleFile, 0);
    EXPECT_EQ(ti.u16_SingleFileSize, 0);
    for (uint8_t m = 0; m < 22; ++m) {
        EXPECT_EQ(ti.a_Modules[m].u8_Destination, m % 4);
        EXPECT_EQ(ti.a_Modules[m].u16_FileSize, m);
        EXPECT_EQ(ti.a_Modules[m].u8_Severity, m + 1);
    }

    const GnmTaLogConfig ta = As<GnmSetTaTraceCfgMsg>(inbox[3].second).image;
    EXPECT_EQ(Bytes(ta.a_Severity, ta.a_Severity + 7), (Bytes{0, 1, 2, 3, 4, 5, 6}));
    const GnmTaTraceSetting te = As<GnmSetTaModTraceCfgMsg>(inbox[4].second).setting;
    EXPECT_EQ(te.u32_Group, 3u);
    EXPECT_EQ(te.u32_Severity, 4u);

    const GnmMeTraceCfg mc = As<GnmSetMeTraceCfgMsg>(inbox[5].second).cfg;
    EXPECT_EQ(mc.u8_First, 'r');
    EXPECT_EQ(mc.a_Block[31], 31);
    EXPECT_EQ(mc.u8_Last, 0x77);

    const GnmSlpAddrEntry s = As<GnmSetSlpAddrMsg>(inbox[6].second).slp;
    EXPECT_EQ(s.u8_SimId, 2);
    EXPECT_EQ(std::string(s.a_Address, 256), "slp.example" + std::string(245, '\0'));
    EXPECT_EQ(s.u8_AddressLength, 11);
    EXPECT_EQ(s.u32_AddressType, 3u);
    EXPECT_EQ(s.u16_Port, 0);
}

// The read: what GNM is asked, then its answer sent back as the wire record.
TEST_F(ConfigCommandsTest, ReadsAreAnsweredToTheAskerWithRequestIdOne) {
    Pair& p = Client(0x4000);
    Bytes type(4, 0);
    type[0] = 5;
    EXPECT_EQ(Ask(p, GNSS_SOCKET_GET_CONFIG, type), 1u);
    EXPECT_TRUE(Traced("gnssServer09_14GetConfig : Invalid Input 5"));
    EXPECT_TRUE(Inbox().empty());
    EXPECT_FALSE(p.client->read(100)) << "nothing else is sent";

    std::vector<GnmGetConfigMsg> asked;
    for (uint8_t t = 1; t <= 4; ++t) {
        type[0] = t;
        ASSERT_EQ(Ask(p, GNSS_SOCKET_GET_CONFIG, type), 0u);
        const auto inbox = Inbox();
        ASSERT_EQ(inbox.size(), 1u);
        asked.push_back(As<GnmGetConfigMsg>(inbox[0].second));
        EXPECT_EQ(asked.back().u32_Type, t);
        EXPECT_EQ(asked.back().p_Callback, &gnssServer09_00ConfigReadCb);
        EXPECT_EQ(asked.back().u32_Handle, GnssServer03_19GetSocketHandle(p.serverFd));
    }
    EXPECT_TRUE(Traced("gnssServer09_14GetConfig : Requesting GNM for latest user configuration"));
    EXPECT_TRUE(
        Traced("gnssServer09_14GetConfig : Requesting GNM for latest platform configuration"));
    EXPECT_TRUE(
        Traced("gnssServer09_14GetConfig : Requesting GNM for latest logging configuration"));

    // GNM's answers, as its thread would give them.
    GnmUserCfgReq user;
    memset(&user, 0, sizeof user);
    user.u32_ConfigChangeMask = 0xFFFFFFFFu;
    user.u32_ConfigMask = 0x818;
    user.u32_SectionMask = 0x020 | 0x010;
    user.u32_ColdStartMode = 0x105;  // low byte
    user.a_Constellations[4][1] = 1;
    user.u32_SuplMask = 0x3E;
    user.u32_SuplChangeMask = 0xFFFFFFFFu;
    user.u32_SuplSetMask = 0x0C;
    user.u32_SuplPrefPosMethod = 2;
    user.a_SimSlp[1] = {1, "slp.example", 2, 11, 7275};
    const std::string longOne(256, 'L');
    const char* lists[2] = {longOne.c_str(), "second.example"};
    user.a_SimEslp[2].u8_SimId = 6;
    user.a_SimEslp[2].ap_Addresses[0] = lists[0];
    user.a_SimEslp[2].ap_Addresses[1] = lists[1];
    user.wlanSlp = {0xFF, "wlan.example", 1, 12, 7275};
    user.u32_CpMask = 1;  // section not set
    gnssServer09_00ConfigReadCb(asked[0].u32_Handle, 1, &user);

    GnmPltfmConfigReq platform;
    memset(&platform, 0, sizeof platform);
    platform.u32_Mask = 0x10 | 0x40;
    platform.u32_PosCacheMaxSize = 204800;
    strcpy(platform.a_NvDir, "/var/log/gnss");  // bit not set
    strcpy(platform.a_CalibDir, "/etc/gnss/nvm");
    strcpy(platform.a_DeviceName, "/dev/ttyS1");
    platform.u32_BaudRate = 115200;
    gnssServer09_00ConfigReadCb(asked[1].u32_Handle, 2, &platform);

    GnmTraceCfgReply trace;
    memset(&trace, 0, sizeof trace);
    trace.u8_FlowTraces = 1;
    for (uint8_t m = 0; m < 22; ++m) trace.a_Modules[m] = {m, 2, 7, uint16_t(1000 + m)};
    gnssServer09_00ConfigReadCb(asked[2].u32_Handle, 3, &trace);

    GnmTaTraceCfgReply ta;
    for (uint32_t g = 0; g < 7; ++g) ta.a_Groups[g] = {g, g + 10};
    gnssServer09_00ConfigReadCb(asked[3].u32_Handle, 4, &ta);

    auto u = p.client->read();
    ASSERT_TRUE(u);
    EXPECT_EQ(u->command, uint32_t(GNSS_SOCKET_GET_USER_CONFIG_RSP));
    EXPECT_EQ(u->requestId, 1u);
    ASSERT_EQ(u->payload.size(), 2748u);
    const Bytes& w = u->payload;
    EXPECT_EQ(Get32(w, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Get32(w, 4), 0x818u);
    EXPECT_EQ(Get32(w, 8), 0x30u);
    EXPECT_EQ(w[15], 5);
    EXPECT_EQ(w[16 + 8 * 4 + 1], 1);
    EXPECT_EQ(Get32(w, 64), 0x3Eu);
    EXPECT_EQ(Get32(w, 68), 0xFFFFFFFFu);
    EXPECT_EQ(Get32(w, 72), 0x0Cu);
    EXPECT_EQ(w[76], 2);
    const size_t slp = 88 + 268;
    EXPECT_EQ(w[slp], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&w[slp + 1])), "slp.example");
    EXPECT_EQ(Get32(w, slp + 260), 2u);
    EXPECT_EQ(w[slp + 264], 11);
    EXPECT_EQ(Get16(w, slp + 266), 7275);
    const size_t wl = 1160 + 257 * 2;
    EXPECT_EQ(w[wl], 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&w[wl + 1])), "second.example")
        << "the first address shorter than 256 characters";
    EXPECT_EQ(Bytes(w.begin() + 2188, w.begin() + 2713), Bytes(525, 0)) << "no WLAN entries";
    EXPECT_EQ(Get32(w, 2716), 0u) << "control-plane group not set";

    auto pl = p.client->read();
    ASSERT_TRUE(pl);
    EXPECT_EQ(pl->command, uint32_t(GNSS_SOCKET_GET_PLTFM_CONFIG_RSP));
    EXPECT_EQ(pl->requestId, 1u);
    ASSERT_EQ(pl->payload.size(), 1016u);
    EXPECT_EQ(Get32(pl->payload, 0), 0x50u);
    EXPECT_EQ(Get32(pl->payload, 32), 204800u);
    EXPECT_EQ(pl->payload[36], 0) << "NV directory bit not set";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&pl->payload[280])), "/etc/gnss/nvm");
    EXPECT_EQ(Get32(pl->payload, 768), 115200u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&pl->payload[772])), "/dev/ttyS1");

    auto tr = p.client->read();
    ASSERT_TRUE(tr);
    EXPECT_EQ(tr->command, uint32_t(GNSS_SOCKET_GET_LOG_CONFIG_RSP));
    ASSERT_EQ(tr->payload.size(), 272u);
    EXPECT_EQ(tr->payload[0], 1);
    for (uint32_t m = 0; m < 22; ++m) {
        const size_t at = 8 + 12 * m;
        EXPECT_EQ(Get32(tr->payload, at), m);
        EXPECT_EQ(tr->payload[at + 4], 2);
        EXPECT_EQ(Get16(tr->payload, at + 6), 1000 + m);
        EXPECT_EQ(tr->payload[at + 8], 7);
    }

    auto tap = p.client->read();
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->command, uint32_t(GNSS_SOCKET_GET_TALOG_CONFIG_RSP));
    ASSERT_EQ(tap->payload.size(), 56u);
    for (uint32_t g = 0; g < 7; ++g) {
        EXPECT_EQ(Get32(tap->payload, 8 * g), g);
        EXPECT_EQ(Get32(tap->payload, 8 * g + 4), g + 10);
    }
}

TEST_F(ConfigCommandsTest, AReaderGoneBeforeTheAnswerGetsNothingNorDoesANewcomer) {
    Pair& p = Client(0x4000);
    Bytes type(4, 0);
    type[0] = 3;
    ASSERT_EQ(Ask(p, GNSS_SOCKET_GET_CONFIG, type), 0u);
    const auto inbox = Inbox();
    ASSERT_EQ(inbox.size(), 1u);
    const uint32_t handle = As<GnmGetConfigMsg>(inbox[0].second).u32_Handle;
    const int fd = p.serverFd;

    // The reader leaves; a newcomer is given the same descriptor number.
    GnssServer03_02RemoveClientFromDB(fd);
    close(fd);
    p.client->closeNow();
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    ASSERT_EQ(dup2(sv[1], fd), fd);
    close(sv[1]);
    gnsstest::TestClient newcomer(sv[0]);
    uint8_t index = 0;
    ASSERT_TRUE(GnssServer03_10FindFreeClientIndex(&index));
    ASSERT_NE(GnssServer03_17AddClient(index, fd), 0u);

    GnmTraceCfgReply reply;
    memset(&reply, 0, sizeof reply);
    gnssServer09_00ConfigReadCb(handle, 3, &reply);
    EXPECT_TRUE(WaitTraced("gnssServer09_00ConfigReadCb: Log Config: Client " + std::to_string(fd) +
                           " does not exists!"));
    EXPECT_FALSE(newcomer.read(200));
    GnssServer03_02RemoveClientFromDB(fd);
    close(fd);

    // No reply or an unknown type is not answered either.
    gnssServer09_00ConfigReadCb(handle, 1, nullptr);
    gnssServer09_00ConfigReadCb(handle, 0, &reply);
    gnssServer09_00ConfigReadCb(handle, 5, &reply);
    EXPECT_TRUE(Traced("gnssServer09_00ConfigReadCb: Invalid Config details! Type - 1, Req Id - " +
                       std::to_string(int(handle))));
    EXPECT_TRUE(Traced("gnssServer09_00ConfigReadCb : Unknown Config Type 5"));
}

}  // namespace
