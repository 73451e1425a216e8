// hubctl-sim driven on a pseudo-terminal, with the hubs' state kept in a temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ClosedOutputs.h"
#include "FileText.h"
#include "HubctlMain.h"
#include "JobRun.h"
#include "OutputTargets.h"
#include "PipeRun.h"
#include "ProcessState.h"
#include "PtySession.h"
#include "TerminalRun.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const char kUsage[] =
    "Usage:\n"
    "\n"
    "hubctl -h, hubctl [options]\n"
    "options:\n"
    "-d devs\t\tdevs can be 0 (/dev/stm32l051-0), 1 (/dev/stm32l051-1), or 2 for both (default)\n"
    "-c config_file\tread sensor configuration from config_file (default is ./hubctl.cfg)\n"
    "-t timeout\tstop streaming after timeout_seconds. (see -l)\n"
    "-o offset\twrite eeprom contents to this offset in bytes (see -w)\n"
    "-u fw_file\tupdate firmware from fw_file\n"
    "-r file\t\tread eeprom to file. if file is stdout, hexdump to stdout. otherwise, output is "
    "binary\n"
    "-w file\t\twrite eeprom from file\n"
    "-p\t\tprint device info\n"
    "-s\t\tprint sensors info\n"
    "-l\t\tstart streaming and logging to stdout (endless. stopped by a key press or timeout (-t)\n"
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
    "NOTE:\tif your config file is not the default ./hubctl.cfg, you need the -c <config file> "
    "option\n"
    "\tif -d option exists, use device 0 or 1. otherwise operate on both\n"
    "the configuration file syntax is defined by libconfig\n"
    "\t(https://hyperrealm.github.io/libconfig/libconfig_manual.html#Configuration-Files)\n";

class HubctlE2e : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/hubctl-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        cfg = std::string(HUB_FIXTURES) + "/hubctl.cfg";
    }
    void TearDown() override { fs::remove_all(dir); }

    std::unique_ptr<PtySession> run(std::vector<std::string> args) {
        auto s = std::make_unique<PtySession>(HUBCTL_SIM, args,
                                              std::vector<std::string>{"HUBSIM_DIR=" + dir});
        EXPECT_TRUE(s->started());
        return s;
    }
    std::string readText(const std::string& name) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static size_t count(const std::string& text, const std::regex& re) {
        return size_t(std::distance(std::sregex_iterator(text.begin(), text.end(), re),
                                    std::sregex_iterator()));
    }
    // Hub 1 alone with only its depth camera, at 30 records a second: its 1000 samples take half
    // a minute, so only the ending under test ends a measurement.
    std::string slowConfig() {
        std::ofstream(dir + "/slow.cfg")
            << "uctl1 = { blocking = 1; ext_fifo_len = 0; imu_fifo_len = 0; reset_val = 0; "
               "prescaler = 1; hwsync = 0;\n"
               "  accel = { active = 0; range = 4; bandwidth = 125; };\n"
               "  gyro = { active = 0; range = 1000; bandwidth = 200; };\n"
               "  cam = { active = 0; devname = \"\"; subdev = 0; };\n"
               "  depth = { active = 1; };\n"
               "  external0 = { active = 0; falling_edge = 0; };\n"
               "  external1 = { active = 0; falling_edge = 0; }; };\n";
        return dir + "/slow.cfg";
    }
    // The test configuration with every sensor at 1000 samples a second.
    std::string fastConfig() {
        std::string fast;
        {
            std::ifstream in(cfg);
            fast.assign(std::istreambuf_iterator<char>(in), {});
        }
        fast = std::regex_replace(fast, std::regex("bandwidth = (500|125);"), "bandwidth = 1000;");
        std::ofstream(dir + "/fast.cfg") << fast;
        return dir + "/fast.cfg";
    }
    // Hub 0 with every sensor at 1000 samples a second and hub 1 with only its depth camera: hub 0
    // holds its 1000 samples within a second or so, while the measurement waits half a minute for
    // hub 1's, so that only a signal ends it, with results larger than a pipe holds.
    std::string mixedConfig() {
        std::string mixed;
        {
            std::ifstream in(fastConfig());
            mixed.assign(std::istreambuf_iterator<char>(in), {});
        }
        mixed = std::regex_replace(mixed, std::regex("accel = \\{ active = 1; range = 4;"),
                                   "accel = { active = 0; range = 4;");
        mixed = std::regex_replace(mixed, std::regex("external1 = \\{ active = 1;"),
                                   "external1 = { active = 0;");
        mixed = std::regex_replace(mixed, std::regex("depth = \\{ active = 0; \\}"),
                                   "depth = { active = 1; }");
        std::ofstream(dir + "/mixed.cfg") << mixed;
        return dir + "/mixed.cfg";
    }
    // Each hub's last requests: streaming stopped, then the hub released.
    void expectStoppedAndReleased(const std::vector<int>& hubs) {
        for (int hub : hubs) {
            SCOPED_TRACE(hub);
            std::vector<std::string> lines;
            std::istringstream log(readText("requests" + std::to_string(hub) + ".log"));
            for (std::string line; std::getline(log, line);) lines.push_back(line);
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines[lines.size() - 2], "SET_STATE value=0 state=START -> 0");
            EXPECT_EQ(lines.back(), "UNINIT state=STOP -> 0");
        }
    }
    // What a terminal shows from the first line of the results on, after the measurement's dots;
    // empty when none came.
    static std::string resultsOnTheTerminal(const std::string& terminal) {
        const size_t first = terminal.find(",,,,,,,,,");
        return first == std::string::npos ? "" : terminal.substr(first);
    }
    // Both hubs' measurement results in full, every line whole (on a terminal each ends "\r\n"):
    // each hub's two clock pairs and its header, and hub 0 with all its 1000 samples.
    static void expectAllResults(const std::string& out) {
        const std::regex row("[0-5],[0-9]+,,[0-9]+,[0-9]+\r?");
        const std::regex clockPair(",,,,,,,,,[0-9]+,[0-9]+,[0-9]+\r?");
        const std::regex header(
            "handle,,fw_timestamp\\(t0\\),isr_timestamp\\(t1\\),app_timestamp\\(t2\\),t1 - "
            "t0,t2 - t1,t2 - t0\r?");
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), '\n');
        std::istringstream lines(out);
        std::vector<size_t> rows;  // per hub, by its header
        size_t clockPairs = 0;
        for (std::string line; std::getline(lines, line);) {
            if (std::regex_match(line, header))
                rows.push_back(0);
            else if (std::regex_match(line, row) && !rows.empty())
                ++rows.back();
            else if (std::regex_match(line, clockPair))
                ++clockPairs;
            else
                ADD_FAILURE() << line;
        }
        EXPECT_EQ(clockPairs, 4u);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], 1000u);
        EXPECT_GT(rows[1], 0u);
    }
    static void expectSameSettings(const struct termios& a, const struct termios& b) {
        EXPECT_EQ(a.c_iflag, b.c_iflag);
        EXPECT_EQ(a.c_oflag, b.c_oflag);
        EXPECT_EQ(a.c_lflag, b.c_lflag);
        EXPECT_EQ(a.c_cflag, b.c_cflag);
    }

    std::string dir;
    std::string cfg;
};

const std::regex kVectorLine(
    "/dev/stm32l051-[01]: [01],[ 0-9]{15},[ 0-9]{10},[ 0-9-]{6},[ 0-9-]{6},[ 0-9-]{6}\r\n");
const std::regex kPlainLine("/dev/stm32l051-[01]: [2-5],[ 0-9]{15},[ 0-9]{10}\r\n");

TEST_F(HubctlE2e, LogsTwoHubsUntilTheTimeOut) {
    const auto begin = Clock::now();
    auto s = run({"-c", cfg, "-t", "2"});
    EXPECT_EQ(s->wait(6000), 0);
    const auto took = Clock::now() - begin;
    EXPECT_GE(took, 2s);
    EXPECT_LT(took, 4s);
    const std::string out = s->output();
    const size_t vectors = count(out, kVectorLine), plain = count(out, kPlainLine);
    // Hub 0 sends 500 + 200 records a second, hub 1 125, and the cameras 30 each.
    EXPECT_GT(vectors, 1000u);
    EXPECT_GT(plain, 50u);
    EXPECT_NE(out.find("/dev/stm32l051-1: 0,"), std::string::npos);
    EXPECT_NE(out.find("/dev/stm32l051-0: 3,"), std::string::npos);  // motion camera
    // Every record line is whole and ends in "\r\n".
    size_t records = 0, pos = 0;
    while ((pos = out.find("/dev/stm32l051-", pos)) != std::string::npos) ++records, ++pos;
    EXPECT_EQ(records, vectors + plain);
    const std::string log0 = readText("requests0.log");
    EXPECT_NE(log0.find("SET_STATE value=2 state=STOP -> 0\nSET_STATE value=0 state=START -> 0\n"
                        "UNINIT state=STOP -> 0\n"),
              std::string::npos);
}

TEST_F(HubctlE2e, KeyStopsTheLogOfOneHub) {
    auto s = run({"-c", cfg, "-d", "1"});
    ASSERT_TRUE(s->expect("/dev/stm32l051-1: 0,"));
    const auto pressed = Clock::now();
    s->send("x");
    EXPECT_EQ(s->wait(), 0);
    EXPECT_LT(Clock::now() - pressed, 1s);
    EXPECT_FALSE(fs::exists(dir + "/requests0.log"));
    EXPECT_NE(readText("requests1.log").find("SET_STATE value=0 state=START -> 0"),
              std::string::npos);
}

TEST_F(HubctlE2e, AnyNegativeTimeOutMeansNone) {
    for (const char* timeout : {"-1", "-7", "-2147483649"}) {
        SCOPED_TRACE(timeout);
        auto s = run({"-c", cfg, "-d", "1", "-t", timeout});
        ASSERT_TRUE(s->expect("/dev/stm32l051-1: 0,"));
        s->collect(1100);
        s->send("x");
        EXPECT_EQ(s->wait(), 0);
        EXPECT_GT(count(s->output(), std::regex("/dev/stm32l051-1: 0,")), 100u);
    }
}

TEST_F(HubctlE2e, InputFromAPipeLeavesTheTerminalAlone) {
    // As in "sleep 3 | hubctl -l -t 1": no terminal to switch, so no stty complaint.
    const PipeRun r(HUBCTL_SIM, {"-c", cfg, "-d", "1", "-l", "-t", "1"}, {"HUBSIM_DIR=" + dir});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output.find("stty"), std::string::npos) << r.output.substr(0, 200);
    EXPECT_EQ(r.output.find("Inappropriate ioctl"), std::string::npos);
    EXPECT_GT(count(r.output, kVectorLine), 100u);
}

TEST_F(HubctlE2e, MeasuresAThousandSamplesPerHub) {
    const std::string fast = fastConfig();
    auto s = run({"-c", fast, "-m"});
    EXPECT_EQ(s->wait(8000), 0);
    const std::string out = s->output();
    EXPECT_EQ(count(out, std::regex("handle,,fw_timestamp\\(t0\\),isr_timestamp\\(t1\\),app_"
                                    "timestamp\\(t2\\),t1 - t0,t2 - t1,t2 - t0\n")),
              2u);
    EXPECT_EQ(count(out, std::regex("\n[0-5],[0-9]+,,[0-9]+,[0-9]+(?=\n)")), 2000u);
    EXPECT_EQ(out.find("timeout occured"), std::string::npos);

    // Latency figures come from each record's own time stamps. Hub 0's accelerometer samples
    // at 1000 Hz with a prescaler of 2: its records lie 1 ms (500 hub ticks) apart, each reaches
    // the host after it was taken and is read after it reached the host.
    const std::string hub0 = out.substr(0, out.find(",,,,,,,,,", out.find("handle,,")));
    struct Row {
        unsigned long long t0, t1, t2;
    };
    std::vector<Row> rows;
    const std::regex row("\n0,([0-9]+),,([0-9]+),([0-9]+)(?=\n)");
    for (auto it = std::sregex_iterator(hub0.begin(), hub0.end(), row);
         it != std::sregex_iterator(); ++it)
        rows.push_back({std::stoull((*it)[1]), std::stoull((*it)[2]), std::stoull((*it)[3])});
    ASSERT_GT(rows.size(), 500u);
    size_t onTime = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_GE(rows[i].t2, rows[i].t1) << i;
        if (i == 0) continue;
        EXPECT_EQ(rows[i].t0 - rows[i - 1].t0, 500u) << i;
        EXPECT_GT(rows[i].t1, rows[i - 1].t1) << i;
        if (rows[i].t1 - rows[i - 1].t1 == 1000000u) ++onTime;
    }
    // A record read out right after it was taken carries the read time as its host time stamp.
    EXPECT_GT(onTime, rows.size() * 8 / 10);
}

TEST_F(HubctlE2e, HelpIsTheUsageTextExactly) {
    auto s = run({"-h"});
    EXPECT_EQ(s->wait(), 0);
    EXPECT_EQ(s->output(), kUsage);
    auto unknown = run({"-q"});
    EXPECT_EQ(unknown->wait(), 0);
    EXPECT_NE(unknown->output().find(kUsage), std::string::npos);
}

TEST_F(HubctlE2e, EepromWriteAtAnOffsetAndReadBack) {
    std::string block(252, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = char(255 - i);
    std::ofstream(dir + "/block.bin", std::ios::binary) << block;
    auto w = run({"-c", cfg, "-d", "0", "-w", dir + "/block.bin", "-o", "0x10"});
    EXPECT_EQ(w->wait(), 0);
    EXPECT_EQ(readText("eeprom0.bin").substr(16, 252), block);

    auto r = run({"-c", cfg, "-d", "0", "-r", dir + "/back.bin", "-o", "16"});
    EXPECT_EQ(r->wait(), 0);
    EXPECT_EQ(readText("back.bin"), block);

    auto dump = run({"-c", cfg, "-d", "0", "-r", "stdout", "-o", "020"});  // octal 16
    EXPECT_EQ(dump->wait(), 0);
    EXPECT_NE(dump->output().find("0xff, 0xfe, 0xfd, 0xfc, 0xfb, 0xfa, 0xf9, 0xf8, 0xf7, 0xf6, "
                                  "0xf5, 0xf4, 0xf3, 0xf2, 0xf1, 0xf0, \n0xef, "),
              std::string::npos);

    std::ofstream(dir + "/short.bin", std::ios::binary) << block.substr(1);
    auto refused = run({"-c", cfg, "-d", "0", "-w", dir + "/short.bin"});
    EXPECT_EQ(refused->wait(), 255);
    EXPECT_EQ(count(readText("requests0.log"), std::regex("WRITE_EEPROM")), 1u);

    auto badOffset = run({"-c", cfg, "-d", "0", "-r", "stdout", "-o", "-1"});
    EXPECT_EQ(badOffset->wait(), 1);
    EXPECT_NE(badOffset->output().find("invalid value for -o: -1"), std::string::npos);
}

TEST_F(HubctlE2e, BringUpFailuresEndWithTheirStatus) {
    auto missing = run({"-c", dir + "/none.cfg", "-p"});
    EXPECT_EQ(missing->wait(), 1);

    std::ofstream(dir + "/node1.conf") << "init_status=2\n";
    auto power = run({"-c", cfg, "-p"});
    EXPECT_EQ(power->wait(), 256 - 4);
    EXPECT_NE(power->output().find("failed to power or internal error. status=2\n"),
              std::string::npos);
    EXPECT_TRUE(std::regex_search(power->output(), std::regex("\nmain:[0-9]+ main\\(\\)\n")));

    std::ofstream(dir + "/node1.conf") << "firmware_corrupted=1\n";
    auto corrupted = run({"-c", cfg, "-d", "1", "-s"});
    EXPECT_EQ(corrupted->wait(), 256 - 3);
}

TEST_F(HubctlE2e, LogDropsAFailingHubAndGoesOnWithTheOther) {
    const size_t lasting = kFailedReadsInARow;
    struct Case {
        std::string fault;    // node0.conf
        size_t readFailures;  // do_log's error lines
        bool dropped;
    };
    const Case cases[] = {
        {"poll_error=1", 0, true},
        {"read_error=5", lasting, true},   // every read fails
        {"short_read=20", lasting, true},  // every read is cut short
        {"read_error=19", 1, true},        // the device is gone: no later read can mend it
        {"read_error=4:1", 0, false},      // an interrupted read is read again
        {"read_error=5:1", 1, false},
        {"short_read=20:1", 1, false},
        {"read_error=5:" + std::to_string(lasting - 1), lasting - 1, false},
        {"short_read=40:1", 0, false},  // one record and 4 bytes that are not one
    };
    const std::regex dropped(
        "main:[0-9]+ log_data\\(\\) /dev/stm32l051-0 error, no longer polled\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        std::ofstream(dir + "/node0.conf", std::ios::trunc) << c.fault << "\n";
        const auto begin = Clock::now();
        auto s = run({"-c", cfg, "-t", "1"});
        EXPECT_EQ(s->wait(4000), 0);
        EXPECT_LT(Clock::now() - begin, 3s);
        const std::string out = s->output();
        EXPECT_EQ(count(out, dropped), c.dropped ? 1u : 0u) << out;
        EXPECT_EQ(count(out, std::regex("main:[0-9]+ do_log\\(\\)\n")), c.readFailures);
        EXPECT_GT(count(out, std::regex("/dev/stm32l051-1: 0,")), 50u);
        EXPECT_EQ(count(out, std::regex("/dev/stm32l051-0: 0,")) > 100, !c.dropped);
        // The drop comes after the failures that caused it.
        if (c.dropped && c.readFailures > 0) {
            std::smatch last;
            ASSERT_TRUE(std::regex_search(out, last, dropped));
            EXPECT_EQ(out.find("do_log()", size_t(last.position())), std::string::npos);
        }
    }
}

TEST_F(HubctlE2e, MeasurementLetsAHubWhoseReadsFailLeave) {
    const std::string fast = fastConfig();
    const size_t lasting = kFailedReadsInARow;
    struct Case {
        const char* devs;
        std::string fault;    // node0.conf
        size_t readFailures;  // do_measure's error lines
        bool leaves;
    };
    const Case cases[] = {
        {"0", "read_error=5", lasting, true},  // the only hub leaves: the run ends
        {"2", "read_error=5", lasting, true},  // the other hub goes on to its 1000 samples
        {"2", "short_read=20", lasting, true},
        {"2", "read_error=19", 1, true},
        {"2", "read_error=5:1", 1, false},
        {"2", "read_error=4:5", 0, false},   // interrupted reads are read again
        {"2", "read_error=11:5", 0, false},  // nothing ready is no failure
    };
    const std::regex left("main:[0-9]+ measure\\(\\) /dev/stm32l051-0 error, no longer polled\r\n");
    const std::regex readFailure("ERROR: uctlif:[0-9]+ do_measure\\(\\) cause=-?[0-9]+\n");
    const std::regex sample("\n[0-5],[0-9]+,,[0-9]+,[0-9]+(?=\n)");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.devs) + " " + c.fault);
        std::ofstream(dir + "/node0.conf", std::ios::trunc) << c.fault << "\n";
        auto s = run({"-c", fast, "-d", c.devs, "-m"});
        EXPECT_EQ(s->wait(20000), 0);
        const std::string out = s->output();
        EXPECT_EQ(count(out, left), c.leaves ? 1u : 0u);
        EXPECT_EQ(count(out, readFailure), c.readFailures);
        EXPECT_EQ(count(out, std::regex("no longer polled")), c.leaves ? 1u : 0u);
        const size_t hubs = std::string(c.devs) == "2" ? 2 : 1;
        EXPECT_EQ(count(out, sample), (hubs - (c.leaves ? 1 : 0)) * 1000u);
        EXPECT_EQ(out.find("timeout occured"), std::string::npos);
    }
}

// However a log or a measurement ends, the hubs stop streaming and are released, and the terminal
// is put back as it was.
TEST_F(HubctlE2e, EveryEndingStopsTheHubsAndPutsTheTerminalBack) {
    const std::string slow = slowConfig();
    enum How { Key, ReaderGone, Signal };
    struct Ending {
        const char* what;
        bool measure;
        How how;
        int signal;            // the signal sent (Signal)
        void (*sigpipe)(int);  // SIGPIPE as the program finds it
        int status;
    };
    const Ending endings[] = {
        {"log, key", false, Key, 0, SIG_DFL, 0},
        {"log, reader gone", false, ReaderGone, 0, SIG_DFL, 1},
        {"log, reader gone, SIGPIPE ignored", false, ReaderGone, 0, SIG_IGN, 1},
        {"log, kill -INT", false, Signal, SIGINT, SIG_DFL, 128 + SIGINT},
        {"log, kill -TERM", false, Signal, SIGTERM, SIG_DFL, 128 + SIGTERM},
        {"log, kill -HUP", false, Signal, SIGHUP, SIG_DFL, 128 + SIGHUP},
        {"measure, key", true, Key, 0, SIG_DFL, 0},
        {"measure, kill -INT", true, Signal, SIGINT, SIG_DFL, 128 + SIGINT},
        {"measure, kill -TERM", true, Signal, SIGTERM, SIG_DFL, 128 + SIGTERM},
        {"measure, kill -HUP", true, Signal, SIGHUP, SIG_DFL, 128 + SIGHUP},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.what);
        for (const char* log : {"/requests0.log", "/requests1.log"}) fs::remove(dir + log);
        // Both hubs, hub 0 with its camera thread, for the log; hub 1 alone for the measurement.
        const std::vector<std::string> args =
            e.measure ? std::vector<std::string>{"-c", slow, "-d", "1", "-m"}
                      : std::vector<std::string>{"-c", cfg, "-l"};
        TerminalRun r(HUBCTL_SIM, args, {"HUBSIM_DIR=" + dir}, e.how == ReaderGone, e.sigpipe);
        ASSERT_TRUE(r.started());
        const struct termios before = r.settings();
        ASSERT_TRUE((before.c_lflag & ISIG) && (before.c_lflag & ICANON) &&
                    (before.c_iflag & ICRNL) && (before.c_oflag & OPOST));
        ASSERT_FALSE(before.c_iflag & ISTRIP);

        // Streaming: records reach the output, or the measurement counts its passes.
        if (e.how == ReaderGone)
            ASSERT_TRUE(r.readLines(3, 20000)) << r.terminal();
        else
            ASSERT_TRUE(r.expect(e.measure ? "." : "/dev/stm32l051-", 20000)) << r.terminal();
        const struct termios during = r.settings();
        EXPECT_FALSE(during.c_lflag & (ISIG | ICANON));
        EXPECT_FALSE(during.c_iflag & ICRNL);
        EXPECT_FALSE(during.c_oflag & OPOST);

        switch (e.how) {
            case Key:
                r.send("x");
                break;
            case ReaderGone:
                r.closeOutput();
                break;
            case Signal:
                r.sendSignal(e.signal);
                break;
        }
        EXPECT_EQ(r.wait(20000), e.status) << r.terminal().substr(0, 2000);

        const struct termios after = r.settings();
        expectSameSettings(after, before);
        EXPECT_FALSE(after.c_iflag & ISTRIP);

        expectStoppedAndReleased(e.measure ? std::vector<int>{1} : std::vector<int>{0, 1});
        if (e.how == ReaderGone) {
            EXPECT_TRUE(std::regex_search(
                r.terminal(),
                std::regex("main:[0-9]+ [a-z_]+\\(\\) standard output: Broken pipe\r\n")))
                << r.terminal();
        }
    }
}

// A run started ignoring a stop signal (under nohup, or in the background) keeps ignoring it: the
// log goes on until its key.
TEST_F(HubctlE2e, AStopSignalIgnoredFromTheStartDoesNotEndTheLog) {
    for (const int signal : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        TerminalRun r(HUBCTL_SIM, {"-c", cfg, "-l"}, {"HUBSIM_DIR=" + dir}, false, SIG_DFL, signal);
        ASSERT_TRUE(r.started());
        ASSERT_TRUE(r.expect("/dev/stm32l051-", 20000)) << r.terminal();
        // Had the signal been held back and taken, it would end the run before the key is read.
        r.sendSignal(signal);
        r.send("x");
        EXPECT_EQ(r.wait(20000), 0) << r.terminal().substr(0, 2000);
    }
}

// A stop signal that comes while standard output takes nothing more (its consumer stopped reading,
// then a service manager or timeout sends the signal) ends the run in order all the same: each hub
// stops streaming and is released, the terminal gets its settings back, the exit status is 128 +
// the signal, and nothing more reaches the stalled output.
TEST_F(HubctlE2e, AStopSignalWhileTheOutputIsBlockedEndsTheRunInOrder) {
    // The measurement's results (2000 samples) are more than a pipe holds.
    const std::string fast = fastConfig();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int signal;
        bool toPipe;  // else standard output is the terminal, which its reader stops reading
    };
    const Case cases[] = {
        {"log, kill -TERM", {"-c", cfg, "-l"}, SIGTERM, true},
        {"log, kill -INT", {"-c", cfg, "-l"}, SIGINT, true},
        {"log, kill -HUP", {"-c", cfg, "-l"}, SIGHUP, true},
        {"log of one hub, kill -TERM", {"-c", cfg, "-d", "0", "-l"}, SIGTERM, true},
        {"measurement results, kill -TERM", {"-c", fast, "-m"}, SIGTERM, true},
        {"measurement results, kill -HUP", {"-c", fast, "-m"}, SIGHUP, true},
        {"log on a terminal, kill -TERM", {"-c", cfg, "-l"}, SIGTERM, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* log : {"/requests0.log", "/requests1.log"}) fs::remove(dir + log);
        TerminalRun r(HUBCTL_SIM, c.args, {"HUBSIM_DIR=" + dir}, c.toPipe);
        ASSERT_TRUE(r.started());
        const struct termios before = r.settings();
        if (c.toPipe)
            r.stallOutput();
        else
            r.stallTerminal();
        ASSERT_TRUE(r.blockedWriting(STDOUT_FILENO, 30000)) << r.terminal();
        const size_t held = r.pendingOutput();
        ASSERT_EQ(held > 0, c.toPipe);

        r.sendSignal(c.signal);
        EXPECT_EQ(r.wait(20000), 128 + c.signal) << r.terminal().substr(0, 2000);
        // (A terminal's buffers would take no more either: the exit shows it was not waited on.)
        EXPECT_EQ(r.pendingOutput(), held) << "written after the signal";

        expectSameSettings(r.settings(), before);
        expectStoppedAndReleased(c.args[2] == "-d" ? std::vector<int>{0} : std::vector<int>{0, 1});
    }
}

// Once a stop signal is taken, what is still written (the measurement's results) waits on standard
// output only while its reader keeps taking it. A reader that stops reading for good, also right
// after a read that left room, no longer keeps the run from ending in order (each hub stopped and
// released, exit status 128 + the signal); one that keeps reading gets all of it, also one that
// takes 60 bytes every 20 ms (a shell loop that works on each line), slower than a page of the
// pipe a second.
TEST_F(HubctlE2e, AfterAStopSignalTheResultsWaitOnlyWhileTheirReaderTakesThem) {
    enum When {
        WhileMeasuring,   // nothing written yet
        RightAfterARead,  // the results blocked on the pipe, which one read has just made room in
        WhileBlocked,     // the results blocked on the full pipe
    };
    enum Reader { Stops, ReadsOn, ReadsSlowly };  // after the signal
    struct Case {
        const char* what;
        When when;
        Reader reader;
        int signal;
    };
    const Case cases[] = {
        {"kill -TERM while measuring, the reader stops during the results", WhileMeasuring, Stops,
         SIGTERM},
        {"kill -HUP while measuring, the reader stops during the results", WhileMeasuring, Stops,
         SIGHUP},
        {"kill -TERM right after a read of the results, none after it", RightAfterARead, Stops,
         SIGTERM},
        {"kill -INT right after a read of the results, none after it", RightAfterARead, Stops,
         SIGINT},
        {"kill -TERM while measuring, the reader reads on", WhileMeasuring, ReadsOn, SIGTERM},
        {"kill -TERM while measuring, the reader takes 60 bytes every 20 ms", WhileMeasuring,
         ReadsSlowly, SIGTERM},
        {"kill -TERM while the results wait on the full pipe, the reader then takes 60 bytes "
         "every 20 ms",
         WhileBlocked, ReadsSlowly, SIGTERM},
    };
    const std::string fast = fastConfig(), mixed = mixedConfig();
    // Less than hub 0's results alone.
    const int pipeSize = 16384;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* log : {"/requests0.log", "/requests1.log"}) fs::remove(dir + log);
        TerminalRun r(HUBCTL_SIM, {"-c", c.when == WhileMeasuring ? mixed : fast, "-m"},
                      {"HUBSIM_DIR=" + dir}, true, SIG_DFL, 0, pipeSize);
        ASSERT_TRUE(r.started());
        if (c.when == WhileMeasuring) {
            // 1500 passes of the measurement, one dot each.
            for (int line = 0; line < 15; ++line)
                ASSERT_TRUE(r.expect(std::string(100, '.') + "\r\n", 20000)) << line;
            ASSERT_TRUE(r.output().empty() && r.pendingOutput() == 0) << "results before the stop";
            r.sendSignal(c.signal);
            if (c.reader == Stops) {
                ASSERT_TRUE(r.readLines(1, 20000)) << r.terminal().substr(0, 2000);
                r.stallOutput();
            } else if (c.reader == ReadsSlowly) {
                r.paceOutput(60, 20);
            }
        } else if (c.when == WhileBlocked) {
            // The piece of the results that the signal finds waiting is part of them too.
            ASSERT_TRUE(r.readLines(1, 20000)) << r.terminal().substr(0, 2000);
            r.stallOutput();
            ASSERT_TRUE(r.blockedWriting(STDOUT_FILENO, 30000)) << r.terminal().substr(0, 2000);
            r.sendSignal(c.signal);
            r.resumeOutput();
            r.paceOutput(60, 20);
        } else {
            ASSERT_TRUE(r.readLines(1, 20000)) << r.terminal().substr(0, 2000);
            r.stallOutput();
            ASSERT_TRUE(r.blockedWriting(STDOUT_FILENO, 30000)) << r.terminal().substr(0, 2000);
            // Held where it is, so that the room the read makes is still there when the signal
            // is taken.
            r.sendSignal(SIGSTOP);
            ASSERT_TRUE(r.stopped(20000));
            ASSERT_GT(r.readOutputOnce(), 0u);
            r.sendSignal(c.signal);
            r.sendSignal(SIGCONT);
        }
        // Generous: the slow reader alone takes a quarter of a minute.
        EXPECT_EQ(r.wait(120000), 128 + c.signal) << r.terminal().substr(0, 2000);
        expectStoppedAndReleased({0, 1});
        if (c.reader == Stops) continue;

        // Every line of both hubs' results, none cut.
        EXPECT_GT(r.output().size(), size_t(pipeSize));
        expectAllResults(r.output());
    }
}

// The results on a terminal the run cannot open a second time: root's terminal (mode 0600) with
// the run as another user, as under su. Its shared open file is the only way to the terminal, and
// a write there waits until all of it fits. A terminal that takes a little after the stop signal
// and then nothing more no longer keeps the run from ending in order, about a second after the
// last it took; a reader that keeps reading, however slowly, still gets all of the results, also
// from a raw terminal, which shows a read only once all of a piece written to it was read.
TEST_F(HubctlE2e, AfterAStopSignalATerminalTheRunCannotOpenAgainWaitsOnlyWhileItsReaderTakesIt) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as another user";
    constexpr int kOtherUser = 1001;
    ASSERT_EQ(chown(dir.c_str(), kOtherUser, kOtherUser), 0);
    enum Reader { TakesALittleAndStops, ReadsSlowly };  // after the signal
    struct Case {
        Reader reader;
        bool raw;  // the terminal, from the start: the bytes as written
    };
    const Case cases[] = {{TakesALittleAndStops, false}, {ReadsSlowly, false}, {ReadsSlowly, true}};
    const std::string fast = fastConfig(), mixed = mixedConfig();
    for (const auto& [reader, raw] : cases) {
        SCOPED_TRACE(std::string(reader == ReadsSlowly
                                     ? "the reader takes 60 bytes every 20 ms"
                                     : "the terminal takes 1000 bytes and stops") +
                     (raw ? ", raw terminal" : ""));
        for (const char* log : {"/requests0.log", "/requests1.log"}) fs::remove(dir + log);
        TerminalRun r(HUBCTL_SIM, {"-c", reader == ReadsSlowly ? mixed : fast, "-m"},
                      {"HUBSIM_DIR=" + dir},
                      raw ? TerminalRun::Output::RawTerminal : TerminalRun::Output::Terminal,
                      SIG_DFL, 0, 0, kOtherUser);
        ASSERT_TRUE(r.started());
        const std::string terminal = r.terminalPath();
        struct stat st {};
        ASSERT_EQ(stat(terminal.c_str(), &st), 0) << terminal;
        ASSERT_TRUE(S_ISCHR(st.st_mode) && terminal.rfind("/dev/pts/", 0) == 0) << terminal;
        ASSERT_EQ(st.st_uid, 0u);
        ASSERT_EQ(chmod(terminal.c_str(), 0600), 0);

        Clock::time_point stalled;
        if (reader == TakesALittleAndStops) {
            ASSERT_TRUE(r.expect("handle,,", 20000)) << r.terminal().substr(0, 2000);
            r.stallTerminal();
            ASSERT_TRUE(r.blockedWriting(STDOUT_FILENO, 30000)) << r.terminal().substr(0, 2000);
            // Held where it is, so that the room the terminal makes after the signal is still
            // there when the rest is sent.
            r.sendSignal(SIGSTOP);
            ASSERT_TRUE(r.stopped(20000));
            r.sendSignal(SIGTERM);
            ASSERT_EQ(r.readTerminalOnce(1000), 1000u);
            stalled = Clock::now();
            r.sendSignal(SIGCONT);
        } else {
            for (int line = 0; line < 15; ++line)
                ASSERT_TRUE(r.expect(std::string(100, '.') + "\r\n", 20000)) << line;
            r.sendSignal(SIGTERM);
            r.paceTerminal(60, 20);
        }
        EXPECT_EQ(r.wait(120000), 128 + SIGTERM) << r.terminal().substr(0, 2000);
        expectStoppedAndReleased({0, 1});
        if (reader == TakesALittleAndStops) {
            // About a second; bounded generously.
            const auto took = Clock::now() - stalled;
            EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 10000);
            continue;
        }

        // Every line of both hubs' results, none cut.
        const std::string results = resultsOnTheTerminal(r.terminal());
        ASSERT_FALSE(results.empty()) << r.terminal().substr(0, 2000);
        expectAllResults(results);
    }
}

// A stop signal ends a write of the measurement's progress dots that waits on standard error: one
// into a pipe nobody reads, or on a terminal held by Ctrl-S (standard input a pipe, so the
// terminal keeps its flow control). The dot is dropped, and the run ends in order: each hub stopped
// and released, exit status 128 + the signal. Run as the test's user and as another one.
TEST_F(HubctlE2e, AStopSignalEndsAWriteOfTheProgressThatWaits) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as another user";
    constexpr int kOtherUser = 1001;
    ASSERT_EQ(chown(dir.c_str(), kOtherUser, kOtherUser), 0);
    enum Where { ErrorIntoAFullPipe, TerminalHeldByCtrlS };
    struct Case {
        const char* what;
        Where where;
        int runAs;
    };
    const Case cases[] = {
        {"standard error a full pipe nobody reads", ErrorIntoAFullPipe, -1},
        {"standard error a full pipe nobody reads, another user", ErrorIntoAFullPipe, kOtherUser},
        {"a terminal held by Ctrl-S", TerminalHeldByCtrlS, -1},
        {"a terminal held by Ctrl-S, another user", TerminalHeldByCtrlS, kOtherUser},
    };
    // Hub 0 holds its samples within a second or so; from then on the measurement writes a dot
    // on each pass as fast as standard error takes it, until hub 1's half a minute is over.
    const std::string mixed = mixedConfig();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* log : {"/requests0.log", "/requests1.log"}) fs::remove(dir + log);
        const bool held = c.where == TerminalHeldByCtrlS;
        TerminalRun r(HUBCTL_SIM, {"-c", mixed, "-m"}, {"HUBSIM_DIR=" + dir}, false, SIG_DFL, 0, 0,
                      c.runAs,
                      held ? TerminalRun::kInputFromPipe : TerminalRun::kErrorToStalledPipe);
        ASSERT_TRUE(r.started());
        if (held) {
            ASSERT_TRUE(r.expect(".", 20000)) << r.terminal();
            r.send("\x13");  // Ctrl-S
        }
        ASSERT_TRUE(r.blockedWriting(STDERR_FILENO, 30000)) << r.terminal().substr(0, 2000);

        r.sendSignal(SIGTERM);
        EXPECT_EQ(r.wait(20000), 128 + SIGTERM) << r.terminal().substr(0, 2000);
        expectStoppedAndReleased({0, 1});
        if (held) continue;
        // Standard output, the terminal, still gets all of the results.
        const std::string results = resultsOnTheTerminal(r.terminal());
        ASSERT_FALSE(results.empty()) << r.terminal().substr(0, 2000);
        expectAllResults(results);
    }
}

// The configuration is read before any hub is touched: a stop signal that comes while its read
// waits (a FIFO nobody writes) ends the run at once, as it ends any program that takes no signal.
TEST_F(HubctlE2e, AStopSignalWhileTheConfigurationIsReadEndsTheRunAtOnce) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as another user";
    constexpr int kOtherUser = 1001;
    struct Case {
        const char* mode;
        int signal;
        int runAs;
    };
    const Case cases[] = {
        {"-m", SIGTERM, -1},
        {"-l", SIGINT, -1},
        {"-m", SIGHUP, kOtherUser},
    };
    ASSERT_EQ(chown(dir.c_str(), kOtherUser, kOtherUser), 0);
    const std::string fifo = dir + "/fifo.cfg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(chown(fifo.c_str(), kOtherUser, kOtherUser), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.signal) +
                     (c.runAs >= 0 ? " another user" : ""));
        TerminalRun r(HUBCTL_SIM, {"-c", fifo, c.mode}, {"HUBSIM_DIR=" + dir}, false, SIG_DFL, 0, 0,
                      c.runAs);
        ASSERT_TRUE(r.started());
        ASSERT_TRUE(r.blockedIn(SYS_openat, 30000)) << r.terminal();
        r.sendSignal(c.signal);
        EXPECT_EQ(r.wait(20000), -c.signal) << r.terminal();
        EXPECT_FALSE(fs::exists(dir + "/requests0.log"));
        EXPECT_FALSE(fs::exists(dir + "/requests1.log"));
    }
}

// The results on a raw terminal (a program that drives it, a remote login) and on a socket with
// 4 KiB buffers, whose reader takes 60 bytes every 20 ms: each shows what was read only once all of
// a piece written to it was, far more slowly than a pipe shows it. A stop signal that finds the
// results waiting on that reader, or that comes while measuring, leaves the run to end in order
// (each hub stopped and released, exit status 128 + the signal) with every line of the results
// sent on; a reader that then stops for good no longer keeps the run from ending, about a second
// after its last read.
TEST_F(HubctlE2e, AfterAStopSignalASlowReaderOfATerminalOrASocketGetsAllTheResults) {
    using Output = TerminalRun::Output;
    enum When {
        WhileMeasuring,  // nothing written yet
        WhileWaiting,    // the results wait on the reader
    };
    struct Case {
        const char* what;
        Output output;
        When when;
        bool stops;  // the reader, for good, a while after the signal
    };
    const Case cases[] = {
        {"raw terminal, kill -TERM while the results wait on the reader", Output::RawTerminal,
         WhileWaiting, false},
        {"socket, kill -TERM while the results wait on the reader", Output::Socket, WhileWaiting,
         false},
        {"raw terminal, kill -TERM while measuring", Output::RawTerminal, WhileMeasuring, false},
        {"socket, kill -TERM while measuring", Output::Socket, WhileMeasuring, false},
        {"raw terminal, the reader stops a while after the signal", Output::RawTerminal,
         WhileWaiting, true},
        {"socket, the reader stops a while after the signal", Output::Socket, WhileWaiting, true},
    };
    const std::string fast = fastConfig(), mixed = mixedConfig();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* log : {"/requests0.log", "/requests1.log"}) fs::remove(dir + log);
        const bool socket = c.output == Output::Socket;
        TerminalRun r(HUBCTL_SIM, {"-c", c.when == WhileMeasuring ? mixed : fast, "-m"},
                      {"HUBSIM_DIR=" + dir}, c.output, SIG_DFL, 0, socket ? 4096 : 0);
        ASSERT_TRUE(r.started());
        const auto paceReader = [&] {
            if (socket)
                r.paceOutput(60, 20);
            else
                r.paceTerminal(60, 20);
        };
        if (c.when == WhileMeasuring) {
            // 1500 passes of the measurement, one dot each.
            for (int line = 0; line < 15; ++line)
                ASSERT_TRUE(r.expect(std::string(100, '.') + "\r\n", 20000)) << line;
            ASSERT_EQ(r.terminal().find(",,"), std::string::npos) << "results before the stop";
            ASSERT_TRUE(r.output().empty());
            r.sendSignal(SIGTERM);
            paceReader();
        } else {
            // Both hubs' 1000 samples: 2006 lines, more than the terminal or the socket holds.
            paceReader();
            ASSERT_TRUE(r.blockedWriting(STDOUT_FILENO, 30000)) << r.terminal().substr(0, 2000);
            r.sendSignal(SIGTERM);
        }
        Clock::time_point stalled;
        if (c.stops) {
            const size_t before = r.terminal().size() + r.output().size();
            ASSERT_TRUE(r.received(before + 3000, 30000)) << r.terminal().substr(0, 2000);
            if (socket)
                r.stallOutput();
            else
                r.stallTerminal();
            stalled = Clock::now();
        }
        // Generous: the slow reader alone takes 20 s.
        EXPECT_EQ(r.wait(120000), 128 + SIGTERM) << r.terminal().substr(0, 2000);
        expectStoppedAndReleased({0, 1});
        // On the terminal, what follows the measurement's dots. A reader that stops may stop
        // before the first of the results: on a slow machine the terminal still held dots then.
        const std::string results = socket ? r.output() : resultsOnTheTerminal(r.terminal());
        if (!c.stops) {
            ASSERT_FALSE(results.empty()) << r.terminal().substr(0, 2000);
        }
        const std::regex resultLine(",,.*\n");
        if (c.stops) {
            // About a second; bounded generously.
            const auto took = Clock::now() - stalled;
            EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 10000);
            EXPECT_LT(count(results, resultLine), 2006u) << "the reader got all of them";
            continue;
        }

        // Every line of both hubs' results, none cut.
        expectAllResults(results);
        if (c.when == WhileWaiting) {
            EXPECT_EQ(count(results, resultLine), 2006u);
        }
    }
}

// Once a stop signal has begun the stop, another one ends the process at once, also when the stop
// cannot go on (here the hub's driver never answers the request that stops streaming).
TEST_F(HubctlE2e, ASecondStopSignalDuringTheStopEndsTheRunAtOnce) {
    struct Case {
        const char* what;
        bool outputBlocked;  // the first signal comes while standard output takes nothing more
        int first, second;
    };
    const Case cases[] = {
        {"kill -TERM twice", false, SIGTERM, SIGTERM},
        {"kill -INT, then kill -HUP", false, SIGINT, SIGHUP},
        {"output blocked, kill -TERM twice", true, SIGTERM, SIGTERM},
    };
    // SET_STATE: the start is answered, the stop never.
    std::ofstream(dir + "/node0.conf") << "hold=4:1\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir + "/requests0.log");
        TerminalRun r(HUBCTL_SIM, {"-c", cfg, "-d", "0", "-l"}, {"HUBSIM_DIR=" + dir}, true);
        ASSERT_TRUE(r.started());
        if (c.outputBlocked) {
            r.stallOutput();
            ASSERT_TRUE(r.blockedWriting(STDOUT_FILENO, 30000)) << r.terminal();
        } else {
            ASSERT_TRUE(r.readLines(3, 20000)) << r.terminal();
        }
        r.sendSignal(c.first);
        const auto deadline = Clock::now() + 20s;
        while (readText("requests0.log").find("SET_STATE held\n") == std::string::npos &&
               Clock::now() < deadline)
            r.wait(20);  // takes what the program writes meanwhile
        ASSERT_NE(readText("requests0.log").find("SET_STATE held\n"), std::string::npos);
        r.sendSignal(c.second);
        EXPECT_EQ(r.wait(20000), -c.second);
    }
}

// A log or a measurement run as a job of an interactive shell, with its output into a file (here a
// pipe the test reads). Started in the background it leaves the terminal alone and reads no key;
// put in the background while it runs, it still puts the terminal back. Either way job control
// never stops it, and "kill %1" ends it in order.
TEST_F(HubctlE2e, ARunInTheBackgroundOfItsTerminalEndsInOrder) {
    const std::string slow = slowConfig();
    struct Job {
        const char* what;
        bool measure;
        const char* timeout;  // -t, or none
        bool foreground;      // the job holds the terminal when it starts
        bool putBack;         // ... and the shell takes it back while the job streams
        int signal;           // sent to the job; 0: the key (foreground) or the time-out ends it
        int status;
    };
    const Job jobs[] = {
        {"log &, kill", false, nullptr, false, false, SIGTERM, 128 + SIGTERM},
        {"log &, kill -INT", false, nullptr, false, false, SIGINT, 128 + SIGINT},
        {"log -t 1 &", false, "1", false, false, 0, 0},
        {"measure &, kill", true, nullptr, false, false, SIGTERM, 128 + SIGTERM},
        {"log in the foreground, key", false, nullptr, true, false, 0, 0},
        {"log, put in the background, kill", false, nullptr, true, true, SIGTERM, 128 + SIGTERM},
        {"measure, put in the background, kill", true, nullptr, true, true, SIGTERM, 128 + SIGTERM},
    };
    // A key typed before a background job starts: had the job read it, it would have been stopped
    // (SIGTTIN) or ended by it.
    const std::string typedAhead = "x\n";
    for (const Job& j : jobs) {
        SCOPED_TRACE(j.what);
        for (const char* log : {"/requests0.log", "/requests1.log"}) fs::remove(dir + log);
        std::vector<std::string> args = j.measure
                                            ? std::vector<std::string>{"-c", slow, "-d", "1", "-m"}
                                            : std::vector<std::string>{"-c", cfg, "-l"};
        if (j.timeout) args.insert(args.end(), {"-t", j.timeout});
        JobRun r(HUBCTL_SIM, args, {"HUBSIM_DIR=" + dir}, j.foreground,
                 j.foreground ? "" : typedAhead);
        ASSERT_TRUE(r.started());
        const struct termios before = r.initial();
        ASSERT_TRUE((before.c_lflag & ISIG) && (before.c_lflag & ICANON) &&
                    (before.c_iflag & ICRNL) && (before.c_oflag & OPOST));

        // Streaming: records reach the output, or the measurement counts its passes.
        const bool streams = j.measure ? r.expect(".", 20000) : r.readLines(3, 20000);
        EXPECT_TRUE(streams) << (r.stopped() ? "stopped by job control\n" : "") << r.terminal();
        const struct termios during = r.settings();
        if (j.foreground) {
            EXPECT_FALSE(during.c_lflag & (ISIG | ICANON));
            EXPECT_FALSE(during.c_oflag & OPOST);
        } else {
            EXPECT_NE(r.foreground(), r.job());
            expectSameSettings(during, before);
        }

        if (j.putBack) {
            ASSERT_TRUE(r.toBackground());
            EXPECT_NE(r.foreground(), r.job());
        }
        if (j.signal != 0)
            r.kill(j.signal);
        else if (j.foreground)
            r.send("x");
        const int status = r.wait(20000);
        EXPECT_NE(status, JobRun::kStopped) << "stopped by job control";
        EXPECT_EQ(status, j.status) << r.terminal().substr(0, 2000);

        expectSameSettings(r.settings(), before);
        if (!j.foreground) {
            EXPECT_EQ(r.unreadInput(), int(typedAhead.size()));
        }
        expectStoppedAndReleased(j.measure ? std::vector<int>{1} : std::vector<int>{0, 1});
    }
}

TEST_F(HubctlE2e, EachFailingBringUpStepPrintsItsOwnLine) {
    // fail=<request>:<errno>[:<good calls first>:<times>] on hub 1, one step at a time.
    const char* const injections[] = {
        "0:5",      // INIT
        "2:5",      // device information
        "2:5:1:1",  // device information of the sensors list
        "3:5",      // sensors list
        "5:5",      // accelerometer
        "6:5",      // gyroscope
        "16:5",     // motion camera
        "15:5",     // depth camera
        "7:5",      // first external input
        "7:5:1:1",  // second external input
        "8:5",      // hardware sync
        "9:5",      // latency tolerance
        "10:5",     // time stamps
    };
    // The error lines of each failure: exactly one of main, and never the same text twice.
    std::vector<std::string> texts;
    const std::regex errorLine("(main:[0-9]+ main|ERROR: uctlif:[0-9]+ [a-z_]+)\\(\\)[^\n]*\n");
    for (const char* injection : injections) {
        SCOPED_TRACE(injection);
        std::ofstream(dir + "/node1.conf", std::ios::trunc) << "fail=" << injection << "\n";
        auto s = run({"-c", cfg, "-d", "1", "-p"});
        EXPECT_NE(s->wait(), 0);
        const std::string out = s->output();
        std::string text;
        for (auto it = std::sregex_iterator(out.begin(), out.end(), errorLine);
             it != std::sregex_iterator(); ++it)
            text += it->str();
        EXPECT_EQ(count(text, std::regex("main:[0-9]+ main\\(\\)\n")), 1u) << out;
        texts.push_back(text);
    }
    std::vector<std::string> distinct = texts;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(distinct.size(), texts.size()) << testing::PrintToString(texts);
}

// Started with standard output, or output and error, closed, no hub's device takes their numbers:
// the log's records go nowhere instead of into a hub's driver, and a stop signal still stops and
// releases both hubs.
TEST_F(HubctlE2e, AClosedStandardDescriptorIsTakenByNoDevice) {
    for (const ClosedOutputs& c : ClosedOutputCases()) {
        SCOPED_TRACE(c.redirections);
        for (const char* log : {"/requests0.log", "/requests1.log"}) fs::remove(dir + log);
        PtySession s("/bin/sh",
                     {"-c", std::string("exec \"$0\" \"$@\" ") + c.redirections, HUBCTL_SIM, "-c",
                      cfg, "-l"},
                     {"HUBSIM_DIR=" + dir});
        ASSERT_TRUE(s.started());
        for (const char* log : {"/requests0.log", "/requests1.log"})
            ASSERT_TRUE(WaitForFileText(dir + log, "SET_STATE value=2")) << log;
        c.expectOnNullDevice(s.pid());

        ASSERT_EQ(kill(s.pid(), SIGTERM), 0);
        EXPECT_EQ(s.wait(30000), 128 + SIGTERM) << s.output();
        expectStoppedAndReleased({0, 1});
    }
}

TEST_F(HubctlE2e, EepromReadWritesTheNamedPathInPlace) {
    std::string eeprom(2048, '\0');
    for (size_t i = 0; i < eeprom.size(); ++i) eeprom[i] = char(i * 7 + 3);
    std::ofstream(dir + "/eeprom0.bin", std::ios::binary) << eeprom;
    const std::string block = eeprom.substr(16, 252);
    OutputTargets targets(dir);
    for (const OutputTargets::Target& t : targets.All()) {
        SCOPED_TRACE(t.what);
        auto s = run({"-c", cfg, "-d", "0", "-r", t.path, "-o", "16"});
        EXPECT_EQ(s->wait(), 0);
        EXPECT_EQ(s->output(), "");
        EXPECT_EQ(targets.Received(t), block);
        EXPECT_TRUE(targets.Unchanged(t));
    }
}

TEST_F(HubctlE2e, FailedUpdateOrEepromAccessEndsNonZeroNamingTheFailure) {
    std::ofstream(dir + "/block.bin", std::ios::binary) << std::string(252, 'b');
    std::ofstream(dir + "/huge.img", std::ios::binary) << std::string(1024 * 1024 + 1, 'h');
    std::ofstream(dir + "/fw.img", std::ios::binary) << std::string(300, 'f');
    struct Case {
        const char* what;
        std::string injection;  // node0.conf
        std::vector<std::string> args;
        std::string expected;  // a regular expression over the whole output
    };
    const std::string d = dir;
    const std::string refusedLine =
        "ERROR: uctlif:[0-9]+ %s\\(\\) cause=-1\n"
        "/dev/stm32l051-0: Input/output error\n";
    auto refused = [&](const char* function) {
        return std::regex_replace(refusedLine, std::regex("%s"), function);
    };
    const Case cases[] = {
        {"missing image",
         "",
         {"-u", d + "/none.img"},
         "cannot open firmware file " + d +
             "/none.img: No such file or directory\n"
             "firmware update failed\n"},
        {"oversized image",
         "",
         {"-u", d + "/huge.img"},
         "firmware size: 1048577\nfirmware size must be between 1 and 1048576 bytes\n"
         "firmware update failed\n"},
        {"refused update",
         "fail=11:5\n",
         {"-u", d + "/fw.img"},
         "firmware size: 300\n" + refused("update_fw") + "firmware update failed\n"},
        {"missing EEPROM image",
         "",
         {"-w", d + "/none.bin"},
         "cannot open EEPROM image " + d +
             "/none.bin: No such file or directory\n"
             "eeprom write failed\n"},
        {"refused EEPROM write",
         "fail=13:5\n",
         {"-w", d + "/block.bin"},
         refused("eeprom_write") + "eeprom write failed\n"},
        {"unwritable dump",
         "",
         {"-r", d + "/no/such/dir"},
         "cannot write " + d + "/no/such/dir: No such file or directory\neeprom read failed\n"},
        {"refused EEPROM read",
         "fail=12:5\n",
         {"-r", d + "/dump.bin"},
         refused("eeprom_read") + "eeprom read failed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir + "/node0.conf", std::ios::trunc) << c.injection;
        std::vector<std::string> args{"-c", cfg, "-d", "0"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto s = run(args);
        EXPECT_EQ(s->wait(), 255);
        EXPECT_TRUE(std::regex_match(s->output(), std::regex(c.expected))) << s->output();
    }
    EXPECT_FALSE(fs::exists(dir + "/dump.bin"));
}

}  // namespace
