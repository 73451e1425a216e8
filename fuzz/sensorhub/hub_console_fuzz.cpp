// Feeds hubconsole arbitrary command lines, and arbitrary sensors lists and sample records as a
// faulty driver could return them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CommandLineConfiguration.h"
#include "SimHub.h"
#include "UctlControl.h"

namespace {

SimHub& hub() {
    static SimHub* h = [] {
        auto* created = new SimHub();
        HubDeviceIo::Install(created);
        return created;
    }();
    return *h;
}

struct Reader {
    const uint8_t* data;
    size_t size;
    bool take(void* out, size_t n) {
        if (size < n) return false;
        std::memcpy(out, data, n);
        data += n;
        size -= n;
        return true;
    }
};

void commandLine(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"hubconsole"};
    std::string current;
    for (size_t i = 0; i < size && args.size() < 32; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(char(data[i]));
        }
    }
    args.push_back(current);
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    CommandLineConfiguration configuration(int(argv.size()), argv.data());
    configuration.IsValid();
    configuration.Print();
}

void device(const uint8_t* data, size_t size) {
    Reader in{data, size};
    uint8_t flags = 0, count = 0;
    in.take(&flags, 1);
    SimHubNode& node = hub().Node(0);
    uint32_t value = 0;
    node.deviceInfoCountOverride = (flags & 1) && in.take(&value, 4) ? int64_t(value) : -1;
    node.sensorsListCountOverride = (flags & 2) && in.take(&value, 4) ? int64_t(value) : -1;
    in.take(&count, 1);
    node.sensors.clear();
    for (unsigned i = 0; i < count; ++i) {
        stm32l051_sensor_t entry;
        if (!in.take(&entry, sizeof(entry))) break;
        node.sensors.push_back(entry);
    }
    std::vector<stm32l051_sensor_data> records;
    stm32l051_sensor_data record;
    while (records.size() < 512 && in.take(&record, sizeof(record))) records.push_back(record);

    UctlControl control("/dev/stm32l051-0");
    if (control.OpenDevice(false) != 0) return;
    control.InitDevice();
    control.PrintSensorsList();
    control.ConfigExternalSensor(flags >> 6, true, flags & 4, flags & 8);
    node.InjectSamples(records);
    std::vector<stm32l051_sensor_data> out(64);
    int n;
    while ((n = control.SynchronousRead(out.data(), int(out.size()))) > 0) {
        for (int i = 0; i < n; ++i) {
            const auto sample = control.ConvertSensorData(out[size_t(i)]);
            if (sample) sample->Print();
        }
    }
    control.CloseDevice();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The console's prints would drown the fuzzer's own output.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    hub();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1)
        device(data + 1, size - 1);
    else
        commandLine(data + 1, size - 1);
    return 0;
}
