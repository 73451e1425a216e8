#include "HubctlMain.h"

#include <getopt.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "HubDeviceIo.h"
#include "TerminalMode.h"

#define MAIN_ERROR(function) printf("main:%d %s()\n", __LINE__, function)
// A bring-up step of main: a failure prints the error line of the step's own line and ends the
// program with the step's result.
#define BRING_UP(step)             \
    do {                           \
        const int result = (step); \
        if (result != 0) {         \
            MAIN_ERROR("main");    \
            return result;         \
        }                          \
    } while (0)

namespace {

unsigned char logbuf[MAX_LTR_FIFO_LEN * sizeof(stm32l051_sensor_data)];
char entry_str[300];

enum class Mode { Log, Measure, DeviceInfo, SensorsInfo, Update, EepromRead, EepromWrite };

constexpr short kWatch = POLLIN | POLLPRI | POLLERR;

bool parseLong(const char* text, int base, long long min, long long max, long long& value) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, base);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    value = v;
    return true;
}

[[noreturn]] void invalidArgument(char option, const char* value) {
    fprintf(stderr, "invalid value for -%c: %s\n", option, value ? value : "");
    std::exit(1);
}

int64_t elapsedMs(uint64_t since) {
    return int64_t((systemTime() - since) / 1000000ULL);
}

// A key, the end of input or a hang-up of the terminal all end the loop.
bool inputEnds(const pollfd& p) {
    if (!(p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) return false;
    char keys[100];
    if (p.revents & POLLIN) {
        ssize_t ignored = read(p.fd, keys, sizeof(keys));
        (void)ignored;
    }
    return true;
}

// Takes a hub out of the poll set; the line names the caller.
void dropHub(pollfd& p, int index, int line, const char* function) {
    printf("main:%d %s() /dev/" STM32L051_DEVICE_FILE_NAME "-%d error, no longer polled\r\n", line,
           function, index);
    p.fd = -1;
}

// A hub whose node reports an error is dropped from the poll set.
bool hubFailed(pollfd& p, int index, int line, const char* function) {
    if (!(p.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
    dropHub(p, index, line, function);
    return true;
}

// Counts a hub's failed reads in a row from a read's result; true when the hub is to leave: its
// failures last, or its device is gone.
bool failuresLast(int result, int& inARow) {
    if (result == 0) inARow = 0;
    if (result == kDeviceGone) return true;
    return result == kReadFailed && ++inARow >= kFailedReadsInARow;
}

// A stop signal taken from the poll set's entry for it: its number, or 0.
int stopSignal(const pollfd& p, StopSignals* stop) {
    if (!stop || !(p.revents & POLLIN)) return 0;
    return stop->take();
}

// Standard output took no more: the line goes to standard error, where a closed pipe on standard
// output does not take it away.
void outputFailed(int line, const char* function) {
    const int error = errno;
    fprintf(stderr, "main:%d %s() standard output: %s\r\n", line, function, std::strerror(error));
}

// A write of standard output that a stop signal cut short: what it held is dropped and the stop
// follows; the output itself has not failed.
bool cutShort() {
    if (errno != EINTR) return false;
    clearerr(stdout);
    return true;
}

// Flushes standard output; false, with the error line, when it took no more.
bool flushed(int line) {
    if (fflush(stdout) == 0 || cutShort()) return true;
    outputFailed(line, "main");
    return false;
}

// The exit status of a log or a measurement by how it ended: a signal as a shell reports it, a
// failed write of the output as 1.
int endStatus(int ended) {
    if (ended > 0) return 128 + ended;
    return ended == kOutputFailed ? 1 : 0;
}

}  // namespace

void usage() {
    fputs(
        "Usage:\n"
        "\n"
        "hubctl -h, hubctl [options]\n"
        "options:\n"
        "-d devs\t\tdevs can be 0 (/dev/stm32l051-0), 1 (/dev/stm32l051-1), or 2 for both "
        "(default)\n"
        "-c config_file\tread sensor configuration from config_file (default is ./hubctl.cfg)\n"
        "-t timeout\tstop streaming after timeout_seconds. (see -l)\n"
        "-o offset\twrite eeprom contents to this offset in bytes (see -w)\n"
        "-u fw_file\tupdate firmware from fw_file\n"
        "-r file\t\tread eeprom to file. if file is stdout, hexdump to stdout. otherwise, output "
        "is binary\n"
        "-w file\t\twrite eeprom from file\n"
        "-p\t\tprint device info\n"
        "-s\t\tprint sensors info\n"
        "-l\t\tstart streaming and logging to stdout (endless. stopped by a key press or "
        "timeout (-t)\n"
        "-m\t\tcustom time measurements for perfomance and latency testing\n"
        "\n"
        "examples of (hopefully) useful combinations:\n"
        "hubctl [-c <config file>] [-d <0|1>] -l [-t <timeout-seconds>]\n"
        "\tlog sensors output until timeout or press of a key.\n"
        "hubctl [-c <config file>] -p [-d <0|1>]\n"
        "\tprint device info for device 0 or 1\n"
        "hubctl [-c <config file>] -s [-d <0|1>]\n"
        "\tprint sensors info for device 0 or 1\n"
        "hubctl [-c <config file>] -u <fw file> [-d <0|1>]\n"
        "\tupdate firmware on device 0 or 1\n"
        "hubctl [-c <config file>] -w <eeprom image to burn> -o <offset> [-d <0|1>]\n"
        "\twrite eeprom from file to device 0 or 1\n"
        "hubctl [-c <config file>] -r <file to write eeprom image to || stdout> [-d <0|1>]\n"
        "\tread eeprom from device 0 or 1 to file (as binary) or stdout (as hexdump)\n"
        "hubctl [-c <config file>] [-d <0|1>] -m\n"
        "\tperform a specific set of timestamp acquisitions of both system time and controller "
        "timestamped ops.\n"
        "NOTE:\tif your config file is not the default ./hubctl.cfg, you need the -c <config "
        "file> option\n"
        "\tif -d option exists, use device 0 or 1. otherwise operate on both\n"
        "the configuration file syntax is defined by libconfig\n"
        "\t(https://hyperrealm.github.io/libconfig/libconfig_manual.html#Configuration-Files)\n",
        stderr);
}

int do_log(int fd, int index) {
    ssize_t n;
    do {
        n = HubDeviceIo::Instance().Read(fd, logbuf, sizeof(logbuf));
    } while (n < 0 && errno == EINTR);
    if (n < 0 && errno == EAGAIN) return 0;  // woken without a record: nothing to print
    if (n < ssize_t(sizeof(stm32l051_sensor_data))) {
        const bool gone = n < 0 && errno == ENODEV;
        MAIN_ERROR("do_log");
        return gone ? kDeviceGone : kReadFailed;
    }
    const size_t count = size_t(n) / sizeof(stm32l051_sensor_data);
    for (size_t i = 0; i < count; ++i) {
        stm32l051_sensor_data r;
        std::memcpy(&r, logbuf + i * sizeof(r), sizeof(r));
        int len;
        if (r.handle == 0 || r.handle == 1)
            len = snprintf(entry_str, sizeof(entry_str),
                           "/dev/" STM32L051_DEVICE_FILE_NAME "-%d: %u,%15llu,%10u,%6d,%6d,%6d\r\n",
                           index, r.handle, (unsigned long long)r.hw_time_stamp, r.hw_frame_id,
                           r.acc_data.x, r.acc_data.y, r.acc_data.z);
        else
            len = snprintf(entry_str, sizeof(entry_str),
                           "/dev/" STM32L051_DEVICE_FILE_NAME "-%d: %u,%15llu,%10u\r\n", index,
                           r.handle, (unsigned long long)r.hw_time_stamp, r.hw_frame_id);
        if (len > 0 && fwrite(entry_str, 1, size_t(len), stdout) != size_t(len)) {
            if (cutShort()) return 0;  // the rest of the records are dropped
            outputFailed(__LINE__, "do_log");
            return kOutputFailed;
        }
    }
    return 0;
}

int log_data(int fd0, int fd1, int timeout_s, StopSignals* stop, bool keys) {
    pollfd fds[4] = {{keys ? STDIN_FILENO : -1, kWatch, 0},
                     {fd0, kWatch, 0},
                     {fd1, kWatch, 0},
                     {stop ? stop->fd() : -1, POLLIN, 0}};
    int failed[2] = {0, 0};  // failed reads in a row, per hub
    const long long budget = timeout_s < 0 ? -1 : (long long)timeout_s * 1000;
    const uint64_t start = systemTime();
    long long remaining = budget;
    for (;;) {
        // Into a pipe, a reader that has gone shows here.
        if (fflush(stdout) != 0 && !cutShort()) {
            outputFailed(__LINE__, "log_data");
            return kOutputFailed;
        }
        const int wait = budget < 0 ? -1 : int(remaining > 2147483647 ? 2147483647 : remaining);
        const int ready = poll(fds, 4, wait);
        remaining = budget - elapsedMs(start);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (ready == 0) return 0;
        if (const int signal = stopSignal(fds[3], stop)) return signal;
        if (inputEnds(fds[0])) return 0;
        for (int i = 0; i < 2; ++i) {
            pollfd& p = fds[i + 1];
            if (p.fd < 0) continue;
            if (p.revents & (POLLIN | POLLPRI)) {
                const int result = do_log(p.fd, i);
                if (result == kOutputFailed) return kOutputFailed;
                if (failuresLast(result, failed[i])) {
                    dropHub(p, i, __LINE__, "log_data");
                    continue;
                }
            }
            // An error stays reported on every poll: what was readable is logged, then the hub
            // leaves the poll set rather than waking it for ever.
            hubFailed(p, i, __LINE__, "log_data");
        }
        if (budget >= 0 && remaining <= 0) return 0;
    }
}

int measure(uctlif* hub0, uctlif* hub1, StopSignals* stop, bool keys) {
    uctlif* hubs[2] = {hub0, hub1};
    for (uctlif* h : hubs)
        if (h) h->set_state(STM32L051_START);
    usleep(10000);
    for (uctlif* h : hubs)
        if (h) h->set_state(STM32L051_START);
    pollfd fds[4] = {{keys ? STDIN_FILENO : -1, kWatch, 0},
                     {hub0 ? hub0->fd() : -1, kWatch, 0},
                     {hub1 ? hub1->fd() : -1, kWatch, 0},
                     {stop ? stop->fd() : -1, POLLIN, 0}};
    for (uctlif* h : hubs) {
        if (!h) continue;
        h->start_clock_pair(h->measurements().start);
        h->measurements().count = 0;
    }
    int failed[2] = {0, 0};  // failed reads in a row, per hub
    int passes = 0;
    for (;;) {
        const int ready = poll(fds, 4, 1000);
        if (ready < 0) {
            if (errno == EINTR) continue;
            MAIN_ERROR("measure");
            return -1;
        }
        if (ready == 0) {
            fputs("timeout occured on poll!!!!!\n", stderr);
            return 0;
        }
        if (const int signal = stopSignal(fds[3], stop)) return signal;
        if (inputEnds(fds[0])) return 0;
        for (int i = 0; i < 2; ++i) {
            pollfd& p = fds[i + 1];
            if (p.fd < 0 || !hubs[i]) continue;
            if ((p.revents & (POLLIN | POLLPRI)) &&
                failuresLast(hubs[i]->do_measure(), failed[i])) {
                dropHub(p, i, __LINE__, "measure");
                continue;
            }
            hubFailed(p, i, __LINE__, "measure");
        }
        fputs(".", stderr);
        if (++passes % 100 == 0) fputs("\r\n", stderr);
        // A hub that has left holds all the samples it will get.
        bool full = true;
        for (int i = 0; i < 2; ++i)
            if (hubs[i] && fds[i + 1].fd >= 0 &&
                hubs[i]->measurements().count < measure_store::kMaxSamples)
                full = false;
        if (full) break;
    }
    for (uctlif* h : hubs)
        if (h) h->start_clock_pair(h->measurements().end);
    fputs("\r\n\r\n", stderr);
    return 0;
}

int HubctlMain(int argc, char** argv) {
    std::string configFile;
    std::string modeFile;
    std::string firmwareFile;
    int mask = 3;
    long long timeout = -1;
    long long offset = 0;
    Mode mode = Mode::Log;
    optind = 0;  // glibc: a full rescan, also when the routine runs more than once
    int opt;
    while ((opt = getopt(argc, argv, "c:d:t:o:lmpsu:r:w:h")) != -1) {
        long long v = 0;
        switch (opt) {
            case 'c':
                configFile = optarg;
                break;
            case 'd':
                if (!parseLong(optarg, 10, 0, 2, v)) invalidArgument('d', optarg);
                mask = int(v) + 1;
                break;
            case 't':
                // Any negative time-out means none.
                if (!parseLong(optarg, 10, LLONG_MIN, 2147483, v)) invalidArgument('t', optarg);
                timeout = v < 0 ? -1 : v;
                break;
            case 'o':
                if (!parseLong(optarg, 0, 0, kMaxEepromOffset, v)) invalidArgument('o', optarg);
                offset = v;
                break;
            case 'l':
                mode = Mode::Log;
                break;
            case 'm':
                mode = Mode::Measure;
                break;
            case 'p':
                mode = Mode::DeviceInfo;
                break;
            case 's':
                mode = Mode::SensorsInfo;
                break;
            case 'u':
                mode = Mode::Update;
                firmwareFile = optarg;
                break;
            case 'r':
                mode = Mode::EepromRead;
                modeFile = optarg;
                break;
            case 'w':
                mode = Mode::EepromWrite;
                modeFile = optarg;
                break;
            default:
                usage();
                return 0;
        }
    }

    // Made first, it goes last: what is written after a stop signal (the results too) waits on no
    // reader until the hubs are released, and only then is sent on.
    std::optional<StopSignals> stopSignals;

    std::unique_ptr<conf> configuration;
    try {
        configuration = std::make_unique<conf>(configFile.empty() ? "hubctl.cfg" : configFile);
    } catch (int status) {
        return status;
    }

    // Once the configuration is read, before any hub is brought up (a hub's camera starts a
    // thread): a signal that comes while the configuration is read, with no hub touched yet, ends
    // the run at once.
    if (mode == Mode::Log || mode == Mode::Measure)
        stopSignals.emplace({SIGINT, SIGTERM, SIGHUP}, true);

    std::unique_ptr<uctlif> hubs[2];
    for (int i = 0; i < 2; ++i) {
        if (!(mask & (1 << i))) continue;
        hubs[i] = std::make_unique<uctlif>(configuration.get(), i);
        uctlif& hub = *hubs[i];
        int r = hub.init();
        if (r == -3 && mode == Mode::Update) {
            r = hub.update_fw(firmwareFile);
            if (r != 0) printf("firmware update failed\n");
            return r;
        }
        if (r != 0) {
            MAIN_ERROR("main");
            return r;
        }
        // One line per step, so that the error line tells which step failed.
        BRING_UP(hub.get_dev_info());
        BRING_UP(hub.get_sensor_info());
        BRING_UP(hub.config_accel());
        BRING_UP(hub.config_gyro());
        BRING_UP(hub.config_cam());
        BRING_UP(hub.config_depth());
        BRING_UP(hub.config_externals());
        BRING_UP(hub.config_hwsync());
        BRING_UP(hub.config_latency_tolerance());
        BRING_UP(hub.config_timestamp());
    }

    uctlif* hub0 = hubs[0].get();
    uctlif* hub1 = hubs[1].get();
    int status = 0;
    switch (mode) {
        case Mode::Log:
        case Mode::Measure: {
            // However the run ends, streaming stops, then the terminal is put back, then the hubs
            // are destroyed.
            TerminalMode terminal;
            const int r = terminal.raw();
            if (r < 0) return r;
            int ended;
            if (mode == Mode::Log) {
                for (auto& h : hubs)
                    if (h) h->set_state(STM32L051_START);
                // Every thread has started: from here on a stop signal also reaches a write of
                // the log or of the results that standard output does not take.
                stopSignals->Open();
                ended = log_data(hub0 ? hub0->fd() : -1, hub1 ? hub1->fd() : -1, int(timeout),
                                 &*stopSignals, terminal.keys());
            } else {
                stopSignals->Open();
                ended = measure(hub0, hub1, &*stopSignals, terminal.keys());
            }
            for (auto& h : hubs)
                if (h) h->set_state(STM32L051_STOP);
            // A failed write is reported once.
            bool written = ended != kOutputFailed && flushed(__LINE__);
            const int restored = terminal.restore();
            if (mode == Mode::Measure) {
                for (auto& h : hubs)
                    if (h) h->dump_measure_results();
                written = written && flushed(__LINE__);
            }
            // One that came after the loop, while the results were written, ends the run as well.
            if (ended <= 0)
                if (const int signal = stopSignals->take()) ended = signal;
            status = endStatus(ended > 0 || written ? ended : kOutputFailed);
            if (restored < 0 && status == 0) status = restored;
            break;
        }
        default:
            for (auto& h : hubs) {
                if (!h) continue;
                // Information modes report their own failures only; a failed update or EEPROM
                // access also ends the program with its result, so scripts can tell.
                int r = 0;
                const char* failed = nullptr;
                switch (mode) {
                    case Mode::DeviceInfo:
                        h->dev_info();
                        break;
                    case Mode::SensorsInfo:
                        h->sensor_info();
                        break;
                    case Mode::Update:
                        r = h->update_fw(firmwareFile);
                        failed = "firmware update failed";
                        break;
                    case Mode::EepromRead:
                        r = h->eeprom_read(modeFile, long(offset));
                        failed = "eeprom read failed";
                        break;
                    case Mode::EepromWrite:
                        r = h->eeprom_write(modeFile, long(offset));
                        failed = "eeprom write failed";
                        break;
                    default:
                        break;
                }
                if (r != 0) {
                    printf("%s\n", failed);
                    if (status == 0) status = r;
                }
            }
            break;
    }
    for (auto& h : hubs) {
        if (!h) continue;
        h->destroy();
        h.reset();
    }
    fflush(stdout);
    return status;
}
