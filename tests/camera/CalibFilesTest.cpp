// Calibration block files and TCSV text dumps.
#include <dirent.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "CalibFixtures.h"
#include "QXCalibFiles.h"

using namespace calibtest;

namespace {

class CalibFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qxcalibXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    // Removes the whole tree, also what a failed test left behind.
    void TearDown() override {
        nftw(
            m_dir.c_str(), [](const char* p, const struct stat*, int, FTW*) { return remove(p); },
            8, FTW_DEPTH | FTW_PHYS);
    }
    std::string path(const char* name) const { return m_dir + "/" + name; }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(m_dir.c_str())) {
            while (dirent* e = readdir(d)) {
                if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.push_back(e->d_name);
            }
            closedir(d);
        }
        return names;
    }
    void writeFile(const std::string& p, const uint8_t* data, size_t n) {
        FILE* f = fopen(p.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(fwrite(data, 1, n, f), n);
        fclose(f);
    }
    static long sizeOf(const std::string& p) {
        struct stat st;
        return stat(p.c_str(), &st) == 0 ? long(st.st_size) : -1;
    }

    std::string m_dir;
};

// The first field of a TCSV line: the name without its padding.
std::string nameOf(const std::string& line) {
    std::string name = line.substr(0, line.find(','));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

size_t valuesIn(const std::string& line) {
    return size_t(std::count(line.begin(), line.end(), ','));
}

// Names of a TCSV file with the number of values each line carries, built from the layout.
std::vector<std::pair<std::string, size_t>> expectedTcsv(bool rows) {
    std::vector<std::pair<std::string, size_t>> e;
    auto add = [&e](const std::string& n, size_t count = 1) { e.emplace_back(n, count); };
    for (const char* n :
         {"versionNumber", "numIntrinsicsRight", "numIntrinsicsThird", "numIntrinsicsPlatform",
          "numRectifiedModesLR", "numRectifiedModesThird", "numRectifiedModesPlatform"}) {
        add(n);
    }
    const char* raw[] = {"_fx",  "_fy",  "_px",  "_py", "_k_0", "_k_1",
                         "_k_2", "_k_3", "_k_4", "_w",  "_h"};
    for (const char* s : raw) add(std::string("intrinsicsLeft") + s);
    const std::pair<const char*, int> arrays[] = {
        {"intrinsicsRight", 2}, {"intrinsicsThird", 3}, {"intrinsicsPlatform", 4}};
    for (const auto& [name, sets] : arrays) {
        if (rows) {
            for (const char* s : raw) add(std::string(name) + s, sets);
        } else {
            for (int i = 0; i < sets; ++i) {
                for (const char* s : raw) add(std::string(name) + "_" + std::to_string(i) + s);
            }
        }
    }
    const char* rect[] = {"_rfx", "_rfy", "_rpx", "_rpy", "_rw", "_rh"};
    auto modes = [&](const std::string& prefix, int sets, int perSet) {
        for (int s = 0; s < sets; ++s) {
            const std::string base = prefix + "_" + std::to_string(s);
            if (rows) {
                for (const char* r : rect) add(base + r, perSet);
            } else {
                for (int m = 0; m < perSet; ++m) {
                    for (const char* r : rect) add(base + "_" + std::to_string(m) + r);
                }
            }
        }
    };
    modes("modesLR", 2, 4);
    for (int j = 0; j < 2; ++j) modes("modesThird_" + std::to_string(j), 3, 3);
    for (int j = 0; j < 2; ++j) modes("modesPlatform_" + std::to_string(j), 4, 1);
    auto values = [&](const std::string& name, int n) {
        if (rows) {
            add(name, n);
        } else {
            for (int i = 0; i < n; ++i) add(name + "_" + std::to_string(i));
        }
    };
    for (const char* r : {"Rleft", "Rright", "Rthird", "Rplatform"}) {
        for (int j = 0; j < 2; ++j) values(std::string(r) + "_" + std::to_string(j), 9);
    }
    add("B_0");
    add("B_1");
    for (const char* t : {"T", "Tplatform"}) {
        for (int j = 0; j < 2; ++j) values(std::string(t) + "_" + std::to_string(j), 3);
    }
    values("Rworld", 9);
    values("Tworld", 3);
    return e;
}

}  // namespace

TEST_F(CalibFilesTest, SavedBlockFileIs1664BytesAndLoadsBackUnchanged) {
    const QXCalibRectParameters c = validCalibration();
    const std::string p = path("calib.bin");
    ASSERT_TRUE(saveCalibRectParametersBin(c, p.c_str()));
    EXPECT_EQ(sizeOf(p), 1664);
    QXCalibRectParameters back;
    ASSERT_TRUE(loadCalibRectParametersBin(back, p.c_str()));
    EXPECT_EQ(std::memcmp(&back, &c, sizeof(c)), 0);
    EXPECT_EQ(entries(), std::vector<std::string>{"calib.bin"}) << "no temporary file left";
}

TEST_F(CalibFilesTest, ShortFileIsPaddedWithZerosAndEmptyOrMissingFilesAreReported) {
    std::vector<uint8_t> block(kCalibRegionBlockSize);
    int32_t length = 0;
    QXCalibRectParameters c = validCalibration();
    c.Tworld[2] = 5.0f;
    ASSERT_TRUE(serializeCalibRectParameters(c, block.data(), length));
    const std::string shortFile = path("short.bin");
    writeFile(shortFile, block.data(), 1000);
    QXCalibRectParameters p;
    ASSERT_TRUE(loadCalibRectParametersBin(p, shortFile.c_str()));
    EXPECT_EQ(p.intrinsicsLeft.fx, 600.0f) << "read from the file";
    EXPECT_EQ(p.Tworld[2], 0.0f) << "behind the end of the file";

    const std::string empty = path("empty.bin");
    writeFile(empty, block.data(), 0);
    EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(loadCalibRectParametersBin(p, empty.c_str())); }),
              "loadCalibRectParametersBin(): No data read from '" + empty + "'\n");
    QXCalibRectParametersV0 v0;
    EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(loadCalibRectParametersBinV0(v0, empty.c_str())); }),
              "loadCalibRectParametersBinV0(): No data read from '" + empty + "'\n");
    const std::string missing = path("missing.bin");
    EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(loadCalibRectParametersBin(p, missing.c_str())); }),
              "loadCalibRectParametersBin(): Can't open '" + missing + "'\n");
    EXPECT_FALSE(loadCalibRectParametersBin(p, nullptr));
    EXPECT_FALSE(loadCalibRectParametersBinV0(v0, nullptr));
    EXPECT_FALSE(saveCalibRectParametersBin(c, nullptr));
    EXPECT_FALSE(saveCalibRectParametersTCSV(c, nullptr, true));
}

TEST_F(CalibFilesTest, VersionZeroFileIsReadWithoutConversion) {
    BigEndianBlock b(kCalibBlockSizeV0);
    b.u16(4, 2);
    b.f32(12, 321.5f);
    b.f64(12 + 64 + 16, 0.125);  // k[0] of the first right set
    const std::string p = path("v0.bin");
    writeFile(p, b.bytes.data(), b.bytes.size());
    QXCalibRectParametersV0 v0;
    ASSERT_TRUE(loadCalibRectParametersBinV0(v0, p.c_str()));
    EXPECT_EQ(v0.versionNumber, 0u);
    EXPECT_EQ(v0.numIntrinsicsRight, 2);
    EXPECT_EQ(v0.intrinsicsLeft.fx, 321.5f);
    EXPECT_EQ(v0.intrinsicsRight[0].k[0], 0.125);

    const std::string v2 = path("v2.bin");
    ASSERT_TRUE(saveCalibRectParametersBin(validCalibration(), v2.c_str()));
    EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(loadCalibRectParametersBinV0(v0, v2.c_str())); }),
              "loadCalibRectParametersMemV0(): version number is 0x00000002. It should be "
              "0x00000000\n");
}

// The two writers, for tests that hold for both.
struct Writer {
    const char* name;
    bool (*save)(const char* path);
    // What a file written by it looks like, read back through path.
    void (*expectWritten)(const std::string& path);
};

const Writer kWriters[] = {
    {"saveCalibRectParametersBin",
     [](const char* p) { return saveCalibRectParametersBin(validCalibration(), p); },
     [](const std::string& p) {
         struct stat st;
         ASSERT_EQ(stat(p.c_str(), &st), 0) << p;
         EXPECT_EQ(st.st_size, 1664) << p;
         QXCalibRectParameters back;
         ASSERT_TRUE(loadCalibRectParametersBin(back, p.c_str())) << p;
         const QXCalibRectParameters c = validCalibration();
         EXPECT_EQ(std::memcmp(&back, &c, sizeof(c)), 0) << p;
     }},
    {"saveCalibRectParametersTCSV",
     [](const char* p) { return saveCalibRectParametersTCSV(validCalibration(), p, true); },
     [](const std::string& p) {
         const auto lines = readLines(p);
         ASSERT_EQ(lines.size(), 163u) << p;
         size_t bytes = 0;
         for (const auto& line : lines) bytes += line.size();
         struct stat st;
         ASSERT_EQ(stat(p.c_str(), &st), 0) << p;
         EXPECT_EQ(size_t(st.st_size), bytes) << p << ": nothing after the last line";
         EXPECT_EQ(lines[0], "versionNumber            ,  2                \n") << p;
     }},
};

// Creates a device node beside the other files; false when this process may not.
bool makeDevice(const std::string& p, unsigned major, unsigned minor) {
    return mknod(p.c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0;
}

TEST_F(CalibFilesTest, FailuresAreReported) {
    const std::string noDir = path("sub/none/calib.bin");
    const std::string dir = path("sub");
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    for (const Writer& w : kWriters) {
        const std::string prefix = std::string(w.name) + "(): ";
        EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(w.save(noDir.c_str())); }),
                  prefix + "Can't open '" + noDir + "'\n");
        EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(w.save(dir.c_str())); }),
                  prefix + "Can't open '" + dir + "'\n");
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"sub"});
}

TEST_F(CalibFilesTest, SavingOverAFileReplacesAllOfIt) {
    const std::string p = path("calib.bin");
    const std::vector<uint8_t> junk(3000, 0xA5);
    for (const Writer& w : kWriters) {
        writeFile(p, junk.data(), junk.size());
        ASSERT_TRUE(w.save(p.c_str())) << w.name;
        w.expectWritten(p);
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"calib.bin"}) << "nothing written beside it";
}

// The named path is written where it is: a link keeps pointing at its target, which gets the
// data.
TEST_F(CalibFilesTest, WritesFollowLinks) {
    const std::string target = path("target");
    const std::string link = path("link");
    ASSERT_EQ(symlink("target", link.c_str()), 0);
    const std::vector<uint8_t> junk(3000, 0xA5);
    for (const Writer& w : kWriters) {
        writeFile(target, junk.data(), junk.size());
        ASSERT_TRUE(w.save(link.c_str())) << w.name;
        struct stat st;
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << w.name;
        w.expectWritten(target);
    }
}

// A device stays the device, and one that takes no data fails the save.
TEST_F(CalibFilesTest, DevicesStayDevices) {
    const std::string null = path("null");
    const std::string full = path("full");  // writes fail with "no space left"
    if (!makeDevice(null, 1, 3) || !makeDevice(full, 1, 7)) {
        GTEST_SKIP() << "no device node could be made here (needs root)";
    }
    for (const Writer& w : kWriters) {
        EXPECT_TRUE(w.save(null.c_str())) << w.name;
        // The block goes out when the stream is flushed on close; the text is longer than the
        // stream's buffer, so a line write fails first, which has no message of its own.
        const std::string closeFailed = std::string(w.name) + "(): Can't close '" + full + "'\n";
        const std::string out = stdoutOf([&] { EXPECT_FALSE(w.save(full.c_str())) << w.name; });
        if (w.save == kWriters[0].save) {
            EXPECT_EQ(out, closeFailed);
        } else {
            EXPECT_TRUE(out.empty() || out == closeFailed) << out;
        }
        for (const auto& [node, minor] : {std::pair{null, 3u}, std::pair{full, 7u}}) {
            struct stat st;
            ASSERT_EQ(lstat(node.c_str(), &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode)) << w.name << " " << node;
            EXPECT_EQ(st.st_rdev, makedev(1, minor)) << w.name << " " << node;
        }
    }
}

// Writing a file needs the right to write the file, not its directory.
TEST_F(CalibFilesTest, AWritableFileInALockedDirectoryIsWritten) {
    const std::string dir = path("sub");
    const std::string p = path("sub/calib");
    ASSERT_EQ(chmod(m_dir.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    writeFile(p, nullptr, 0);
    ASSERT_EQ(chmod(p.c_str(), 0666), 0);
    for (const Writer& w : kWriters) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Root may write any directory: the writer runs as nobody then. Anyone else locks
            // the directory they own.
            if (geteuid() == 0) {
                if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
            } else if (chmod(dir.c_str(), 0555) != 0) {
                _exit(3);
            }
            _exit(w.save(p.c_str()) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        chmod(dir.c_str(), 0755);
        ASSERT_TRUE(WIFEXITED(status)) << w.name;
        ASSERT_EQ(WEXITSTATUS(status), 0) << w.name;
        w.expectWritten(p);
    }
}

TEST_F(CalibFilesTest, TcsvFilesHaveEveryNameInOrderInBothModes) {
    for (bool rows : {false, true}) {
        const std::string p = path(rows ? "rows.tcsv" : "lines.tcsv");
        ASSERT_TRUE(saveCalibRectParametersTCSV(validCalibration(), p.c_str(), rows));
        const std::vector<std::string> lines = readLines(p);
        const auto expected = expectedTcsv(rows);
        ASSERT_EQ(lines.size(), rows ? 163u : 419u);
        ASSERT_EQ(lines.size(), expected.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(nameOf(lines[i]), expected[i].first) << "line " << i + 1;
            EXPECT_EQ(valuesIn(lines[i]), expected[i].second) << lines[i];
            EXPECT_EQ(lines[i].back(), '\n');
        }
    }
}

TEST_F(CalibFilesTest, TcsvLinesHaveTheirExactForms) {
    QXCalibRectParameters c = validCalibration();
    c.B[0] = -58.81234f;
    c.intrinsicsLeft.w = 4000000000u;  // above the range of a signed int
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(c.Rworld, identity, sizeof(identity));
    const std::string lp = path("lines.tcsv");
    const std::string rp = path("rows.tcsv");
    ASSERT_TRUE(saveCalibRectParametersTCSV(c, lp.c_str(), false));
    ASSERT_TRUE(saveCalibRectParametersTCSV(c, rp.c_str(), true));
    const auto lines = readLines(lp);
    const auto rows = readLines(rp);
    ASSERT_EQ(lines.size(), 419u);
    ASSERT_EQ(rows.size(), 163u);

    const std::string first = "versionNumber            ,  2                \n";
    EXPECT_EQ(lines[0], first);
    EXPECT_EQ(rows[0], first);
    EXPECT_EQ(lines[6], "numRectifiedModesPlatform,  0                \n");
    EXPECT_EQ(lines[7], "intrinsicsLeft_fx        ,  600              \n");
    EXPECT_EQ(lines[8 + 8], "intrinsicsLeft_w         ,  4000000000       \n");
    auto find = [](const std::vector<std::string>& in, const std::string& name) {
        for (const auto& l : in) {
            if (nameOf(l) == name) return l;
        }
        return std::string();
    };
    // Ten significant digits of the float widened to double: -58.81234f is -58.8123397827...
    EXPECT_EQ(find(lines, "B_0"), "B_0                      , -58.81233978      \n");
    EXPECT_EQ(find(rows, "B_0"), find(lines, "B_0"));
    EXPECT_EQ(
        find(rows, "Rworld"),
        "Rworld                   ,  1                ,  0                ,  0                "
        ",  0                ,  1                ,  0                ,  0                ,  0 "
        "               ,  1                \n");
    EXPECT_EQ(find(rows, "intrinsicsRight_w"),
              "intrinsicsRight_w        ,  1280             ,  0                \n");
    EXPECT_EQ(find(lines, "modesLR_0_0_rpx"), "modesLR_0_0_rpx          ,  320              \n");
}

TEST(CalibDump, DumpFloatValuePrintsLabelPointerAndValue) {
    const uint8_t bytes[4] = {0x3F, 0xC0, 0x00, 0x00};
    char expected[128];
    snprintf(expected, sizeof(expected), "fx  %p : 1.500000\n", static_cast<const void*>(bytes));
    EXPECT_EQ(stdoutOf([&] { dumpFloatValue("fx", bytes); }), expected);
    EXPECT_EQ(stdoutOf([&] { dumpFloatValue(nullptr, bytes); }), "");
}
