// hubconsole-sim driven on a pseudo-terminal as an operator would, with the hub state kept in a
// temporary directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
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
#include "OutputTargets.h"
#include "PtySession.h"
#include "TerminalRun.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class HubConsoleE2e : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/hubconsole-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::unique_ptr<PtySession> start(const std::vector<std::string>& args) {
        auto s = std::make_unique<PtySession>(HUBCONSOLE_SIM, args,
                                              std::vector<std::string>{"HUBSIM_DIR=" + dir});
        EXPECT_TRUE(s->started());
        return s;
    }

    // hubconsole-sim started by a shell on the pseudo-terminal, with the shell's redirections,
    // as an operator runs it. The shell says its process id (the program's after exec) and its
    // terminal, then waits for go() before it starts the program.
    struct ShellRun {
        std::unique_ptr<PtySession> session;
        pid_t pid = -1;
        std::string tty;
        void go() { session->send("\n"); }
    };
    std::unique_ptr<ShellRun> startThroughShell(const std::vector<std::string>& args,
                                                const std::string& redirections) {
        std::vector<std::string> shellArgs{
            "-c", "echo \"pid $$ tty $(tty)\"; read go; exec \"$0\" \"$@\" " + redirections,
            HUBCONSOLE_SIM};
        shellArgs.insert(shellArgs.end(), args.begin(), args.end());
        auto run = std::make_unique<ShellRun>();
        run->session = std::make_unique<PtySession>("/bin/sh", shellArgs,
                                                    std::vector<std::string>{"HUBSIM_DIR=" + dir});
        EXPECT_TRUE(run->session->started());
        PtySession& s = *run->session;
        EXPECT_TRUE(s.expect("pid "));
        const size_t pidAt = s.cursor();
        EXPECT_TRUE(s.expect(" tty "));
        run->pid = pid_t(std::stol(s.output().substr(pidAt, s.cursor() - 5 - pidAt)));
        const size_t ttyAt = s.cursor();
        EXPECT_TRUE(s.expect("\n"));
        run->tty = s.output().substr(ttyAt, s.cursor() - 1 - ttyAt);
        return run;
    }

    void writeFile(const std::string& name, const std::vector<unsigned char>& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<unsigned char> readFile(const std::string& name) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }
    std::string readText(const std::string& name) {
        const auto bytes = readFile(name);
        return std::string(bytes.begin(), bytes.end());
    }
    static std::vector<unsigned char> pattern(size_t n, unsigned mul, unsigned add) {
        std::vector<unsigned char> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = (unsigned char)(i * mul + add);
        return v;
    }

    // The terminal settings a run must leave as it found them.
    struct TerminalModes {
        tcflag_t iflag, oflag, cflag, lflag;
        bool operator==(const TerminalModes& o) const {
            return iflag == o.iflag && oflag == o.oflag && cflag == o.cflag && lflag == o.lflag;
        }
    };
    static TerminalModes modesOf(int fd) {
        struct termios t {};
        EXPECT_EQ(tcgetattr(fd, &t), 0);
        return {t.c_iflag, t.c_oflag, t.c_cflag, t.c_lflag};
    }

    std::string dir;
};

TEST_F(HubConsoleE2e, InteractiveSessionFromOpenToQuit) {
    const auto block = pattern(252, 3, 1);
    const auto image = pattern(3000, 7, 5);
    writeFile("block.bin", block);
    writeFile("fw.img", image);

    auto s = start({});
    ASSERT_TRUE(s->expect("===== Open Menu =====\n"));
    ASSERT_TRUE(s->expect("Enter Option: "));
    s->send("n\n");
    ASSERT_TRUE(s->expect("Successfully initialized device\n"));
    ASSERT_TRUE(s->expect("Enter Option: "));

    s->send("d\n");
    ASSERT_TRUE(s->expect("fw_version = 104\nnum_sensors = 6\n"));
    s->send("s\n");
    ASSERT_TRUE(
        s->expect("Accelerometer: Type=0, Handle=0, enabled=1\nRange = 4, Bandwidth = 125\n"));

    // Input that does not convert is dropped and asked for again.
    s->send("a\n");
    ASSERT_TRUE(s->expect("Insert range (4, 8, 16): "));
    s->send("abc\n");
    ASSERT_TRUE(s->expect("Insert range (4, 8, 16): "));
    s->send("8\n250\n1\n");
    ASSERT_TRUE(s->expect("Accelerometer configured successfully\n"));

    s->send("r\n");
    ASSERT_TRUE(s->expect("Successfully started streaming\n"));
    ASSERT_TRUE(s->expect("b: Stop Streaming\n"));
    s->send("g\n2000\n1\n");
    ASSERT_TRUE(s->expect("No choise for bandwidth (always 200):\n"));
    ASSERT_TRUE(s->expect("Gyroscope configured successfully\n"));

    // Endless read, stopped by a key; the key then returns from the Read Menu.
    s->send("x\n3\n5\n");
    ASSERT_TRUE(s->expect("Entering the thread, num entries = 5\n"));
    ASSERT_TRUE(s->expect("Accelerometer: Handle=0, Frame ID="));
    ASSERT_TRUE(s->expect("Gyroscope: Handle=1, Frame ID="));
    const auto pressed = Clock::now();
    s->send("m\n");
    ASSERT_TRUE(s->expect("Thread will be stopped\n"));
    ASSERT_TRUE(s->expect("Endless read stopped\n"));
    ASSERT_TRUE(s->expect("Thread has stopped\n"));
    EXPECT_LT(Clock::now() - pressed, std::chrono::milliseconds(1500));
    ASSERT_TRUE(s->expect("===== Main Menu ===== \n"));

    // EEPROM: write a block from a file, read it back to a file and to the console.
    s->send("p\nw\n" + dir + "/block.bin\n16\n");
    ASSERT_TRUE(s->expect("EEProm data size = 252 bytes\n"));
    ASSERT_TRUE(s->expect("Enter Option: "));
    s->send("r\n" + dir + "/back.bin\n16\n");
    ASSERT_TRUE(s->expect("Enter Option: "));
    s->send("c\n16\n");
    ASSERT_TRUE(s->expect("0x01 0x04 0x07 0x0A "));
    ASSERT_TRUE(s->expect("Enter Option: "));
    s->send("m\n");

    // Firmware update while streaming.
    s->send("u\n" + dir + "/fw.img\n");
    ASSERT_TRUE(s->expect("Firmware size = 3000 bytes\n"));
    ASSERT_TRUE(s->expect("FW updated successfully\n"));

    s->send("q\n");
    ASSERT_TRUE(s->expect("Successfully stopped streaming\nDevice is closed\n"));
    ASSERT_TRUE(s->expect("Thank you and have a fantastic day\n"));
    EXPECT_EQ(s->wait(), 0);

    EXPECT_EQ(readFile("back.bin"), block);
    EXPECT_EQ(readFile("firmware0.bin"), image);
    EXPECT_EQ(fs::status(dir + "/back.bin").permissions() & fs::perms::owner_exec, fs::perms::none);
    const std::string log = readText("requests0.log");
    EXPECT_NE(log.find("SET_ACCL_CONFIG handle=0 enabled=1 range=8 bandwidth=250 state=STOP -> 0"),
              std::string::npos);
    EXPECT_NE(
        log.find("SET_STATE value=1 state=START -> 0\n"
                 "SET_GYRO_CONFIG handle=1 enabled=1 range=2000 bandwidth=200 state=PAUSE -> 0\n"
                 "SET_STATE value=2 state=PAUSE -> 0\n"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("SET_STATE value=0 state=START -> 0\n"
                       "UPDATE_FIRMWARE length=3000 state=STOP -> 0\n"
                       "SET_STATE value=2 state=STOP -> 0\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("WRITE_EEPROM address=16 state=START -> 0"), std::string::npos);
    const std::string last = "UNINIT state=STOP -> 0\n";
    ASSERT_GE(log.size(), last.size());
    EXPECT_EQ(log.substr(log.size() - last.size()), last);
}

TEST_F(HubConsoleE2e, CorruptedFirmwareDialogRepeatsUntilAnImageIsWritten) {
    writeFile("fw.img", pattern(512, 1, 0));
    std::ofstream(dir + "/node0.conf") << "firmware_corrupted=1\n";
    auto s = start({"-o"});
    ASSERT_TRUE(s->expect("FW corrupted, please update FW\n"));
    ASSERT_TRUE(s->expect("Please enter file name (including path): "));
    s->send(dir + "/missing.img\n");
    ASSERT_TRUE(s->expect("Failed to open image @ path " + dir + "/missing.img\n"));
    ASSERT_TRUE(s->expect("Failed to update FW image, do you want to update again? (y / n)"));
    s->send("y\n" + dir + "\n");
    ASSERT_TRUE(s->expect("is not a regular file\n"));
    s->send("y\n" + dir + "/fw.img\n");
    ASSERT_TRUE(s->expect("FW updated successfully\n"));
    // The recovered hub is brought up as after an open: its sensors are known before the first
    // configuration, and their records are shown.
    ASSERT_TRUE(s->expect("Successfully initialized device\n"));
    ASSERT_TRUE(s->expect("===== Main Menu ===== \n"));
    s->send("d\n");
    ASSERT_TRUE(s->expect("num_sensors = 6\n"));
    s->send("a\n8\n250\n1\n");
    ASSERT_TRUE(s->expect("Accelerometer configured successfully\n"));
    s->send("r\nx\n3\n5\n");
    ASSERT_TRUE(s->expect("Accelerometer: Handle=0, Frame ID="));
    s->send("m\n");
    ASSERT_TRUE(s->expect("Thread has stopped\n"));
    ASSERT_TRUE(s->expect("===== Main Menu ===== \n"));
    // End of input quits as q does.
    s->sendEof();
    ASSERT_TRUE(s->expect("Thank you and have a fantastic day\n"));
    EXPECT_EQ(s->wait(), 0);
    EXPECT_NE(readText("node0.conf").find("firmware_corrupted=0"), std::string::npos);
    EXPECT_NE(
        readText("requests0.log")
            .find("UPDATE_FIRMWARE length=512 state=STOP -> 0\n"
                  "INIT status=0 state=STOP -> 0\n"
                  "GET_DEVICE_INFO state=STOP -> 0\n"
                  "GET_SENSORS_LIST num_sensors=6 state=STOP -> 0\n"
                  "GET_DEVICE_INFO state=STOP -> 0\n"
                  "SET_ACCL_CONFIG handle=0 enabled=1 range=8 bandwidth=250 state=STOP -> 0\n"),
        std::string::npos)
        << readText("requests0.log");

    // Declining leaves the console with a failure; the hub stays corrupted.
    std::ofstream(dir + "/node0.conf") << "firmware_corrupted=1\n";
    auto declined = start({"-o"});
    ASSERT_TRUE(declined->expect("Please enter file name (including path): "));
    declined->send(dir + "/missing.img\nn\n");
    EXPECT_EQ(declined->wait(), 255);
}

TEST_F(HubConsoleE2e, EepromGetPrintsOneLineWithoutInitialising) {
    const auto eeprom = pattern(2048, 5, 9);
    writeFile("eeprom0.bin", eeprom);
    auto s = start({"-e", "g", "16"});
    ASSERT_TRUE(s->expect("EEprom access = Read\nOffset = 16\n"));
    EXPECT_EQ(s->wait(), 0);
    std::istringstream lines(s->output().substr(s->cursor()));
    std::string line, values;
    while (std::getline(lines, line))
        if (line.rfind("0x", 0) == 0) {
            EXPECT_TRUE(values.empty()) << "more than one line of values";
            values = line;
        }
    std::ostringstream expected;
    for (size_t i = 16; i < 16 + 252; ++i) {
        char text[8];
        snprintf(text, sizeof(text), "0x%02X ", eeprom[i]);
        expected << text;
    }
    EXPECT_EQ(values, expected.str());
    const std::string log = readText("requests0.log");
    EXPECT_EQ(log, "READ_EEPROM address=16 state=STOP -> 0\n");
}

TEST_F(HubConsoleE2e, EepromSetRefusesABlockOfTheWrongSize) {
    writeFile("short.bin", pattern(251, 1, 0));
    auto s = start({"-e", "s", "0", dir + "/short.bin"});
    ASSERT_TRUE(s->expect("EEProm data size = 251 bytes\nSize must be 252\n"));
    EXPECT_NE(s->wait(), 0);
    EXPECT_EQ(readText("requests0.log").find("WRITE_EEPROM"), std::string::npos);

    writeFile("block.bin", pattern(252, 1, 0));
    auto ok = start({"-e", "s", "100", dir + "/block.bin"});
    EXPECT_EQ(ok->wait(), 0);
    const auto eeprom = readFile("eeprom0.bin");
    ASSERT_EQ(eeprom.size(), 2048u);
    EXPECT_EQ(std::vector<unsigned char>(eeprom.begin() + 100, eeprom.begin() + 352),
              pattern(252, 1, 0));
}

TEST_F(HubConsoleE2e, IdleEndlessReadStopsAtOnceOnAKey) {
    auto s = start({"-o", "-a"});
    ASSERT_TRUE(s->expect("Successfully initialized device\n"));
    s->send("x\n");
    ASSERT_TRUE(s->expect("    (Asynchronous Mode)\n"));
    s->send("3\n4\n");
    ASSERT_TRUE(s->expect("FIFO is empty\n"));
    const auto pressed = Clock::now();
    s->send("m\n");
    ASSERT_TRUE(s->expect("Thread has stopped\n"));
    EXPECT_LT(Clock::now() - pressed, std::chrono::milliseconds(1000));
    s->send("q\n");
    EXPECT_EQ(s->wait(), 0);
}

TEST_F(HubConsoleE2e, ReadWithDefaultsStreamsUntilAKey) {
    auto s = start({"-r"});
    ASSERT_TRUE(s->expect("Successfully started streaming\n"));
    ASSERT_TRUE(s->expect("Entering the thread, num entries = 20\n"));
    ASSERT_TRUE(s->expect("Accelerometer: Handle=0"));
    s->send("q\n");
    ASSERT_TRUE(s->expect("Thread has stopped\n"));
    ASSERT_TRUE(s->expect("Thank you and have a fantastic day\n"));
    EXPECT_EQ(s->wait(), 0);
}

TEST_F(HubConsoleE2e, StopSignalEndsAnEndlessReadAsTheQuitChoiceDoes) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string typed;  // on the terminal, to start the endless read
        bool intoFile;      // standard output redirected to a file, else the terminal
        int signal;
        bool streaming;
    };
    const Case cases[] = {
        {"blocking read into a file, SIGINT", {"-r", "-b"}, "", true, SIGINT, true},
        {"blocking read into a file, SIGTERM", {"-r", "-b"}, "", true, SIGTERM, true},
        {"non-blocking read into a file, SIGTERM", {"-r"}, "", true, SIGTERM, true},
        {"asynchronous read into a file, SIGINT", {"-r", "-a"}, "", true, SIGINT, true},
        // A remote login that drops: the session's hang-up signal.
        {"blocking read into a file, SIGHUP", {"-r", "-b"}, "", true, SIGHUP, true},
        {"blocking read on the terminal, SIGHUP", {"-r", "-b"}, "", false, SIGHUP, true},
        {"non-blocking read on the terminal, SIGHUP", {"-r"}, "", false, SIGHUP, true},
        // No record ever comes: the reader is waiting for one when the signal arrives.
        {"idle asynchronous read, SIGINT", {"-o", "-a"}, "x\n3\n4\n", false, SIGINT, false},
        {"idle blocking read, SIGTERM", {"-o", "-b"}, "x\n3\n4\n", false, SIGTERM, false},
    };
    const std::string out = dir + "/out.txt";
    const std::regex record(
        "[A-Za-z0-9 ]+: Handle=[0-9]+, Frame ID=-?[0-9]+, HW Timestamp=-?[0-9]+ "
        "( X=-?[0-9]+, Y=-?[0-9]+, Z=-?[0-9]+)?");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir + "/requests0.log");
        fs::remove(out);
        auto run = startThroughShell(c.args, c.intoFile ? "> " + out : "");
        // The test's own descriptor of the terminal outlives the program's.
        const std::unique_ptr<int, void (*)(int*)> tty(
            new int(open(run->tty.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)), [](int* fd) {
                if (*fd >= 0) close(*fd);
                delete fd;
            });
        ASSERT_GE(*tty, 0) << run->tty;
        const TerminalModes before = modesOf(*tty);
        run->go();
        PtySession& s = *run->session;
        s.send(c.typed);
        if (c.intoFile)
            ASSERT_TRUE(WaitForFileText(out, "Frame ID="));
        else
            ASSERT_TRUE(s.expect(c.streaming ? "Frame ID=" : "FIFO is empty\n", 30000));
        EXPECT_EQ(modesOf(*tty), before) << "during the run";

        ASSERT_EQ(kill(run->pid, c.signal), 0);
        const int status = s.wait(30000);
        EXPECT_EQ(status, 128 + c.signal);
        EXPECT_EQ(modesOf(*tty), before) << "after the run";

        const std::string text = c.intoFile ? readText("out.txt") : s.output();
        const size_t stopped = text.find("Thread has stopped\n");
        EXPECT_NE(stopped, std::string::npos);
        const size_t closed = text.find("Device is closed\n", stopped);
        EXPECT_NE(closed, std::string::npos);
        EXPECT_NE(text.find("Thank you and have a fantastic day\n", closed), std::string::npos);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        if (c.intoFile) {
            // Every record is whole, the last one written too.
            std::istringstream lines(text);
            std::string line;
            size_t records = 0;
            while (std::getline(lines, line)) {
                if (line.find(": Handle=") == std::string::npos) continue;
                ++records;
                EXPECT_TRUE(std::regex_match(line, record)) << line;
            }
            EXPECT_GT(records, 0u);
        }
        // The hub was told to stop streaming, then uninitialised, as the quit choice does.
        const std::string log = readText("requests0.log");
        const std::string last =
            c.streaming ? "SET_STATE value=0 state=START -> 0\nUNINIT state=STOP -> 0\n"
                        : "UNINIT state=STOP -> 0\n";
        ASSERT_GE(log.size(), last.size()) << log;
        EXPECT_EQ(log.substr(log.size() - last.size()), last) << log;
        if (!c.streaming) {
            EXPECT_EQ(log.find("SET_STATE"), std::string::npos) << log;
        }
    }
}

// The hub's last requests once a run has ended as the quit choice ends it: streaming stopped, then
// the device closed.
bool EndsStoppedAndClosed(const std::string& log) {
    const std::string last = "SET_STATE value=0 state=START -> 0\nUNINIT state=STOP -> 0\n";
    return log.size() >= last.size() &&
           log.compare(log.size() - last.size(), last.size(), last) == 0;
}

// An endless read into a pipe whose consumer stopped reading: a stop signal still ends the read and
// then the run as the quit choice does, and nothing more reaches the stalled output (neither the
// records read meanwhile nor the closing lines).
TEST_F(HubConsoleE2e, StopSignalWhileTheOutputIsBlockedEndsTheRunInOrder) {
    struct Case {
        std::vector<std::string> args;
        int signal;
    };
    const Case cases[] = {
        {{"-r", "-b"}, SIGTERM},
        {{"-r", "-b"}, SIGINT},
        {{"-r"}, SIGTERM},
        {{"-r", "-a"}, SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args) + " " + std::to_string(c.signal));
        fs::remove(dir + "/requests0.log");
        TerminalRun r(HUBCONSOLE_SIM, c.args, {"HUBSIM_DIR=" + dir}, true);
        ASSERT_TRUE(r.started());
        const struct termios before = r.settings();
        r.stallOutput();
        ASSERT_TRUE(r.blockedWriting(STDOUT_FILENO, 30000)) << r.terminal();
        const size_t held = r.pendingOutput();
        ASSERT_GT(held, 0u);

        r.sendSignal(c.signal);
        EXPECT_EQ(r.wait(20000), 128 + c.signal) << r.terminal().substr(0, 2000);
        EXPECT_EQ(r.pendingOutput(), held) << "written after the signal";
        const struct termios after = r.settings();
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        const std::string log = readText("requests0.log");
        EXPECT_TRUE(EndsStoppedAndClosed(log)) << log;
    }
}

// An endless read into a one-page pipe, the stop signal taken right after its consumer has read
// what the pipe held: whatever is still written (the records read meanwhile, the closing lines)
// waits on standard output only while the consumer keeps taking it. One that never reads again no
// longer keeps the run from ending as the quit choice ends it; one that reads on gets the closing
// lines, also one that takes 60 bytes every 20 ms from the full pipe, slower than its page a
// second.
TEST_F(HubConsoleE2e, AfterAStopSignalTheClosingLinesWaitOnlyWhileTheirReaderTakesThem) {
    enum Reader { Stops, ReadsOn, ReadsSlowly };  // after the signal
    struct Case {
        std::vector<std::string> args;
        int signal;
        Reader reader;
    };
    const Case cases[] = {
        {{"-r", "-b"}, SIGTERM, Stops},       {{"-r"}, SIGINT, Stops},
        {{"-r", "-a"}, SIGTERM, Stops},       {{"-r", "-b"}, SIGINT, ReadsOn},
        {{"-r", "-b"}, SIGTERM, ReadsSlowly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args) + " " + std::to_string(c.signal) +
                     (c.reader == Stops     ? " reader stops"
                      : c.reader == ReadsOn ? " reader reads on"
                                            : " reader takes 60 bytes every 20 ms"));
        fs::remove(dir + "/requests0.log");
        TerminalRun r(HUBCONSOLE_SIM, c.args, {"HUBSIM_DIR=" + dir}, true, SIG_DFL, 0, 4096);
        ASSERT_TRUE(r.started());
        r.stallOutput();
        ASSERT_TRUE(r.blockedWriting(STDOUT_FILENO, 30000)) << r.terminal();
        if (c.reader == ReadsSlowly) {
            // The pipe is still full when the rest is sent.
            r.sendSignal(c.signal);
            r.paceOutput(60, 20);
            r.resumeOutput();
        } else {
            // Held where it is, so that the room the read makes is still there when the signal
            // is taken.
            r.sendSignal(SIGSTOP);
            ASSERT_TRUE(r.stopped(20000));
            ASSERT_GT(r.readOutputOnce(), 0u);
            r.sendSignal(c.signal);
            r.sendSignal(SIGCONT);
            if (c.reader == ReadsOn) r.resumeOutput();
        }

        EXPECT_EQ(r.wait(60000), 128 + c.signal) << r.terminal().substr(0, 2000);
        const std::string log = readText("requests0.log");
        EXPECT_TRUE(EndsStoppedAndClosed(log)) << log;
        if (c.reader == Stops) continue;
        const std::string& out = r.output();
        const size_t stopped = out.find("Thread has stopped\n");
        EXPECT_NE(stopped, std::string::npos);
        const size_t closed = out.find("Device is closed\n", stopped);
        EXPECT_NE(closed, std::string::npos);
        const std::string last = "Thank you and have a fantastic day\n";
        const size_t thanks = out.find(last, closed);
        ASSERT_NE(thanks, std::string::npos)
            << out.substr(out.size() - std::min<size_t>(out.size(), 500));
        EXPECT_EQ(
            out.substr(thanks + last.size()),
            "\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\n\n");
    }
}

// "hubconsole -r | head -n 3": once the consumer has gone, the endless read ends as a key ends it
// and the run as the quit choice does, with a line on standard error and exit status 1.
TEST_F(HubConsoleE2e, AnEndlessReadIntoAClosedPipeEndsAsTheQuitChoiceDoes) {
    const std::vector<std::string> modes[] = {{"-r", "-b"}, {"-r"}, {"-r", "-a"}};
    for (const auto& args : modes) {
        SCOPED_TRACE(testing::PrintToString(args));
        fs::remove(dir + "/requests0.log");
        TerminalRun r(HUBCONSOLE_SIM, args, {"HUBSIM_DIR=" + dir}, true);
        ASSERT_TRUE(r.started());
        ASSERT_TRUE(r.readLines(3, 30000)) << r.terminal();
        r.closeOutput();
        EXPECT_EQ(r.wait(20000), 1) << r.terminal().substr(0, 2000);
        EXPECT_TRUE(
            std::regex_search(r.terminal(), std::regex("standard output: Broken pipe\r?\n")))
            << r.terminal().substr(0, 2000);
        const std::string log = readText("requests0.log");
        EXPECT_TRUE(EndsStoppedAndClosed(log)) << log;
    }
}

// Sends signal to a run that waits, which ends as the quit choice ends it: exit status 128 + the
// signal, the closing line where standard output goes.
void EndsAsTheQuitChoiceOnASignal(TerminalRun& r, int signal, bool intoPipe) {
    r.sendSignal(signal);
    EXPECT_EQ(r.wait(20000), 128 + signal) << r.terminal().substr(0, 4000);
    EXPECT_NE((intoPipe ? r.output() : r.terminal()).find("Thank you and have a fantastic day"),
              std::string::npos);
}

// Types on the terminal of run r, then waits until its standard output (the pipe, or the terminal)
// shows the texts in order.
testing::AssertionResult TypeAndSee(TerminalRun& r, bool intoPipe, const std::string& typed,
                                    const std::vector<std::string>& shown) {
    r.send(typed);
    for (const std::string& text : shown)
        if (!(intoPipe ? r.expectOutput(text, 30000) : r.expect(text, 30000)))
            return testing::AssertionFailure()
                   << "\"" << text << "\" not shown:\n"
                   << (intoPipe ? r.output() : r.terminal()).substr(0, 4000);
    return testing::AssertionSuccess();
}

// Texts of a console that has opened the hub and started streaming, then waits for a choice.
const char kStreaming[] = "b\nr\n";
const char kStarted[] = "Successfully started streaming";
const char kEnterOption[] = "Enter Option: ";

// A stop signal that comes while the console waits for a menu choice or an answer ends the wait at
// once and the run as the quit choice does: streaming stopped, the device closed, the closing lines
// written, exit status 128 + the signal.
TEST_F(HubConsoleE2e, AStopSignalAtAMenuOrAQuestionEndsTheRunAsTheQuitChoiceDoes) {
    struct Case {
        const char* what;
        int signal;
        bool intoPipe;                   // standard output into a pipe, else on the terminal
        std::string typed;               // from the start of the console
        std::vector<std::string> shown;  // before it waits for input
    };
    const std::string streaming = kStreaming;
    const std::string update = streaming + "u\n" + dir + "/none.img\n";
    const std::vector<std::string> openMenu{"===== Open Menu =====", kEnterOption};
    const std::vector<std::string> mainMenu{kStarted, kEnterOption};
    const std::vector<std::string> readMenu{kStarted, "===== Read Menu ======", kEnterOption};
    const std::vector<std::string> eepromMenu{kStarted, "===== EEprom Menu =====", kEnterOption};
    const std::vector<std::string> again{
        kStarted, "Failed to update FW image, do you want to update again? (y / n)"};
    const std::vector<std::string> value{kStarted, "Insert reset value: "};
    const std::vector<std::string> fileName{kStarted, "Please enter file name (including path): "};
    const Case cases[] = {
        {"Open Menu", SIGINT, false, "", openMenu},
        {"Main Menu", SIGINT, false, streaming, mainMenu},
        {"Main Menu", SIGTERM, true, streaming, mainMenu},
        {"Main Menu", SIGHUP, false, streaming, mainMenu},
        {"Read Menu", SIGTERM, false, streaming + "x\n", readMenu},
        {"EEprom Menu", SIGHUP, true, streaming + "p\n", eepromMenu},
        {"yes or no", SIGINT, false, update, again},
        {"yes or no", SIGTERM, true, update, again},
        {"value", SIGHUP, false, streaming + "t\n", value},
        {"file name", SIGTERM, false, streaming + "p\nr\n", fileName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", signal " + std::to_string(c.signal) +
                     (c.intoPipe ? ", output into a pipe" : ""));
        fs::remove(dir + "/requests0.log");
        TerminalRun r(HUBCONSOLE_SIM, {}, {"HUBSIM_DIR=" + dir}, c.intoPipe);
        ASSERT_TRUE(r.started());
        ASSERT_TRUE(TypeAndSee(r, c.intoPipe, c.typed, c.shown));
        ASSERT_TRUE(r.blockedReading(30000)) << r.terminal();

        EndsAsTheQuitChoiceOnASignal(r, c.signal, c.intoPipe);
        const std::string log = readText("requests0.log");
        if (c.typed.empty())
            EXPECT_EQ(log, "");  // nothing was opened
        else
            EXPECT_TRUE(EndsStoppedAndClosed(log)) << log;
    }
}

// A read of a hub opened in blocking mode that sends nothing waits in the device's read, which no
// signal ends (the simulated hub's read waits as a driver's may). A stop signal ends that wait as
// it ends a wait for input, and the run as the quit choice does: the device closed, the closing
// lines written, exit status 128 + the signal.
TEST_F(HubConsoleE2e, AStopSignalEndsAReadOfAHubThatSendsNothing) {
    struct Case {
        const char* what;
        int signal;
        bool intoPipe;                   // standard output into a pipe, else on the terminal
        std::string typed;               // from the start of the console, up to the last question
        std::vector<std::string> shown;  // before it waits for the last answer
        std::string answer;              // starts the read
    };
    const std::vector<std::string> readMenu{"    (Synchronous Mode)", kEnterOption};
    const std::vector<std::string> entries{"    (Synchronous Mode)",
                                           "Please insert number of entries to read: "};
    const Case cases[] = {
        {"single entry", SIGTERM, false, "b\nx\n", readMenu, "1\n"},
        {"single entry", SIGINT, true, "b\nx\n", readMenu, "1\n"},
        {"multiple entries", SIGTERM, true, "b\nx\n2\n", entries, "5\n"},
        {"multiple entries", SIGHUP, false, "b\nx\n2\n", entries, "5\n"},
        {"single entry, asynchronous",
         SIGTERM,
         false,
         "b\nx\ns\n",
         {"Switched to Asynchronous mode", kEnterOption},
         "1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", signal " + std::to_string(c.signal) +
                     (c.intoPipe ? ", output into a pipe" : ""));
        fs::remove(dir + "/requests0.log");
        TerminalRun r(HUBCONSOLE_SIM, {}, {"HUBSIM_DIR=" + dir}, c.intoPipe);
        ASSERT_TRUE(r.started());
        ASSERT_TRUE(TypeAndSee(r, c.intoPipe, c.typed, c.shown));
        ASSERT_TRUE(r.blockedReading(30000)) << r.terminal();
        const unsigned long long taken = r.bytesRead();
        r.send(c.answer);
        ASSERT_TRUE(r.asleepAfterReading(taken, 30000)) << r.terminal();

        r.sendSignal(c.signal);
        EXPECT_EQ(r.wait(20000), 128 + c.signal) << r.terminal().substr(0, 4000);
        const std::string& out = c.intoPipe ? r.output() : r.terminal();
        const size_t closed = out.find("Device is closed");
        EXPECT_NE(closed, std::string::npos) << out.substr(0, 4000);
        EXPECT_NE(out.find("Thank you and have a fantastic day", closed), std::string::npos);
        EXPECT_EQ(out.find("Failed to read"), std::string::npos) << out.substr(0, 4000);
        // Never streamed: the last request is the one that releases the hub.
        const std::string log = readText("requests0.log");
        const std::string last = "UNINIT state=STOP -> 0\n";
        ASSERT_GE(log.size(), last.size()) << log;
        EXPECT_EQ(log.substr(log.size() - last.size()), last) << log;
    }
}

// The EEPROM dump named as a FIFO that nobody reads: its open waits for a reader, as any program's
// open of a FIFO does. A stop signal ends that wait and the run as the quit choice does: streaming
// stopped, the device closed, the closing lines written, exit status 128 + the signal. Run as the
// test's user and as another one.
TEST_F(HubConsoleE2e, AStopSignalEndsTheOpenOfADumpThatWaitsForItsReader) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as another user";
    constexpr int kOtherUser = 1001;
    ASSERT_EQ(chown(dir.c_str(), kOtherUser, kOtherUser), 0);
    const std::string fifo = dir + "/dump.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(chown(fifo.c_str(), kOtherUser, kOtherUser), 0);
    struct Case {
        int signal;
        bool intoPipe;  // standard output into a pipe, else on the terminal
        int runAs;
    };
    const Case cases[] = {
        {SIGTERM, false, -1},
        {SIGINT, true, -1},
        {SIGTERM, false, kOtherUser},
        {SIGHUP, true, kOtherUser},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("signal " + std::to_string(c.signal) +
                     (c.intoPipe ? ", output into a pipe" : "") +
                     (c.runAs >= 0 ? ", another user" : ""));
        fs::remove(dir + "/requests0.log");
        TerminalRun r(HUBCONSOLE_SIM, {}, {"HUBSIM_DIR=" + dir}, c.intoPipe, SIG_DFL, 0, 0,
                      c.runAs);
        ASSERT_TRUE(r.started());
        ASSERT_TRUE(TypeAndSee(r, c.intoPipe, std::string(kStreaming) + "p\n",
                               {kStarted, "===== EEprom Menu =====", kEnterOption}));
        r.send("r\n" + fifo + "\n0\n");
        ASSERT_TRUE(WaitForFileText(dir + "/requests0.log", "READ_EEPROM"));
        ASSERT_TRUE(r.blockedIn(SYS_openat, 30000)) << r.terminal();

        EndsAsTheQuitChoiceOnASignal(r, c.signal, c.intoPipe);
        const std::string log = readText("requests0.log");
        EXPECT_TRUE(EndsStoppedAndClosed(log)) << log;
    }
}

// A stop signal that comes while a menu is being written, into a pipe whose consumer stopped
// reading, ends the run before the console waits for a choice; nothing more reaches the pipe.
TEST_F(HubConsoleE2e, AStopSignalWhileAMenuIsWrittenEndsTheRunBeforeItWaits) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        fs::remove(dir + "/requests0.log");
        TerminalRun r(HUBCONSOLE_SIM, {}, {"HUBSIM_DIR=" + dir}, true);
        ASSERT_TRUE(r.started());
        ASSERT_TRUE(TypeAndSee(r, true, kStreaming, {kStarted, kEnterOption}));
        r.stallOutput();
        // Each choice writes the Main Menu again: together more than the pipe holds.
        std::string choices;
        for (int i = 0; i < 1000; ++i) choices += "d\n";
        r.send(choices);
        ASSERT_TRUE(r.blockedWriting(STDOUT_FILENO, 30000)) << r.terminal();
        const size_t held = r.pendingOutput();

        r.sendSignal(signal);
        EXPECT_EQ(r.wait(20000), 128 + signal) << r.terminal().substr(0, 2000);
        EXPECT_EQ(r.pendingOutput(), held) << "written after the signal";
        const std::string log = readText("requests0.log");
        EXPECT_TRUE(EndsStoppedAndClosed(log)) << log;
    }
}

// Output into a pipe whose consumer has gone: the next menu or question the console writes ends
// the run as the quit choice does, with a line on standard error and exit status 1.
TEST_F(HubConsoleE2e, AMenuOrAQuestionIntoAClosedPipeEndsTheRunAsTheQuitChoiceDoes) {
    struct Case {
        const char* what;
        std::string typed;  // once the consumer has gone
    };
    const Case cases[] = {
        {"Main Menu", "d\n"},
        {"Read Menu", "x\n"},
        {"value", "t\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir + "/requests0.log");
        TerminalRun r(HUBCONSOLE_SIM, {}, {"HUBSIM_DIR=" + dir}, true);
        ASSERT_TRUE(r.started());
        ASSERT_TRUE(TypeAndSee(r, true, kStreaming, {kStarted, kEnterOption}));
        ASSERT_TRUE(r.blockedReading(30000)) << r.terminal();
        r.closeOutput();
        r.send(c.typed);
        EXPECT_EQ(r.wait(20000), 1) << r.terminal().substr(0, 2000);
        EXPECT_TRUE(std::regex_search(
            r.terminal(), std::regex("Failed to write to standard output: Broken pipe\r?\n")))
            << r.terminal().substr(0, 2000);
        const std::string log = readText("requests0.log");
        EXPECT_TRUE(EndsStoppedAndClosed(log)) << log;
    }
}

// A signal the console was started ignoring (SIGHUP under nohup) stays ignored: the console goes
// on, and another signal still ends it in order.
TEST_F(HubConsoleE2e, ASignalTheRunWasStartedIgnoringStaysIgnored) {
    struct Case {
        int ignored, stop;
    };
    const Case cases[] = {{SIGINT, SIGTERM}, {SIGHUP, SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ignored);
        fs::remove(dir + "/requests0.log");
        TerminalRun r(HUBCONSOLE_SIM, {}, {"HUBSIM_DIR=" + dir}, false, SIG_DFL, c.ignored);
        ASSERT_TRUE(r.started());
        ASSERT_TRUE(TypeAndSee(r, false, kStreaming, {kStarted, kEnterOption}));
        ASSERT_TRUE(r.blockedReading(30000)) << r.terminal();
        r.sendSignal(c.ignored);
        ASSERT_TRUE(TypeAndSee(r, false, "d\n", {"num_sensors = 6", kEnterOption}));
        ASSERT_TRUE(r.blockedReading(30000)) << r.terminal();
        r.sendSignal(c.stop);
        EXPECT_EQ(r.wait(20000), 128 + c.stop) << r.terminal().substr(0, 4000);
        const std::string log = readText("requests0.log");
        EXPECT_TRUE(EndsStoppedAndClosed(log)) << log;
    }
}

// Once a stop signal is taken at a menu, the next one ends the console at once, even while the
// stop waits on the hub (here its driver never answers the request that stops streaming).
TEST_F(HubConsoleE2e, ASecondStopSignalDuringTheStopEndsTheConsoleAtOnce) {
    struct Case {
        int first, second;
    };
    const Case cases[] = {{SIGTERM, SIGTERM}, {SIGINT, SIGHUP}};
    // SET_STATE: the start is answered, the stop never.
    std::ofstream(dir + "/node0.conf") << "hold=4:1\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        fs::remove(dir + "/requests0.log");
        TerminalRun r(HUBCONSOLE_SIM, {}, {"HUBSIM_DIR=" + dir});
        ASSERT_TRUE(r.started());
        ASSERT_TRUE(TypeAndSee(r, false, kStreaming, {kStarted, kEnterOption}));
        ASSERT_TRUE(r.blockedReading(30000)) << r.terminal();
        r.sendSignal(c.first);
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        int status = -1000;
        while (readText("requests0.log").find("SET_STATE held\n") == std::string::npos &&
               status == -1000 && Clock::now() < deadline)
            status = r.wait(20);  // takes what the console writes meanwhile
        ASSERT_EQ(status, -1000) << "ended by the first signal";
        ASSERT_NE(readText("requests0.log").find("SET_STATE held\n"), std::string::npos);
        r.sendSignal(c.second);
        EXPECT_EQ(r.wait(20000), -c.second);
    }
}

TEST_F(HubConsoleE2e, EndOfInputInADialogAnswersNoAndAtAMenuQuits) {
    writeFile("fw.img", pattern(64, 1, 0));
    struct Case {
        const char* what;
        std::string conf;   // node0.conf
        std::string typed;  // before the prompt where input ends
        std::string prompt;
        std::string after;  // what answering "n" (or leaving the dialog) leads to
        int status;
        bool corrupted;  // the hub's firmware afterwards
    };
    const std::string corrupt = "firmware_corrupted=1\n";
    const std::string fileName = "Please enter file name (including path): ";
    const std::string again = "Failed to update FW image, do you want to update again? (y / n)";
    const std::string mainMenu = "===== Main Menu ===== \n";
    const Case cases[] = {
        {"corrupted firmware, file name", corrupt, "", fileName, "", 255, true},
        {"corrupted firmware, update again", corrupt, dir + "/none.img\n", again, "", 255, true},
        {"update from the Main Menu, update again", "", "u\n" + dir + "/none.img\n", again,
         mainMenu, 0, false},
        {"value", "", "t\n", "Insert reset value: ", mainMenu, 0, false},
        {"second value", "", "a\n8\n", "Insert bandwidth (125, 250, 500, 1000): ", mainMenu, 0,
         false},
        {"EEPROM file name", "", "p\nr\n", fileName, "===== EEprom Menu =====\n", 0, false},
        {"EEPROM offset", "", "p\nw\n" + dir + "/fw.img\n",
         "Please enter offset: ", "===== EEprom Menu =====\n", 0, false},
        {"entries per endless read", "", "x\n3\n",
         "Please insert number of entries to read per iteration: ", "===== Read Menu ======\n", 0,
         false},
        {"print filter handle", "", "x\n4\n", "Select handle: (-1 to return to prev menu) ",
         "===== Read Menu ======\n", 0, false},
        {"Main Menu", "", "", "Enter Option: ", "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir + "/node0.conf", std::ios::trunc) << c.conf;
        std::filesystem::remove(dir + "/requests0.log");
        auto s = start({"-o"});
        s->send(c.typed);
        ASSERT_TRUE(s->expect(c.prompt));
        s->sendEof();
        if (!c.after.empty()) {
            EXPECT_TRUE(s->expect(c.after));
        }
        EXPECT_EQ(s->wait(), c.status);
        EXPECT_EQ(s->output().find("Thank you and have a fantastic day\n") != std::string::npos,
                  c.status == 0);
        EXPECT_EQ(readText("node0.conf").find("firmware_corrupted=1") != std::string::npos,
                  c.corrupted);
        // Nothing half-asked reaches the hub: the run ends with its bring-up and UNINIT.
        const std::string log = readText("requests0.log");
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.corrupted ? 2 : 4) << log;
    }

    // As the operator's shell gives it: "hubconsole -o </dev/null" on a corrupted hub.
    std::ofstream(dir + "/node0.conf", std::ios::trunc) << corrupt;
    auto s = startThroughShell({"-o"}, "< /dev/null");
    s->go();
    ASSERT_TRUE(s->session->expect(fileName));
    EXPECT_EQ(s->session->wait(), 255);
    EXPECT_NE(readText("node0.conf").find("firmware_corrupted=1"), std::string::npos);
}

TEST_F(HubConsoleE2e, EntriesOutsideWhatThePromptOffersAreAskedAgain) {
    auto s = start({"-o"});
    ASSERT_TRUE(s->expect("Successfully initialized device\n"));
    struct Entry {
        std::string prompt;
        std::vector<std::string> refused;
        std::string refusal;
        std::string taken;
    };
    struct Dialog {
        const char* key;
        std::vector<Entry> entries;
        const char* success;
    };
    const std::string flag = "Value must be one of 0, 1\n";
    const Dialog dialogs[] = {
        {"a",
         {{"Insert range (4, 8, 16): ", {"5", "256", "0"}, "Value must be one of 4, 8, 16\n", "16"},
          {"Insert bandwidth (125, 250, 500, 1000): ",
           {"126", "65535"},
           "Value must be one of 125, 250, 500, 1000\n",
           "500"},
          {"Insert enabled (0, 1): ", {"2", "-1"}, flag, "1"}},
         "Accelerometer configured successfully\n"},
        {"g",
         {{"Insert range (1000, 2000): ", {"1500"}, "Value must be one of 1000, 2000\n", "2000"},
          {"Insert enabled (0, 1): ", {"7"}, flag, "0"}},
         "Gyroscope configured successfully\n"},
        {"e",
         {{"Select sensor (0, 1): ", {"2"}, flag, "1"},
          {"Insert enabled (0, 1): ", {"3"}, flag, "1"},
          {"Insert falling edge (0, 1): ", {"2"}, flag, "1"},
          {"Insert master mode (0, 1): ", {"2"}, flag, "0"}},
         "External sensor configured successfully\n"},
        {"l",
         {{"Insert TS FIFO length (0 - 127): ",
           {"256", "128", "-1"},
           "Value must be between 0 and 127\n",
           "127"},
          {"Insert IMU FIRO length (0 - 127): ",
           {"300"},
           "Value must be between 0 and 127\n",
           "3"}},
         "Latency tolerance configured successfully\n"},
        {"t",
         {{"Insert reset value: ", {"4294967296"}, "Value must be between 0 and 4294967295\n", "7"},
          {"Insert prescaler (0::16): ",
           {"0", "65537"},
           "Value must be between 1 and 65536\n",
           "64"}},
         "Timestamp configured successfully\n"},
    };
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.key);
        ASSERT_TRUE(s->expect("Enter Option: "));
        s->send(std::string(d.key) + "\n");
        for (const Entry& e : d.entries) {
            ASSERT_TRUE(s->expect(e.prompt));
            for (const std::string& value : e.refused) {
                s->send(value + "\n");
                ASSERT_TRUE(s->expect(e.refusal + e.prompt)) << value;
            }
            s->send(e.taken + "\n");
        }
        EXPECT_TRUE(s->expect(d.success));
    }
    s->send("q\n");
    EXPECT_EQ(s->wait(), 0);
    // Only the values taken reached the hub.
    const std::string log = readText("requests0.log");
    const char* const sent[] = {
        "SET_ACCL_CONFIG handle=0 enabled=1 range=16 bandwidth=500 state=STOP -> 0\n",
        "SET_GYRO_CONFIG handle=1 enabled=0 range=2000 bandwidth=200 state=STOP -> 0\n",
        "SET_EXT_SENSOR_CONFIG handle=5 enabled=1 falling_edge=1 master=0 state=STOP -> 0\n",
        "SET_LTR_CONFIG ts_fifo_length=127 imu_fifo_length=3 state=STOP -> 0\n",
        "SET_TIMESTAMP_CONFIG reset_value=7 prescaler=64 state=STOP -> 0\n",
    };
    for (const char* line : sent) EXPECT_NE(log.find(line), std::string::npos) << line << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 9) << log;  // and bring-up, UNINIT
}

TEST_F(HubConsoleE2e, MainMenuFollowsTheHubAfterAFailedUpdateOrARefusedResume) {
    writeFile("fw.img", pattern(100, 1, 0));
    struct Case {
        const char* what;
        std::string injection;  // node0.conf
        std::string action;     // typed in the Main Menu while streaming
        std::string outcome;
        std::string state;  // the hub's last state request
    };
    const Case cases[] = {
        {"failed update", "fail=11:5\n", "u\n" + dir + "/fw.img\nn\n",
         "Failed to update FW image with status -1\n", "SET_STATE value=0 state=START -> 0\n"},
        // Start and pause succeed, the resume after the configuration is refused.
        {"refused resume", "fail=4:5:2:1\n", "h\n1\n", "HW sync configured successfully\n",
         "SET_STATE (injected) state=PAUSE -> -1 (Input/output error)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir + "/node0.conf", std::ios::trunc) << c.injection;
        std::filesystem::remove(dir + "/requests0.log");
        auto s = start({"-o"});
        ASSERT_TRUE(s->expect("Successfully initialized device\n"));
        s->send("r\n");
        ASSERT_TRUE(s->expect("Successfully started streaming\n"));
        ASSERT_TRUE(s->expect("b: Stop Streaming\n"));
        ASSERT_TRUE(s->expect("Enter Option: "));
        s->send(c.action);
        ASSERT_TRUE(s->expect(c.outcome));
        ASSERT_TRUE(s->expect("===== Main Menu ===== \n"));
        const size_t menu = s->cursor();
        ASSERT_TRUE(s->expect("Enter Option: "));
        const std::string shown = s->output().substr(menu, s->cursor() - menu);
        EXPECT_NE(shown.find("r: Start Streaming\n"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("b: Stop Streaming\n"), std::string::npos) << shown;
        const std::string log = readText("requests0.log");
        EXPECT_NE(log.find(c.state), std::string::npos) << log;
        // Starting again reaches the hub instead of "Already streaming".
        s->send("r\n");
        ASSERT_TRUE(s->expect("Successfully started streaming\n"));
        s->send("q\n");
        EXPECT_EQ(s->wait(), 0);
        EXPECT_EQ(s->output().find("Already streaming"), std::string::npos);
    }
}

TEST_F(HubConsoleE2e, EndlessReadOfAStreamingHubShowsRecordsAndNoFailure) {
    struct Case {
        std::vector<std::string> args;
        std::string fault;  // node0.conf
        size_t failures;    // "Failed to read" lines expected
    };
    const Case cases[] = {
        {{"-r"}, "", 0},
        {{"-r", "-a"}, "", 0},
        {{"-r", "-b"}, "", 0},
        {{"-r"}, "read_error=5:1\n", 1},  // a real read error is still reported
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args) + c.fault);
        std::ofstream(dir + "/node0.conf", std::ios::trunc) << c.fault;
        auto s = start(c.args);
        ASSERT_TRUE(s->expect("Entering the thread, num entries = 20\n"));
        ASSERT_TRUE(s->expect("Accelerometer: Handle=0"));
        s->collect(1200);
        s->send("q\n");
        ASSERT_TRUE(s->expect("Thread has stopped\n"));
        EXPECT_EQ(s->wait(), 0);
        const std::string out = s->output();
        size_t failures = 0;
        for (size_t at = 0; (at = out.find("Failed to read with status ", at)) != std::string::npos;
             ++at)
            ++failures;
        EXPECT_EQ(failures, c.failures);
        // Only a failed read is an empty one; waiting for the next record is not.
        size_t empty = 0;
        for (size_t at = 0; (at = out.find("FIFO is empty\n", at)) != std::string::npos; ++at)
            ++empty;
        EXPECT_EQ(empty, c.failures);
        EXPECT_GT(out.rfind("Accelerometer: Handle=0"), out.find("Accelerometer: Handle=0"));
    }
}

TEST_F(HubConsoleE2e, EepromDumpWritesTheNamedPathInPlace) {
    const auto eeprom = pattern(2048, 11, 2);
    writeFile("eeprom0.bin", eeprom);
    const std::string block(eeprom.begin() + 32, eeprom.begin() + 32 + 252);
    OutputTargets targets(dir);
    auto s = start({"-o"});
    ASSERT_TRUE(s->expect("Successfully initialized device\n"));
    ASSERT_TRUE(s->expect("Enter Option: "));
    s->send("p\n");
    ASSERT_TRUE(s->expect("===== EEprom Menu =====\n"));
    for (const OutputTargets::Target& t : targets.All()) {
        SCOPED_TRACE(t.what);
        s->send("r\n" + t.path + "\n32\n");
        ASSERT_TRUE(s->expect("===== EEprom Menu =====\n"));
        EXPECT_EQ(targets.Received(t), block);
        EXPECT_TRUE(targets.Unchanged(t));
    }
    // A dump that cannot be written says so, with the path and the reason.
    s->send("r\n" + dir + "/no/such/dir\n32\n");
    EXPECT_TRUE(s->expect("Failed to open eeprom data @ path " + dir + "/no/such/dir\n" + dir +
                          "/no/such/dir: No such file or directory\n"));
    s->send("q\n");
    EXPECT_EQ(s->wait(), 0);
}

// Started with standard output, or output and error, closed, the console's device does not take
// their numbers: the endless read's records go nowhere instead of into the hub's driver, and a
// stop signal still ends the run as the quit choice does.
TEST_F(HubConsoleE2e, AClosedStandardDescriptorIsTakenByNoDevice) {
    for (const ClosedOutputs& c : ClosedOutputCases()) {
        SCOPED_TRACE(c.redirections);
        fs::remove(dir + "/requests0.log");
        auto run = startThroughShell({"-r", "-b"}, c.redirections);
        run->go();
        ASSERT_TRUE(WaitForFileText(dir + "/requests0.log", "SET_STATE value=2"));
        c.expectOnNullDevice(run->pid);

        ASSERT_EQ(kill(run->pid, SIGTERM), 0);
        EXPECT_EQ(run->session->wait(30000), 128 + SIGTERM);
        const std::string log = readText("requests0.log");
        EXPECT_TRUE(EndsStoppedAndClosed(log)) << log;
    }
}

TEST_F(HubConsoleE2e, FirmwareUpdateFromTheCommandLineReportsOnlyWhatHappened) {
    writeFile("fw.img", pattern(700, 3, 1));
    struct Case {
        const char* what;
        std::string injection;  // node0.conf
        std::string image;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"written", "", dir + "/fw.img", 0,
         "FW updated successfully\nFW update completed, closing device\n"},
        {"missing image", "", dir + "/none.img", 255,
         "Failed to open image @ path " + dir + "/none.img\n"},
        {"refused image", "fail=11:5\n", dir + "/fw.img", 255,
         "Failed to update FW image with status -1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir + "/node0.conf", std::ios::trunc) << c.injection;
        auto s = start({"-u", c.image});
        ASSERT_TRUE(s->expect("Starting FW update\n"));
        EXPECT_TRUE(s->expect(c.message));
        EXPECT_EQ(s->wait(), c.status);
        EXPECT_EQ(s->output().find("FW update completed") != std::string::npos, c.status == 0);
    }
}

TEST_F(HubConsoleE2e, CommandLineRefusals) {
    auto s = start({"-o", "-u", dir + "/fw.img"});
    ASSERT_TRUE(s->expect("Invalid Configuration\n"));
    ASSERT_TRUE(s->expect("Firmware update: Enabled\n"));
    EXPECT_EQ(s->wait(), 255);
    EXPECT_FALSE(fs::exists(dir + "/requests0.log"));

    // A missing node: nothing is created in its place.
    std::ofstream(dir + "/node1.conf") << "present=0\n";
    auto missing = start({"-d", "/dev/stm32l051-1", "-o"});
    ASSERT_TRUE(missing->expect("Can't open device (handle = -1)\n"));
    ASSERT_TRUE(missing->expect("Failed to open, Sadly exiting application\n"));
    EXPECT_EQ(missing->wait(), 255);

    auto help = start({"", "-h"});
    ASSERT_TRUE(help->expect("Unsupported option \n"));
    ASSERT_TRUE(help->expect("-h: Help\n"));
    EXPECT_EQ(help->wait(), 0);
}

}  // namespace
