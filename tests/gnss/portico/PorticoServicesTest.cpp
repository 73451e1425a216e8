// Memory, semaphores, critical sections, clocks, bounded copies, file length, platform settings,
// the hand-over of files to the daemon's user and thread creation.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "PorticoClock.h"
#include "PorticoDaemonUser.h"
#include "PorticoMem.h"
#include "PorticoPlatform.h"
#include "PorticoString.h"
#include "PorticoSync.h"
#include "PorticoThread.h"

using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

TEST(PorticoCalloc, GivesAZeroedBlockOrNullOnOverflow) {
    uint8_t* block = static_cast<uint8_t*>(PORTICO_CALLOC(16, 8));
    ASSERT_NE(nullptr, block);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(0, block[i]);
    free(block);
    EXPECT_EQ(nullptr, PORTICO_CALLOC(SIZE_MAX / 2 + 1, 2));
    EXPECT_EQ(nullptr, PORTICO_CALLOC(2, SIZE_MAX / 2 + 1));
    EXPECT_EQ(nullptr, PORTICO_CALLOC(SIZE_MAX, SIZE_MAX));
    EXPECT_EQ(nullptr, portico_Calloc(nullptr, nullptr, 0, (SIZE_MAX >> 4) + 1, 16));
}

TEST(LinuxSemWaitTimeOut, ReportsPostedTimedOutAndFailed) {
    sem_t sem;
    ASSERT_EQ(0, sem_init(&sem, 0, 0));
    ASSERT_EQ(0, sem_post(&sem));
    EXPECT_EQ(LINUX_SEM_POSTED, LinuxSemWaitTimeOut(&sem, 0));
    EXPECT_EQ(LINUX_SEM_TIMEOUT, LinuxSemWaitTimeOut(&sem, 0));

    steady_clock::time_point start = steady_clock::now();
    EXPECT_EQ(LINUX_SEM_TIMEOUT, LinuxSemWaitTimeOut(&sem, 5));
    EXPECT_GE(steady_clock::now() - start, milliseconds(5));

    std::thread poster([&] {
        std::this_thread::sleep_for(milliseconds(3));
        sem_post(&sem);
    });
    EXPECT_EQ(LINUX_SEM_POSTED, LinuxSemWaitTimeOut(&sem, 2000));
    poster.join();

    EXPECT_EQ(LINUX_SEM_FAILED, LinuxSemWaitTimeOut(nullptr, 5));
    sem_destroy(&sem);
}

std::atomic<int> g_Signals{0};
void CountSignal(int) {
    ++g_Signals;
}

TEST(LinuxSemWaitTimeOut, ASignalResumesTheWaitForTheTimeLeft) {
    struct sigaction action;
    struct sigaction previous;
    memset(&action, 0, sizeof(action));
    action.sa_handler = CountSignal;  // no SA_RESTART: the wait sees EINTR
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(0, sigaction(SIGUSR1, &action, &previous));
    sem_t sem;
    ASSERT_EQ(0, sem_init(&sem, 0, 0));
    std::atomic<bool> waiting{false};
    int result = -1;
    steady_clock::duration took{};
    std::thread waiter([&] {
        waiting = true;
        steady_clock::time_point start = steady_clock::now();
        result = LinuxSemWaitTimeOut(&sem, 40);
        took = steady_clock::now() - start;
    });
    while (!waiting) std::this_thread::yield();
    for (int i = 0; i < 4; ++i) {
        std::this_thread::sleep_for(milliseconds(5));
        pthread_kill(waiter.native_handle(), SIGUSR1);
    }
    waiter.join();
    EXPECT_EQ(LINUX_SEM_TIMEOUT, result);
    EXPECT_GE(took, milliseconds(40));
    EXPECT_LT(took, milliseconds(200));  // not restarted from the full time-out each time
    EXPECT_GE(g_Signals.load(), 1);
    sem_destroy(&sem);
    sigaction(SIGUSR1, &previous, nullptr);
}

TEST(OSA_LinuxCriticalSection, ANeverInitialisedZeroFilledSectionIsAnUnlockedMutex) {
    static OSA_LinuxCriticalSection section;  // zero-filled, no init call
    static long counter = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([] {
            for (int i = 0; i < 10000; ++i) {
                ASSERT_EQ(0, OSA_LinuxEnterCriticalSection(&section));
                ++counter;
                ASSERT_EQ(0, OSA_LinuxExitCriticalSection(&section));
            }
        });
    }
    for (std::thread& w : workers) w.join();
    EXPECT_EQ(40000, counter);

    OSA_LinuxCriticalSection initialised;
    EXPECT_EQ(0, OSA_LinuxInitCriticalSection(&initialised));
    EXPECT_EQ(0, OSA_LinuxEnterCriticalSection(&initialised));
    EXPECT_EQ(0, OSA_LinuxExitCriticalSection(&initialised));
    EXPECT_NE(0, OSA_LinuxInitCriticalSection(nullptr));
    EXPECT_NE(0, OSA_LinuxEnterCriticalSection(nullptr));
    EXPECT_NE(0, OSA_LinuxExitCriticalSection(nullptr));
}

TEST(PorticoClock, TicksAreMonotonicMillisecondsAndUtcMatchesTheSystemClock) {
    uint32_t first = AgpsLinuxGetClockTicks();
    std::this_thread::sleep_for(milliseconds(10));
    uint32_t second = AgpsLinuxGetClockTicks();
    EXPECT_NE(0u, first);
    EXPECT_GE(second - first, 10u);  // unsigned difference also holds across the wrap
    EXPECT_LT(second - first, 1000u);

    AgpsLinuxUtcTime utc;
    time_t before = time(nullptr);
    ASSERT_TRUE(AgpsLinuxGetUtcTime(&utc));
    tm parts;
    gmtime_r(&before, &parts);
    EXPECT_EQ(parts.tm_year + 1900, utc.year);
    EXPECT_EQ(parts.tm_mon + 1, utc.month);
    EXPECT_GE(utc.day, 1);
    EXPECT_LE(utc.day, 31);
    EXPECT_LT(utc.hour, 24);
    EXPECT_LT(utc.minute, 60);
    EXPECT_LT(utc.second, 61);
    EXPECT_LT(utc.millisecond, 1000);
    EXPECT_FALSE(AgpsLinuxGetUtcTime(nullptr));
}

TEST(PorticoString, CopiesAndLengthsStayWithinTheirBounds) {
    char dest[8];
    struct Case {
        const char* src;
        size_t destSize;
        size_t count;
        size_t copied;
        const char* expect;
    } cases[] = {
        {"abc", 8, 10, 3, "abc"},             // stops at the source's end
        {"abcdefghij", 8, 10, 7, "abcdefg"},  // keeps room for the terminator
        {"abcdef", 8, 2, 2, "ab"},            // at most count characters
        {"abc", 1, 3, 0, ""},                 // only the terminator fits
        {"", 8, 5, 0, ""},
    };
    for (const Case& c : cases) {
        memset(dest, 'X', sizeof(dest));
        EXPECT_EQ(c.copied, AgpsLinuxStrncpy(dest, c.destSize, c.src, c.count)) << c.src;
        EXPECT_STREQ(c.expect, dest) << c.src;
        if (c.destSize < sizeof(dest)) {
            EXPECT_EQ('X', dest[c.destSize]);
        }
    }
    EXPECT_EQ(0u, AgpsLinuxStrncpy(dest, 0, "abc", 3));
    EXPECT_EQ(0u, AgpsLinuxStrncpy(nullptr, 8, "abc", 3));
    EXPECT_EQ(0u, AgpsLinuxStrncpy(dest, 8, nullptr, 3));
    EXPECT_STREQ("", dest);

    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(4u, AgpsLinuxStrlen(unterminated, sizeof(unterminated)));
    EXPECT_EQ(2u, AgpsLinuxStrlen("ab", 100));
    EXPECT_EQ(0u, AgpsLinuxStrlen(nullptr, 100));

    uint8_t out[4] = {9, 9, 9, 9};
    const uint8_t in[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(4u, AgpsLinuxMemcpy(out, sizeof(out), in, 4));
    EXPECT_EQ(0, memcmp(out, in, 4));
    memset(out, 9, sizeof(out));
    EXPECT_EQ(0u, AgpsLinuxMemcpy(out, sizeof(out), in, 6));  // would not fit: nothing copied
    EXPECT_EQ(9, out[0]);
    EXPECT_EQ(0u, AgpsLinuxMemcpy(nullptr, 4, in, 4));
    EXPECT_EQ(0u, AgpsLinuxMemcpy(out, 4, nullptr, 4));
}

TEST(PorticoGetFileLen, GivesTheSizeAndLeavesThePositionAlone) {
    FILE* f = tmpfile();
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(1000u, fwrite(std::string(1000, 'x').data(), 1, 1000, f));
    ASSERT_EQ(0, fseek(f, 123, SEEK_SET));
    EXPECT_EQ(1000u, portico_GetFileLen(f));
    EXPECT_EQ(123, ftell(f));
    fclose(f);
    EXPECT_EQ(0u, portico_GetFileLen(nullptr));
}

TEST(PorticoPlatform, SettingsComeFromTheEnvironmentWithDefaults) {
    struct Case {
        const char* value;  // null: unset
        uint8_t clock;
        bool flag;
    } cases[] = {
        {nullptr, 0, false}, {"", 0, false},   {"0", 0, false},  {"1", 1, true},
        {"2", 2, false},  // 2 is a clock type, not a valid flag
        {"3", 0, false},     {"1x", 0, false}, {"-1", 0, false}, {" 1", 0, false},
    };
    for (const Case& c : cases) {
        const char* names[] = {PORTICO_ENV_HW_CLK_TYPE, PORTICO_ENV_PROD_BOOT_MODE,
                               PORTICO_ENV_FW_PROD_KEY};
        for (const char* name : names) {
            if (c.value == nullptr) {
                unsetenv(name);
            } else {
                setenv(name, c.value, 1);
            }
        }
        const char* shown = c.value ? c.value : "(unset)";
        EXPECT_EQ(c.clock, portico_GetGnssHwClkType()) << shown;
        EXPECT_EQ(c.flag, AgpsLinuxIsProdBootMode()) << shown;
        EXPECT_EQ(c.flag, portico_IsFwProdKey()) << shown;
    }
    unsetenv(PORTICO_ENV_HW_CLK_TYPE);
    unsetenv(PORTICO_ENV_PROD_BOOT_MODE);
    unsetenv(PORTICO_ENV_FW_PROD_KEY);
}

// What the daemon makes while still root goes to the owner of the directory it lies in, or to
// the daemon's user when that is root; never what is reached through a link or has a second name.
TEST(PorticoHandToDaemon, HandsOverOnlyTheFileAtThePath) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hand a file over";
    char tmpl[] = "/tmp/qxhand.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string root = tmpl;  // root's own directory
    const std::string owned = root + "/owned";
    ASSERT_EQ(mkdir(owned.c_str(), 0770), 0);
    ASSERT_EQ(chown(owned.c_str(), 1005, 1006), 0);
    const std::string elsewhere = root + "/elsewhere";
    ASSERT_EQ(close(open(elsewhere.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), (owned + "/link").c_str()), 0);
    ASSERT_EQ(close(open((owned + "/twice").c_str(), O_CREAT | O_WRONLY, 0600)), 0);
    ASSERT_EQ(link((owned + "/twice").c_str(), (owned + "/twice2").c_str()), 0);

    struct Case {
        const char* what;
        std::string path;
        uid_t uid;
        gid_t gid;
        std::string checked;  // the file whose owner is looked at
    } cases[] = {
        {"a file in a directory of another user", owned + "/file", 1005, 1006, owned + "/file"},
        {"a file in root's directory", root + "/file", PORTICO_DAEMON_UID, portico_GetDaemonGid(),
         root + "/file"},
        {"a link to a file elsewhere", owned + "/link", 0, 0, elsewhere},
        {"a file with a second name", owned + "/twice", 0, 0, owned + "/twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = open(c.path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        portico_HandToDaemon(fd, c.path.c_str());
        close(fd);
        struct stat st;
        ASSERT_EQ(stat(c.checked.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.uid);
        EXPECT_EQ(st.st_gid, c.gid);
    }
    std::filesystem::remove_all(root);
}

TEST(PorticoCreateThread, StartsAJoinableThreadAlsoWhenRealTimeIsRefused) {
    for (uint8_t priority : {uint8_t{0}, uint8_t{99}}) {
        std::atomic<int> ran{0};
        pthread_t thread;
        uint8_t started = portico_CreateThread(
            "PorticoTest", __LINE__, &thread, 0,
            [](void* arg) -> void* {
                ++*static_cast<std::atomic<int>*>(arg);
                return arg;
            },
            &ran, 0, 0, priority);
        ASSERT_NE(0, started & 0xFF) << int(priority);
        void* result = nullptr;
        ASSERT_EQ(0, pthread_join(thread, &result));
        EXPECT_EQ(&ran, result);
        EXPECT_EQ(1, ran.load());
    }
    pthread_t thread;
    EXPECT_EQ(0,
              portico_CreateThread("PorticoTest", __LINE__, &thread, 0, nullptr, nullptr, 0, 0, 0));
}

}  // namespace
