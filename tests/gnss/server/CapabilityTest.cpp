// Client capabilities and the callbacks that route each role's messages: which client is granted
// which role, the registrations with location services and GNM, the host capability answer,
// the WLAN and SIM indications handed to location services, and the messages the callbacks send.
// Location services' calls are the real ones; a scripted module in LSIM's place takes what they
// post.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "PorticoMem.h"
#include "RowTestSupport.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer08Callbacks.h"
#include "gnssServer11Capability.h"
#include "gnssServer11HostCallbacks.h"
#include "lsim01gnsapi.h"
#include "lsim05notif.h"
#include "lsim15mobinfo.h"
#include "lsim17siminfo.h"

namespace {

using gnsstest::Bytes;
using gnsstest::FakeGnm;
using gnsstest::Frame;
using gnsstest::Layout;
using gnsstest::Pair;

// What location services were handed: the WLAN records and SIM updates posted to LSIM.
std::mutex g_Mu;
std::vector<Bytes> g_Wlan;
std::vector<Bytes> g_Sims;

const AgpsFsmStateRow* ScriptedLsim(AgpsFsmObject* p_Obj) {
    std::lock_guard<std::mutex> lock(g_Mu);
    if (p_Obj->msgId == 0x838E03u) {  // GNS_LSIM_MOBILE_INFO_IND
        const auto* m = static_cast<const GnsLsimMobileInfoInd*>(p_Obj->p_MsgData);
        const uint8_t* w = reinterpret_cast<const uint8_t*>(&m->v_Wlan);
        g_Wlan.emplace_back(w, w + sizeof m->v_Wlan);
    } else if (p_Obj->msgId == 0x83C103u) {  // GNS_LSIM_SIMINFO_UPDATE_IND
        const auto* m = static_cast<const GnsLsimSimInfoUpdateInd*>(p_Obj->p_MsgData);
        Bytes b = {m->v_NumActiveSims};
        b.insert(b.end(), m->a_ActiveSimIds, m->a_ActiveSimIds + 4);
        b.push_back(m->v_DataSimId);
        b.push_back(m->v_CpSimId);
        g_Sims.push_back(b);
    }
    return nullptr;
}
const AgpsFsmStateRow kScriptedLsimRows[] = {
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, ScriptedLsim, 0u},
};

void NoClient(uint32_t, uint32_t, void*) {}
void NoSimClient() {}

class CapabilityTest : public gnsstest::RowTest {
protected:
    void SetUp() override {
        RowTest::SetUp();
        const AgpsFsmEntry lsim[] = {
            {0xAE, 0x83u, kScriptedLsimRows, nullptr, nullptr, 22, {nullptr, nullptr}},
            {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
        };
        ASSERT_EQ(AgpsSpawnFsm(lsim), 1);
        std::lock_guard<std::mutex> lock(g_Mu);
        g_Wlan.clear();
        g_Sims.clear();
    }
    void TearDown() override {
        RowTest::TearDown();
        ClearSlots();
    }
    static void ClearSlots() {
        vg_SimInfoCallback.store(nullptr);
        vg_GnsAsstOsRefCallback.store(nullptr);
        vg_NotificationCallback.store(nullptr);
        vg_GnsWirelessInfoCallback.store(nullptr);
        vg_GnsCellInfoCallback.store(nullptr);
        g_NotificationCb.store(nullptr);
    }
    bool LsimTraced(const std::string& text) const {
        const auto t = m_trace.texts(LBS_OSA_TRACE_MOD_LSIM);
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    static uint32_t Kept(const Pair& p) {
        return sClientDB[GnssServer03_07FindClientIndex(p.serverFd)].capabilityMask;
    }
    // Waits for what the scripted LSIM has taken (the bound only keeps a broken run finite).
    static std::vector<Bytes> Taken(std::vector<Bytes>& v, size_t count) {
        for (int i = 0; i < 5000; ++i) {
            {
                std::lock_guard<std::mutex> lock(g_Mu);
                if (v.size() >= count) return v;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::lock_guard<std::mutex> lock(g_Mu);
        return v;
    }
};

// ---------------------------------------------------------------------------------------------
// Granting roles

TEST_F(CapabilityTest, RolesGoToTheirFirstHolderAndRefusedBitsAreNotKept) {
    struct Step {
        const char* name;
        uint32_t mask;
        uint32_t status, kept;
        std::vector<std::string> traces;
    } steps[] = {
        {"test mode with another bit: test mode alone",
         0x0001 | 0x0100,
         0,
         0x0001,
         {"TM functionalities - Accepted"}},
        {"second test-mode client: refused, nothing kept",
         0x0001 | 0x0002,
         5,
         0x0000,
         {"TM functionalities - Rejected. Only One TM client allowed"}},
        {"notification kept, never-granted roles removed",
         0x0004 | 0x0010 | 0x0800 | 0x1000,
         0,
         0x0004,
         {"Notifications Services - Accepted",
          "Data Connection Services - Rejected. UP is disabled. Data Connection Not required.",
          "Mobile Info Services - Rejected. Modem is connected, It will provide the Cell info.",
          "Wireless Client Services - Rejected. UP/Wireless is disabled. Wireless Client Not "
          "required."}},
        {"configuration for everyone, notification held",
         0x4000 | 0x0004,
         0,
         0x4000,
         {"Notifications Services - Rejected", "Configuration functionalities - Accepted."}},
        {"configuration again", 0x4000, 0, 0x4000, {"Configuration functionalities - Accepted."}},
        {"the single-holder roles",
         0x0002 | 0x0008 | 0x2000 | 0x0100 | 0x0400,
         0,
         0x0002 | 0x0008 | 0x2000 | 0x0100 | 0x0400,
         {"Sim Selection functionalities - Accepted", "Bearer Services - Accepted",
          "NI Client - Accepted", "REF POS Client - Accepted", "REF TIME Client - Accepted"}},
        {"the same roles for a later client",
         0x0002 | 0x0008 | 0x2000 | 0x0100 | 0x0400 | 0x8000,
         0,
         0x8000,
         {"Sim Selection functionalities - Rejected", "Bearer Services - Rejected",
          "NI Client - Rejected", "REF POS Client - Rejected", "REF TIME Client - Rejected"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        auto& p = Connect();
        EXPECT_EQ(Register(p, s.mask), s.status);
        EXPECT_EQ(Kept(p), s.kept);
        char line[96];
        snprintf(line, sizeof line, "Capability Handling For Client FD[%d] :: Mask Provided - %04X",
                 int(p.serverFd), unsigned(s.mask));
        EXPECT_TRUE(Traced(line)) << line;
        for (const std::string& t : s.traces) EXPECT_TRUE(Traced(t)) << t;
        if (s.name == steps[0].name) {
            // Test mode alone: no reference-source registration.
            EXPECT_EQ(vg_GnsAsstOsRefCallback.load(), nullptr);
        }
        m_trace.clear();
    }
    // The registrations of the granted roles.
    EXPECT_EQ(vg_SimInfoCallback.load(), gnssServer08_05NafSimInfoCb);
    EXPECT_EQ(vg_GnsAsstOsRefCallback.load(), gnssServer08_02OsAsstCb);
    EXPECT_EQ(vg_NotificationCallback.load(), gnssServer08_01NafNotifCb);
    EXPECT_EQ(g_NotificationCb.load(), gnssServer08_03NotificationCb);
    const auto ni = FakeGnm::Get().callsOf("Gnm_EventNotifRegisterReq");
    ASSERT_EQ(ni.size(), 1u);
    EXPECT_EQ(FakeGnm::Get().lastCallback("Gnm_EventNotifRegisterReq"),
              reinterpret_cast<void*>(gnssServer08_04EventNotifCb));
}

// What the client table held for one client while a role's registration was being made.
struct MaskAtRegistration {
    int32_t fd;
    std::vector<std::pair<std::string, uint32_t>> seen;
    void note(const std::string& where) {
        int32_t index = GnssServer03_07FindClientIndex(fd);
        uint32_t mask = 0xDEAD;
        if (index >= 0) GnssServer03_25GetClientCapability(uint8_t(index), nullptr, &mask);
        seen.emplace_back(where, mask);
    }
};
bool NoteSimRegistration(void* context, const char* function) {
    // Location services asks the SIM holder as soon as it registers: its one allocation.
    if (strcmp(function, "GNS_SimsInfoInitialize") == 0)
        static_cast<MaskAtRegistration*>(context)->note(function);
    return false;
}

TEST_F(CapabilityTest, EveryRoleIsRegisteredOnlyOnceTheGrantedMaskIsStored) {
    auto& first = Connect();
    ASSERT_EQ(Register(first, 0x0100 | 0x0400), 0u);
    auto& p = Connect();
    MaskAtRegistration at{p.serverFd, {}};
    FakeGnm::Get().watch([&](const std::string& function) { at.note(function); });
    portico_SetCallocFailHook(NoteSimRegistration, &at);
    // Roles held by the first client, roles never granted, and three this client gets.
    EXPECT_EQ(Register(p, 0x0002 | 0x2000 | 0x4000 | 0x0100 | 0x0400 | 0x0010 | 0x0800 | 0x1000),
              0u);
    portico_SetCallocFailHook(nullptr, nullptr);
    FakeGnm::Get().watch(nullptr);
    const uint32_t granted = 0x0002 | 0x2000 | 0x4000;
    EXPECT_EQ(Kept(p), granted);
    std::map<std::string, uint32_t> masks(at.seen.begin(), at.seen.end());
    ASSERT_EQ(masks.count("GNS_SimsInfoInitialize"), 1u);
    ASSERT_EQ(masks.count("Gnm_EventNotifRegisterReq"), 1u);
    for (const auto& m : at.seen) EXPECT_EQ(m.second, granted) << m.first;
}

TEST_F(CapabilityTest, TestModeWithOtherBitsDoesNotLockOutTheirHolders) {
    auto& tm = Connect();
    auto& refPos = Connect();
    EXPECT_EQ(Register(tm, 0x0101), 0u);
    EXPECT_EQ(Register(refPos, 0x0100), 0u);
    EXPECT_EQ(Kept(refPos), 0x0100u);
    EXPECT_TRUE(Traced("REF POS Client - Accepted"));
    gnssServer08_02OsAsstCb(E_gnsAsst_OS_REF_LOCATION);
    EXPECT_TRUE(FramesBeforeMarker(tm).empty());
    const auto frames = FramesBeforeMarker(refPos);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].command, 57u);
}

TEST_F(CapabilityTest, ASecondRegistrationOfTheSameClientIsHandledAgain) {
    auto& p = Connect();
    EXPECT_EQ(Register(p, 0x0104), 0u);
    EXPECT_EQ(Register(p, 0x0104 | 0x0010), 0u);
    EXPECT_EQ(Kept(p), 0x0104u);
    EXPECT_FALSE(Traced("REF POS Client - Rejected"));
    // Test mode taken later by the same client leaves it with test mode alone.
    EXPECT_EQ(Register(p, 0x0001 | 0x0004), 0u);
    EXPECT_EQ(Kept(p), 0x0001u);
}

TEST_F(CapabilityTest, RemovingAClientsCapabilitiesWithdrawsItsRegistrations) {
    auto& p = Connect();
    ASSERT_EQ(Register(p, 0x0002 | 0x0004 | 0x2000 | 0x0400), 0u);
    ASSERT_NE(vg_SimInfoCallback.load(), nullptr);
    m_trace.clear();
    gnssServer03_16RemoveCbBasedOnCapability(p.serverFd);
    EXPECT_EQ(vg_SimInfoCallback.load(), nullptr);
    EXPECT_EQ(vg_NotificationCallback.load(), nullptr);
    EXPECT_EQ(g_NotificationCb.load(), nullptr);
    EXPECT_EQ(vg_GnsAsstOsRefCallback.load(), nullptr);
    // Registered, then withdrawn (the stand-in keeps only the callbacks it was given).
    EXPECT_EQ(FakeGnm::Get().callsOf("Gnm_EventNotifRegisterReq").size(), 2u);
    const std::vector<std::string> expect = {
        "+GnssServer11_13RemoveCapability",
        "Capability Removing For Client FD[" + std::to_string(p.serverFd) + "] :: Mask - 2406",
        "-GnssServer11_13RemoveCapability"};
    std::vector<std::string> seen;
    for (const std::string& t : Traces())
        if (std::find(expect.begin(), expect.end(), t) != expect.end()) seen.push_back(t);
    EXPECT_EQ(seen, expect);
}

// ---------------------------------------------------------------------------------------------
// The host capability answer

TEST_F(CapabilityTest, TheHostCapabilityAnswerTrimsTheServicesAndReplies) {
    struct Case {
        const char* name;
        uint32_t clientServices, hostServices;
        uint32_t trimmed;
        uint16_t num1, num2;
    } cases[] = {
        {"bits the host lacks cleared, higher bits kept", 0xFF, 0x5, 0xF5, 0, 0},
        {"service 0x2 kept brings the numbers", 0x2 | 0x8, 0x2 | 0x4, 0x2, 7, 9},
        {"nothing asked", 0x0, 0xF, 0x0, 0, 0},
        {"position caching the host lacks", 0x4, 0x3, 0x0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& p = Connect();
        ASSERT_EQ(
            Register(p, 0x4004 & (c.clientServices == 0xFF ? 0xFFFF : 0x4000), c.clientServices),
            0u);
        GnmHostCapability cap;
        memset(&cap, 0, sizeof cap);
        strcpy(cap.a_HostVersion, "host 2.4.7");
        cap.a_HostVersion[99] = 'Z';
        cap.u32_ServiceMask = c.hostServices;
        cap.u16_ServiceNum1 = 7;
        cap.u16_ServiceNum2 = 9;
        testing::internal::CaptureStdout();
        gnssServer11_01HostCapabilityCb(0, GnssServer03_19GetSocketHandle(p.serverFd), &cap);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Client FD[" + std::to_string(p.serverFd) +
                           "] <- Server :: Client Capability     @ OSTick ["),
                  std::string::npos);
        char line[64];
        snprintf(line, sizeof line, "gnssServer11_01HostCapabilityCb :: %04X", c.hostServices);
        EXPECT_TRUE(Traced(line)) << line;
        const auto frames = FramesBeforeMarker(p);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].command, 62u);
        EXPECT_EQ(frames[0].requestId, 1u);
        Bytes expect(112, 0);
        const uint32_t kept = Kept(p);
        memcpy(expect.data(), &kept, 4);
        memcpy(expect.data() + 4, &c.trimmed, 4);
        memcpy(expect.data() + 8, cap.a_HostVersion, 100);
        memcpy(expect.data() + 108, &c.num1, 2);
        memcpy(expect.data() + 110, &c.num2, 2);
        EXPECT_EQ(frames[0].payload, expect);
        EXPECT_EQ(sClientDB[GnssServer03_07FindClientIndex(p.serverFd)].serviceMask, c.trimmed);
        if ((c.clientServices & 0x4) != 0 && (c.trimmed & 0x4) == 0) {
            // Without the service its position-cache commands are unsupported.
            EXPECT_EQ(Ask(p, 19, 7, Bytes(2, 0)), 2u);
        }
    }
}

TEST_F(CapabilityTest, AFailedHostAnswerOrADepartedClientGetsNothing) {
    auto& p = Connect();
    ASSERT_EQ(Register(p, 0x4000, 0xF), 0u);
    GnmHostCapability cap;
    memset(&cap, 0, sizeof cap);
    const uint32_t handle = GnssServer03_19GetSocketHandle(p.serverFd);
    gnssServer11_01HostCapabilityCb(2, handle, &cap);
    gnssServer11_01HostCapabilityCb(0, handle, nullptr);
    EXPECT_TRUE(
        Traced("gnssServer11_01HostCapabilityCb: Invalid Capability shared by GNM. "
               "Rejecting capability!"));
    // The same descriptor under an earlier connection count is a client that has left.
    gnssServer11_01HostCapabilityCb(0, handle + 0x10000u, &cap);
    EXPECT_TRUE(Traced("gnssServer11_01HostCapabilityCb: Index Not found for FD: [" +
                       std::to_string(p.serverFd) + "]!!"));
    EXPECT_TRUE(FramesBeforeMarker(p).empty());
    EXPECT_EQ(sClientDB[GnssServer03_07FindClientIndex(p.serverFd)].serviceMask, 0xFu);
}

// ---------------------------------------------------------------------------------------------
// WLAN and SIM indications

// A current access point's payload: every byte numbered, with the fields the checks read set.
Bytes CurrentAccessPoint(uint32_t setType, uint32_t word4) {
    Bytes b(312);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 7 + 3);
    const uint32_t status = 1;
    memcpy(b.data(), &status, 4);
    memcpy(b.data() + 4, &word4, 4);
    memcpy(b.data() + 288, &setType, 4);
    memcpy(b.data() + 36, "my-net\0garbage", 14);
    return b;
}

TEST_F(CapabilityTest, WlanIndicationsAreCheckedAndCopiedToTheSameOffsets) {
    auto& p = Connect();
    // Nothing in location services takes WLAN information.
    EXPECT_EQ(Ask(p, 51, 2, CurrentAccessPoint(1, 0)), 2u);
    EXPECT_TRUE(LsimTraced("GNS_WlNwInfo:WL Functionality Not Registered"));
    vg_GnsWirelessInfoCallback.store(NoClient);
    struct Case {
        const char* name;
        Bytes payload;
        uint32_t status;
        const char* trace;
    } refused[] = {
        {"SET address type 0", CurrentAccessPoint(0, 0), 1,
         "gnssServer08_22WlNwInfoInd: Invalid/Unsupported SetIP Type 0 for APStatus: CURRENT "},
        {"SET address type 3", CurrentAccessPoint(3, 0), 1,
         "gnssServer08_22WlNwInfoInd: Invalid/Unsupported SetIP Type 3 for APStatus: CURRENT "},
        {"word at 4 not 0", CurrentAccessPoint(2, 1), 1,
         "gnssServer08_22WlNwInfoInd: No WLan Info Present"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ask(p, 51, 3, c.payload), c.status);
        EXPECT_TRUE(Traced(c.trace)) << c.trace;
    }

    const Bytes in = CurrentAccessPoint(2, 0);
    EXPECT_EQ(Ask(p, 51, 4, in), 0u);
    Bytes other = Layout(312, {{0, 4, 0}, {4, 4, 1}});
    EXPECT_EQ(Ask(p, 51, 5, other), 0u);
    const auto taken = Taken(g_Wlan, 2);
    ASSERT_EQ(taken.size(), 2u);

    // The current access point: network type 0, present 1, the listed fields at their offsets.
    Bytes expect(312, 0);
    expect[4] = 1;
    const struct {
        size_t offset, width;
    } copied[] = {{8, 6},   {14, 2},  {16, 2},  {18, 2},  {20, 1},    {21, 1},  {22, 2},
                  {24, 1},  {26, 2},  {28, 4},  {32, 1},  {34, 2},    {68, 2},  {70, 1},
                  {72, 1},  {80, 1},  {88, 8},  {96, 1},  {104, 8},   {112, 1}, {113, 1},
                  {116, 4}, {120, 1}, {128, 1}, {132, 4}, {136, 128}, {264, 2}, {266, 2},
                  {268, 2}, {270, 1}, {272, 2}, {274, 1}, {275, 6},   {288, 4}, {292, 16}};
    for (const auto& f : copied) memcpy(expect.data() + f.offset, in.data() + f.offset, f.width);
    memcpy(expect.data() + 36, "my-net", 6);  // up to its first zero byte
    Bytes got = taken[0];
    // Bytes 73 to 79 follow the field at 72 and are passed on as they come.
    std::fill(got.begin() + 73, got.begin() + 80, 0);
    EXPECT_EQ(got, expect);

    // Any other status: present 2 and the network type from the payload.
    Bytes expectOther(312, 0);
    expectOther[0] = 1;
    expectOther[4] = 2;
    EXPECT_EQ(taken[1], expectOther);
}

TEST_F(CapabilityTest, SimIndicationsReachLocationServicesOnlyWithASimClient) {
    auto& p = Connect();
    const Bytes sims = {2, 0, 1, 255, 255, 1, 0};
    EXPECT_EQ(Ask(p, 53, 2, sims), 2u);
    EXPECT_TRUE(LsimTraced("GNS_SimsInfoInd:SimInfo Functionality Not Registered"));
    EXPECT_EQ(Ask(p, 53, 3, Bytes(6, 0)), 1u);  // too short for the command
    vg_SimInfoCallback.store(NoSimClient);
    EXPECT_EQ(Ask(p, 53, 4, sims), 0u);
    const auto taken = Taken(g_Sims, 1);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0], sims);
}

// ---------------------------------------------------------------------------------------------
// Messages the callbacks send

// A notification record as location services hands it over.
struct Record {
    uint8_t b[LSIM_NOTIF_RECORD_BYTES] = {};
    void word(size_t at, uint32_t v) { memcpy(b + at, &v, 4); }
};

TEST_F(CapabilityTest, NotificationRecordsBecomeByteExactClientMessages) {
    auto& holder = Connect();
    ASSERT_EQ(Register(holder, 0x0004), 0u);

    struct Case {
        uint32_t encoding;
        uint8_t length;  // the length byte the message carries
    } encodings[] = {{0, 7}, {1, 7}, {2, 3}, {3, 3}, {4, 7}, {5, 3}};
    for (const Case& c : encodings) {
        SCOPED_TRACE(c.encoding);
        Record r;
        r.word(0, 1);
        r.word(4, 3);  // handle
        r.word(8, 2);  // notification type
        r.word(12, c.encoding);
        r.word(20, 1);   // client-name encoding
        r.word(28, 5);   // third-text encoding
        r.word(32, 11);  // service type
        memcpy(r.b + 36, "abc\0def", 7);
        r.b[308] = 7;
        memset(r.b + 108, 'n', 64);
        r.b[309] = 64;
        memset(r.b + 172, 't', 72);
        r.b[310] = 65;
        for (int i = 0; i < 64; ++i) r.b[244 + i] = uint8_t(0x80 + i);
        r.b[311] = 0xA1;
        r.b[312] = 0xB2;
        r.word(316, 3);
        r.word(320, 20);
        gnssServer08_01NafNotifCb(r.b);

        Bytes expect(312, 0);
        expect[0] = 1;
        expect[4] = 3;
        expect[8] = 2;
        expect[9] = 11;
        expect[10] = uint8_t(c.encoding);
        expect[11] = c.length;
        memcpy(expect.data() + 12, "abc\0def", 7);
        expect[86] = 1;
        expect[87] = 64;
        memset(expect.data() + 88, 'n', 64);
        expect[154] = 5;
        expect[155] = 65;  // encoding 5: up to the first zero
        memset(expect.data() + 156, 't', 65);
        for (int i = 0; i < 64; ++i) expect[230 + i] = uint8_t(0x80 + i);
        expect[296] = 0xA1;
        expect[300] = 0xB2;
        expect[304] = 3;
        expect[308] = 20;
        const auto frames = FramesBeforeMarker(holder);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].command, 43u);
        EXPECT_EQ(frames[0].requestId, 1u);
        EXPECT_EQ(frames[0].payload, expect);
    }
    EXPECT_TRUE(
        Traced("gnssServer08_01NafNotifCb : Encoding Type : Client Name - 1 Requestor Id - 5"));

    Record modem;
    modem.word(0, 2);
    modem.word(4, 4);
    modem.word(8, 2);
    gnssServer08_01NafNotifCb(modem.b);
    Bytes expect(312, 0);
    expect[0] = 2;
    expect[4] = 4;
    expect[5] = 2;
    const auto frames = FramesBeforeMarker(holder);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload, expect);
    EXPECT_TRUE(Traced("gnssServer08_01NafNotifCb : Modem Notif Type - 4 Pos Method - 2"));
}

TEST_F(CapabilityTest, TextFieldsEndInsideTheirFieldWhateverTheLengthSays) {
    struct Case {
        uint32_t encoding;
        uint32_t length;
        uint8_t lengthByte;
    } cases[] = {{2, 200, 8}, {1, 200, 200}, {5, 3, 3}, {3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        uint8_t text[80];
        memset(text, 'x', sizeof text);
        uint8_t field[12] = {};
        field[10] = field[11] = 0xEE;
        gnssServer08_43FormatNotifParam(field, text, c.encoding, c.length, 10);
        EXPECT_EQ(field[0], c.lengthByte);
        EXPECT_EQ(field[10], 0xEE);  // nothing written past the field
        EXPECT_EQ(field[9], c.encoding == 1 ? 'x' : 0);
    }
}

TEST_F(CapabilityTest, NotificationsWithoutSinkHolderOrKindAreDropped) {
    Record r;
    r.word(0, 1);
    gnssServer08_01NafNotifCb(r.b);
    EXPECT_TRUE(Traced("gnssServer08_01NafNotifCb: Callback not registered"));
    gnssServer08_42RegisterNotifCb(gnssServer08_03NotificationCb);
    gnssServer08_01NafNotifCb(nullptr);
    EXPECT_TRUE(Traced("gnssServer08_01NafNotifCb: Invalid Parameter"));
    r.word(0, 3);
    gnssServer08_01NafNotifCb(r.b);
    EXPECT_TRUE(Traced("gnssServer08_01NafNotifCb : Incorrect Notification"));
    r.word(0, 1);
    gnssServer08_01NafNotifCb(r.b);
    EXPECT_TRUE(
        Traced("gnssServer05_02SendToClientCapability: Request Rejected!! No Client found "
               "with capability 4"));
}

TEST_F(CapabilityTest, RequestsGoToTheHolderOfTheirRole) {
    auto& sim = Connect();
    auto& pos = Connect();
    auto& time = Connect();
    auto& ni = Connect();
    ASSERT_EQ(Register(sim, 0x0002), 0u);
    ASSERT_EQ(Register(pos, 0x0100), 0u);
    ASSERT_EQ(Register(time, 0x0400), 0u);
    ASSERT_EQ(Register(ni, 0x2000), 0u);
    gnssServer08_05NafSimInfoCb();
    gnssServer08_02OsAsstCb(E_gnsAsst_OS_REF_LOCATION);
    gnssServer08_02OsAsstCb(E_gnsAsst_OS_REF_TIME);
    gnssServer08_02OsAsstCb(3);
    gnssServer08_04EventNotifCb(0x1234);
    struct Expect {
        const Pair* p;
        uint32_t command;
        Bytes payload;
    } expects[] = {{&sim, 54, {}}, {&pos, 57, {}}, {&time, 55, {}}, {&ni, 47, {0x34}}};
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.command);
        const auto frames = FramesBeforeMarker(*e.p);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].command, e.command);
        EXPECT_EQ(frames[0].requestId, 1u);
        EXPECT_EQ(frames[0].payload, e.payload);
    }
    EXPECT_TRUE(Traced("gnssServer08_02OsAsstCb: Invalid Assistance Type! - 3"));
    EXPECT_TRUE(Traced("gnssServer08_04EventNotifCb:  Result 4660"));

    // Cell and WLAN requests have no holder: those roles are never granted.
    uint8_t req[8] = {0xFF, 0x0F, 0, 0, 2, 0, 0, 0};
    gnssServer08_06GnsCellInfoCb(0, 1, req);
    EXPECT_TRUE(
        Traced("gnssServer05_02SendToClientCapability: Request Rejected!! No Client found "
               "with capability 1000"));
    gnssServer08_07GnsWlInfoCb(0, 1, req);
    EXPECT_TRUE(
        Traced("gnssServer05_02SendToClientCapability: Request Rejected!! No Client found "
               "with capability 800"));
    gnssServer08_06GnsCellInfoCb(1, 1, req);
    EXPECT_TRUE(Traced("gnssServer08_06GnsCellInfoCb: Invalid Req Type"));
    gnssServer08_07GnsWlInfoCb(0, 0, req);
    EXPECT_TRUE(Traced("gnssServer08_07GnsWlInfoCb: Invalid Parameter"));
}

}  // namespace
