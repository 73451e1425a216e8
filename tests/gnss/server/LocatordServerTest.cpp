// The real locatord serving clients on "/tmp/gnss" in the test's private mount namespace, with
// the simulated chip on a pty, as on a board: the socket, the switch to its own user, answers,
// broken streams, the client limit and hang-ups.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LocatordFixture.h"
#include "TestClient.h"

namespace {

using gnsssim::LocatordHarness;
using gnsstest::Bytes;
using gnsstest::MakeFrame;
using gnsstest::TestClient;
using Clock = std::chrono::steady_clock;

const char* const kServerLog = "/var/log/gnss/GNSS_SERVER.log";

long MsSince(Clock::time_point t0) {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
}

// GNSS_SOCKET_READ_PE_REV: answered at once with status 2, whatever the chip does.
constexpr uint32_t kReadPeRev = 68;

// Round trips of READ_PE_REV, each sent once the one before is answered, until done is set and
// at least atLeast were made. Milliseconds each; the last is -1 when an answer did not come, in
// order, within 3 s.
std::vector<long> RoundTrips(TestClient& c, uint32_t* id, const std::atomic<bool>& done,
                             size_t atLeast) {
    std::vector<long> ms;
    while (ms.size() < atLeast || !done.load()) {
        const uint32_t want = ++*id;
        const auto t0 = Clock::now();
        std::optional<gnsstest::Frame> f;
        if (c.send(kReadPeRev, want)) f = c.readStatus(3000);
        const bool ok = f && f->requestId == want && f->status() == 2;
        ms.push_back(ok ? MsSince(t0) : -1);
        if (!ok) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    return ms;
}

// The client's answers to its READ_PE_REV frames first to first + count - 1, in that order.
bool AnsweredInOrder(TestClient& c, uint32_t first, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        auto f = c.readStatus(3000);
        if (!f || f->requestId != first + i || f->status() != 2) return false;
    }
    return true;
}

// A client that takes 0.95 s for each frame: a few bytes, the rest of the header half-way, the
// check byte at the end, and the next frame at once. Returns the frames sent.
uint32_t SlowFrames(TestClient& c, uint32_t first, std::atomic<bool>* started) {
    const uint32_t frames = 3;
    for (uint32_t i = 0; i < frames; ++i) {
        const Bytes f = MakeFrame(kReadPeRev, first + i, {});
        const size_t cuts[] = {0, 7, 16, f.size()};
        for (size_t k = 0; k + 1 < std::size(cuts); ++k) {
            if (k > 0) std::this_thread::sleep_for(std::chrono::milliseconds(475));
            if (!c.sendBytes(Bytes(f.begin() + long(cuts[k]), f.begin() + long(cuts[k + 1]))))
                return i;
            started->store(true);
        }
    }
    return frames;
}

// A client streaming 250 frames a second for 1.2 s, two or more frames in each write (a late
// write catches up). Returns the frames sent.
uint32_t StreamedFrames(TestClient& c, uint32_t first, std::atomic<bool>* started) {
    const auto t0 = Clock::now();
    uint32_t sent = 0;
    while (MsSince(t0) < 1200) {
        const uint32_t due = uint32_t(MsSince(t0) * 250 / 1000) + 2;
        Bytes out;
        for (; sent < due; ++sent) {
            const Bytes f = MakeFrame(kReadPeRev, first + sent, {});
            out.insert(out.end(), f.begin(), f.end());
        }
        if (!c.sendBytes(out)) return 0;
        started->store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    return sent;
}

// The "Key:" lines of a /proc status file.
std::string StatusLine(const std::string& file, const std::string& key) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return line;
    return {};
}

class LocatordServerTest : public gnsssim::LocatordFixture {
protected:
    LocatordServerTest() : LocatordFixture(/*mustOutliveTest=*/true) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LocatordFixture::SetUp());
        if (IsSkipped()) return;
        AttachChip(gnsssim::DefaultModel(gnsssim::ChipFamily::TesselPG2));
    }
    std::unique_ptr<TestClient> Client() {
        auto c = std::make_unique<TestClient>(LocatordHarness::connectClient());
        EXPECT_TRUE(c->ok());
        return c;
    }
    // Sends a command and returns its status (~0u when none came in time).
    static uint32_t Ask(TestClient& c, uint32_t command, uint32_t id, const Bytes& payload = {},
                        unsigned ms = 2000) {
        EXPECT_TRUE(c.send(command, id, payload));
        auto f = c.readStatus(ms);
        if (!f) return ~0u;
        EXPECT_EQ(f->requestId, id);
        return f->status();
    }
};

TEST_F(LocatordServerTest, AStaleSocketFileIsReplacedAndRootIsGivenUp) {
    std::ofstream("/tmp/gnss") << "left over from an earlier run";
    Start();
    auto c = Client();
    // Answered only once the daemon serves, which it does only after the switch.
    EXPECT_EQ(Ask(*c, 2, 1), 3u);
    struct stat st;
    ASSERT_EQ(lstat("/tmp/gnss", &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0660u);

    // Every thread of the daemon, not only the one that serves clients.
    const std::string task = "/proc/" + std::to_string(m_harness.pid()) + "/task";
    DIR* d = opendir(task.c_str());
    ASSERT_NE(d, nullptr);
    int threads = 0;
    while (struct dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const std::string status = task + "/" + e->d_name + "/status";
        EXPECT_EQ(StatusLine(status, "Uid"), "Uid:\t1001\t1001\t1001\t1001") << e->d_name;
        EXPECT_EQ(StatusLine(status, "Gid"), "Gid:\t1001\t1001\t1001\t1001") << e->d_name;
        std::istringstream groups(StatusLine(status, "Groups").substr(7));
        for (std::string g; groups >> g;) EXPECT_NE(g, "0") << e->d_name;
        ++threads;
    }
    closedir(d);
    EXPECT_GT(threads, 4);
}

// Without its socket, or without the switch to its own user, the daemon must not serve at all;
// it stops its modules before it exits, so that none of their threads outlives the process's
// static objects (the harness reports what a sanitizer built into the daemon finds).
TEST_F(LocatordServerTest, ASetUpOrUserSwitchFailureEndsTheDaemonWithOne) {
    struct Case {
        const char* what;
        bool socketPathTaken;
        int uid;
        bool traces;  // a user other than the daemon's cannot write its trace files
    } cases[] = {
        {"\"/tmp/gnss\" is a directory that cannot be removed", true, -1, true},
        {"started as a user that cannot switch users", false, 1002, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("/tmp/gnss");
        unlink(kGnmLog);
        if (c.socketPathTaken) {
            ASSERT_TRUE(std::filesystem::create_directories("/tmp/gnss/kept"));
        }
        EXPECT_EQ(m_harness.runToExit(10000, c.uid), 1);
        EXPECT_EQ(LocatordHarness::connectClient(100), -1);
        if (c.traces) {
            EXPECT_NE(LocatordHarness::readFile(kGnmLog).find("GNM-->GNM : GNM_DEINIT"),
                      std::string::npos)
                << "GNM was not stopped\n"
                << LocatordHarness::readFile(kGnmLog);
        }
    }
    std::filesystem::remove_all("/tmp/gnss");
}

TEST_F(LocatordServerTest, CommandsAreAnsweredFrameByFrame) {
    Start();
    auto c = Client();
    const uint32_t started = Ask(*c, 0, 7);
    // Sessions are not served by GNM yet, which refuses them as unsupported.
    ASSERT_TRUE(started == 0 || started == 2) << started;
    EXPECT_EQ(Ask(*c, 2, 7), started == 0 ? 0u : 3u);

    // Two frames in one write, both answered without further traffic.
    ASSERT_TRUE(c->sendBytes(gnsstest::Concat({MakeFrame(2, 8, {}), MakeFrame(99, 9, {})})));
    auto a = c->readStatus();
    auto b = c->readStatus();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->requestId, 8u);
    EXPECT_EQ(a->status(), 3u);
    EXPECT_EQ(b->requestId, 9u);
    EXPECT_EQ(b->status(), 2u);

    EXPECT_EQ(Ask(*c, 3, 10, Bytes(4, 0)), 1u);  // PERIODIC_FIX with 4 of its 8 bytes

    Bytes bad = MakeFrame(2, 11, {});
    bad.back() ^= 0x80;
    ASSERT_TRUE(c->sendBytes(bad));
    EXPECT_FALSE(c->read(300));
    EXPECT_EQ(Ask(*c, 2, 12), 3u);
    EXPECT_FALSE(c->garbage());
}

TEST_F(LocatordServerTest, BrokenStreamsEndOnlyTheirClient) {
    Start();
    auto good = Client();
    Bytes badMagic = MakeFrame(2, 1, {});
    badMagic[1] ^= 0x10;
    const Bytes frame = MakeFrame(3, 1, Bytes(8, 0));
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"bad magic", badMagic},
        {"L 0xFFFFFFF0", MakeFrame(2, 1, Bytes(8, 0), 0xFFFFFFF0u)},
        {"half a frame then silence", Bytes(frame.begin(), frame.begin() + 12)},
    };
    uint32_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto broken = Client();
        ASSERT_EQ(Ask(*broken, 2, 1), 3u);
        const auto t0 = Clock::now();
        ASSERT_TRUE(broken->sendBytes(c.bytes));
        EXPECT_EQ(Ask(*good, 2, ++id), 3u);
        EXPECT_TRUE(broken->waitClosed(1500));
        EXPECT_LT(MsSince(t0), 1500);
        EXPECT_FALSE(broken->garbage());
    }
    EXPECT_EQ(Ask(*good, 2, ++id), 3u);
    EXPECT_FALSE(good->garbage());
}

TEST_F(LocatordServerTest, TheTwelfthClientIsServedOnceOneOfElevenLeaves) {
    Start();
    std::vector<std::unique_ptr<TestClient>> clients;
    for (uint32_t i = 0; i < 11; ++i) {
        clients.push_back(Client());
        ASSERT_EQ(Ask(*clients.back(), 2, i + 1), 3u) << i;
    }
    auto twelfth = Client();  // queued by the listener, not yet accepted
    ASSERT_TRUE(twelfth->send(2, 12));
    EXPECT_FALSE(twelfth->read(300));
    EXPECT_TRUE(LocatordHarness::waitForText(kServerLog, "***** MAX CLIENT reached *****", 1000))
        << LocatordHarness::readFile(kServerLog);

    // One of them leaves abruptly, with a frame still unanswered.
    ASSERT_TRUE(clients[4]->send(0, 50));
    clients[4]->closeNow();
    auto f = twelfth->readStatus(3000);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->requestId, 12u);
    EXPECT_EQ(f->status(), 3u);
    for (size_t i = 0; i < clients.size(); ++i) {
        if (i == 4) continue;
        EXPECT_EQ(Ask(*clients[i], 2, 100 + uint32_t(i)), 3u) << i;
        EXPECT_FALSE(clients[i]->garbage()) << i;
    }
    EXPECT_FALSE(twelfth->garbage());
}

// One client that takes 0.95 s for each frame, or one that streams frames, must not keep another
// client waiting: that client is answered within 100 ms each time. The machine's own delays
// (other work on a busy machine) are no fault of the daemon: the bound adds the slowest round trip
// the client had alone in this run, and an attempt spoilt by a passing load peak is made again,
// up to three in all. A daemon that lets a client hold it fails every attempt: each frame of the
// slow client then keeps the others waiting 0.95 s.
TEST_F(LocatordServerTest, NoClientHoldsTheOthers) {
    Start();
    auto victim = Client();
    uint32_t id = 1000;
    const std::atomic<bool> alwaysDone{true};
    const std::vector<long> alone = RoundTrips(*victim, &id, alwaysDone, 20);
    ASSERT_EQ(std::count(alone.begin(), alone.end(), -1L), 0);
    const long acceptMs = 100;
    const long bound = acceptMs + *std::max_element(alone.begin(), alone.end());
    printf("[ measured ] READ_PE_REV alone: worst %ld ms; bound with another client: %ld ms\n",
           bound - acceptMs, bound);

    const struct {
        const char* what;
        std::function<uint32_t(TestClient&, uint32_t, std::atomic<bool>*)> abuse;
    } cases[] = {
        {"a frame every 0.95 s in pieces", SlowFrames},
        {"250 frames a second", StreamedFrames},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool passed = false;
        for (int attempt = 1; attempt <= 3 && !passed; ++attempt) {
            auto abuser = Client();
            std::atomic<bool> started{false}, done{false};
            uint32_t sent = 0;
            std::thread t([&] {
                sent = c.abuse(*abuser, 1, &started);
                done.store(true);
            });
            while (!started.load() && !done.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const std::vector<long> ms = RoundTrips(*victim, &id, done, 1);
            t.join();
            // Every frame of the abuser is answered as well, in the order sent.
            const bool abuserServed = sent > 0 && AnsweredInOrder(*abuser, 1, sent);
            const bool answered = ms.back() >= 0;
            const long worst = *std::max_element(ms.begin(), ms.end());
            printf(
                "[ measured ] %s, attempt %d: %zu answers to the other client, %s %ld ms; "
                "abuser: %u frames, %s\n",
                c.what, attempt, ms.size(), answered ? "worst" : "one missing after", worst, sent,
                abuserServed ? "all answered in order" : "not all answered in order");
            passed = answered && worst <= bound && abuserServed;
        }
        EXPECT_TRUE(passed);
    }
    EXPECT_FALSE(victim->garbage());
}

TEST_F(LocatordServerTest, APythonClientIsServed) {
    if (std::string(PYTHON3_PATH).empty()) GTEST_SKIP() << "no python3";
    Start();
    Client();  // waits until the daemon listens
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl(PYTHON3_PATH, PYTHON3_PATH, GNSS_TEST_CLIENT_PY, "basic", "/tmp/gnss",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
}

}  // namespace
