// flashkit-sim end to end: the run against the simulated camera, whose state survives between
// runs in a directory.
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <pwd.h>
#include <sys/fanotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>

#include "FlashAccess.h"
#include "FlashFileSystem.h"
#include "FlashkitSimFixture.h"
#include "ProcessState.h"
#include "QXUVCImpl.h"
#include "SimCamera.h"
#include "SimFirmwareBoot.h"
#include "SocketFile.h"
#include "TolvarBackup.h"

namespace flashkit_test {
namespace {

const char kNotNewer[] =
    "\nFirmware in the file is lower than or equal to the version on the device. No upgrade is "
    "required.\n";

TEST_F(FlashkitSimTest, LookupFailuresEndWithTheirCodesBeforeAnyWrite) {
    Save();
    ProcessResult r = Sim({"-sn", "0000000001", "-p", "fw"});
    EXPECT_EQ(r.exitStatus, 236);
    EXPECT_TRUE(Contains(r.output,
                         "The device with specified serial number cannot be found. Please check "
                         "the number and try again.\n\n"));
    EXPECT_TRUE(NothingWritten());

    settings["module-type"] = "7";
    Save();
    r = Sim({"-p", "fw"});
    EXPECT_EQ(r.exitStatus, 237);
    EXPECT_EQ(r.output,
              "Firmware Update: checking device ...\n"
              "Firmware Update: unsupported device - Module ID 7.\n\n");
    EXPECT_TRUE(NothingWritten());

    settings["present"] = "0";
    Save();
    r = Sim({"-p", "fw"});
    EXPECT_EQ(r.exitStatus, 253);
    EXPECT_EQ(r.output, "Failed to initialize the camera.\n\n");
}

TEST_F(FlashkitSimTest, PrintVersionsShowsTheDeviceRevisionsAndWritesNothing) {
    Save();
    const ProcessResult r = Sim({"-printVer", "-sn", std::to_string(kSerial)});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.output,
              "Firmware Update: checking device ...\n"
              "Current Firmware Revision is: 1.0.70.20\n\n"
              "Current TOLVAR Revision is: 0.0.70.10\n\n"
              "Current ISP Revision is: 0x505\n\n");
    EXPECT_TRUE(NothingWritten());
}

struct Refusal {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string expected;
};

TEST_F(FlashkitSimTest, RefusedRunsPrintTheirMessageAndWriteNothing) {
    const std::string tooOld =
        "\nFirmware file version must be 1.0.70.21 or later and TOLVAR file version must be "
        "0.0.70.10 or later.\n\n";
    struct Setup {
        Refusal r;
        std::function<void(FlashkitSimTest&)> change;
    };
    const std::vector<Setup> setups = {
        {{"older than the minimum", {"-p", "fw", "-confirmed"}, "", 255, tooOld},
         [](FlashkitSimTest& t) { t.appVersion = "1.0.70.20"; }},
        {{"older than the minimum, forced", {"-p", "fw", "-confirmed", "-force"}, "", 255, tooOld},
         [](FlashkitSimTest& t) { t.appVersion = "1.0.69.99"; }},
        {{"equal versions", {"-p", "fw", "-confirmed"}, "", 251, kNotNewer},
         [](FlashkitSimTest& t) {
             t.known[0].second = "1.0.70.30";
             t.ispFile = fixtures::IspImage(5, 5, 4);
         }},
        {{"busy camera",
          {"-p", "fw", "-confirmed"},
          "",
          253,
          "\nFirmware or TOLVAR cannot be updated while camera is up running.\n"},
         [](FlashkitSimTest& t) { t.settings["status"] = "2"; }},
        {{"busy camera, interactive",
          {"-p", "fw"},
          "\n",
          253,
          "\nFirmware or TOLVAR cannot be updated while camera is up running.\n\nHit enter key "
          "to exit...\n"},
         [](FlashkitSimTest& t) { t.settings["status"] = "4"; }},
        {{"module ID not allowed", {"-p", "fw", "-confirmed"}, "", 254, "\nInvalid OEM ID.\n"},
         [](FlashkitSimTest& t) {
             t.spi.PokeWord(kCalibration + 2896, 10);
             t.spi.PokeWord(kCalibration + 2160, 5);
         }},
        {{"no at the prompt",
          {"-p", "fw"},
          "n\n",
          0,
          "\n\nDo you like proceed to update firmware, TOLVAR, and ISP Firmware (Y or "
          "N)?\n\nUpdate "
          "aborted.\n"},
         [](FlashkitSimTest&) {}},
        {{"end of input at the prompt",
          {"-p", "fw"},
          "",
          0,
          "\n\nDo you like proceed to update firmware, TOLVAR, and ISP Firmware (Y or "
          "N)?\n\nUpdate "
          "aborted.\n"},
         [](FlashkitSimTest&) {}},
        {{"forced equal versions, then no",
          {"-p", "fw", "-force"},
          "N",
          101,
          "\n\nDo you like proceed to update firmware and TOLVAR (Y or N)?\n\nUpdate aborted.\n"},
         [](FlashkitSimTest& t) {
             t.known[0].second = "1.0.70.30";
             t.ispFile = fixtures::IspImage(5, 5, 4);
         }},
    };
    for (const Setup& s : setups) {
        SCOPED_TRACE(s.r.name);
        SetUp();
        s.change(*this);
        Save();
        const ProcessResult r = Sim(s.r.args, s.r.input);
        EXPECT_EQ(r.exitStatus, s.r.status);
        ASSERT_GE(r.output.size(), s.r.expected.size());
        EXPECT_EQ(r.output.substr(r.output.size() - s.r.expected.size()), s.r.expected) << r.output;
        EXPECT_TRUE(NothingWritten());
        TearDown();
    }
}

TEST_F(FlashkitSimTest, AFullUpdateWritesEveryImageRestartsAndLeavesNothingToUpdate) {
    Save();
    ProcessResult r = Sim({"-p", "fw", "-confirmed"});
    EXPECT_EQ(r.exitStatus, 0) << r.output;
    const char* messages[] = {
        "Firmware version is 1.0.70.30 in file: fw/QX7_1_Firmware.bin\n\n",
        "Current Firmware Revision is: 1.0.70.20\n\n",
        "\n\nStarting ISP firmware update.\n",
        "\nLSC on ISP and its backup on SPI are out of sync. Making backup to SPI ...\n",
        "\nISP LSC backup to SPI succeeded.\n",
        "\nISP firmware update succeeded.\n",
        "\n\nStarting firmware update.  DO NOT DISCONNECT OR INTERRUPT UNTIL FULLY COMPLETED!\n",
        "\nRecovery firmware upload succeeded.\n\n",
        "\nFirmware upload succeeded.\n\n",
    };
    size_t at = 0;
    for (const char* m : messages) {
        const size_t found = r.output.find(m, at);
        EXPECT_NE(found, std::string::npos) << m << "\n---\n" << r.output;
        if (found != std::string::npos) at = found;
    }
    EXPECT_TRUE(Contains(r.output, "\nTOLVAR update succeeded.\n"));
    // The run's working directory: without "-log:" no log file appears.
    EXPECT_EQ(Entries(root), (std::vector<std::string>{"fw", "state"}));
    auto info = RunInfo();
    EXPECT_EQ(info["boots"], "1");
    EXPECT_EQ(info["booted"], "0");
    EXPECT_EQ(info["version"], "1.0.70.30");
    EXPECT_EQ(info["isp-erases"], "1");

    // The camera's lens-shading table went into the new ISP image and into the SPI backup.
    const fixtures::Bytes ispAfter = SavedIsp();
    ASSERT_EQ(ispAfter.size(), 0x20000u);
    EXPECT_TRUE(std::equal(lsc.begin(), lsc.end(), ispAfter.begin() + 0x1E000));
    EXPECT_EQ(ispAfter[4103], 6);
    const fixtures::Bytes spiAfter = SavedSpi();
    ASSERT_EQ(spiAfter.size(), 0x100000u);
    EXPECT_TRUE(std::equal(lsc.begin(), lsc.end(), spiAfter.begin() + 0xAB000));
    // The calibration region is untouched.
    EXPECT_TRUE(std::equal(spi.Image().begin() + kCalibration,
                           spi.Image().begin() + kCalibration + 0x1000,
                           spiAfter.begin() + kCalibration));

    r = Sim({"-p", "fw", "-confirmed"});
    EXPECT_EQ(r.exitStatus, 251) << r.output;
    EXPECT_TRUE(Contains(r.output, kNotNewer));
    EXPECT_TRUE(NothingWritten());
}

const char kBanner[] =
    "\n\nStarting firmware update.  DO NOT DISCONNECT OR INTERRUPT UNTIL FULLY COMPLETED!\n";
const char kRecoveryLine[] =
    "\nRecovery firmware version is 2.0.70.30 in file: fw/QX7_1_Firmware.bin\n";
const char kIspDone[] = "\nISP firmware update succeeded.\n";

// Each step loads and checks its own image when it starts: a bad image fails that step alone,
// after the steps before it have run, and a failed firmware step cancels the depth-chip step
// and the restart.
TEST_F(FlashkitSimTest, ABadImageFailsItsOwnStepWhenThatStepStarts) {
    struct Case {
        const char* name;
        std::function<void(FlashkitSimTest&)> change;
        bool otherKey;
        std::vector<std::string> messages;  // in this order
        bool partitionsWritten, tolvarStep, restarted;
    };
    const std::string signatureFailure =
        "\nFirmware update failed (error 9).\nNote: Under Linux, this program must run from the "
        "/qxroot/Bin directory\n\n";
    const std::string badRecovery =
        "\nBad Recovery firmware image or failed to create recovery firmware image from "
        "'fw/QX7_1_Firmware.bin'.\n\n";
    const std::vector<Case> cases = {
        {"application signed with another key",
         [](FlashkitSimTest&) {},
         true,
         {kIspDone, kBanner, kRecoveryLine, signatureFailure},
         false,
         false,
         false},
        {"recovery image with a broken record",
         [](FlashkitSimTest& t) { t.breakRecovery = true; },
         false,
         {kIspDone, kBanner, kRecoveryLine, badRecovery},
         false,
         false,
         false},
        {"recovery version not starting with 2",
         [](FlashkitSimTest& t) { t.recoveryVersion = "1.0.70.30"; },
         false,
         {kIspDone, kBanner,
          "\nRecovery firmware version is 1.0.70.30 in file: fw/QX7_1_Firmware.bin\n", badRecovery},
         false,
         false,
         false},
        {"application image with a broken record",
         [](FlashkitSimTest& t) { t.breakApp = true; },
         false,
         {kIspDone, kBanner, kRecoveryLine, "\nFailed to create firmware image from '"},
         false,
         false,
         false},
        {"depth-chip image that does not match its digest",
         [](FlashkitSimTest& t) { t.breakTolvar = true; },
         false,
         {kIspDone, kBanner, kRecoveryLine, "\nRecovery firmware upload succeeded.\n\n",
          "\nFirmware upload succeeded.\n\n", "\n\nStarting TOLVAR update.\n",
          "\nFailed to create TOLVAR image.\n"},
         true,
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.change(*this);
        Save(c.otherKey ? &OtherKey() : nullptr);
        const ProcessResult r = Sim({"-p", "fw", "-confirmed"});
        EXPECT_EQ(r.exitStatus, 248) << r.output;  // -8
        size_t at = 0;
        for (const std::string& m : c.messages) {
            const size_t found = r.output.find(m, at);
            EXPECT_NE(found, std::string::npos) << m << "\n---\n" << r.output;
            if (found != std::string::npos) at = found + m.size();
        }
        EXPECT_EQ(Contains(r.output, "Starting TOLVAR update."), c.tolvarStep) << r.output;
        EXPECT_FALSE(Contains(r.output, "TOLVAR update succeeded."));
        auto info = RunInfo();
        EXPECT_NE(info["isp-programs"], "0");
        const fixtures::Bytes after = SavedSpi();
        ASSERT_EQ(after.size(), spi.Image().size());
        const bool partitionsWritten =
            !std::equal(after.begin(), after.begin() + 0xA0000, spi.Image().begin());
        EXPECT_EQ(partitionsWritten, c.partitionsWritten);
        EXPECT_EQ(info["boots"] != "0" || info["restarts"] != "0", c.restarted);
        TearDown();
    }
}

TEST_F(FlashkitSimTest, AnUnusableBackupDirectoryIsReportedOnceBeforeAnyStep) {
    Save();
    // A file where the depth-chip step would keep its copy of the camera's data.
    fixtures::WriteFile(state + "/tolvar-backup", fixtures::ToBytes("in the way"));
    const ProcessResult r = Sim({"-p", "fw", "-confirmed"});
    EXPECT_EQ(r.exitStatus, 0) << r.output;
    const std::string warning = "\nWarning: the TOLVAR backup directory " + state +
                                "/tolvar-backup cannot be used (Not a directory); the TOLVAR "
                                "update runs without a host copy of the camera's data.\n";
    const size_t at = r.output.find(warning);
    ASSERT_NE(at, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(warning, at + 1), std::string::npos) << "said once";
    EXPECT_LT(at, r.output.find("Starting ISP firmware update."));
    EXPECT_TRUE(Contains(r.output, "\nFirmware upload succeeded.\n\n"));
    EXPECT_TRUE(Contains(r.output, "\nTOLVAR update succeeded.\n"));
    EXPECT_EQ(RunInfo()["boots"], "1");
    EXPECT_EQ(Entries(state),
              (std::vector<std::string>{"device.txt", "isp.bin", "key.block", "run.txt", "spi.bin",
                                        "tolvar-backup", "writes.txt"}));
}

TEST_F(FlashkitSimTest, AFailedIspUploadIsNotTurnedIntoSuccessByTheFirmwareStep) {
    settings["isp-fail-erase"] = "1";
    Save();
    const ProcessResult r = Sim({"-p", "fw", "-confirmed"});
    EXPECT_TRUE(Contains(r.output, "\nISP firmware update failed.\n"));
    EXPECT_TRUE(Contains(r.output, "\nFirmware upload succeeded.\n\n"));
    EXPECT_EQ(r.exitStatus, 240);  // -10000
}

TEST_F(FlashkitSimTest, AnUnreadableLensShadingTableStopsTheIspStepBeforeTheErase) {
    settings["isp-fail-reads-from"] = "1";
    Save();
    const ProcessResult r = Sim({"-p", "fw", "-confirmed"});
    EXPECT_TRUE(Contains(r.output, "\nISP firmware update failed.\n"));
    EXPECT_EQ(RunInfo()["isp-erases"], "0");
    EXPECT_EQ(RunInfo()["isp-programs"], "0");
    EXPECT_EQ(r.exitStatus, 240);
    EXPECT_TRUE(std::equal(ispImage.begin(), ispImage.end(), SavedIsp().begin()));
}

std::vector<std::string> Files(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        }
        closedir(d);
    }
    return names;
}

TEST_F(FlashkitSimTest, LogOptionWritesTheRunsInfoLinesToATimeNamedFile) {
    Save();
    const std::string logs = root + "/logs";
    std::filesystem::create_directories(logs);
    const ProcessResult r = Sim({"-printVer", "-log:" + logs});
    EXPECT_EQ(r.exitStatus, 0);
    const auto names = Files(logs);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_match(names[0], std::regex(R"(\d{8}_\d{6}\.log)"))) << names[0];
    std::ifstream in(logs + "/" + names[0]);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::regex line(
        R"(\d\d/\d\d/\d{2,4} \d\d:\d\d:\d\d\.\d{3} INFO QX - Current Firmware Revision is: 1\.0\.70\.20\n)");
    EXPECT_TRUE(std::regex_search(text, line)) << text;
    EXPECT_TRUE(Contains(text, "INFO QX - Firmware Update: checking device ...\n"));
}

// Log file names of the next few seconds, so that a run started now takes one of them.
std::vector<std::string> LogNamesFromNow(int seconds) {
    std::vector<std::string> names;
    const time_t now = time(nullptr);
    for (int s = 0; s < seconds; ++s) {
        const time_t t = now + s;
        struct tm local;
        localtime_r(&t, &local);
        char name[32];
        strftime(name, sizeof(name), "%Y%m%d_%H%M%S.log", &local);
        names.push_back(name);
    }
    return names;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(FlashkitSimTest, LogOptionCreatesMissingDirectories) {
    Save();
    const std::string logs = root + "/new/logs/here";
    const ProcessResult r = Sim({"-printVer", "-log:" + logs});
    EXPECT_EQ(r.exitStatus, 0) << r.output;
    const auto names = Files(logs);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(Contains(ReadText(logs + "/" + names[0]),
                         "INFO QX - Current Firmware Revision is: 1.0.70.20\n"));
}

TEST_F(FlashkitSimTest, ALogFileThatExistsAlreadyIsAppendedTo) {
    // A second run within the same second finds the file of the first one.
    Save();
    const std::string logs = root + "/logs";
    std::filesystem::create_directories(logs);
    const auto names = LogNamesFromNow(5);
    for (const std::string& name : names) {
        fixtures::WriteFile(logs + "/" + name, fixtures::ToBytes("an earlier run\n"));
    }
    const ProcessResult r = Sim({"-printVer", "-log:" + logs});
    EXPECT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_EQ(Files(logs).size(), names.size());
    int appended = 0;
    for (const std::string& name : names) {
        const std::string text = ReadText(logs + "/" + name);
        EXPECT_EQ(text.rfind("an earlier run\n", 0), 0u) << name;
        if (Contains(text, "INFO QX - Firmware Update: checking device ...\n")) ++appended;
    }
    EXPECT_EQ(appended, 1);
}

TEST_F(FlashkitSimTest, ParameterErrorsReachTheLogFileAsBadParameters) {
    const std::string logs = root + "/logs";
    std::filesystem::create_directories(logs);
    const ProcessResult r = Sim({"-log:" + logs, "-cx", "-p", "fw"});
    EXPECT_EQ(r.exitStatus, 255);
    const auto names = Files(logs);
    ASSERT_EQ(names.size(), 1u);
    std::ifstream in(logs + "/" + names[0]);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(Contains(text, " ERROR QX - Bad parameters\n")) << text;
}

TEST_F(FlashkitSimTest, LogFileIsNeverOpenedThroughASymbolicLink) {
    Save();
    const std::string logs = root + "/logs";
    std::filesystem::create_directories(logs);
    const std::string target = root + "/victim";
    // Links under every name the next few seconds can give.
    for (const std::string& name : LogNamesFromNow(5)) {
        ASSERT_EQ(symlink(target.c_str(), (logs + "/" + name).c_str()), 0);
    }
    const ProcessResult r = Sim({"-printVer", "-log:" + logs});
    EXPECT_EQ(r.exitStatus, 255);
    EXPECT_TRUE(Contains(r.output, ".log is a symbolic link, which is not followed.\n\n"))
        << r.output;
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(FlashkitSimTest, AnythingButARegularFileAtTheLogFileNameIsRefusedWithoutWaiting) {
    // Planted under every name of the next two minutes, so that the run's start time, however
    // late it comes on a busy machine, names one of them.
    constexpr int kSpan = 120;
    struct Plant {
        const char* name;
        // Makes the thing at path; descriptors to keep open until the run is over go to fds.
        std::function<void(const std::string& path, std::vector<int>& fds)> make;
        // Checks that it is still there as it was.
        std::function<void(const std::string& path)> untouched;
    };
    const auto stillAFifo = [](const std::string& path) {
        EXPECT_EQ(std::filesystem::status(path).type(), std::filesystem::file_type::fifo);
    };
    const std::vector<Plant> plants = {
        {"a FIFO with a reader",
         [](const std::string& path, std::vector<int>& fds) {
             ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
             const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
             ASSERT_GE(reader, 0);
             fds.push_back(reader);
         },
         stillAFifo},
        {"a directory",
         [](const std::string& path, std::vector<int>&) {
             ASSERT_TRUE(std::filesystem::create_directory(path));
         },
         [](const std::string& path) {
             EXPECT_TRUE(std::filesystem::is_directory(path));
             EXPECT_TRUE(std::filesystem::is_empty(path));
         }},
        // Last: a run that opens it waiting for a reader never ends.
        {"a FIFO nobody reads",
         [](const std::string& path, std::vector<int>&) {
             ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
         },
         stillAFifo},
    };
    for (const Plant& plant : plants) {
        SCOPED_TRACE(plant.name);
        SetUp();
        Save();
        const std::string logs = root + "/logs";
        std::filesystem::create_directories(logs);
        std::vector<int> fds;
        const auto names = LogNamesFromNow(kSpan);
        for (const std::string& name : names) {
            plant.make(logs + "/" + name, fds);
            if (HasFatalFailure()) break;
        }
        const ProcessResult r =
            HasFatalFailure() ? ProcessResult{} : Sim({"-printVer", "-log:" + logs});
        // Nothing was written into a FIFO either.
        for (int fd : fds) {
            char byte;
            EXPECT_LE(read(fd, &byte, 1), 0);
            close(fd);
        }
        if (HasFatalFailure()) return;
        EXPECT_EQ(r.exitStatus, 255);
        EXPECT_TRUE(Contains(r.output, ".log is not a regular file, which is not written.\n\n"))
            << r.output;
        EXPECT_TRUE(Contains(r.output, "\tExample Usage:\n"));
        EXPECT_FALSE(Contains(r.output, "Firmware Update: checking device"));
        EXPECT_EQ(Files(logs).size(), names.size());
        if (plant.untouched) {
            for (const std::string& name : names) plant.untouched(logs + "/" + name);
        }
    }
}

// Holds every open of a file in one directory until it has been answered (fanotify permission
// events; they need CAP_SYS_ADMIN). The first open of a file there is handed to a function first,
// while the opener waits: whatever that function puts at the name takes effect between that open
// and the next one, however fast the opener runs.
class FirstOpenGate {
public:
    using OnFirstOpen = std::function<void(const std::string& path)>;

    // False when the system refuses permission events.
    bool Start(const std::string& dir, OnFirstOpen onFirstOpen) {
        m_fan = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
        if (m_fan < 0) return false;
        if (fanotify_mark(m_fan, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD,
                          dir.c_str()) != 0 ||
            pipe2(m_stop, O_CLOEXEC) != 0) {
            close(m_fan);
            m_fan = -1;
            return false;
        }
        m_dir = dir;
        m_thread = std::thread([this, onFirstOpen] { Serve(onFirstOpen); });
        return true;
    }

    ~FirstOpenGate() {
        if (m_fan < 0) return;
        const char stop = 0;
        if (write(m_stop[1], &stop, 1) != 1) std::abort();
        m_thread.join();
        close(m_stop[0]);
        close(m_stop[1]);
        close(m_fan);
    }

private:
    void Serve(const OnFirstOpen& onFirstOpen) {
        bool first = true;
        for (;;) {
            pollfd fds[2] = {{m_fan, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents) return;
            alignas(fanotify_event_metadata) char buffer[4096];
            const ssize_t n = read(m_fan, buffer, sizeof(buffer));
            if (n <= 0) continue;
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (ssize_t left = n; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (event->fd < 0) continue;
                char path[4096];
                const std::string link = "/proc/self/fd/" + std::to_string(event->fd);
                const ssize_t length = readlink(link.c_str(), path, sizeof(path) - 1);
                const std::string opened = length > 0 ? std::string(path, length) : "";
                if (first && opened.rfind(m_dir + "/", 0) == 0) {
                    first = false;
                    onFirstOpen(opened);
                }
                const fanotify_response allow{event->fd, FAN_ALLOW};
                if (write(m_fan, &allow, sizeof(allow)) != sizeof(allow)) std::abort();
                close(event->fd);
            }
        }
    }

    int m_fan = -1;
    int m_stop[2] = {-1, -1};
    std::string m_dir;
    std::thread m_thread;
};

TEST_F(FlashkitSimTest, ALinkSwappedInBetweenTheTwoOpensOfTheLogFileIsCaught) {
    struct Swap {
        const char* name;
        bool link;  // else another regular file takes the name
        const char* line;
    };
    const Swap swaps[] = {
        {"a link", true, ".log is a symbolic link, which is not followed.\n\n"},
        {"another file", false, ".log was replaced while it was opened.\n\n"},
    };
    for (const Swap& swap : swaps) {
        SCOPED_TRACE(swap.name);
        SetUp();
        Save();
        const std::string logs = root + "/logs";
        std::filesystem::create_directories(logs);
        const std::string target = root + "/victim";
        if (!swap.link) std::ofstream(target).flush();
        FirstOpenGate gate;
        // At flashkit's own open of the log file the file has been made already; it is moved
        // aside and the other file takes its name before that open completes.
        const bool started = gate.Start(logs, [&](const std::string& path) {
            EXPECT_EQ(rename(path.c_str(), (logs + "/moved").c_str()), 0);
            if (swap.link)
                EXPECT_EQ(symlink(target.c_str(), path.c_str()), 0);
            else
                EXPECT_EQ(rename(target.c_str(), path.c_str()), 0);
        });
        if (!started) GTEST_SKIP() << "needs fanotify permission events (CAP_SYS_ADMIN)";
        const ProcessResult r = Sim({"-printVer", "-log:" + logs});
        EXPECT_EQ(r.exitStatus, 255);
        EXPECT_TRUE(Contains(r.output, swap.line)) << r.output;
        EXPECT_TRUE(Contains(r.output, "\tExample Usage:\n"));
        EXPECT_FALSE(Contains(r.output, "Firmware Update: checking device"));
        // The logging library may have made or opened the other file, but nothing is logged
        // into it.
        std::string other = target;
        if (!swap.link)
            for (const std::string& name : Files(logs))
                if (name != "moved") other = logs + "/" + name;
        EXPECT_EQ(ReadText(other), "") << other;
        EXPECT_EQ(ReadText(logs + "/moved"), "");
    }
}

TEST_F(FlashkitSimTest, APowerCutAnywhereInAFullUpdateLeavesABootableCalibratedCamera) {
    // The ISP has no part in booting; without it the sweep stays short.
    settings["module-type"] = "0";
    Save();
    const fixtures::Bytes calibration(spi.Image().begin() + kCalibration,
                                      spi.Image().begin() + kCalibration + 0x1000);
    const std::string pristine = root + "/pristine.bin";
    ASSERT_TRUE(spi.Save(pristine));
    bool finished = false;
    int runs = 0;
    for (uint32_t cut = 1; !finished && cut < 5000; cut += 23, ++runs) {
        SCOPED_TRACE("power cut after " + std::to_string(cut) + " writes");
        std::filesystem::copy_file(pristine, state + "/spi.bin",
                                   std::filesystem::copy_options::overwrite_existing);
        settings["power-cut-after-writes"] = std::to_string(cut);
        std::ostringstream text;
        for (const auto& s : settings) text << s.first << " " << s.second << "\n";
        fixtures::WriteFile(state + "/device.txt", fixtures::ToBytes(text.str()));
        const ProcessResult cutRun = Sim({"-p", "fw", "-confirmed"});
        finished = RunInfo()["powered-off"] == "0";
        // An update cut short is never reported as done.
        if (!finished) {
            EXPECT_NE(cutRun.exitStatus, 0);
            EXPECT_NE(cutRun.exitStatus, 101);
        }

        // Power back on: the boot loader must find a partition it can start.
        qxsim::SimSpiFlash after;
        ASSERT_TRUE(after.Load(state + "/spi.bin"));
        qxsim::SimFirmwareBoot boot(std::make_shared<qxsim::SimSpiFlash>(after));
        EXPECT_TRUE(boot.Bootable(0x00000) || boot.Bootable(0x50000));
        EXPECT_TRUE(std::equal(calibration.begin(), calibration.end(),
                               after.Image().begin() + kCalibration));
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(runs, 10);
}

}  // namespace
}  // namespace flashkit_test

namespace flashkit_test {
namespace {

TEST_F(FlashkitSimTest, SafeFirmwareRefusesAnUnsignedImageBeforeAnyWrite) {
    settings["safe"] = "1";
    unsignedApp = true;
    Save();
    const ProcessResult r = Sim({"-p", "fw", "-confirmed"});
    EXPECT_EQ(r.exitStatus, 255);
    EXPECT_TRUE(
        Contains(r.output,
                 "\nDowngrade firmware from safe version to pre-safe version is not allowed.\n\n"));
    EXPECT_FALSE(Contains(r.output, "Starting"));
    EXPECT_TRUE(NothingWritten());
}

TEST_F(FlashkitSimTest, SignedRoadOnSafeFirmwareEndsWithTheRestartCommand) {
    settings["safe"] = "1";
    Save();
    const ProcessResult r = Sim({"-p", "fw", "-confirmed"});
    EXPECT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_TRUE(Contains(r.output, "\nFirmware update succeeded.\n"));
    EXPECT_FALSE(Contains(r.output, "Recovery firmware"));
    auto info = RunInfo();
    EXPECT_EQ(info["restarts"], "1");
    EXPECT_EQ(info["booted"], "0");
    EXPECT_EQ(info["version"], "1.0.70.30");
}

// Started with standard output, or output and error, closed: no file the run opens takes their
// numbers (at the prompt, where the run waits with everything read, they are /dev/null), and the
// run ends as the operator's answer says.
TEST_F(FlashkitSimTest, AClosedStandardDescriptorIsTakenByNoFile) {
    for (const std::vector<int>& closed : {std::vector<int>{1}, std::vector<int>{1, 2}}) {
        SCOPED_TRACE(testing::PrintToString(closed));
        SetUp();
        Save();
        int input[2];
        ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(input[0], STDIN_FILENO);
            for (const int fd : closed) close(fd);
            if (chdir(root.c_str()) != 0) _exit(126);
            setenv("FLASHKIT_SIM_STATE", state.c_str(), 1);
            execl(FLASHKIT_SIM, FLASHKIT_SIM, "-p", "fw", nullptr);
            _exit(127);
        }
        close(input[0]);
        ASSERT_GT(pid, 0);
        bool prompted = false;
        for (int i = 0; i < 3000 && !(prompted = BlockedInSystemCall(pid, SYS_read, 0)); ++i)
            usleep(10000);
        EXPECT_TRUE(prompted);
        for (const int fd : closed) EXPECT_EQ(DescriptorTarget(pid, fd), "/dev/null") << fd;

        ASSERT_EQ(write(input[1], "n\n", 2), 2);
        close(input[1]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(NothingWritten());
    }
}

TEST_F(FlashkitSimTest, ModuleWithoutIspTakesTheSeparateFilesOfTheDirectoryOnThePlainRoad) {
    settings["module-type"] = "0";
    unsignedApp = true;
    Save();
    const ProcessResult r = Sim({"-p", "fw"}, "y\n");
    EXPECT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_TRUE(
        Contains(r.output, "Firmware version is 1.0.70.30\n in file: fw/QX7_Firmware.ihex\n\n"));
    EXPECT_TRUE(
        Contains(r.output, "TOLVAR version is 0.0.70.10 in the file: fw/QX7_Firmware.ibin\n\n"));
    EXPECT_TRUE(
        Contains(r.output, "\n\nDo you like proceed to update firmware and TOLVAR (Y or N)?"));
    EXPECT_FALSE(Contains(r.output, "ISP"));
    EXPECT_FALSE(Contains(r.output, "Recovery firmware"));
    EXPECT_TRUE(Contains(r.output, "\nFirmware upload succeeded.\n\n"));
    auto info = RunInfo();
    EXPECT_EQ(info["boots"], "1");
    EXPECT_EQ(info["version"], "1.0.70.30");
    EXPECT_EQ(info["isp-commands"], "0");
}

TEST_F(FlashkitSimTest, MissingFileEndsTheRunWithMinusEight) {
    settings["module-type"] = "0";
    Save();
    std::filesystem::remove(fw + "/QX7_Firmware.ibin");
    const ProcessResult r = Sim({"-p", "fw"});
    EXPECT_EQ(r.exitStatus, 248);
    EXPECT_TRUE(Contains(r.output, "Invalid tolvar file: fw/QX7_Firmware.ibin.\n\n"));
    EXPECT_TRUE(NothingWritten());
}

TEST_F(FlashkitSimTest, PrintVersionsWithAPackageWritesNothing) {
    Save();
    const ProcessResult r = Sim({"-a", "fw/QX7_1_Firmware.bin", "-printVer"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_TRUE(Contains(r.output, "Current Firmware Revision is: 1.0.70.20\n\n"));
    EXPECT_FALSE(Contains(r.output, "Firmware version is"));
    EXPECT_TRUE(NothingWritten());
}

}  // namespace
}  // namespace flashkit_test

namespace flashkit_test {
namespace {

TEST_F(FlashkitSimTest, AnExceptionAfterAWriteEndsTheRunWithAFailure) {
    settings["module-type"] = "0";
    settings["stall-manifest-read"] = "50000";
    Save();
    const ProcessResult r = Sim({"-p", "fw", "-confirmed"});
    EXPECT_TRUE(Contains(r.output, "\nFaiiled to load the boot manifest from the board\n"))
        << r.output;
    EXPECT_EQ(r.exitStatus, 240);  // -10000
    auto info = RunInfo();
    EXPECT_EQ(info["boots"], "0");
    EXPECT_EQ(info["restarts"], "0");
    EXPECT_FALSE(Contains(r.output, "Firmware upload succeeded."));
}

}  // namespace
}  // namespace flashkit_test

namespace flashkit_test {
namespace {

// What a run that must not touch a file compares: its kind, permissions, owner and bytes.
struct FileState {
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    fixtures::Bytes bytes;
    bool operator==(const FileState& o) const {
        return mode == o.mode && uid == o.uid && gid == o.gid && bytes == o.bytes;
    }
};

FileState StateOf(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return {};
    return {st.st_mode, st.st_uid, st.st_gid,
            S_ISREG(st.st_mode) ? FlashkitSimTest::FileBytes(path) : fixtures::Bytes()};
}

// A power cut in an update and then a plain run, on a camera without an ISP (pre-safe firmware,
// signed image: the migration road).
class FlashkitCutTest : public FlashkitSimTest {
protected:
    void SetUp() override {
        FlashkitSimTest::SetUp();
        settings["module-type"] = "0";
        Save();
        pristine = root + "/pristine.bin";
        ASSERT_TRUE(spi.Save(pristine));
        const ProcessResult r = Sim({"-p", "fw", "-confirmed"});
        ASSERT_EQ(r.exitStatus, 0) << r.output;
        uncut = SavedSpi();
        writes = Writes();
        ASSERT_FALSE(writes.empty());
    }

    // The number of writes up to and including the first one of this kind and address.
    size_t Through(const std::string& kind, uint32_t address) const {
        for (size_t i = 0; i < writes.size(); ++i) {
            if (writes[i].first == kind && writes[i].second == address) return i + 1;
        }
        ADD_FAILURE() << "no " << kind << " at " << std::hex << address;
        return 0;
    }

    // The camera as before the update, with the power cut after that many writes.
    ProcessResult CutRun(size_t cut, const std::vector<std::string>& args) {
        std::filesystem::copy_file(pristine, state + "/spi.bin",
                                   std::filesystem::copy_options::overwrite_existing);
        settings["power-cut-after-writes"] = std::to_string(cut);
        SaveSettings();
        const ProcessResult r = Sim(args);
        EXPECT_EQ(RunInfo()["powered-off"], "1");
        EXPECT_NE(r.exitStatus, 0) << r.output;
        EXPECT_NE(r.exitStatus, 101) << r.output;
        settings.erase("power-cut-after-writes");
        SaveSettings();
        return r;
    }

    // The camera's state becomes user's, as a camera's node is given to a user; the entry named
    // kept (a backup directory made by another user) stays as it is. Needs root.
    bool HandOver(int user, const std::string& kept = "") {
        if (geteuid() != 0 || chmod(root.c_str(), 0755) != 0) return false;
        bool done = chown(state.c_str(), uid_t(user), gid_t(user)) == 0;
        for (const std::string& name : Entries(state)) {
            if (name == kept) continue;
            done = done && chown((state + "/" + name).c_str(), uid_t(user), gid_t(user)) == 0;
        }
        return done;
    }

    // The copy that an update cut right after the depth-chip image's first erase leaves in
    // directory, with that image left erased or put back intact.
    void LeaveCutCopy(const std::string& directory, bool erased) {
        std::filesystem::remove_all(directory);
        CutRun(Through("erase", 0xA0000), {"-p", "fw", "-confirmed"});
        ASSERT_TRUE(std::filesystem::exists(TolvarBackupPath(directory, kSerial)));
        if (!erased) {
            std::filesystem::copy_file(pristine, state + "/spi.bin",
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

    // What a run that refuses before any write leaves as it found it: the camera's flash, the
    // backup directory and its entries, and whatever is at the copy's name.
    struct Untouched {
        fixtures::Bytes camera;
        FileState directory, entry;
        std::vector<std::string> names;
    };
    Untouched Snapshot(const std::string& directory, const std::string& entry) {
        return {SavedSpi(), StateOf(directory), StateOf(entry), Entries(directory)};
    }
    void ExpectUntouched(const Untouched& before, const std::string& directory,
                         const std::string& entry) {
        EXPECT_TRUE(Writes().empty());
        EXPECT_TRUE(NothingWritten());
        EXPECT_TRUE(SavedSpi() == before.camera);
        EXPECT_TRUE(StateOf(directory) == before.directory);
        EXPECT_TRUE(StateOf(entry) == before.entry);
        EXPECT_EQ(Entries(directory), before.names);
    }

    std::string pristine;
    fixtures::Bytes uncut;
    std::vector<std::pair<std::string, uint32_t>> writes;
};

// The key block goes to region 9 as an erase and then its pages: a cut after the first page
// leaves the right modulus with an erased exponent. The next run writes the key block again
// before the partitions, so it does not refuse the image for what region 9 holds.
TEST_F(FlashkitCutTest, ACutInsideTheKeyBlockWriteIsRepairedByThePlainRerun) {
    CutRun(Through("program", 0xA8000), {"-p", "fw", "-confirmed"});
    const fixtures::Bytes cut = SavedSpi();
    const KeyBlock key = Key().keyBlock();
    EXPECT_TRUE(std::equal(key.bytes, key.bytes + 256, cut.begin() + 0xA8000));
    EXPECT_EQ(fixtures::Bytes(cut.begin() + 0xA8000 + 256, cut.begin() + 0xA8000 + 260),
              fixtures::Bytes(4, 0xFF));

    const ProcessResult r = Sim({"-p", "fw", "-confirmed"});
    EXPECT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_FALSE(Contains(r.output, "error 9")) << r.output;
    EXPECT_TRUE(Contains(r.output, "\nFirmware upload succeeded.\n\n")) << r.output;
    EXPECT_TRUE(SavedSpi() == uncut);
}

// A cut in the depth-chip step leaves the camera without its depth-chip version (superblock
// erased) or showing the file's version while the step is unfinished. A plain run takes the
// depth chip for older than the file, says so, and runs the update as for any older camera,
// with the same confirmation.
TEST_F(FlashkitCutTest, ACutInTheDepthChipStepIsRepairedByThePlainRerun) {
    struct Case {
        const char* name;
        bool beforeLastWrite;  // else right after the step's first erase
        std::vector<std::string> args;
        std::string input;
        std::string shown;
    };
    const Case cases[] = {
        {"superblock erased", false, {"-p", "fw", "-confirmed"}, "", "255.255.255.255"},
        {"superblock erased, interactive", false, {"-p", "fw"}, "y\n", "255.255.255.255"},
        {"saved sector not yet written", true, {"-p", "fw", "-confirmed"}, "", "0.0.70.10"},
    };
    const std::string missing =
        "\nThe TOLVAR image on the device is missing or its update was interrupted.\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutRun(c.beforeLastWrite ? writes.size() - 1 : Through("erase", 0xA0000),
               {"-p", "fw", "-confirmed"});
        const ProcessResult r = Sim(c.args, c.input);
        EXPECT_EQ(r.exitStatus, 0) << r.output;
        EXPECT_TRUE(Contains(r.output, "Current TOLVAR Revision is: " + c.shown + "\n"))
            << r.output;
        EXPECT_TRUE(Contains(r.output, missing)) << r.output;
        EXPECT_FALSE(Contains(r.output, "No upgrade is required.")) << r.output;
        if (!c.input.empty()) {
            const size_t prompt =
                r.output.find("\n\nDo you like proceed to update firmware and TOLVAR (Y or N)?");
            EXPECT_NE(prompt, std::string::npos) << r.output;
            EXPECT_LT(r.output.find(missing), prompt) << r.output;
        }
        EXPECT_TRUE(Contains(r.output, "\nTOLVAR update succeeded.\n")) << r.output;
        EXPECT_TRUE(SavedSpi() == uncut);
    }
}

// The run's line on a damaged copy that the depth-chip step puts out of its way.
std::string DamagedCopyWarning(const std::string& file, const std::string& outcome) {
    return "\nWarning: " + file +
           " is damaged; the camera's data of an interrupted TOLVAR update cannot be restored "
           "from it. " +
           outcome + "\n";
}

// Sets or clears the immutable attribute of a directory or a file: nothing can be created in the
// directory nor a file renamed, root included, while files can still be read (as on a read-only
// /var). Needs root.
bool SetImmutable(const std::string& path, bool immutable) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int attributes = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &attributes) == 0;
    if (done) {
        attributes = immutable ? attributes | FS_IMMUTABLE_FL : attributes & ~FS_IMMUTABLE_FL;
        done = ioctl(fd, FS_IOC_SETFLAGS, &attributes) == 0;
    }
    close(fd);
    return done;
}

// Clears the attribute that a test may set on path again when the test ends, however it ends, so
// that the scratch directory can be removed.
struct ImmutableCleared {
    std::string path;
    ~ImmutableCleared() { SetImmutable(path, false); }
};

// A cut right after the depth-chip step's first erase leaves the camera's own data only in the
// backup that step saved. When no usable backup is found, a plain run writes nothing at all and
// says why; "-force" writes the image without the data and says last that they were not restored.
// A usable backup is restored by the plain run.
TEST_F(FlashkitCutTest, WithoutAUsableBackupOnlyAForcedRunWritesAnErasedDepthChip) {
    const std::string directory = state + "/tolvar-backup";
    const std::string file = directory + "/tolvar-backup-" + std::to_string(kSerial) + ".bin";
    struct Case {
        const char* name;
        // Spoils the backup the cut run left; false when that cannot be done here.
        std::function<bool()> spoil;
        // Why no backup could be used; empty when it is restored.
        std::string why;
        std::vector<std::string> args;
        std::string input;
        // Where the forced run keeps the spoiled backup; empty when it keeps none.
        std::string setAside = "";
    };
    const std::vector<std::string> plain = {"-p", "fw", "-confirmed"};
    const Case cases[] = {
        {"backup usable", [] { return true; }, "", plain, ""},
        {"backup missing", [&] { return std::filesystem::remove(file); }, file + " is missing",
         plain, ""},
        {"backup missing, interactive",
         [&] { return std::filesystem::remove(file); },
         file + " is missing",
         {"-p", "fw"},
         "y\n"},
        {"backup damaged",
         [&] {
             std::fstream backup(file, std::ios::in | std::ios::out | std::ios::binary);
             backup.seekg(2000);
             const char byte = char(backup.get() ^ 0x01);
             backup.seekp(2000);
             backup.put(byte);
             return bool(backup);
         },
         file + " is damaged", plain, "", file + ".damaged"},
        {"a file in the backup directory's place",
         [&] {
             std::filesystem::remove_all(directory);
             fixtures::WriteFile(directory, fixtures::ToBytes("in the way"));
             return true;
         },
         "the directory of " + file + " cannot be used (Not a directory)", plain, ""},
    };
    const std::string missing =
        "\nThe TOLVAR image on the device is missing or its update was interrupted.\n";
    const std::string useForce =
        "\nThe camera's own data may be lost. Use -force to write the TOLVAR image without "
        "them.\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(directory);
        CutRun(Through("erase", 0xA0000), plain);
        ASSERT_TRUE(std::filesystem::exists(file));
        if (!c.spoil()) {
            std::printf("[ SKIPPED  ] row \"%s\": cannot be set up here (needs root)\n", c.name);
            continue;
        }
        const fixtures::Bytes cut = SavedSpi();
        const fixtures::Bytes spoiled = FileBytes(file);

        ProcessResult r = Sim(c.args, c.input);
        EXPECT_TRUE(Contains(r.output, missing)) << r.output;
        if (c.why.empty()) {
            EXPECT_EQ(r.exitStatus, 0) << r.output;
            EXPECT_FALSE(Contains(r.output, "not restored")) << r.output;
            EXPECT_TRUE(SavedSpi() == uncut);
            continue;
        }
        EXPECT_EQ(r.exitStatus, 255) << r.output;
        const std::string refusal =
            "\nNo usable copy of the camera's data was found: " + c.why + ".\n" + useForce;
        EXPECT_TRUE(EndsWith(r.output, refusal)) << r.output;
        EXPECT_LT(r.output.find(missing), r.output.find(refusal)) << r.output;
        EXPECT_FALSE(Contains(r.output, "Do you like proceed")) << r.output;
        EXPECT_TRUE(Writes().empty());
        EXPECT_TRUE(NothingWritten());
        EXPECT_TRUE(SavedSpi() == cut);

        r = Sim({"-p", "fw", "-confirmed", "-force"});
        EXPECT_EQ(r.exitStatus, 0) << r.output;
        const std::string moved = c.setAside.empty() ? "" : "; it was renamed to " + c.setAside;
        const std::string last =
            "\nTOLVAR update succeeded.\n\nThe camera's data were not restored: " + c.why + moved +
            ".\n";
        EXPECT_TRUE(EndsWith(r.output, last)) << r.output;
        if (c.setAside.empty()) continue;
        EXPECT_TRUE(
            Contains(r.output, DamagedCopyWarning(file, "It was renamed to " + c.setAside + ".")))
            << r.output;
        EXPECT_TRUE(FileBytes(c.setAside) == spoiled);
    }
}

// A file at the copy's name that the run cannot read: another user's, one its own user may not
// read, something that is no file, a link into a directory this user cannot search, or a copy
// written by a newer flashkit. Only the copy tells an update cut after it wrote the image's
// superblock from an intact image, and it may hold the camera's only data: whatever the image
// shows, plain or forced, the run writes nothing, names the file and why it cannot be read, says
// how this user can go on, and leaves it as it was. A user who cannot move another user's file
// out of root's directory is told to run flashkit as its owner.
TEST_F(FlashkitCutTest, ACopyThatCannotBeReadEndsEveryRunBeforeAnyWrite) {
    const std::string directory = state + "/tolvar-backup";
    const std::string file = TolvarBackupPath(directory, kSerial);
    const std::string hidden = root + "/root-only";
    const std::string linked = hidden + "/copy.bin";
    constexpr int kOtherUser = 1001;
    // The camera's state and the backup directory become the other user's; the copy stays as it
    // is. Needs root.
    auto handOver = [&] { return HandOver(kOtherUser); };
    // The camera's state becomes the other user's; the backup directory stays root's.
    auto handOverCamera = [&] { return HandOver(kOtherUser, "tolvar-backup"); };
    const std::string makeReadable =
        "Nothing was written. Make the file readable, or move it away, and run flashkit again.";
    // A system account that every Debian system names.
    constexpr uid_t kNamedUser = 1;
    const struct passwd* account = getpwuid(kNamedUser);
    const std::string named = account ? account->pw_name : "";
    const std::string runAsRoot =
        "Nothing was written. Run flashkit as root, the owner of the file, or make the file "
        "readable, and run flashkit again.";
    struct Case {
        const char* name;
        // Spoils the copy the cut run left; false when that cannot be done here.
        std::function<bool()> spoil;
        int runAs;
        std::string reason;
        // How to go on.
        std::string advice;
    };
    const Case cases[] = {
        {"another user's copy", [&] { return chmod(file.c_str(), 0600) == 0 && handOver(); },
         kOtherUser, "Permission denied", makeReadable},
        {"a copy its own user may not read",
         [&] {
             return chmod(file.c_str(), 0) == 0 && handOver() &&
                    chown(file.c_str(), kOtherUser, kOtherUser) == 0;
         },
         kOtherUser, "Permission denied", makeReadable},
        {"root's copy in root's directory",
         [&] { return chmod(file.c_str(), 0600) == 0 && handOverCamera(); }, kOtherUser,
         "Permission denied", runAsRoot},
        {"a copy of a user with a name, in that user's directory",
         [&] {
             return !named.empty() && chmod(file.c_str(), 0600) == 0 && handOverCamera() &&
                    chown(directory.c_str(), kNamedUser, kNamedUser) == 0 &&
                    chown(file.c_str(), kNamedUser, kNamedUser) == 0;
         },
         kOtherUser, "Permission denied",
         "Nothing was written. Run flashkit as " + named +
             ", the owner of the file, or make the file readable, and run flashkit again."},
        {"a link into a directory this user cannot search",
         [&] {
             std::filesystem::remove_all(hidden);
             return mkdir(hidden.c_str(), 0700) == 0 && rename(file.c_str(), linked.c_str()) == 0 &&
                    symlink(linked.c_str(), file.c_str()) == 0 && handOverCamera();
         },
         kOtherUser,
         "it is a link to " + linked + ", which this user cannot reach (Permission denied)",
         runAsRoot},
        {"a directory at the copy's name",
         [&] { return std::filesystem::remove(file) && std::filesystem::create_directory(file); },
         -1, "Is a directory", makeReadable},
        {"a copy of a newer format",
         [&] {
             fixtures::Bytes bytes = FileBytes(file);
             bytes.at(4) = 4;  // the format word after the magic
             fixtures::WriteFile(file, bytes);
             return true;
         },
         -1, "it was written by a newer flashkit (format 4)",
         // Moved away, it would cost the data that only the newer flashkit can restore.
         "Nothing was written. Run a flashkit that reads this format, such as the one that wrote "
         "the file. If the file is moved away instead, a run with -force on a camera whose TOLVAR "
         "image is erased writes the image without the camera's data that the newer flashkit "
         "could restore from the file."},
    };
    const std::vector<std::string> plain = {"-p", "fw", "-confirmed"};
    const std::vector<std::string> forced = {"-p", "fw", "-confirmed", "-force"};
    for (const Case& c : cases) {
        for (const bool erased : {true, false}) {
            for (const auto& args : {plain, forced}) {
                SCOPED_TRACE(std::string(c.name) +
                             (erased ? ", image erased, " : ", image intact, ") + args.back());
                ASSERT_NO_FATAL_FAILURE(LeaveCutCopy(directory, erased));
                if (!c.spoil()) {
                    std::printf("[ SKIPPED  ] row \"%s\": cannot be set up here (needs root)\n",
                                c.name);
                    continue;
                }
                const Untouched before = Snapshot(directory, file);

                const ProcessResult r = Sim(args, "", c.runAs);
                EXPECT_EQ(r.exitStatus, 255) << r.output;
                const std::string refusal = "\nThe copy of the camera's data " + file +
                                            " cannot be read: " + c.reason + ".\n\n" + c.advice +
                                            "\n";
                EXPECT_TRUE(EndsWith(r.output, refusal)) << r.output;
                ExpectUntouched(before, directory, file);
            }
        }
    }
}

// Root updates the camera once, under a umask that leaves other users nothing; the backup
// directory that run makes is empty once the update completed. Another user, given the camera's
// node, then updates the camera: it sees that no copy is there, and the run goes on with the
// warning that it keeps none, plain and forced.
TEST_F(FlashkitCutTest, AfterRootsCompletedUpdateAnotherUserUpdatesTheCamera) {
    constexpr int kOtherUser = 1001;
    if (geteuid() != 0) GTEST_SKIP() << "needs root (runs flashkit-sim as another user)";
    const std::string directory = state + "/tolvar-backup";
    const std::vector<std::string> plain = {"-p", "fw", "-confirmed"};
    const std::vector<std::string> forced = {"-p", "fw", "-confirmed", "-force"};
    std::filesystem::remove_all(directory);
    std::filesystem::copy_file(pristine, state + "/spi.bin",
                               std::filesystem::copy_options::overwrite_existing);
    const mode_t umaskBefore = umask(077);
    const ProcessResult first = Sim(plain);
    umask(umaskBefore);
    ASSERT_EQ(first.exitStatus, 0) << first.output;
    struct stat st {};
    ASSERT_EQ(stat(directory.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_TRUE(std::filesystem::is_empty(directory));

    const std::string warning = "\nWarning: the TOLVAR backup directory " + directory +
                                " cannot be used (Permission denied); the TOLVAR update runs "
                                "without a host copy of the camera's data.\n";
    for (const auto& args : {plain, forced}) {
        SCOPED_TRACE(args.back());
        std::filesystem::copy_file(pristine, state + "/spi.bin",
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(HandOver(kOtherUser, "tolvar-backup"));
        const ProcessResult r = Sim(args, "", kOtherUser);
        EXPECT_EQ(r.exitStatus, 0) << r.output;
        EXPECT_TRUE(Contains(r.output, warning)) << r.output;
        EXPECT_TRUE(Contains(r.output, "\nTOLVAR update succeeded.\n")) << r.output;
        EXPECT_TRUE(SavedSpi() == uncut);
        EXPECT_TRUE(std::filesystem::is_empty(directory));
    }
}

// A backup directory that the user running flashkit cannot look into, made with mode 0700 by
// another user (by hand, or by an earlier flashkit): whether it holds a copy cannot be told, so
// whatever the image shows, plain or forced, the run writes nothing. It names the directory,
// never a file in it, and says how to go on; the directory stays as it was.
TEST_F(FlashkitCutTest, ABackupDirectoryThisUserCannotSearchEndsEveryRunNamingTheDirectory) {
    constexpr int kOtherUser = 1001;
    if (geteuid() != 0) GTEST_SKIP() << "needs root (runs flashkit-sim as another user)";
    const std::string directory = state + "/tolvar-backup";
    const std::string file = TolvarBackupPath(directory, kSerial);
    const std::vector<std::string> plain = {"-p", "fw", "-confirmed"};
    const std::vector<std::string> forced = {"-p", "fw", "-confirmed", "-force"};
    const std::string refusal =
        "\nThe TOLVAR backup directory " + directory +
        " cannot be searched by this user (Permission denied), so whether it holds a copy of the "
        "camera's data cannot be told.\n\nNothing was written. Run flashkit as the owner of the "
        "directory, or make the directory searchable, and run flashkit again.\n";
    for (const bool withCopy : {false, true}) {
        for (const bool erased : {true, false}) {
            for (const auto& args : {plain, forced}) {
                SCOPED_TRACE(std::string(withCopy ? "a copy in it" : "empty") +
                             (erased ? ", image erased, " : ", image intact, ") + args.back());
                ASSERT_NO_FATAL_FAILURE(LeaveCutCopy(directory, erased));
                if (!withCopy) std::filesystem::remove(file);
                ASSERT_EQ(chmod(directory.c_str(), 0700), 0);
                ASSERT_TRUE(HandOver(kOtherUser, "tolvar-backup"));
                const Untouched before = Snapshot(directory, file);

                const ProcessResult r = Sim(args, "", kOtherUser);
                EXPECT_EQ(r.exitStatus, 255) << r.output;
                EXPECT_TRUE(EndsWith(r.output, refusal)) << r.output;
                EXPECT_FALSE(Contains(r.output, "tolvar-backup-")) << r.output;
                ExpectUntouched(before, directory, file);
            }
        }
    }
}

// Frees a run that waits on the FIFO at path for good: once the run has had a generous while, a
// writer opens the FIFO and closes it again, so that a reader held in its open reads end of file.
// Whether that was ever needed is the finding; a run that never opens the FIFO, however slow, is
// never released.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const std::string& path) : m_path(path) {
        if (m_path.empty()) return;
        m_thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            const auto stopped = [this] { return m_stop; };
            if (m_wake.wait_for(lock, std::chrono::seconds(10), stopped)) return;
            do {
                const int fd = open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_released = true;
                    close(fd);
                }
            } while (!m_wake.wait_for(lock, std::chrono::milliseconds(100), stopped));
        });
    }
    ~FifoWatchdog() { Stop(); }
    // Ends the watch; whether a run had to be released.
    bool Stop() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
        return m_released;
    }

private:
    std::string m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_released = false;
    std::thread m_thread;
};

// Anything at the copy's name that is not a regular file, reached through a link or not, is a
// copy that cannot be read. The run never waits on it (a FIFO nobody writes held it for good):
// whatever the image shows, plain or forced, it ends with -1 before anything is written, names
// the entry and why, and leaves it where it is.
TEST_F(FlashkitCutTest, AnythingButARegularFileAtTheCopysNameEndsEveryRunWithoutWaiting) {
    const std::string directory = state + "/tolvar-backup";
    const std::string file = TolvarBackupPath(directory, kSerial);
    const std::string fifo = directory + "/fifo";
    constexpr int kOtherUser = 1001;
    const std::string makeReadable =
        "Nothing was written. Make the file readable, or move it away, and run flashkit again.";
    struct Case {
        const char* name;
        std::function<bool()> place;
        std::string reason;
        // A FIFO the run could wait on.
        std::string watched;
        // The user the run is made as (-1: root), and what it is told to do (empty: to make the
        // file readable or move it away).
        int runAs = -1;
        std::string advice;
    };
    const Case cases[] = {
        {"a FIFO", [&] { return mkfifo(file.c_str(), 0644) == 0; },
         "it is a FIFO, not a regular file", file, -1, ""},
        {"a link to a FIFO",
         [&] { return mkfifo(fifo.c_str(), 0644) == 0 && symlink("fifo", file.c_str()) == 0; },
         "it is a FIFO, not a regular file", fifo, -1, ""},
        {"a socket", [&] { return BindSocket(file); }, "it is a socket, not a regular file", "", -1,
         ""},
        {"a link to a device", [&] { return symlink("/dev/null", file.c_str()) == 0; },
         "it is a device, not a regular file", "", -1, ""},
        // Root's directory: only root can move the entry away.
        {"a FIFO in root's directory, run by another user",
         [&] { return mkfifo(file.c_str(), 0644) == 0 && HandOver(kOtherUser, "tolvar-backup"); },
         "it is a FIFO, not a regular file", file, kOtherUser,
         "Nothing was written. Ask root, the owner of the directory, to move the file away, and "
         "run flashkit again."},
        {"a link to a device in root's directory, run by another user",
         [&] {
             return symlink("/dev/null", file.c_str()) == 0 &&
                    HandOver(kOtherUser, "tolvar-backup");
         },
         "it is a device, not a regular file", "", kOtherUser,
         "Nothing was written. Ask root, the owner of the directory, to move the file away, and "
         "run flashkit again."},
    };
    const std::vector<std::string> plain = {"-p", "fw", "-confirmed"};
    const std::vector<std::string> forced = {"-p", "fw", "-confirmed", "-force"};
    for (const Case& c : cases) {
        for (const bool erased : {true, false}) {
            for (const auto& args : {plain, forced}) {
                SCOPED_TRACE(std::string(c.name) +
                             (erased ? ", image erased, " : ", image intact, ") + args.back());
                ASSERT_NO_FATAL_FAILURE(LeaveCutCopy(directory, erased));
                ASSERT_TRUE(std::filesystem::remove(file));
                if (c.runAs >= 0 && geteuid() != 0) {
                    GTEST_SKIP() << "needs root (runs flashkit-sim as another user)";
                }
                ASSERT_TRUE(c.place());
                const Untouched before = Snapshot(directory, file);

                FifoWatchdog watchdog(c.watched);
                const ProcessResult r = Sim(args, "", c.runAs);
                EXPECT_FALSE(watchdog.Stop()) << "the run waited on the FIFO";
                EXPECT_EQ(r.exitStatus, 255) << r.output;
                const std::string refusal = "\nThe copy of the camera's data " + file +
                                            " cannot be read: " + c.reason + ".\n\n" +
                                            (c.advice.empty() ? makeReadable : c.advice) + "\n";
                EXPECT_TRUE(EndsWith(r.output, refusal)) << r.output;
                ExpectUntouched(before, directory, file);
                if (!c.watched.empty()) {
                    EXPECT_EQ(std::filesystem::status(c.watched).type(),
                              std::filesystem::file_type::fifo);
                }
            }
        }
    }
}

// A camera whose depth chip (0.0.70.9) is older than the file's, with a damaged file at the copy's
// name. The image on the camera holds the camera's data: the run sets the file aside in its
// directory under a name that says so, never over another file, keeps its bytes and says where it
// went, and updates as without a copy; the depth-chip step saves its own. A file that cannot be
// renamed stays, and the step runs without a host copy.
TEST_F(FlashkitCutTest, ADamagedCopyBesideAnIntactImageIsSetAsideAndTheUpdateCompletes) {
    spi.PokeWord(0xA0000 + 24, 0x00004609);
    ASSERT_TRUE(spi.Save(pristine));
    const std::string directory = state + "/tolvar-backup";
    const std::string file = TolvarBackupPath(directory, kSerial);
    const std::string name = std::filesystem::path(file).filename();
    const fixtures::Bytes damaged = fixtures::SampleBytes(3000, 5);
    const fixtures::Bytes other = fixtures::SampleBytes(100, 6);
    const ImmutableCleared unlock{file};
    struct Case {
        const char* name;
        // false when that cannot be done here
        std::function<bool()> prepare;
        // The power is cut right after the depth-chip step's first erase, and a plain run follows.
        bool cut;
        // Where the damaged file goes (empty: it stays), and what the warning says of that.
        std::string setAside;
        std::string outcome;
        // The names in the directory once the update completed.
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"set aside",
         [] { return true; },
         false,
         file + ".damaged",
         "It was renamed to " + file + ".damaged.",
         {name + ".damaged"}},
        {"the first new name taken",
         [&] {
             fixtures::WriteFile(file + ".damaged", other);
             return true;
         },
         false,
         file + ".damaged.1",
         "It was renamed to " + file + ".damaged.1.",
         {name + ".damaged", name + ".damaged.1"}},
        {"cut in the depth-chip step",
         [] { return true; },
         true,
         file + ".damaged",
         "It was renamed to " + file + ".damaged.",
         {name + ".damaged"}},
        {"the file cannot be renamed",
         [&] { return SetImmutable(file, true); },
         false,
         "",
         "It cannot be renamed (Operation not permitted); the TOLVAR update runs without a host "
         "copy of the camera's data.",
         {name}},
    };
    const std::vector<std::string> plain = {"-p", "fw", "-confirmed"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetImmutable(file, false);
        std::filesystem::remove_all(directory);
        std::filesystem::copy_file(pristine, state + "/spi.bin",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::create_directory(directory);
        fixtures::WriteFile(file, damaged);
        if (!c.prepare()) {
            std::printf("[ SKIPPED  ] row \"%s\": cannot be set up here (needs root)\n", c.name);
            continue;
        }

        const ProcessResult r = c.cut ? CutRun(Through("erase", 0xA0000), plain) : Sim(plain);
        EXPECT_TRUE(Contains(r.output, "\nFirmware upload succeeded.\n\n")) << r.output;
        const size_t step = r.output.find("Starting TOLVAR update.");
        EXPECT_NE(r.output.find(DamagedCopyWarning(file, c.outcome), step), std::string::npos)
            << r.output;
        EXPECT_TRUE(FileBytes(c.setAside.empty() ? file : c.setAside) == damaged);
        if (c.cut) {
            TolvarSavedData saved;
            EXPECT_EQ(LoadTolvarBackup(file, kSerial, saved), TolvarBackupState::Loaded);
            const ProcessResult rerun = Sim(plain);
            EXPECT_EQ(rerun.exitStatus, 0) << rerun.output;
            EXPECT_TRUE(Contains(rerun.output,
                                 "\nRestoring the camera's data of an interrupted "
                                 "update from " +
                                     file + "\n"))
                << rerun.output;
        } else {
            EXPECT_EQ(r.exitStatus, 0) << r.output;
            EXPECT_TRUE(Contains(r.output, "\nTOLVAR update succeeded.\n")) << r.output;
        }
        EXPECT_TRUE(SavedSpi() == uncut);
        EXPECT_EQ(Entries(directory), c.left);
        if (c.left.size() > 1) {
            EXPECT_TRUE(FileBytes(file + ".damaged") == other);
        }
    }
}

// A camera whose data differ from what the depth-chip image holds, and whose depth chip was
// updated before: a file 204 and a device record of its own, and the saved sector as a completed
// update leaves it (first byte 0x00).
class OwnDataCutTest : public FlashkitCutTest {
protected:
    void SetUp() override {
        FlashkitCutTest::SetUp();
        AddOwnData(pristine);
        std::filesystem::copy_file(pristine, state + "/spi.bin",
                                   std::filesystem::copy_options::overwrite_existing);
        const ProcessResult r = Sim({"-p", "fw", "-confirmed"});
        ASSERT_EQ(r.exitStatus, 0) << r.output;
        uncut = SavedSpi();
        writes = Writes();
    }

    // Written through the file system on a simulated camera that holds the saved flash.
    static void AddOwnData(const std::string& spiPath) {
        qxsim::SimCamera sim;
        qxsim::ScopedDeviceIo install(sim);
        auto camera = sim.AddCamera(qx::kModelK520, 2, 5, 6);
        auto flash = qxsim::SimSpiFlash::Install(*camera);
        ASSERT_TRUE(flash->Load(spiPath));
        CQXUVC uvc;
        ASSERT_TRUE(uvc.Open(0, true));
        {
            CFlashAccess access(&uvc, 0, nullptr);
            CFlashFileSystem fs(&access);
            ASSERT_TRUE(fs.Open(true, true));
            std::vector<uint32_t> apga(40), record(256);
            for (uint32_t i = 0; i < apga.size(); ++i) apga[i] = 0xCC100000 + i;
            for (uint32_t i = 0; i < record.size(); ++i) record[i] = 0xBB000000 + i;
            ASSERT_TRUE(fs.WriteFile(204, apga.data(), uint32_t(apga.size()), false));
            ASSERT_TRUE(fs.WriteSlotRecord(record.data()));
            ASSERT_TRUE(fs.Close());
        }
        fixtures::Bytes saved = fixtures::SampleBytes(0x1000, 50);
        saved[0] = 0x00;
        flash->Poke(0xA9000, saved.data(), saved.size());
        ASSERT_TRUE(flash->Save(spiPath));
    }
};

// A backup left by an earlier flashkit names no image (the first format). Cut after the erase of
// the device record's sector, the camera shows no depth-chip version while its saved sector
// already holds its final contents: the plain run restores the camera's data and ends as the
// uncut update does.
TEST_F(OwnDataCutTest, AFirstFormatBackupIsRestoredWhileTheSuperblockShowsNoVersion) {
    CutRun(Through("erase", 0xA3000), {"-p", "fw", "-confirmed"});
    const std::string backup = TolvarBackupPath(state + "/tolvar-backup", kSerial);
    TolvarSavedData saved;
    ASSERT_EQ(LoadTolvarBackup(backup, kSerial, saved), TolvarBackupState::Loaded);
    saved.superblockKnown = saved.imageVersionKnown = false;
    ASSERT_TRUE(SaveTolvarBackup(backup, saved));

    const ProcessResult r = Sim({"-p", "fw", "-confirmed"});
    EXPECT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_TRUE(Contains(r.output, "Restoring the camera's data of an interrupted update"))
        << r.output;
    EXPECT_TRUE(Contains(r.output, "\nTOLVAR update succeeded.\n")) << r.output;
    EXPECT_TRUE(SavedSpi() == uncut);
}

// Root's update is cut after it erased the device record's sector, or before it wrote the saved
// sector: the camera's own data (device record, file 204) are only in root's copy, which every
// user can read. A user who cannot write the copy's directory could not replace or remove the
// copy once its update completed: plain or forced, its run writes nothing, says where the
// camera's data are and who restores them, and leaves the copy and the directory as they are.
// Root's plain run then restores the camera's data. Beside an intact image the copy is not
// needed, and that user's update goes on without it.
TEST_F(OwnDataCutTest, ACopyThisUserCannotKeepIsLeftForARunThatRestoresIt) {
    constexpr int kOtherUser = 1001;
    if (geteuid() != 0) GTEST_SKIP() << "needs root (runs flashkit-sim as another user)";
    const std::string directory = state + "/tolvar-backup";
    const std::string file = TolvarBackupPath(directory, kSerial);
    const ImmutableCleared unlock{directory};
    const std::vector<std::string> plain = {"-p", "fw", "-confirmed"};
    const std::vector<std::string> forced = {"-p", "fw", "-confirmed", "-force"};
    const std::string restoring =
        "\nRestoring the camera's data of an interrupted update from " + file + "\n";
    struct Case {
        const char* name;
        size_t cut;
        bool imagePutBack;
        // Makes the directory one the run cannot write; the user the run is made as.
        std::function<bool()> lock;
        int runAs;
        std::string reason;
        // Who restores the camera's data; empty when the run goes on.
        std::string advice;
    };
    const std::string rootRestores =
        "Nothing was written. A run of flashkit as root, the owner of the directory, restores "
        "them.";
    const Case cases[] = {
        {"another user, cut after the device record's erase", Through("erase", 0xA3000), false,
         [&] { return HandOver(kOtherUser, "tolvar-backup"); }, kOtherUser, "Permission denied",
         rootRestores},
        {"another user, cut before the saved sector", writes.size() - 1, false,
         [&] { return HandOver(kOtherUser, "tolvar-backup"); }, kOtherUser, "Permission denied",
         rootRestores},
        {"root, directory read-only", Through("erase", 0xA3000), false,
         [&] { return SetImmutable(directory, true); }, -1, "Operation not permitted",
         "Nothing was written. Make the directory writable and run flashkit again to restore "
         "them."},
        {"another user, image intact", Through("erase", 0xA3000), true,
         [&] { return HandOver(kOtherUser, "tolvar-backup"); }, kOtherUser, "Permission denied",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetImmutable(directory, false);
        std::filesystem::remove_all(directory);
        CutRun(c.cut, plain);
        ASSERT_TRUE(std::filesystem::exists(file));
        if (c.imagePutBack) {
            std::filesystem::copy_file(pristine, state + "/spi.bin",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        ASSERT_TRUE(c.lock());
        const Untouched before = Snapshot(directory, file);

        if (c.advice.empty()) {
            const ProcessResult r = Sim(plain, "", c.runAs);
            EXPECT_EQ(r.exitStatus, 0) << r.output;
            EXPECT_TRUE(Contains(r.output, "\nWarning: the TOLVAR backup directory " + directory +
                                               " cannot be used (" + c.reason +
                                               "); the TOLVAR update runs without a host copy "
                                               "of the camera's data.\n"))
                << r.output;
            EXPECT_TRUE(Contains(r.output, "\nTOLVAR update succeeded.\n")) << r.output;
            EXPECT_TRUE(SavedSpi() == uncut);
            EXPECT_TRUE(StateOf(file) == before.entry);
            continue;
        }
        const std::string refusal =
            "\nThe camera's data are in " + file +
            ", which this user cannot replace or remove once the update completes: its directory "
            "cannot be written (" +
            c.reason + ").\n\n" + c.advice + "\n";
        for (const auto& args : {plain, forced}) {
            SCOPED_TRACE(args.back());
            const ProcessResult r = Sim(args, "", c.runAs);
            EXPECT_EQ(r.exitStatus, 255) << r.output;
            EXPECT_TRUE(EndsWith(r.output, refusal)) << r.output;
            EXPECT_FALSE(Contains(r.output, "-force")) << r.output;
            EXPECT_FALSE(Contains(r.output, "No usable copy")) << r.output;
            ExpectUntouched(before, directory, file);
        }

        ASSERT_TRUE(SetImmutable(directory, false));
        const ProcessResult r = Sim(plain);
        EXPECT_EQ(r.exitStatus, 0) << r.output;
        EXPECT_TRUE(Contains(r.output, restoring)) << r.output;
        EXPECT_TRUE(Contains(r.output, "\nTOLVAR update succeeded.\n")) << r.output;
        EXPECT_TRUE(SavedSpi() == uncut);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

// A safe camera that already runs the file's images, updated again with "-force" (the signed
// road): the camera rewrites the application partition sector by sector with the same bytes, then
// the signature sector is erased and written.
class SameImageCutTest : public FlashkitCutTest {
protected:
    void SetUp() override {
        FlashkitCutTest::SetUp();
        settings["safe"] = "1";
        SaveSettings();
        before = SavedSpi();
        std::filesystem::copy_file(state + "/spi.bin", pristine,
                                   std::filesystem::copy_options::overwrite_existing);
        const ProcessResult r = Sim(forced);
        ASSERT_EQ(r.exitStatus, 0) << r.output;
        uncut = SavedSpi();
        writes = Writes();
    }

    const std::vector<std::string> forced = {"-p", "fw", "-confirmed", "-force"};
    // The camera before the forced update.
    fixtures::Bytes before;
};

// A cut in the signature sector leaves the camera running the file's image and showing the
// file's version, without the image's signatures. A plain run takes its firmware for older than
// the file, says why, and finishes the update as for any older camera, with the same
// confirmation.
TEST_F(SameImageCutTest, ACutInTheSignatureSectorIsRepairedByThePlainRerun) {
    struct Case {
        const char* name;
        bool firstPage;  // the cut follows the first page (signature 1), else the erase
        std::vector<std::string> args;
        std::string input;
    };
    const Case cases[] = {
        {"both signatures erased", false, {"-p", "fw", "-confirmed"}, ""},
        {"both signatures erased, interactive", false, {"-p", "fw"}, "y\n"},
        {"second signature erased", true, {"-p", "fw", "-confirmed"}, ""},
    };
    const std::string interrupted =
        "\nThe firmware update on the device was interrupted: its signatures are missing.\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutRun(Through(c.firstPage ? "program" : "erase", 0xA7000), forced);
        const ProcessResult r = Sim(c.args, c.input);
        EXPECT_EQ(r.exitStatus, 0) << r.output;
        EXPECT_TRUE(Contains(r.output, "Current Firmware Revision is: 1.0.70.30\n")) << r.output;
        EXPECT_TRUE(Contains(r.output, interrupted)) << r.output;
        EXPECT_FALSE(Contains(r.output, "No upgrade is required.")) << r.output;
        if (!c.input.empty()) {
            const size_t prompt =
                r.output.find("\n\nDo you like proceed to update firmware and TOLVAR (Y or N)?");
            EXPECT_NE(prompt, std::string::npos) << r.output;
            EXPECT_LT(r.output.find(interrupted), prompt) << r.output;
        }
        EXPECT_TRUE(Contains(r.output, "\nFirmware update succeeded.\n")) << r.output;
        EXPECT_TRUE(SavedSpi() == uncut);
    }
}

// Rewriting a whole sector with the same bytes changes nothing: a cut there leaves the camera
// exactly as it was, and a plain run still finds nothing to update.
TEST_F(SameImageCutTest, ACutBetweenWholeSectorsLeavesTheCameraAsItWas) {
    CutRun(Through("device-erase", 0x1000) - 1, forced);
    EXPECT_TRUE(SavedSpi() == before);
    const ProcessResult r = Sim({"-p", "fw", "-confirmed"});
    EXPECT_EQ(r.exitStatus, 251) << r.output;
    EXPECT_TRUE(Contains(r.output, kNotNewer)) << r.output;
    EXPECT_TRUE(NothingWritten());
}

// A safe camera that runs the file's images, signed with the key the updater trusts, and files of
// the same version that differ from them: another build of the image, or the same image signed
// with another key.
class OtherBuildTest : public FlashkitCutTest {
protected:
    void SetUp() override {
        FlashkitCutTest::SetUp();
        settings["safe"] = "1";
        ASSERT_TRUE(spi.Load(state + "/spi.bin"));
        heldApp = app;
    }

    // Another build of the application image, reported as the file's version once it runs.
    void AnotherBuild() {
        app = fixtures::SampleHexImage(0x800, 0x6000, 3);
        known.push_back({fixtures::CodeDigest(app), appVersion});
    }

    fixtures::HexImage heldApp;
};

// Whole signatures, whichever build or key they come from, leave a camera that shows the file's
// version up to date: nothing is newer, nothing is written.
TEST_F(OtherBuildTest, AWholeSignatureSetOfAnotherImageIsNotAnInterruptedUpdate) {
    struct Case {
        const char* name;
        bool anotherBuild;
        bool anotherKey;
        // The camera keeps the other key in its key-block region, and the signatures it made.
        bool cameraKeepsTheOtherKey;
    };
    const Case cases[] = {
        {"another build of the same version", true, false, false},
        {"the same build signed with another key", false, true, false},
        {"the same build and key, another key on the camera than the updater's", false, true, true},
    };
    const fixtures::Bytes migrated = spi.Image();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app = heldApp;
        spi.Poke(0, migrated.data(), migrated.size());
        if (c.anotherBuild) AnotherBuild();
        if (c.cameraKeepsTheOtherKey) {
            const KeyBlock block = OtherKey().keyBlock();
            spi.Poke(kKeyBlockAddress, block.bytes, sizeof(block.bytes));
            const fixtures::Signature data = OtherKey().sign(fixtures::DataDigest(app));
            const fixtures::Signature code = OtherKey().sign(fixtures::CodeDigest(app));
            spi.Poke(0xA7000, data.data(), data.size());
            spi.Poke(0xA7100, code.data(), code.size());
        }
        Save(c.anotherKey ? &OtherKey() : nullptr);
        const ProcessResult r = Sim({"-p", "fw", "-confirmed"});
        EXPECT_EQ(r.exitStatus, 251) << r.output;
        EXPECT_TRUE(Contains(r.output, kNotNewer)) << r.output;
        EXPECT_FALSE(Contains(r.output, "interrupted")) << r.output;
        EXPECT_FALSE(Contains(r.output, "error 9")) << r.output;
        EXPECT_TRUE(NothingWritten());
    }
}

// A forced update to another build of the same version, cut after the partition's last page and
// before the signature sector: the camera runs the new build under the old build's signatures.
// The plain run finishes the update.
TEST_F(OtherBuildTest, AForcedUpdateCutBeforeItsSignaturesIsFinishedByThePlainRerun) {
    AnotherBuild();
    Save();
    ASSERT_TRUE(spi.Save(pristine));
    const std::vector<std::string> forced = {"-p", "fw", "-confirmed", "-force"};
    ASSERT_EQ(Sim(forced).exitStatus, 0);
    uncut = SavedSpi();
    writes = Writes();

    CutRun(Through("erase", 0xA7000) - 1, forced);
    const fixtures::Bytes cut = SavedSpi();
    EXPECT_TRUE(std::equal(uncut.begin(), uncut.begin() + 0x50000, cut.begin()));
    EXPECT_FALSE(
        std::equal(uncut.begin() + 0xA7000, uncut.begin() + 0xA7200, cut.begin() + 0xA7000));
    const ProcessResult r = Sim({"-p", "fw", "-confirmed"});
    EXPECT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_TRUE(Contains(r.output, "Current Firmware Revision is: 1.0.70.30\n")) << r.output;
    EXPECT_TRUE(Contains(
        r.output,
        "\nThe firmware update on the device was interrupted: its signatures are missing.\n"))
        << r.output;
    EXPECT_TRUE(Contains(r.output, "\nFirmware update succeeded.\n")) << r.output;
    EXPECT_TRUE(SavedSpi() == uncut);
}

}  // namespace
}  // namespace flashkit_test
