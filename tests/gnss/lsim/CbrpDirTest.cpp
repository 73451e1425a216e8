// Where the cell-ID database keeps its file: in the directory it is given when that directory is
// accepted and the file's path fits in 259 characters, else in "/var/log/gnss" (a tmpfs of the
// test's private mount namespace, so that the machine's own directory is never touched).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "GnssSandbox.h"
#include "LsimTraces.h"
#include "NamespaceRequirement.h"
#include "cbrp01Api.h"

namespace {

const std::string kDefaultFile = "/var/log/gnss/GNSSCbrp.bin";
const std::string kBase = "/var/log/cbrpdir";
// "/GNSSCbrp.bin"
constexpr size_t kNameLen = 13;

// A directory under kBase whose name makes the whole text `len` characters long.
std::string DirOfLength(size_t len) {
    return kBase + "/" + std::string(len - kBase.size() - 1, 'd');
}

off_t SizeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

class CbrpDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!gnsssim::EnterGnssSandbox(&why))
            QX_NAMESPACE_UNAVAILABLE("cell-ID database directory tests skipped: " + why);
        std::error_code ec;
        std::filesystem::remove_all(kBase, ec);
        std::filesystem::remove(kDefaultFile, ec);
        ASSERT_EQ(0, mkdir(kBase.c_str(), 0700));
    }
    void TearDown() override {
        cbrp_DeInit();
        std::error_code ec;
        std::filesystem::remove_all(kBase, ec);
        std::filesystem::remove(kDefaultFile, ec);
    }
    lsimtest::LsimTraces traces;
};

TEST_F(CbrpDirTest, FileGoesToTheGivenDirectoryOnlyWhenItIsAcceptedAndThePathFits) {
    const struct {
        const char* what;
        std::string dir;
        bool used;
    } cases[] = {
        {"path of 259 characters", DirOfLength(259 - kNameLen), true},
        {"path of 260 characters", DirOfLength(260 - kNameLen), false},
        {"missing parent", kBase + "/none/nv", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cbrp_DeInit();
        std::error_code ec;
        std::filesystem::remove(kDefaultFile, ec);
        const CbrpInitParams p{c.dir.c_str(), 0};
        ASSERT_EQ(0, cbrp_Init(&p));
        // Records 1 to 11: the built-in countries.
        const std::string file = c.dir + "/GNSSCbrp.bin";
        if (c.used) {
            EXPECT_EQ(308, SizeOf(file));
            EXPECT_EQ(-1, SizeOf(kDefaultFile));
        } else {
            EXPECT_EQ(308, SizeOf(kDefaultFile));
            EXPECT_FALSE(std::filesystem::exists(c.dir)) << "a refused directory is not made";
        }
    }
    EXPECT_TRUE(
        traces.lsim("CBRP:cbrp03_11CheckNVDir: Folder Path Not Found : " + kBase + "/none/nv"));
}

}  // namespace
