// The NV and calibration directories: created usable by the daemon's user and group, kept when a
// new one cannot be made current.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TraceCapture.h"
#include "gnm12NvDir.h"

namespace {

class GnmNvDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/gnm-nvdir.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        m_oldMask = umask(0117);  // the daemon's
    }
    void TearDown() override {
        umask(m_oldMask);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    bool Traced(const std::string& t) const {
        for (const auto& l : m_trace.texts(LBS_OSA_TRACE_MOD_GNM))
            if (l == t) return true;
        return false;
    }
    qxtest::TraceCapture m_trace;
    std::string m_root;
    mode_t m_oldMask = 0;
};

TEST_F(GnmNvDirTest, ANewDirectoryIsCreatedSearchableAndMadeCurrent) {
    const std::string dir = m_root + "/nv";
    Gnm12_00SetNVDir(dir.c_str(), uint32_t(dir.size()));
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0770u);
    EXPECT_TRUE(Traced("NV Store Folder created : " + dir));
    char out[GNM_NV_DIR_LEN];
    Gnm12_01GetNVDir(out);
    EXPECT_EQ(std::string(out), dir);

    Gnm12_00SetNVDir(dir.c_str(), uint32_t(dir.size()));
    EXPECT_TRUE(Traced("NV Store Folder Already exists : " + dir));
}

TEST_F(GnmNvDirTest, ADirectoryThatCannotBeUsedLeavesTheCurrentOne) {
    const std::string good = m_root + "/calib";
    Gnm12_02SetCalibDir(good.c_str(), uint32_t(good.size()));
    const std::string orphan = m_root + "/missing/calib";
    Gnm12_02SetCalibDir(orphan.c_str(), uint32_t(orphan.size()));
    EXPECT_TRUE(Traced("Calib Folder Path Not Found : " + orphan));
    const std::string tooLong = m_root + "/" + std::string(243 - m_root.size(), 'x');
    ASSERT_EQ(tooLong.size(), 244u);
    Gnm12_02SetCalibDir(tooLong.c_str(), uint32_t(tooLong.size()));
    Gnm12_02SetCalibDir(nullptr, 5);
    Gnm12_02SetCalibDir(good.c_str(), 0);
    char out[GNM_NV_DIR_LEN];
    Gnm12_03GetCalibDir(out);
    EXPECT_EQ(std::string(out), good);
}

}  // namespace

// Made before the daemon gives up root, a directory must stay usable by the daemon's user.
TEST_F(GnmNvDirTest, ADirectoryMadeAsRootBelongsToTheOwnerOfTheOneItIsMadeIn) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hand a directory over";
    ASSERT_EQ(chown(m_root.c_str(), 1001, 1002), 0);
    const std::string dir = m_root + "/nv";
    Gnm12_00SetNVDir(dir.c_str(), uint32_t(dir.size()));
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1001u);
    EXPECT_EQ(st.st_gid, 1002u);
    EXPECT_EQ(st.st_mode & 0777, 0770u);
}
