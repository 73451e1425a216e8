// Client registrations, WLAN indications and SIM indications of any content from four clients
// through the dispatcher: after every command no role with one holder has two, no client keeps a
// role the system never grants, and a test-mode client holds nothing else. The transmitter, GNM
// and LSIM do not run here, so what they are sent is dropped. Each round: a control byte
// (command, client, a short payload), then the payload's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gnssServer03ClientDB.h"
#include "gnssServer04ProcessCmd.h"
#include "gnssServer08Callbacks.h"
#include "lsim01gnsapi.h"
#include "lsim05notif.h"
#include "lsim15mobinfo.h"
#include "lsim17siminfo.h"

namespace {

constexpr int32_t kFirstFd = 1000;
constexpr uint32_t kClients = 4;

void WlanClient(uint32_t, uint32_t, void*) {}

void CheckRoles() {
    static const uint32_t k_OneHolder[] = {0x1, 0x2, 0x4, 0x8, 0x100, 0x400, 0x2000};
    for (uint32_t bit : k_OneHolder) {
        int holders = 0;
        for (const ClientDbEntry& e : sClientDB) holders += e.fd != -1 && (e.capabilityMask & bit);
        if (holders > 1) abort();
    }
    for (const ClientDbEntry& e : sClientDB) {
        if (e.fd == -1) continue;
        if ((e.capabilityMask & (0x10u | 0x800u | 0x1000u)) != 0) abort();
        if ((e.capabilityMask & 0x1u) != 0 && e.capabilityMask != 0x1u) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The dispatcher echoes every command on standard output.
    if (freopen("/dev/null", "w", stdout) == nullptr) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GnssServer03_00InitClientDB();
    for (uint32_t i = 0; i < kClients; ++i)
        GnssServer03_17AddClient(uint8_t(i), kFirstFd + int32_t(i));
    while (size > 0) {
        const uint8_t ctl = data[0];
        ++data;
        --size;
        static const uint32_t k_Commands[] = {
            GNSS_SOCKET_REGISTER_CLIENT, GNSS_SOCKET_WIRELESS_NETWORK_INFO_IND,
            GNSS_SOCKET_ACTIVE_SIM_INFO, GNSS_SOCKET_REGISTER_CLIENT};
        static const uint32_t k_Lengths[] = {112, 312, 7, 112};
        const uint32_t which = ctl & 3u;
        const int32_t fd = kFirstFd + int32_t((ctl >> 2) & 3u);
        size_t length = k_Lengths[which];
        if ((ctl & 0x10u) != 0) length = ctl >> 5;  // too short: refused by the length check
        std::vector<uint8_t> payload(length, 0);
        const size_t n = size < length ? size : length;
        if (n > 0) memcpy(payload.data(), data, n);
        data += n;
        size -= n;
        // Location services take WLAN information only while a WLAN client is registered.
        vg_GnsWirelessInfoCallback.store((ctl & 0x20u) != 0 ? WlanClient : nullptr);
        SocketPayload body{uint32_t(payload.size()), payload.data()};
        SocketCommand command{k_Commands[which], 1, &body};
        gnssServer04_01ProcessCmd(&command, fd);
        CheckRoles();
        // A client that leaves frees its roles.
        if ((ctl & 0xC0u) == 0xC0u) {
            GnssServer03_02RemoveClientFromDB(fd);
            uint8_t index = 0;
            if (GnssServer03_10FindFreeClientIndex(&index)) GnssServer03_17AddClient(index, fd);
        }
    }
    // Registrations outlive their clients; start the next input without them.
    GNS_SimsInfoInitialize(nullptr);
    GNS_AsstOsSrcInitialize(nullptr);
    gnssServer08_42RegisterNotifCb(nullptr);
    vg_GnsWirelessInfoCallback.store(nullptr);
    return 0;
}
