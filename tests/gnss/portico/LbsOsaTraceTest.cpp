// Trace service: filtering by module, severity, flow and the private flag; destinations and
// per-module files; module 23; concurrent use; the reports of lines lost and written again.
#include <gtest/gtest.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "LbsOsaTrace.h"
#include "PorticoClock.h"
#include "PorticoSync.h"
#include "TraceCapture.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LbsOsaTraceTest : public ::testing::Test {
protected:
    std::string File(const char* name) { return m_trace.dir() + "/" + name; }
    void SetModule(uint8_t module, uint8_t destination, uint8_t severity, uint16_t sizeKb = 0) {
        LbsOsaTraceModuleCfg cfg{destination, sizeKb, severity};
        ASSERT_EQ(0, LbsOsaTrace_UpdateModuleConfig(module, &cfg));
    }
    qxtest::TraceCapture m_trace;
};

TEST_F(LbsOsaTraceTest, StartsWithErrorsWarningsAndInfoToFilesAndPrivateDataKeptOut) {
    for (uint8_t m = 0; m < LBS_OSA_TRACE_NUM_MODULES; ++m) {
        LbsOsaTraceModuleCfg cfg{};
        ASSERT_EQ(0, LbsOsaTrace_GetModuleConfig(&cfg, m));
        EXPECT_EQ(LBS_OSA_DEST_FILE, cfg.destination);
        EXPECT_EQ(7, cfg.severity);
        EXPECT_EQ(LBS_OSA_TRACE_DEFAULT_FILE_KB, cfg.fileSize);
    }
    uint8_t value = 9;
    ASSERT_EQ(0, LbsOsaTrace_GetAllowedInfo(&value));
    EXPECT_EQ(0, value);
    ASSERT_EQ(0, LbsOsaTrace_GetFlwConfig(&value));
    EXPECT_EQ(0, value);
    LbsOsaTraceSingleFileCfg single{9, 9};
    ASSERT_EQ(0, LbsOsaTrace_GetSingleFileConfig(&single));
    EXPECT_EQ(0, single.enable);
    EXPECT_EQ(0, single.fileSize);
    LbsOsaTraceModuleCfg cfg{};
    EXPECT_EQ(1, LbsOsaTrace_GetModuleConfig(&cfg, 24));
    EXPECT_EQ(1, LbsOsaTrace_UpdateModuleConfig(24, &cfg));
    EXPECT_EQ(1, LbsOsaTrace_GetModuleConfig(nullptr, 0));
    EXPECT_EQ(1, LbsOsaTrace_UpdateModuleConfig(0, nullptr));
}

TEST_F(LbsOsaTraceTest, FiltersByModuleAndSeverity) {
    SetModule(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_DEST_FILE, LBS_OSA_SEV_ERROR | LBS_OSA_SEV_DEBUG);
    SetModule(LBS_OSA_TRACE_MOD_LSIM, LBS_OSA_DEST_NONE, 0x1F);
    struct Case {
        uint8_t module;
        uint8_t severity;
        bool passes;
    } cases[] = {
        {LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_ERROR, true},
        {LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_WARNING, false},
        {LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_INFO, false},
        {LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_DEBUG, true},
        {LBS_OSA_TRACE_MOD_GNM, 0, false},
        {LBS_OSA_TRACE_MOD_LSIM, LBS_OSA_SEV_ERROR, false},  // destination NONE
        {LBS_OSA_TRACE_MOD_HAL, LBS_OSA_SEV_INFO, true},     // start-up settings
        {LBS_OSA_TRACE_MOD_HAL, LBS_OSA_SEV_DEBUG, false},
        {22, LBS_OSA_SEV_ERROR, true},
        {24, LBS_OSA_SEV_ERROR, false},  // no such module
        {255, LBS_OSA_SEV_ERROR, false},
    };
    for (const Case& c : cases) {
        m_trace.clear();
        LbsOsaTrace_Print(c.module, c.severity, 0, "line %d/%d", c.module, c.severity);
        EXPECT_EQ(c.passes ? 1u : 0u, m_trace.lines().size())
            << "module " << int(c.module) << " severity " << int(c.severity);
    }
    m_trace.clear();
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_ERROR, 0, "+%s", "Gnm_Init");
    ASSERT_EQ(1u, m_trace.lines().size());
    EXPECT_EQ("+Gnm_Init", m_trace.lines()[0].text);
    EXPECT_EQ(LBS_OSA_TRACE_MOD_GNM, m_trace.lines()[0].module);
}

TEST_F(LbsOsaTraceTest, ChecksTheFiltersBeforeFormatting) {
    // A filtered line never touches its arguments: formatting this one would crash.
    const char* poison = reinterpret_cast<const char*>(1);
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_DEBUG, 0, "%s", poison);
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_INFO, 1, "%s", poison);
    SetModule(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_DEST_NONE, 0x1F);
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_ERROR, 0, "%s", poison);
    EXPECT_TRUE(m_trace.lines().empty());
}

TEST_F(LbsOsaTraceTest, PrivateDataPassesOnlyWhenAllInformationIsAllowed) {
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_INFO, 1, "lat %d", 48);
    LbsOsaTrace_PrintString(LBS_OSA_TRACE_MOD_GNM, 1, "cell 1234", 9);
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_INFO, 0, "no position");
    ASSERT_EQ(1u, m_trace.lines().size());
    EXPECT_EQ("no position", m_trace.lines()[0].text);
    ASSERT_EQ(0, LbsOsaTrace_UpdateAllowedInfo(1));
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_INFO, 1, "lat %d", 48);
    LbsOsaTrace_PrintString(LBS_OSA_TRACE_MOD_GNM, 1, "cell 1234", 9);
    EXPECT_EQ((std::vector<std::string>{"no position", "lat 48", "cell 1234"}),
              m_trace.texts(LBS_OSA_TRACE_MOD_GNM));
}

TEST_F(LbsOsaTraceTest, FunctionEntryAndExitNeedTheFlowSettingAndTheSeverityBit) {
    SetModule(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_DEST_FILE, LBS_OSA_SEV_FLOW | LBS_OSA_SEV_ERROR);
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_FLOW, 0, "+%s", "f");
    EXPECT_TRUE(m_trace.lines().empty());
    ASSERT_EQ(0, LbsOsaTrace_UpdateFlwConfig(1));
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_FLOW, 0, "+%s", "f");
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_HAL, LBS_OSA_SEV_FLOW, 0, "+%s", "g");  // bit not in mask
    EXPECT_EQ((std::vector<std::string>{"+f"}), m_trace.texts(LBS_OSA_TRACE_MOD_GNM));
    EXPECT_EQ(1u, m_trace.lines().size());
}

TEST_F(LbsOsaTraceTest, WritesEachModuleToItsOwnFileInTheTraceDirectory) {
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_INFO, 0, "GNM-->GNM : %s", "GNM_INIT");
    LbsOsaTrace_Print(11, LBS_OSA_SEV_ERROR, 0, "slim %u", 5u);
    const char chip[] = "chip text\nXYZ";  // only the length given is written
    LbsOsaTrace_PrintString(0, 0, chip, 10);
    LbsOsaTrace_FlushLogFiles();
    std::string gnm = ReadFile(File("GNSS_GNM.log"));
    EXPECT_NE(std::string::npos, gnm.find("GNM-->GNM : GNM_INIT\n")) << gnm;
    EXPECT_NE(std::string::npos, gnm.find(" GNM ")) << gnm;
    EXPECT_NE(std::string::npos, ReadFile(File("GNSS_SLIM_GNC.log")).find("slim 5\n"));
    EXPECT_EQ("chip text\n", ReadFile(File("GNSS_GNB.log")));  // unchanged, no prefix

    char dir[LBS_OSA_TRACE_DIR_MAX];
    ASSERT_EQ(0, LbsOsaTrace_GetTraceDir(dir, sizeof(dir)));
    EXPECT_EQ(m_trace.dir(), dir);
    char tiny[4];
    EXPECT_EQ(1, LbsOsaTrace_GetTraceDir(tiny, sizeof(tiny)));
    EXPECT_EQ(1, LbsOsaTrace_UpdateTraceDir(""));
    EXPECT_EQ(1, LbsOsaTrace_UpdateTraceDir(nullptr));
    EXPECT_EQ(1, LbsOsaTrace_UpdateTraceDir(std::string(LBS_OSA_TRACE_DIR_MAX, 'd').c_str()));
}

// Outside a batch a line is in its file as soon as the call returns; inside one, by the end of
// the batch, and already while the thread waits on a semaphore (a daemon killed then keeps it).
TEST_F(LbsOsaTraceTest, BatchedLinesReachTheFileByTheBatchsEndOrBeforeTheThreadWaits) {
    const std::string gnm = File("GNSS_GNM.log");
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_INFO, 0, "alone");
    EXPECT_NE(std::string::npos, ReadFile(gnm).find("alone\n"));

    LbsOsaTrace_BeginBatch();
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_INFO, 0, "first %d", 1);
    LbsOsaTrace_PrintString(LBS_OSA_TRACE_MOD_GNM, 0, "second", 6);
    sem_t sem;
    ASSERT_EQ(0, sem_init(&sem, 0, 0));
    std::string seenWhileWaiting;
    std::thread reader([&] {
        // The lines can only come from the flush before the wait: the tracing thread does
        // nothing else until the post.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        do {
            seenWhileWaiting = ReadFile(gnm);
            if (seenWhileWaiting.find("second\n") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < until);
        sem_post(&sem);
    });
    EXPECT_EQ(LINUX_SEM_POSTED, LinuxSemWaitTimeOut(&sem, 10000));
    reader.join();
    sem_destroy(&sem);
    EXPECT_NE(std::string::npos, seenWhileWaiting.find("first 1\nsecond\n")) << seenWhileWaiting;
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_INFO, 0, "third");
    LbsOsaTrace_EndBatch();
    EXPECT_NE(std::string::npos, ReadFile(gnm).find("alone\n")) << ReadFile(gnm);
    EXPECT_NE(std::string::npos, ReadFile(gnm).find("second\n")) << ReadFile(gnm);
    EXPECT_NE(std::string::npos, ReadFile(gnm).find("third\n")) << ReadFile(gnm);
}

TEST_F(LbsOsaTraceTest, CarriesTheChipExceptionReportOnModule23) {
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_EXCEPTION, LBS_OSA_SEV_INFO, 0, "%s",
                      "Raw ZX Dump of Exception Message:");
    LbsOsaTrace_FlushLogFiles();
    EXPECT_EQ((std::vector<std::string>{"Raw ZX Dump of Exception Message:"}),
              m_trace.texts(LBS_OSA_TRACE_MOD_EXCEPTION));
    EXPECT_NE(std::string::npos,
              ReadFile(File("GNSS_EXCEPTION.log")).find("Raw ZX Dump of Exception Message:\n"));
}

TEST_F(LbsOsaTraceTest, SingleFileModeCollectsEveryModule) {
    LbsOsaTraceSingleFileCfg single{1, 64};
    ASSERT_EQ(0, LbsOsaTrace_UpdateSingleFileConfig(&single));
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_INFO, 0, "one");
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_HAL, LBS_OSA_SEV_INFO, 0, "two");
    LbsOsaTrace_FlushLogFiles();
    std::string all = ReadFile(File("GNSS_TRACE.log"));
    EXPECT_NE(std::string::npos, all.find("one\n"));
    EXPECT_NE(std::string::npos, all.find("two\n"));
    EXPECT_EQ("", ReadFile(File("GNSS_GNM.log")));
}

TEST_F(LbsOsaTraceTest, AFullFileIsKeptAsDotOneAndANewOneStarted) {
    SetModule(LBS_OSA_TRACE_MOD_HAL, LBS_OSA_DEST_FILE, LBS_OSA_SEV_INFO, 1);  // 1 KiB
    std::string chunk(100, 'h');
    for (int i = 0; i < 25; ++i) {
        LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_HAL, LBS_OSA_SEV_INFO, 0, "%02d %s", i, chunk.c_str());
    }
    LbsOsaTrace_FlushLogFiles();
    std::string current = ReadFile(File("GNSS_HAL.log"));
    std::string previous = ReadFile(File("GNSS_HAL.log.1"));
    EXPECT_LE(current.size(), 1024u);
    EXPECT_LE(previous.size(), 1024u);
    EXPECT_FALSE(previous.empty());
    EXPECT_NE(std::string::npos, current.find("24 hhh"));
}

// A full file that cannot take ".1" (here a directory holds that name) is started again with one
// line saying so, and later lines keep coming within the size limit.
TEST_F(LbsOsaTraceTest, AFileThatCannotBeRotatedIsStartedAgainWithOneLineSayingSo) {
    ASSERT_TRUE(std::filesystem::create_directories(File("GNSS_HAL.log.1") + "/kept"));
    SetModule(LBS_OSA_TRACE_MOD_HAL, LBS_OSA_DEST_FILE, LBS_OSA_SEV_INFO, 1);  // 1 KiB
    std::string chunk(100, 'h');
    for (int i = 0; i < 25; ++i) {
        LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_HAL, LBS_OSA_SEV_INFO, 0, "%02d %s", i, chunk.c_str());
        LbsOsaTrace_FlushLogFiles();
        EXPECT_LE(ReadFile(File("GNSS_HAL.log")).size(), 1024u) << i;
    }
    const std::string current = ReadFile(File("GNSS_HAL.log"));
    const std::string note = "Trace file not rotated (";
    const size_t at = current.find(note);
    ASSERT_NE(std::string::npos, at) << current;
    EXPECT_EQ(current.find('\n'), current.find(", started again\n") + 15) << "the first line";
    EXPECT_EQ(std::string::npos, current.find(note, at + 1)) << "said once";
    EXPECT_NE(std::string::npos, current.find("24 hhh"));
    EXPECT_EQ(std::string::npos, current.find("00 hhh")) << "the earlier lines are gone";
    EXPECT_TRUE(std::filesystem::is_directory(File("GNSS_HAL.log.1")));
}

TEST_F(LbsOsaTraceTest, StopsTracingAfterDeInit) {
    LbsOsaTrace_DeInit();
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_ERROR, 0, "late");
    EXPECT_TRUE(m_trace.lines().empty());
    LbsOsaTrace_Init();
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_ERROR, 0, "again");
    EXPECT_EQ(1u, m_trace.lines().size());
}

TEST_F(LbsOsaTraceTest, ThreadsTracingAtOnceLoseNoLine) {
    constexpr int kThreads = 4, kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_SERVER, LBS_OSA_SEV_WARNING, 0, "t%d i%d", t,
                                  i);
                if (i == kLines / 2 && t == 0) LbsOsaTrace_UpdateFlwConfig(1);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    LbsOsaTrace_FlushLogFiles();
    std::string text = ReadFile(File("GNSS_SERVER.log"));
    EXPECT_EQ(kThreads * kLines, static_cast<int>(std::count(text.begin(), text.end(), '\n')));
    EXPECT_EQ(static_cast<size_t>(kThreads * kLines), m_trace.lines().size());
}

// The reports of lines that cannot reach their files and of their return, over a trace directory
// that is lost (a plain file takes its place, so that it cannot be made again) and comes back.
// Each row is a script; the report lines are counted in the report file of the directory at its
// checks (a directory that is gone takes its report to syslog).
class TraceLossReportTest : public ::testing::Test {
protected:
    enum Kind {
        Trace,        // a line of module arg
        Lose,         // the directory goes, a plain file in its place
        Restore,      // the plain file goes: the trace service makes the directory again
        Settle,       // long enough for open files to be looked for in their directory
        Unreachable,  // the trace directory is set two levels below the directory
        Reachable,    // and set back
        Fifo,         // a FIFO in the place of module arg's file
        Returns,      // the return lines said so far: arg
        Losses,       // the loss lines said so far in report files: arg
    };
    struct Op {
        Kind kind;
        int arg;
    };
    struct Row {
        const char* name;
        std::vector<Op> ops;
    };

    void SetUp() override {
        m_dir = m_trace.dir() + "/logs";
        ASSERT_EQ(0, LbsOsaTrace_UpdateTraceDir(m_dir.c_str()));
    }
    size_t Said(const std::string& what) const {
        const std::string text = m_reports + ReadFile(m_dir + "/GNSS_OSAL.log");
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    void Run(const Row& row) {
        SCOPED_TRACE(row.name);
        const std::string returned = "Trace files are written again in " + m_dir + "\n";
        int step = 0;
        for (const Op& op : row.ops) {
            SCOPED_TRACE(step++);
            switch (op.kind) {
                case Trace:
                    LbsOsaTrace_Print(uint8_t(op.arg), LBS_OSA_SEV_ERROR, 0, "line");
                    break;
                case Lose:
                    m_reports += ReadFile(m_dir + "/GNSS_OSAL.log");
                    std::filesystem::remove_all(m_dir);
                    std::ofstream(m_dir) << "not a directory";
                    break;
                case Restore:
                    ASSERT_EQ(0, unlink(m_dir.c_str()));
                    break;
                case Settle: {
                    const uint32_t t0 = AgpsLinuxGetClockTicks();
                    while (AgpsLinuxGetClockTicks() - t0 <= 1000)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    break;
                }
                case Unreachable:
                    ASSERT_EQ(0, LbsOsaTrace_UpdateTraceDir((m_dir + "/x/y").c_str()));
                    break;
                case Reachable:
                    ASSERT_EQ(0, LbsOsaTrace_UpdateTraceDir(m_dir.c_str()));
                    break;
                case Fifo: {
                    const std::string path =
                        m_dir + "/GNSS_" + LbsOsaTrace_GetModuleName(uint8_t(op.arg)) + ".log";
                    ASSERT_EQ(0, mkfifo(path.c_str(), 0666));
                    break;
                }
                case Returns:
                    EXPECT_EQ(size_t(op.arg), Said(returned)) << m_reports;
                    break;
                case Losses:
                    EXPECT_EQ(size_t(op.arg), Said("cannot be opened")) << m_reports;
                    break;
            }
        }
    }

    qxtest::TraceCapture m_trace;
    std::string m_dir;
    std::string m_reports;  // of the directories that were lost
};

constexpr int kGnm = LBS_OSA_TRACE_MOD_GNM, kHal = LBS_OSA_TRACE_MOD_HAL,
              kLsim = LBS_OSA_TRACE_MOD_LSIM, kNmea = 1, kSupl = 20;

TEST_F(TraceLossReportTest, EveryLossIsSaidOnceAndEveryReturnByTheFirstFileWrittenAgain) {
    const Row rows[] = {
        {"a module traced once during the first loss and quiet afterwards",
         {{Trace, kGnm},
          {Lose, 0},
          {Settle, 0},
          {Trace, kSupl},
          {Trace, kGnm},
          {Restore, 0},
          {Trace, kGnm},
          {Returns, 1},
          {Lose, 0},
          {Settle, 0},
          {Trace, kGnm},
          {Restore, 0},
          {Trace, kGnm},
          {Returns, 2}}},
        {"the module quiet since the loss writes first after the return",
         {{Trace, kGnm},
          {Lose, 0},
          {Settle, 0},
          {Trace, kGnm},
          {Trace, kSupl},
          {Restore, 0},
          {Trace, kSupl},
          {Returns, 1},
          {Trace, kGnm},
          {Returns, 1}}},
        {"a file closed as removed writes first after the return",
         {{Trace, kGnm},
          {Trace, kHal},
          {Lose, 0},
          {Settle, 0},
          {Trace, kHal},
          {Restore, 0},
          {Trace, kGnm},
          {Returns, 1},
          {Trace, kHal},
          {Returns, 1}}},
        {"a FIFO in a file's place: one loss, and other files opened meanwhile are no return",
         {{Trace, kGnm},
          {Fifo, kNmea},
          {Trace, kNmea},
          {Trace, kLsim},
          {Trace, kNmea},
          {Trace, kGnm},
          {Trace, kNmea},
          {Losses, 1},
          {Returns, 0}}},
        {"a FIFO's loss holds back neither the directory's loss nor its return",
         {{Trace, kGnm},
          {Fifo, kNmea},
          {Trace, kNmea},
          {Losses, 1},
          {Trace, kGnm},
          {Lose, 0},
          {Settle, 0},
          {Trace, kGnm},
          {Restore, 0},
          {Trace, kGnm},
          {Returns, 1},
          {Lose, 0},
          {Settle, 0},
          {Trace, kGnm},
          {Restore, 0},
          {Trace, kGnm},
          {Returns, 2}}},
        {"a directory that cannot be made, set twice, a module quiet after the first",
         {{Trace, kGnm},
          {Unreachable, 0},
          {Trace, kSupl},
          {Trace, kGnm},
          {Reachable, 0},
          {Trace, kGnm},
          {Losses, 1},
          {Returns, 1},
          {Unreachable, 0},
          {Trace, kGnm},
          {Reachable, 0},
          {Trace, kHal},
          {Losses, 2},
          {Returns, 2}}},
    };
    for (const Row& row : rows) {
        m_reports.clear();
        std::filesystem::remove_all(m_dir);
        // Each row starts as the daemon does: nothing lost, no file open.
        LbsOsaTrace_DeInit();
        LbsOsaTrace_ResetConfig();
        ASSERT_EQ(0, LbsOsaTrace_UpdateTraceDir(m_dir.c_str()));
        LbsOsaTrace_Init();
        Run(row);
    }
}

}  // namespace
