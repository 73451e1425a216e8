// Fix delivery of the real locatord against gpsd, in one run on one machine: locatord with the
// simulated chip on its pty (through the daemon tests' harness and namespace) and clients with
// periodic sessions on "/tmp/gnss"; gpsd fed the same epoch as NMEA (GGA, RMC, GSA, GSV) on a pty
// of its own, with WATCH clients on its socket. For each client count, after a warm-up, a window
// of epochs at 10 Hz gives for each daemon: latency from the end of the epoch's last write to
// each client's receipt of its report, CPU of the daemon process per epoch and per delivered
// report (utime + stime of /proc), voluntary and involuntary context switches per epoch (all its
// threads), RSS before and after, and the ratios locatord / gpsd. The machine may be busy: the
// ratios of one run are the figures to compare.
//
//   gnss_daemon_vs_gpsd_bench [--epochs N] [--warmup N] [--clients 1,10] [--gpsd PATH]
//                             [--locatord PATH] [--spread]
//
// The chip reports all sessions at the epoch it computed for them all, as gpsd gets one epoch for
// all its clients; --spread has it report each session on a clock of its own (from the session's
// start), so that ten clients cost ten separate bursts on the line.
//
// Skips (exit 0, with the reason) when gpsd is missing or the private namespace cannot be had.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChipFirmware.h"
#include "GnssChipSim.h"
#include "LocatordHarness.h"
#include "TestClient.h"

namespace {

using Clock = std::chrono::steady_clock;
using gnsssim::LocatordHarness;
using gnsstest::Bytes;
using gnsstest::Le;
using gnsstest::TestClient;

constexpr uint32_t kIntervalMs = 100;
const char* const kGnmLog = "/var/log/gnss/GNSS_GNM.log";

struct Options {
    unsigned epochs = 100;
    unsigned warmup = 20;
    std::vector<unsigned> clients = {1, 10};
    std::string gpsd = "/usr/sbin/gpsd";
    std::string locatord = LOCATORD_PATH;  // another build's daemon, to compare the two
    // The chip reports each session from its own start rather than all at the common epoch.
    bool spread = false;
};

// What /proc tells of a process and all its threads.
struct ProcSample {
    double cpuMs = 0;   // utime + stime
    double runMs = 0;   // time on a CPU as the scheduler counts it, every thread (finer)
    long switches = 0;  // voluntary + involuntary, every thread
    long rssKb = 0;
};

long StatusValue(const std::string& file, const char* key) {
    std::ifstream in(file);
    const size_t n = strlen(key);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
            return atol(line.c_str() + n + 1);
    return 0;
}

ProcSample Sample(pid_t pid) {
    ProcSample s;
    const std::string base = "/proc/" + std::to_string(pid);
    std::ifstream stat(base + "/stat");
    std::string line;
    if (std::getline(stat, line)) {
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        std::string field;
        unsigned long utime = 0, stime = 0;
        // Fields 3 to 13, then utime (14) and stime (15).
        for (int i = 3; i <= 13 && rest >> field; ++i) {
        }
        rest >> utime >> stime;
        s.cpuMs = double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }
    s.rssKb = StatusValue(base + "/status", "VmRSS");
    if (DIR* d = opendir((base + "/task").c_str())) {
        while (struct dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            const std::string t = base + "/task/" + e->d_name + "/status";
            s.switches += StatusValue(t, "voluntary_ctxt_switches") +
                          StatusValue(t, "nonvoluntary_ctxt_switches");
            std::ifstream sched(base + "/task/" + e->d_name + "/schedstat");
            double ns = 0;
            if (sched >> ns) s.runMs += ns / 1e6;
        }
        closedir(d);
    }
    return s;
}

struct Result {
    bool ok = false;
    std::string why;
    double p50Ms = 0, p99Ms = 0;
    size_t latencies = 0;
    unsigned epochs = 0;
    size_t delivered = 0;
    double cpuMs = 0;
    double runMs = 0;
    long switches = 0;
    long rssBeforeKb = 0, rssAfterKb = 0;
    double cpuPerEpochMs() const { return cpuMs / epochs; }
    double cpuPerReportUs() const { return delivered ? cpuMs * 1000.0 / double(delivered) : 0; }
    double runPerReportUs() const { return delivered ? runMs * 1000.0 / double(delivered) : 0; }
    double switchesPerEpoch() const { return double(switches) / epochs; }
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(std::ceil(p * double(v.size()))) - 1);
    return v[i];
}

// One report a client received: what identifies its epoch, and when it came.
struct Receipt {
    uint32_t key;
    Clock::time_point at;
};

void Summarise(Result* r, const std::vector<double>& latencies) {
    r->latencies = latencies.size();
    r->p50Ms = Percentile(latencies, 0.50);
    r->p99Ms = Percentile(latencies, 0.99);
}

// ---- locatord -------------------------------------------------------------------------------

class LocatordSide {
public:
    explicit LocatordSide(const std::string& program) : m_harness(program) {}

    // Enters the daemon tests' namespace: before any thread starts.
    bool ready(std::string* why) { return m_harness.ready(why); }

    bool start(const Options& o, std::string* why) {
        const gnsssim::ChipModel model = gnsssim::DefaultModel(gnsssim::ChipFamily::Brindle);
        gnsstest::ClearChipFiles();
        gnsstest::WriteChipFile(model, 'P', 'o', 100);
        m_chip = std::make_unique<gnsssim::GnssChipSim>(model);
        // As gpsd gets one epoch for all its clients, the chip reports every session at the
        // epoch it computed for all of them.
        m_chip->setEpochGrid(!o.spread);
        if (!m_chip->ok() || !LocatordHarness::attachChip(m_chip->slaveName())) {
            *why = "no simulated chip";
            return false;
        }
        unlink(kGnmLog);
        if (!m_harness.start(5000)) {
            *why = "locatord did not start: " + m_harness.output();
            return false;
        }
        if (!LocatordHarness::waitForText(kGnmLog, "HAL-->GNM : GNM_HAL_START_CNF", 15000)) {
            *why = "locatord did not start the chip";
            return false;
        }
        // For a profiler to attach to.
        fprintf(stderr, "locatord pid %d\n", int(m_harness.pid()));
        return true;
    }

    Result run(unsigned clients, const Options& o) {
        Result r;
        r.rssBeforeKb = Sample(m_harness.pid()).rssKb;
        std::vector<std::unique_ptr<TestClient>> cs;
        for (unsigned i = 0; i < clients; ++i) {
            cs.push_back(std::make_unique<TestClient>(LocatordHarness::connectClient()));
            if (!cs.back()->ok() || ask(*cs.back(), 61, 1, Le({{0, 4}, {0, 4}}, 112)) != 0) {
                r.why = "client registration failed";
                return r;
            }
        }
        // Navigation records every 100 ms, one session a client.
        const Bytes periodic = Le({{1, 1}, {0, 1}, {0, 2}, {kIntervalMs, 4}}, 8);
        for (auto& c : cs) {
            if (ask(*c, 0, 9) != 0 || ask(*c, 3, 9, periodic) != 0) {
                r.why = "session start refused";
                return r;
            }
        }
        std::vector<std::vector<Receipt>> got(clients);
        std::atomic<bool> done{false};
        std::vector<std::thread> readers;
        for (unsigned i = 0; i < clients; ++i) {
            readers.emplace_back([&, i] {
                while (!done.load()) {
                    auto f = cs[i]->read(200);
                    if (!f || f->command != 8 || f->payload.size() != 968) continue;
                    const auto at = Clock::now();
                    uint32_t tag;
                    memcpy(&tag, f->payload.data() + 4, 4);
                    got[i].push_back({tag, at});
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(o.warmup * kIntervalMs));
        const ProcSample a = Sample(m_harness.pid());
        const auto from = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(o.epochs * kIntervalMs));
        const ProcSample b = Sample(m_harness.pid());
        const auto to = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        done.store(true);
        for (auto& t : readers) t.join();
        for (auto& c : cs) ask(*c, 2, 9);
        cs.clear();

        std::map<uint32_t, Clock::time_point> written;
        for (const auto& e : m_chip->epochs()) written[e.timeTag] = e.lastWrite;
        std::vector<double> latencies;
        for (const auto& list : got) {
            for (const Receipt& x : list) {
                auto w = written.find(x.key);
                if (w == written.end() || w->second < from || w->second >= to) continue;
                ++r.delivered;
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(x.at - w->second).count());
            }
        }
        Summarise(&r, latencies);
        r.epochs = o.epochs;
        r.cpuMs = b.cpuMs - a.cpuMs;
        r.runMs = b.runMs - a.runMs;
        r.switches = b.switches - a.switches;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        r.rssAfterKb = Sample(m_harness.pid()).rssKb;
        r.ok = r.delivered > 0;
        if (!r.ok) r.why = "no report delivered";
        return r;
    }

private:
    uint32_t ask(TestClient& c, uint32_t command, uint32_t id, const Bytes& payload = {}) {
        if (!c.send(command, id, payload)) return ~0u;
        return m_others.statusOf(c, id, 3000);
    }

    LocatordHarness m_harness;
    std::unique_ptr<gnsssim::GnssChipSim> m_chip;
    gnsstest::FrameBacklog m_others;
};

// ---- gpsd -----------------------------------------------------------------------------------

// The NMEA epoch the chip's reports stand for: the simulator's default position, a 3D fix with
// eight satellites, its time stamp 12:00:00.0 plus tenths.
std::string Sentence(const std::string& body) {
    uint8_t x = 0;
    for (char ch : body) x ^= uint8_t(ch);
    char tail[8];
    snprintf(tail, sizeof tail, "*%02X\r\n", x);
    return "$" + body + tail;
}

std::string NmeaEpoch(unsigned k) {
    const unsigned tenths = k % 36000;
    char hms[16];
    snprintf(hms, sizeof hms, "%02u%02u%02u.%02u", 12 + tenths / 36000, (tenths / 600) % 60,
             (tenths / 10) % 60, (tenths % 10) * 10);
    std::string out;
    out +=
        Sentence(std::string("GPGGA,") + hms + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    out += Sentence("GPGSA,A,3,04,05,09,12,24,25,29,31,,,,,1.8,0.9,1.5");
    out += Sentence("GPGSV,2,1,08,04,40,083,46,05,17,308,41,09,07,344,39,12,54,192,44");
    out += Sentence("GPGSV,2,2,08,24,22,056,42,25,43,250,45,29,66,137,47,31,09,283,38");
    out +=
        Sentence(std::string("GPRMC,") + hms + ",A,4807.038,N,01131.000,E,000.0,000.0,131226,,,A");
    return out;
}

// The epoch of a TPV report, from the tenths of its time ("...T12:mm:ss.sZ").
bool EpochOfTpv(const std::string& line, uint32_t* key) {
    if (line.find("\"class\":\"TPV\"") == std::string::npos) return false;
    const size_t t = line.find("\"time\":\"");
    if (t == std::string::npos) return false;
    const size_t T = line.find('T', t + 8);
    if (T == std::string::npos || T + 9 > line.size()) return false;
    int h, m;
    double s;
    if (sscanf(line.c_str() + T + 1, "%d:%d:%lf", &h, &m, &s) != 3) return false;
    *key = uint32_t(std::lround(((h - 12) * 3600 + m * 60 + s) * 10));
    return true;
}

int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

int ConnectTcp(int port, unsigned timeoutMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (Clock::now() < until);
    return -1;
}

class GpsdSide {
public:
    ~GpsdSide() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_master >= 0) close(m_master);
        if (m_slave >= 0) close(m_slave);
    }

    bool start(const std::string& program, std::string* why) {
        char name[64];
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
            *why = std::string("openpty: ") + strerror(errno);
            return false;
        }
        struct termios t;
        tcgetattr(m_slave, &t);
        cfmakeraw(&t);
        tcsetattr(m_slave, TCSANOW, &t);
        chmod(name, 0666);  // gpsd gives up root before it opens the device
        m_port = FreePort();
        const std::string port = std::to_string(m_port);
        m_pid = fork();
        if (m_pid == 0) {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            // Foreground, no wait for a client, read-only device, a control socket of its own.
            execl(program.c_str(), program.c_str(), "-N", "-n", "-b", "-S", port.c_str(), "-F",
                  "/tmp/gpsd-bench.sock", name, static_cast<char*>(nullptr));
            _exit(127);
        }
        if (m_pid < 0) {
            *why = "fork failed";
            return false;
        }
        // Feed it until it has seen the device, so that the first WATCH finds it.
        const int probe = ConnectTcp(m_port, 5000);
        if (probe < 0) {
            *why = "gpsd does not listen";
            return false;
        }
        close(probe);
        return true;
    }

    Result run(unsigned clients, const Options& o) {
        Result r;
        r.rssBeforeKb = Sample(m_pid).rssKb;
        std::vector<int> fds;
        for (unsigned i = 0; i < clients; ++i) {
            const int fd = ConnectTcp(m_port, 3000);
            const char watch[] = "?WATCH={\"enable\":true,\"json\":true};\n";
            if (fd < 0 || write(fd, watch, sizeof watch - 1) != ssize_t(sizeof watch - 1)) {
                r.why = "WATCH client failed";
                for (int f : fds) close(f);
                return r;
            }
            fds.push_back(fd);
        }
        std::vector<std::vector<Receipt>> got(clients);
        std::atomic<bool> done{false};
        std::vector<std::thread> readers;
        for (unsigned i = 0; i < clients; ++i) {
            readers.emplace_back([&, i] {
                std::string buf;
                char chunk[8192];
                while (!done.load()) {
                    pollfd p{fds[i], POLLIN, 0};
                    if (poll(&p, 1, 200) <= 0) continue;
                    const ssize_t n = read(fds[i], chunk, sizeof chunk);
                    if (n <= 0) break;
                    const auto at = Clock::now();
                    buf.append(chunk, size_t(n));
                    for (size_t nl; (nl = buf.find('\n')) != std::string::npos;) {
                        uint32_t key;
                        if (EpochOfTpv(buf.substr(0, nl), &key)) got[i].push_back({key, at});
                        buf.erase(0, nl + 1);
                    }
                }
            });
        }
        // The writer: one epoch each interval, the time of each write's end recorded.
        const unsigned total = o.warmup + o.epochs + 3;
        std::vector<Clock::time_point> written(total);
        auto due = Clock::now();
        ProcSample a, b;
        Clock::time_point from, to;
        for (unsigned k = 0; k < total; ++k) {
            if (k == o.warmup) {
                a = Sample(m_pid);
                from = Clock::now();
            }
            if (k == o.warmup + o.epochs) {
                b = Sample(m_pid);
                to = Clock::now();
            }
            std::this_thread::sleep_until(due);
            const std::string epoch = NmeaEpoch(m_next + k);
            size_t off = 0;
            while (off < epoch.size()) {
                const ssize_t n = write(m_master, epoch.data() + off, epoch.size() - off);
                if (n <= 0) break;
                off += size_t(n);
            }
            written[k] = Clock::now();
            due += std::chrono::milliseconds(kIntervalMs);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        done.store(true);
        for (auto& t : readers) t.join();
        for (int f : fds) close(f);

        std::vector<double> latencies;
        for (const auto& list : got) {
            // The first report of each epoch that came after the epoch was written.
            std::map<uint32_t, bool> seen;
            for (const Receipt& x : list) {
                if (x.key < m_next + o.warmup || x.key >= m_next + o.warmup + o.epochs) continue;
                const Clock::time_point w = written[x.key - m_next];
                if (x.at < w || seen[x.key]) continue;
                seen[x.key] = true;
                ++r.delivered;
                latencies.push_back(std::chrono::duration<double, std::milli>(x.at - w).count());
            }
        }
        m_next += total;
        Summarise(&r, latencies);
        r.epochs = o.epochs;
        r.cpuMs = b.cpuMs - a.cpuMs;
        r.runMs = b.runMs - a.runMs;
        r.switches = b.switches - a.switches;
        r.rssAfterKb = Sample(m_pid).rssKb;
        r.ok = r.delivered > 0;
        if (!r.ok) r.why = "no report delivered";
        (void)from;
        (void)to;
        return r;
    }

private:
    int m_master = -1, m_slave = -1;
    int m_port = -1;
    pid_t m_pid = -1;
    unsigned m_next = 0;
};

// ---- report ---------------------------------------------------------------------------------

double Ratio(double a, double b) {
    return b > 0 ? a / b : NAN;
}

void Print(unsigned clients, const Result& l, const Result& g) {
    printf("\n%u client%s, %u epochs at 10 Hz\n", clients, clients == 1 ? "" : "s", l.epochs);
    printf("  %-26s %12s %12s %10s\n", "", "locatord", "gpsd", "ratio");
    auto row = [](const char* what, double a, double b, const char* fmt) {
        char x[32], y[32];
        snprintf(x, sizeof x, fmt, a);
        snprintf(y, sizeof y, fmt, b);
        printf("  %-26s %12s %12s %10.2f\n", what, x, y, Ratio(a, b));
    };
    row("latency p50 (ms)", l.p50Ms, g.p50Ms, "%.3f");
    row("latency p99 (ms)", l.p99Ms, g.p99Ms, "%.3f");
    row("reports delivered", double(l.delivered), double(g.delivered), "%.0f");
    row("CPU per epoch (ms)", l.cpuPerEpochMs(), g.cpuPerEpochMs(), "%.3f");
    row("CPU per report (us)", l.cpuPerReportUs(), g.cpuPerReportUs(), "%.1f");
    row("run time per report (us)", l.runPerReportUs(), g.runPerReportUs(), "%.1f");
    row("switches per epoch", l.switchesPerEpoch(), g.switchesPerEpoch(), "%.2f");
    row("RSS before (kB)", double(l.rssBeforeKb), double(g.rssBeforeKb), "%.0f");
    row("RSS after (kB)", double(l.rssAfterKb), double(g.rssAfterKb), "%.0f");
    printf("  p50 - gpsd p50: %+.3f ms; switches per epoch per client: %.2f\n", l.p50Ms - g.p50Ms,
           l.switchesPerEpoch() / clients);
}

bool ParseArgs(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--spread") {
            o->spread = true;
            continue;
        }
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (v == nullptr) return false;
        if (a == "--epochs") {
            o->epochs = unsigned(atoi(v));
        } else if (a == "--warmup") {
            o->warmup = unsigned(atoi(v));
        } else if (a == "--gpsd") {
            o->gpsd = v;
        } else if (a == "--locatord") {
            o->locatord = v;
        } else if (a == "--clients") {
            o->clients.clear();
            std::stringstream s(v);
            for (std::string n; std::getline(s, n, ',');)
                o->clients.push_back(unsigned(atoi(n.c_str())));
        } else {
            return false;
        }
        ++i;
    }
    return o->epochs > 0 && !o->clients.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseArgs(argc, argv, &o)) {
        fprintf(stderr,
                "usage: %s [--epochs N] [--warmup N] [--clients 1,10] [--gpsd PATH] [--locatord "
                "PATH] [--spread]\n",
                argv[0]);
        return 2;
    }
    if (access(o.gpsd.c_str(), X_OK) != 0) {
        printf(
            "SKIPPED: gpsd not found at %s (Debian package gpsd; scripts/setup.sh installs it)\n",
            o.gpsd.c_str());
        return 0;
    }
    signal(SIGPIPE, SIG_IGN);
    std::unique_ptr<LocatordSide> locatord = std::make_unique<LocatordSide>(o.locatord);
    std::string why;
    if (!locatord->ready(&why)) {
        printf("SKIPPED: no private namespace for locatord (%s); run as root\n", why.c_str());
        return 0;
    }
    if (!locatord->start(o, &why)) {
        fprintf(stderr, "locatord: %s\n", why.c_str());
        return 1;
    }
    GpsdSide gpsd;
    if (!gpsd.start(o.gpsd, &why)) {
        fprintf(stderr, "gpsd: %s\n", why.c_str());
        return 1;
    }
    printf("locatord and gpsd (%s), warm-up %u epochs, then %u measured\n", o.gpsd.c_str(),
           o.warmup, o.epochs);
    int rc = 0;
    for (unsigned n : o.clients) {
        const Result l = locatord->run(n, o);
        const Result g = gpsd.run(n, o);
        if (!l.ok || !g.ok) {
            fprintf(stderr, "%u clients: locatord %s, gpsd %s\n", n, l.ok ? "ok" : l.why.c_str(),
                    g.ok ? "ok" : g.why.c_str());
            rc = 1;
            continue;
        }
        Print(n, l, g);
    }
    return rc;
}
