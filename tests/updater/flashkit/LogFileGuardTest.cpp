// The log file held across the logging library's own open: what may lie at the name, and what
// counts as the name no longer leading to the held file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "FlashkitProcess.h"
#include "LogFileGuard.h"

namespace {

using flashkit_test::ScratchDirectory;

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Descriptors the plants keep open for the length of one case.
struct Held {
    std::vector<int> fds;
    ~Held() {
        for (int fd : fds) close(fd);
    }
};

struct Plant {
    const char* name;
    std::function<void(const std::string& path, const std::string& dir, Held& held)> make;
    LogFileGuard::Prepared expected;
    // Checks that whatever was there stays as it was.
    std::function<void(const std::string& path, const std::string& dir)> untouched;
};

TEST(LogFileGuard, OnlyARegularFileAtTheNameIsHeld) {
    using P = LogFileGuard::Prepared;
    const std::vector<Plant> plants = {
        {"nothing", [](const std::string&, const std::string&, Held&) {}, P::File, nullptr},
        {"a regular file",
         [](const std::string& path, const std::string&, Held&) { WriteText(path, "earlier\n"); },
         P::File,
         [](const std::string& path, const std::string&) {
             EXPECT_EQ(ReadText(path), "earlier\n");
         }},
        {"a link to a file",
         [](const std::string& path, const std::string& dir, Held&) {
             WriteText(dir + "/victim", "victim\n");
             ASSERT_EQ(symlink((dir + "/victim").c_str(), path.c_str()), 0);
         },
         P::NotAFile,
         [](const std::string&, const std::string& dir) {
             EXPECT_EQ(ReadText(dir + "/victim"), "victim\n");
         }},
        {"a link to nothing",
         [](const std::string& path, const std::string& dir, Held&) {
             ASSERT_EQ(symlink((dir + "/victim").c_str(), path.c_str()), 0);
         },
         P::NotAFile,
         [](const std::string&, const std::string& dir) {
             EXPECT_FALSE(std::filesystem::exists(dir + "/victim"));
         }},
        // Opening it blocking would wait for a reader for ever.
        {"a FIFO nobody reads",
         [](const std::string& path, const std::string&, Held&) {
             ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
         },
         P::NotAFile, nullptr},
        {"a FIFO with a reader",
         [](const std::string& path, const std::string&, Held& held) {
             ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
             const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
             ASSERT_GE(reader, 0);
             held.fds.push_back(reader);
         },
         P::NotAFile, nullptr},
        {"a directory",
         [](const std::string& path, const std::string&, Held&) {
             ASSERT_TRUE(std::filesystem::create_directory(path));
         },
         P::NotAFile, nullptr},
        {"a socket",
         [](const std::string& path, const std::string&, Held& held) {
             const int s = socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_GE(s, 0);
             held.fds.push_back(s);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(path.size(), sizeof(address.sun_path));
             std::memcpy(address.sun_path, path.c_str(), path.size());
             ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
             ASSERT_EQ(listen(s, 1), 0);
         },
         P::NotAFile, nullptr},
    };
    for (const Plant& plant : plants) {
        SCOPED_TRACE(plant.name);
        ScratchDirectory dir;
        const std::string path = dir.path() + "/20261211_140309.log";
        Held held;
        plant.make(path, dir.path(), held);
        if (HasFatalFailure()) return;
        LogFileGuard guard;
        EXPECT_EQ(guard.Prepare(path.c_str()), plant.expected);
        if (plant.expected == P::File) {
            struct stat st;
            ASSERT_EQ(lstat(path.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_TRUE(guard.StillLeadsToTheFile(path.c_str()));
        }
        if (plant.untouched) plant.untouched(path, dir.path());
    }
}

TEST(LogFileGuard, MissingDirectoriesAreMadeAndOtherFailuresAreLeftToTheLogger) {
    ScratchDirectory dir;
    const std::string deep = dir.path() + "/a/b/20261211_140309.log";
    LogFileGuard made;
    EXPECT_EQ(made.Prepare(deep.c_str()), LogFileGuard::Prepared::File);
    EXPECT_TRUE(std::filesystem::is_regular_file(deep));

    // A directory that cannot be made: nothing is held, and nothing is there to check.
    WriteText(dir.path() + "/plain", "");
    const std::string blocked = dir.path() + "/plain/sub/20261211_140309.log";
    LogFileGuard failed;
    EXPECT_EQ(failed.Prepare(blocked.c_str()), LogFileGuard::Prepared::Failed);
    EXPECT_TRUE(failed.StillLeadsToTheFile(blocked.c_str()));
}

struct Swap {
    const char* name;
    // Changes what lies at path after the guard opened it.
    std::function<void(const std::string& path, const std::string& dir)> change;
    bool stillTheFile;
};

TEST(LogFileGuard, ANameThatNoLongerLeadsToTheHeldFileIsCaught) {
    const std::vector<Swap> swaps = {
        {"unchanged", [](const std::string&, const std::string&) {}, true},
        {"written to", [](const std::string& path, const std::string&) { WriteText(path, "x"); },
         true},
        {"a link to the held file renamed over it",
         [](const std::string& path, const std::string& dir) {
             ASSERT_EQ(rename(path.c_str(), (dir + "/moved.log").c_str()), 0);
             ASSERT_EQ(symlink((dir + "/moved.log").c_str(), (dir + "/link").c_str()), 0);
             ASSERT_EQ(rename((dir + "/link").c_str(), path.c_str()), 0);
         },
         false},
        {"a link to another file renamed over it",
         [](const std::string& path, const std::string& dir) {
             WriteText(dir + "/victim", "");
             ASSERT_EQ(symlink((dir + "/victim").c_str(), (dir + "/link").c_str()), 0);
             ASSERT_EQ(rename((dir + "/link").c_str(), path.c_str()), 0);
         },
         false},
        {"another regular file renamed over it",
         [](const std::string& path, const std::string& dir) {
             WriteText(dir + "/other", "");
             ASSERT_EQ(rename((dir + "/other").c_str(), path.c_str()), 0);
         },
         false},
        {"removed", [](const std::string& path, const std::string&) { unlink(path.c_str()); },
         false},
        {"removed and made anew",
         [](const std::string& path, const std::string&) {
             ASSERT_EQ(unlink(path.c_str()), 0);
             WriteText(path, "");
         },
         false},
        {"a FIFO in its place",
         [](const std::string& path, const std::string&) {
             ASSERT_EQ(unlink(path.c_str()), 0);
             ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
         },
         false},
    };
    for (const Swap& swap : swaps) {
        SCOPED_TRACE(swap.name);
        ScratchDirectory dir;
        const std::string path = dir.path() + "/20261211_140309.log";
        LogFileGuard guard;
        ASSERT_EQ(guard.Prepare(path.c_str()), LogFileGuard::Prepared::File);
        swap.change(path, dir.path());
        if (HasFatalFailure()) return;
        EXPECT_EQ(guard.StillLeadsToTheFile(path.c_str()), swap.stillTheFile);
    }
}

}  // namespace
