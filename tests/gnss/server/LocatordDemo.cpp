// locatord at work on the simulated chip: starts the chip simulator and the real locatord in a
// private mount namespace (root needed), then a small client registers, starts a service, asks
// for periodic fixes (navigation records and NMEA) and prints what it receives for a few seconds
// before it stops the service and both programs. Test-only; never installed.
//   locatord-demo [seconds]
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ChipFirmware.h"
#include "GnmClientNavRecord.h"
#include "GnssChipSim.h"
#include "GnssSandbox.h"
#include "LocatordHarness.h"
#include "TestClient.h"

namespace {

using gnsssim::LocatordHarness;
using gnsstest::Bytes;
using gnsstest::Frame;
using gnsstest::Le;
using gnsstest::TestClient;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kNavData = 8, kNmeaData = 9, kPosnStatus = 11, kStatus = 59;

void Print(const Frame& f) {
    if (f.command == kNavData && f.payload.size() == 968) {
        GnmClientNavRecord nav;
        memcpy(&nav, f.payload.data(), sizeof nav);
        printf("fix      lat %.7f lon %.7f alt %.1f m  nav status %u\n", nav.v_Latitude,
               nav.v_Longitude, double(nav.v_AltMsl), unsigned(f.payload[960]));
    } else if (f.command == kNmeaData && f.payload.size() >= 12) {
        printf("nmea     %.*s", int(f.payload.size() - 12),
               reinterpret_cast<const char*>(f.payload.data() + 12));
        if (f.payload.back() != '\n') printf("\n");
    } else if (f.command == kPosnStatus) {
        printf("session  status %u\n", f.status());
    } else if (f.command == kStatus) {
        printf("answer   request %u status %u\n", f.requestId, f.status());
    } else {
        printf("message  %u (%zu bytes)\n", f.command, f.payload.size());
    }
    fflush(stdout);
}

// Sends a command and prints everything up to its answer.
bool Ask(TestClient& c, uint32_t command, uint32_t id, const Bytes& payload = {}) {
    if (!c.send(command, id, payload)) return false;
    for (;;) {
        auto f = c.read(3000);
        if (!f) return false;
        Print(*f);
        if (f->command == kStatus && f->requestId == id) return f->status() == 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? atoi(argv[1]) : 5;
    LocatordHarness daemon(LOCATORD_PATH);
    std::string why;
    if (!daemon.ready(&why)) {
        fprintf(stderr, "locatord-demo: %s\n", why.c_str());
        return 1;
    }
    const gnsssim::ChipModel model = gnsssim::DefaultModel(gnsssim::ChipFamily::Brindle);
    gnsstest::ClearChipFiles();
    gnsstest::WriteChipFile(model, 'P', 'o', 100);
    auto chip = std::make_unique<gnsssim::GnssChipSim>(model);
    if (!chip->ok() || !LocatordHarness::attachChip(chip->slaveName())) {
        fprintf(stderr, "locatord-demo: the simulated chip could not be set up\n");
        return 1;
    }
    if (!daemon.start()) {
        fprintf(stderr, "locatord-demo: locatord did not start\n%s", daemon.output().c_str());
        return 1;
    }
    printf("%s", daemon.output().c_str());
    LocatordHarness::waitForText("/var/log/gnss/GNSS_GNM.log", "HAL-->GNM : GNM_HAL_START_CNF",
                                 10000);
    TestClient client(LocatordHarness::connectClient());
    int rc = 1;
    if (client.ok() && Ask(client, 61, 1, Le({{0x4000, 4}, {0xF, 4}}, 112)) && Ask(client, 0, 2) &&
        Ask(client, 3, 2, Le({{2, 1}, {0, 1}, {511, 2}, {1000, 4}}, 8))) {
        const auto until = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < until) {
            if (auto f = client.read(200)) Print(*f);
        }
        rc = Ask(client, 2, 2) ? 0 : 1;
    } else {
        fprintf(stderr, "locatord-demo: the client was not served\n");
    }
    client.closeNow();
    daemon.stop(SIGTERM);
    return rc;
}
