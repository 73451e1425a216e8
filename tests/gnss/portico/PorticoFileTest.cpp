// The one open of the daemon's regular files: it never waits on what lies at the path, opens
// nothing but a regular file, leaves the descriptor blocking and closed on exec, and follows a
// link only when the caller allows it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "PorticoFile.h"

namespace {

class PorticoOpenRegular : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qxopenreg.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string m_dir;
};

TEST_F(PorticoOpenRegular, OpensOnlyARegularFileAndNeverWaits) {
    const std::string file = m_dir + "/file";
    const std::string fifo = m_dir + "/fifo";
    const std::string link = m_dir + "/link";
    const std::string linkToFifo = m_dir + "/linkToFifo";
    const std::string dir = m_dir + "/dir";
    const int made = open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(made, 0);
    ASSERT_EQ(write(made, "abc", 3), 3);
    close(made);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // no writer, no reader: a plain open would wait
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    ASSERT_EQ(symlink(fifo.c_str(), linkToFifo.c_str()), 0);
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);

    const struct Case {
        const char* what;
        std::string path;
        int flags;
        int error;  // 0: opened
    } cases[] = {
        {"regular file, read", file, O_RDONLY, 0},
        {"regular file, write", file, O_WRONLY, 0},
        {"regular file made", m_dir + "/new", O_RDWR | O_CREAT | O_EXCL, 0},
        {"FIFO without a writer, read", fifo, O_RDONLY, EINVAL},
        // A FIFO without a reader refuses a non-blocking write open itself.
        {"FIFO without a reader, write", fifo, O_WRONLY, ENXIO},
        {"FIFO, read and write", fifo, O_RDWR, EINVAL},
        {"link to a FIFO, followed", linkToFifo, O_RDONLY, EINVAL},
        {"directory", dir, O_RDONLY, EINVAL},
        {"/dev/null", "/dev/null", O_RDWR, EINVAL},
        {"link to a file, followed", link, O_RDONLY, 0},
        {"link to a file, O_NOFOLLOW", link, O_RDONLY | O_NOFOLLOW, ELOOP},
        {"missing file", m_dir + "/missing", O_RDONLY, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errno = 0;
        const int fd = portico_OpenRegular(c.path.c_str(), c.flags, 0600);
        if (c.error != 0) {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(errno, c.error);
            if (fd >= 0) close(fd);
            continue;
        }
        ASSERT_GE(fd, 0) << strerror(errno);
        const int fl = fcntl(fd, F_GETFL);
        EXPECT_EQ(fl & O_NONBLOCK, 0) << "left non-blocking";
        EXPECT_EQ(fl & O_ACCMODE, c.flags & O_ACCMODE);
        EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "kept across exec";
        struct stat st;
        ASSERT_EQ(fstat(fd, &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        close(fd);
    }
    EXPECT_EQ(portico_OpenRegular(nullptr, O_RDONLY, 0), -1);
    EXPECT_EQ(errno, EINVAL);
}

}  // namespace
