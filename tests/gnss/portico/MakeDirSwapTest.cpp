// A directory the daemon makes is changed only through its own descriptor: a link swapped in
// for it between the mkdir and the setting of its mode leaves what the link leads to as it was.
// The swap is made inside mkdir itself (this program's own mkdir, which every maker linked here
// calls), so that it lands in the window every time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "LsimTraces.h"
#include "PorticoDaemonUser.h"
#include "cbrp03Utils.h"
#include "gnm12NvDir.h"

namespace {

// When not empty: the next directory made is replaced at once by a link to this path.
std::string s_SwapTo;

}  // namespace

extern "C" int mkdir(const char* path, mode_t mode) {
    const int made = int(syscall(SYS_mkdirat, AT_FDCWD, path, mode));
    if (made == 0 && !s_SwapTo.empty()) {
        const int saved = errno;
        // What a racer who can write the parent does.
        if (rmdir(path) != 0 || symlink(s_SwapTo.c_str(), path) != 0) abort();
        s_SwapTo.clear();
        errno = saved;
    }
    return made;
}

namespace {

TEST(MakeDirForDaemon, ALinkSwappedInAfterTheMkdirLeavesItsTargetAlone) {
    char tmpl[] = "/tmp/qxmkdirswap.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string root = tmpl;
    const std::string target = root + "/secret";
    lsimtest::LsimTraces traces;  // the makers trace

    const struct Maker {
        const char* what;
        std::function<void(const std::string&)> make;
    } makers[] = {
        {"portico_MakeDirForDaemon",
         [](const std::string& p) { portico_MakeDirForDaemon(p.c_str()); }},
        {"cbrp03_11CheckNVDir", [](const std::string& p) { cbrp03_11CheckNVDir(p.c_str()); }},
        {"Gnm12_00SetNVDir",
         [](const std::string& p) { Gnm12_00SetNVDir(p.c_str(), uint32_t(p.size())); }},
        {"Gnm12_02SetCalibDir",
         [](const std::string& p) { Gnm12_02SetCalibDir(p.c_str(), uint32_t(p.size())); }},
    };
    int n = 0;
    for (const Maker& m : makers) {
        SCOPED_TRACE(m.what);
        unlink(target.c_str());
        const int fd = open(target.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        close(fd);
        ASSERT_EQ(chmod(target.c_str(), 0600), 0);
        struct stat before;
        ASSERT_EQ(stat(target.c_str(), &before), 0);

        const std::string dir = root + "/dir" + std::to_string(++n);
        s_SwapTo = target;
        m.make(dir);
        ASSERT_TRUE(s_SwapTo.empty()) << "no directory was made";

        struct stat after, at;
        ASSERT_EQ(stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, 0600u) << "the target's mode changed";
        EXPECT_EQ(after.st_uid, before.st_uid) << "the target was handed over";
        EXPECT_EQ(after.st_gid, before.st_gid);
        ASSERT_EQ(lstat(dir.c_str(), &at), 0);
        EXPECT_TRUE(S_ISLNK(at.st_mode)) << "the link itself is left in place";
    }
    s_SwapTo.clear();
    std::filesystem::remove_all(root);
}

}  // namespace
