// Dispatcher rows that call GNM: fix and update registrations read their payload layouts and
// need a started service, host and test-mode commands pass their values on, registration stores
// the client's masks, and GNM's results reach the client.
#include <algorithm>
#include <cstring>

#include "RowTestSupport.h"
#include "gnm03HwStatus.h"
#include "gnm30HostCap.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer04ProcessCmd.h"
#include "gnssServer06TestMode.h"
#include "gnssServer07FixCallbacks.h"
#include "gnssServer11HostCallbacks.h"

namespace {

using gnsstest::Bytes;
using gnsstest::FakeGnm;
using gnsstest::Field;
using gnsstest::Layout;

class CommandRowsTest : public gnsstest::RowTest {};

struct RegistrationCase {
    uint32_t command;
    Bytes payload;
    const char* function;
    std::vector<uint32_t> args;
    bool updates;  // the update callback rather than the fix callback
};

std::vector<RegistrationCase> RegistrationCases() {
    // Payloads with the 28-byte positioning parameters at an offset.
    auto params = [](size_t at, std::vector<gnsstest::Field> lead, size_t size) {
        std::vector<gnsstest::Field> f = lead;
        const gnsstest::Field p[] = {{at, 4, 5000},    {at + 4, 4, 6000}, {at + 8, 4, 2000},
                                     {at + 12, 4, 10}, {at + 16, 4, 20},  {at + 20, 2, 3},
                                     {at + 22, 2, 50}, {at + 24, 2, 60}};
        f.insert(f.end(), std::begin(p), std::end(p));
        Bytes b(size, 0xEE);
        for (const auto& x : f)
            for (size_t i = 0; i < x.width; ++i) b[x.offset + i] = uint8_t(x.value >> (8 * i));
        return b;
    };
    return {
        {3,
         Layout(8, {{0, 1, 2}, {2, 2, 511}, {4, 4, 1000}}),
         "Gnm_RegisterPeriodicFix",
         {2, 511, 1000},
         false},
        {4,
         params(4, {{0, 1, 1}, {2, 2, 0x1FF}}, 32),
         "Gnm_RegisterPeriodicFix2",
         {1, 0x1FF, 5000, 6000, 2000, 10, 20, 3, 50, 60},
         false},
        {5,
         Layout(16,
                {{0, 1, 0}, {2, 2, 0x21}, {4, 4, 30000}, {8, 2, 40}, {10, 2, 80}, {12, 4, 1234}}),
         "Gnm_RegisterSingleShotFix",
         {0, 0x21, 30000, 40, 80, 1234},
         false},
        {6,
         Layout(20, {{0, 1, 2},
                     {2, 2, 3},
                     {4, 4, 500},
                     {8, 4, 9000},
                     {12, 2, 25},
                     {14, 2, 35},
                     {16, 4, 777}}),
         "Gnm_RegisterFix",
         {2, 3, 500, 9000, 25, 35, 777},
         false},
        {7,
         params(8, {{0, 1, 20}, {4, 2, 0x10}}, 36),
         "Gnm_ReqPeriodicUpdates",
         {20, 0x10, 5000, 6000, 2000, 10, 20, 3, 50, 60},
         true},
    };
}

TEST_F(CommandRowsTest, RegistrationsReadTheirLayoutsAndPassGnmsResultOn) {
    auto& p = Connect();
    const uint32_t handle = Start(p, 7);
    ASSERT_NE(handle, 0u);
    for (const RegistrationCase& c : RegistrationCases()) {
        FakeGnm::Get().script(c.function, 13);  // above 12: NO STATUS AVAILABLE
        EXPECT_EQ(Ask(p, c.command, 7, c.payload), 10u) << c.function;
        EXPECT_EQ(Ask(p, c.command, 7, c.payload), 0u) << c.function;
        const auto calls = FakeGnm::Get().callsOf(c.function);
        ASSERT_EQ(calls.size(), 2u) << c.function;
        EXPECT_EQ(calls[1].handle, handle);
        EXPECT_EQ(calls[1].args, c.args) << c.function;
        void* const expected = c.updates ? reinterpret_cast<void*>(gnssServer07_01GnssUpdateCb)
                                         : reinterpret_cast<void*>(gnssServer07_00NafUpdateCb);
        EXPECT_EQ(FakeGnm::Get().lastCallback(c.function), expected) << c.function;
    }
}

TEST_F(CommandRowsTest, RegistrationsWithoutAStartedServiceAreInvalidHandles) {
    auto& p = Connect();
    ASSERT_NE(Start(p, 7), 0u);
    for (const RegistrationCase& c : RegistrationCases()) {
        EXPECT_EQ(Ask(p, c.command, 9, c.payload), 3u) << c.function;
        EXPECT_TRUE(FakeGnm::Get().callsOf(c.function).empty()) << c.function;
    }
    EXPECT_TRUE(Traced("***** No Service has Started with Request Id [9] ******"));
    // Another client's started id is not this client's.
    auto& other = Connect();
    EXPECT_EQ(Ask(other, 3, 7, RegistrationCases()[0].payload), 3u);
}

TEST_F(CommandRowsTest, HostCommandsPassTheirValuesOn) {
    struct Case {
        uint32_t command;
        Bytes payload;
        const char* function;
        std::vector<uint32_t> args;
    } cases[] = {
        {66, Layout(4, {{0, 4, 0}}), "Gnm_SetHostPowerStatus", {0}},
        {66, Layout(4, {{0, 4, 1}}), "Gnm_SetHostPowerStatus", {1}},
        {66, Layout(4, {{0, 4, 7}}), "Gnm_SetHostPowerStatus", {2}},
        {66, Layout(4, {{0, 4, 0x80000001u}}), "Gnm_SetHostPowerStatus", {2}},
        {67, Layout(8, {{0, 4, 5}, {4, 4, 2}}), "Gnm_SetBatteryStatus", {0, 2}},
        {67, Layout(8, {{0, 4, 4}, {4, 4, 3}}), "Gnm_SetBatteryStatus", {4, 0}},
        {67, Layout(8, {{0, 4, 1}, {4, 4, 1}}), "Gnm_SetBatteryStatus", {1, 1}},
        {67, Layout(8, {{0, 4, 0}, {4, 4, 0}}), "Gnm_SetBatteryStatus", {0, 0}},
        {60, Layout(4, {{0, 4, 0x40004}}), "Gnm_ClearGNSSCache", {0x40004}},
        {63, {}, "Gnm_DisableGnssPositioning", {}},
        {64, {}, "Gnm_EnableGnssPositioning", {}},
    };
    auto& p = Connect();
    uint32_t id = 10;
    for (const Case& c : cases) {
        FakeGnm::Get().reset();
        EXPECT_EQ(Ask(p, c.command, ++id, c.payload), 0u) << c.command;
        const auto calls = FakeGnm::Get().calls();
        ASSERT_EQ(calls.size(), 1u) << c.command;
        EXPECT_EQ(calls[0].function, c.function);
        EXPECT_EQ(calls[0].args, c.args) << c.command;
    }
    EXPECT_TRUE(Traced("GNSS_SOCKET_DELETE_AIDING_DATA : Fields to Delete 40004"));
}

TEST_F(CommandRowsTest, HostStatusResultsReachTheClient) {
    auto& p = Connect();
    FakeGnm::Get().script("Gnm_SetHostPowerStatus", 1);
    EXPECT_EQ(Ask(p, 66, 2, Layout(4, {{0, 4, 7}})), 1u);
    FakeGnm::Get().script("Gnm_SetBatteryStatus", 14);
    EXPECT_EQ(Ask(p, 67, 3, Layout(8, {{0, 4, 5}, {4, 4, 2}})), 10u);
}

TEST_F(CommandRowsTest, CellInfoAndLocationIndicationsAreUnsupported) {
    auto& p = Connect();
    EXPECT_EQ(Ask(p, 48, 2, Bytes(76, 0)), 2u);
    EXPECT_TRUE(Traced("gnssServer08_21CellInfoInd: only AMIL can provide Cell Info"));
    const struct {
        uint32_t command;
        size_t length;
    } later[] = {{51, 312}, {53, 7}};
    for (const auto& c : later) EXPECT_EQ(Ask(p, c.command, 3, Bytes(c.length, 1)), 2u);
    EXPECT_TRUE(FakeGnm::Get().calls().empty());
    EXPECT_FALSE(TracedStartingWith("***** NOT Handled Command"));
}

TEST_F(CommandRowsTest, ReferenceTimeGoesToLocationServicesInAZeroedRecord) {
    auto& p = Connect();
    const uint64_t ms = 1456833600000ull;
    const Bytes payload =
        Layout(16, {{0, 4, uint32_t(ms)}, {4, 4, uint32_t(ms >> 32)}, {8, 4, 2000}});
    Bytes record = payload;
    std::fill(record.begin() + 12, record.end(), 0);  // only 12 bytes are copied
    for (const uint32_t posted : {1u, 0u}) {
        FakeGnm::Get().reset();
        FakeGnm::Get().script("GNS_AsstUtcRefTime", posted);
        EXPECT_EQ(Ask(p, 56, 4, payload), posted ? 0u : 1u) << posted;
        const auto calls = FakeGnm::Get().callsOf("GNS_AsstUtcRefTime");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].args, (std::vector<uint32_t>{3}));
        EXPECT_EQ(calls[0].bytes, record);
    }
}

TEST_F(CommandRowsTest, ReferenceLocationIsMappedIntoAZeroedPositionRecord) {
    auto& p = Connect();
    const Bytes payload = Layout(24, {{0, 4, 1},
                                      {4, 4, 1970935},
                                      {8, 4, 3685775},
                                      {12, 4, 2},
                                      {16, 2, 1234},
                                      {18, 1, 20},
                                      {19, 1, 21},
                                      {20, 1, 22},
                                      {21, 1, 67}});
    Bytes record(44, 0);
    for (const Field& f : {Field{12, 4, 1}, Field{16, 4, 1970935}, Field{20, 4, 3685775},
                           Field{32, 4, 2}, Field{24, 2, 1234}, Field{26, 1, 20}, Field{27, 1, 21},
                           Field{36, 1, 22}, Field{37, 1, 67}})
        for (size_t i = 0; i < f.width; ++i) record[f.offset + i] = uint8_t(f.value >> (8 * i));
    for (const uint32_t posted : {1u, 0u}) {
        FakeGnm::Get().reset();
        FakeGnm::Get().script("GNS_AsstRefPos", posted);
        EXPECT_EQ(Ask(p, 58, 5, payload), posted ? 0u : 1u) << posted;
        const auto calls = FakeGnm::Get().callsOf("GNS_AsstRefPos");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].args, (std::vector<uint32_t>{0xFFFFFFFFu, 3, 255}));
        EXPECT_EQ(calls[0].bytes, record);
    }
}

TEST_F(CommandRowsTest, RegistrationStoresTheMasksAndAsksForTheHostCapability) {
    // The clients stay connected, so the second test-mode client is refused.
    struct Case {
        uint32_t capability, services;
        uint32_t status, kept;
        bool asks;
        const char* trace;
    } cases[] = {
        {0x4000, 0xF, 0, 0x4000, true,
         "GNSS_SOCKET_REGISTER_CLIENT:: Capability Mask: 4000  Service Mask : F"},
        {0x3, 0x2, 0, 0x1, false,
         "GNSS_SOCKET_REGISTER_CLIENT:: Capability Mask: 3  Service Mask : 2"},
        {0x1, 0x0, 5, 0x0, true,
         "GNSS_SOCKET_REGISTER_CLIENT:: Capability Mask: 1  Service Mask : 0"},
        {0x0, 0x0, 0, 0x0, true,
         "GNSS_SOCKET_REGISTER_CLIENT:: Capability Mask: 0  Service Mask : 0"},
    };
    for (const Case& c : cases) {
        gnsstest::StandInGnm::Get().reset();
        auto& p = Connect();
        EXPECT_EQ(Register(p, c.capability, c.services), c.status);
        const int32_t index = GnssServer03_07FindClientIndex(p.serverFd);
        ASSERT_GE(index, 0);
        EXPECT_EQ(sClientDB[index].capabilityMask, c.kept);
        EXPECT_EQ(sClientDB[index].serviceMask, c.services);
        EXPECT_TRUE(Traced(c.trace)) << c.trace;
        // A later request is handled after any ask this registration made.
        EXPECT_EQ(Ask(p, 65, 2), 0u);
        ASSERT_EQ(gnsstest::StandInGnm::Get().wait(GNM_HW_INIT_STATUS_REQ, 1).size(), 1u);
        const auto asked = gnsstest::StandInGnm::Get().wait(GNM_HOST_CAPABILITY_IND, 0);
        ASSERT_EQ(asked.size(), c.asks ? 1u : 0u) << c.capability;
        if (c.asks) {
            EXPECT_EQ(asked[0].handle, GnssServer03_19GetSocketHandle(p.serverFd));
            EXPECT_EQ(asked[0].callback, reinterpret_cast<void*>(gnssServer11_01HostCapabilityCb));
        }
    }
}

TEST_F(CommandRowsTest, RegistrationFromAnUnknownSocketHasNoHandle) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    Bytes payload = Layout(112, {{0, 4, 0x4000}, {4, 4, 0xF}});
    SocketPayload body = {uint32_t(payload.size()), payload.data()};
    const SocketCommand command = {61, 4, &body};
    gnssServer04_01ProcessCmd(&command, sv[1]);
    EXPECT_TRUE(TracedStartingWith("Client FD[" + std::to_string(sv[1]) +
                                   "] <- Server :: Response Status[NO AVAILABLE HANDLE]"));
    EXPECT_TRUE(FakeGnm::Get().calls().empty());
    close(sv[0]);
    close(sv[1]);
}

TEST_F(CommandRowsTest, HardwareStatusIsAnsweredToTheAskingSocket) {
    auto& p = Connect();
    auto& other = Connect();
    EXPECT_EQ(Ask(p, 65, 5), 0u);
    const auto calls = gnsstest::StandInGnm::Get().wait(GNM_HW_INIT_STATUS_REQ, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].handle, GnssServer03_19GetSocketHandle(p.serverFd));
    EXPECT_EQ(calls[0].callback, reinterpret_cast<void*>(gnssServer11_00HwInitStatusCb));

    GnmHwStatusReport report;
    memset(&report, 0, sizeof report);
    report.u32_Ready = 1;
    report.u16_ProductId = 0x4774;
    report.u8_SwMajor = 7;
    report.u8_SwMinor = 11;
    testing::internal::CaptureStdout();
    gnssServer11_00HwInitStatusCb(0, calls[0].handle, &report);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Client FD[" + std::to_string(p.serverFd) +
                       "] <- Server :: Hardware Init Status     @ OSTick ["),
              std::string::npos);
    gnssServer11_00HwInitStatusCb(3, calls[0].handle, &report);
    EXPECT_TRUE(Traced("gnssServer11_00HwInitStatusCb: Get HW Init Status Error - 3"));

    const auto frames = FramesBeforeMarker(p);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].command, 77u);
    EXPECT_EQ(frames[0].requestId, 1u);
    ASSERT_EQ(frames[0].payload.size(), 176u);
    EXPECT_EQ(memcmp(frames[0].payload.data(), &report, 176), 0);
    EXPECT_TRUE(FramesBeforeMarker(other).empty());
}

TEST_F(CommandRowsTest, RawFramesNeedTheTestCapability) {
    const Bytes frame = {'z', 'x', 'T', 'a', 0, 0, 0, 0x61, 0x0A};
    auto& p = Connect();
    EXPECT_EQ(Ask(p, 70, 3, frame), 2u);
    EXPECT_TRUE(Traced("***** Client [" + std::to_string(p.serverFd) +
                       "] Not capable of Test Mode ******"));
    ASSERT_EQ(Register(p, 0x4000), 0u);
    EXPECT_EQ(Ask(p, 70, 4, frame), 2u);

    auto& tester = Connect();
    ASSERT_EQ(Register(tester, 0x1), 0u);
    EXPECT_EQ(Ask(tester, 70, 6, Bytes(frame.begin(), frame.end() - 1)), 1u);  // below 9 bytes
    EXPECT_EQ(Ask(tester, 70, 5, frame), 0u);
    // Only the test client's whole frame reached GNM.
    const auto sent = gnsstest::StandInGnm::Get().wait(GNM_SEND_ZX_MES, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].frame, frame);
    // The chip's frames now come back to the test client.
    const uint8_t reply[] = {'z', 'x', 'T', 'B', 0, 1, 0, 0x63, 7, 0x0A};
    Gnm06_01HandleTmZXData(reply, sizeof reply);
    const auto frames = FramesBeforeMarker(tester);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].command, 76u);
    EXPECT_EQ(frames[0].payload, Bytes(reply, reply + sizeof reply));
    EXPECT_TRUE(FramesBeforeMarker(p).empty());
}

TEST_F(CommandRowsTest, TestModeAnswersGoToTheTestClient) {
    auto& other = Connect();
    ASSERT_EQ(Register(other, 0x4000), 0u);
    auto& tester = Connect();
    ASSERT_EQ(Register(tester, 0x1), 0u);
    EXPECT_EQ(Ask(tester, 71, 8), 0u);
    const auto asked = gnsstest::StandInGnm::Get().wait(GNM_HW_INIT_STATUS_REQ, 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].callback, reinterpret_cast<void*>(gnssServer06_00TmHwInitStatusCb));
    const uint8_t data[] = {'z', 'x', 'T', 'b', 0, 2, 0, 0x63, 1, 2, 0x0A};
    gnssServer06_01SendTMResponse(0, data, sizeof data);
    gnssServer06_01SendTMResponse(2, nullptr, 0);
    gnssServer06_01SendTMResponse(3, data + 8, 2);
    gnssServer06_01SendTMResponse(1, data, sizeof data);
    EXPECT_TRUE(Traced(" GnssServ05_SendTMResponse : Invalid response type "));

    GnmHwStatusReport report;
    memset(&report, 0x5A, sizeof report);
    gnssServer06_00TmHwInitStatusCb(4, 0, &report);  // sent whatever the status

    const auto frames = FramesBeforeMarker(tester);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].command, 76u);
    EXPECT_EQ(frames[0].payload, Bytes(data, data + sizeof data));
    EXPECT_EQ(frames[1].command, 78u);
    EXPECT_TRUE(frames[1].payload.empty());
    EXPECT_EQ(frames[2].command, 79u);
    EXPECT_EQ(frames[2].payload, Bytes(data + 8, data + 10));
    EXPECT_EQ(frames[3].command, 77u);
    EXPECT_EQ(frames[3].payload, Bytes(176, 0x5A));
    for (const auto& f : frames) EXPECT_EQ(f.requestId, 1u);
    EXPECT_TRUE(FramesBeforeMarker(other).empty());
}

}  // namespace

namespace {

// Ids without a name print and trace "(null)" rather than passing a null pointer to "%s".
TEST_F(CommandRowsTest, UnnamedIdsPrintNull) {
    auto& p = Connect();
    const std::string fd = std::to_string(p.serverFd);
    for (uint32_t id : {74u, 75u, 81u, 0xFFFFFFFFu}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(Ask(p, id, 2), 2u);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Client FD[" + fd + "] -> Server :: (null) @ OSTick ["),
                  std::string::npos)
            << id;
        EXPECT_NE(out.find("Client FD[" + fd + "] -> Server ::UNKNOWN Command   (null) \n"),
                  std::string::npos)
            << id;
        EXPECT_TRUE(
            Traced("***** NOT Handled Command[" + std::to_string(int32_t(id)) + " - (null)] *****"))
            << id;
    }
}

}  // namespace
