// Feeds hubctl arbitrary sensors lists and sample records as a faulty driver could return them.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "HubctlMain.h"
#include "SimHub.h"

namespace {

SimHub& hub() {
    static SimHub* h = [] {
        auto* created = new SimHub();
        HubDeviceIo::Install(created);
        return created;
    }();
    return *h;
}

// The configuration every run reads, written once per process.
std::string configurationPath() {
    static const std::string path = "/tmp/hubctl_driver_fuzz." + std::to_string(getpid()) + ".cfg";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    if (FILE* f = std::fopen(configurationPath().c_str(), "wx")) {
        std::fputs(
            "uctl0 = { blocking = 0; ext_fifo_len = 1; imu_fifo_len = 1; reset_val = 0;"
            " prescaler = 1; hwsync = 0; accel = { active = 1; range = 4; bandwidth = 125; };"
            " gyro = { active = 1; range = 1000; bandwidth = 200; };"
            " cam = { active = 0; devname = \"\"; subdev = 0; }; depth = { active = 1; };"
            " external0 = { active = 1; falling_edge = 0; };"
            " external1 = { active = 1; falling_edge = 1; }; };\n",
            f);
        std::fclose(f);
    }
    std::atexit([] { std::remove(configurationPath().c_str()); });
    hub();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SimHubNode& node = hub().Node(0);
    size_t at = 0;
    auto take = [&](void* out, size_t n) {
        if (size - at < n) return false;
        std::memcpy(out, data + at, n);
        at += n;
        return true;
    };
    uint8_t flags = 0, count = 0;
    take(&flags, 1);
    uint32_t value = 0;
    node.deviceInfoCountOverride = (flags & 1) && take(&value, 4) ? int64_t(value) : -1;
    node.sensorsListCountOverride = (flags & 2) && take(&value, 4) ? int64_t(value) : -1;
    take(&count, 1);
    node.sensors.clear();
    stm32l051_sensor_t entry;
    for (unsigned i = 0; i < count && take(&entry, sizeof(entry)); ++i)
        node.sensors.push_back(entry);
    std::vector<stm32l051_sensor_data> records;
    stm32l051_sensor_data record;
    while (records.size() < 512 && take(&record, sizeof(record))) records.push_back(record);

    static const conf configuration(configurationPath());
    uctlif hubif(&configuration, 0);
    if (hubif.init() == 0) {
        hubif.get_sensor_info();
        hubif.sensor_info();
        hubif.config_accel();
        hubif.config_gyro();
        hubif.config_cam();
        hubif.config_depth();
        hubif.config_externals();
        node.InjectSamples(records);
        while (node.Pending() > 0 && do_log(hubif.fd(), 0) == 0) {
        }
        node.InjectSamples(records);
        while (hubif.do_measure() == 0) {
        }
    }
    hubif.destroy();
    return 0;
}
