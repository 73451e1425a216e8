// The configuration at a chip start, with the real chip link and the simulated chip: the files a
// fresh start writes, and the configuration frames the chip receives for what the files hold.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "GnmBringUpFixture.h"
#include "PorticoPlatform.h"
#include "SentFrames.h"

namespace gnmtest {
namespace {

constexpr unsigned kStartMs = 10000;
using Strings = std::vector<std::string>;

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

uint32_t Le32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
uint16_t Le16(const Bytes& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// The checksum word: NOT of the 32-bit sum of every byte before it.
uint32_t Checksum(const Bytes& b) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 4 < b.size(); ++i) sum += b[i];
    return ~sum;
}
void Seal(Bytes& b) {
    Put32(b, b.size() - 4, Checksum(b));
}
Bytes Blank(size_t size) {
    Bytes b(size, 0);
    memcpy(b.data(), "v.2.4.7", 7);
    return b;
}
std::string Text(const Bytes& b, size_t at) {
    return std::string(reinterpret_cast<const char*>(b.data() + at));
}

// Valid default-valued user file, as the defaults table gives it.
Bytes DefaultUserFile() {
    Bytes b = Blank(14292);
    Put32(b, 12, 0x818);
    Put32(b, 16, 0x7F);
    Put16(b, 22, 2);
    const uint8_t rows[30] = {1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0,
                              1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0};
    memcpy(b.data() + 32, rows, 30);
    Put32(b, 64, 0x3E);
    Put32(b, 68, 0x03);
    Put32(b, 72, 2);
    Put32(b, 76, 30);
    Put32(b, 80, 3600);
    Put32(b, 14268, 1);
    return b;
}

// The host's configuration and debug frames the chip received (not the chip link's own).
class ConfigBringUpTest : public GnmBringUpTest {
protected:
    std::vector<SentFrame> Frames() const { return SplitHostFrames(m_sim->dataBytes()); }
    // Waits for the frame that ends the start's configuration, the navigation parameters.
    std::vector<SentFrame> StartFrames() {
        EXPECT_TRUE(WaitState(a_GnmIdleState, kStartMs));
        for (int i = 0; i < 300; ++i) {
            const std::vector<SentFrame> f = Frames();
            if (std::any_of(f.begin(), f.end(),
                            [](const SentFrame& s) { return s.name() == "Cg"; }))
                return f;
            usleep(10000);
        }
        ADD_FAILURE() << "no navigation parameters reached the chip";
        return Frames();
    }
    static const SentFrame* Find(const std::vector<SentFrame>& f, const std::string& name) {
        for (const SentFrame& s : f)
            if (s.name() == name) return &s;
        return nullptr;
    }
};

TEST_F(ConfigBringUpTest, AFreshStartWritesEveryFileWithItsDefaults) {
    Chip(DefaultModel(ChipFamily::Brindle));
    Start();
    StartFrames();

    const Bytes ta = ReadFile("/etc/gnss/GNSSTA.cfg");
    EXPECT_EQ(ta, (Bytes{0x76, 0x2E, 0x32, 0x2E, 0x34, 0x2E, 0x37, 0, 0,    0,    0,    0,
                         2,    2,    2,    2,    2,    2,    2,    0, 0x54, 0xFE, 0xFF, 0xFF}));

    const Bytes user = ReadFile("/etc/gnss/GNSSUser.cfg");
    ASSERT_EQ(user.size(), 14292u);
    EXPECT_EQ(Le32(user, 14288), Checksum(user));
    EXPECT_EQ(user, [] {
        Bytes b = DefaultUserFile();
        Seal(b);
        return b;
    }());

    const Bytes p = ReadFile("/etc/gnss/GNSSPltf.cfg");
    ASSERT_EQ(p.size(), 1172u);
    EXPECT_EQ(Le32(p, 1168), Checksum(p));
    EXPECT_EQ(Text(p, 0), "v.2.4.7");
    EXPECT_EQ(Le32(p, 12), 0x13Fu);
    EXPECT_EQ(p[16], 0x04);
    EXPECT_EQ(Le16(p, 18), 0x0040);
    EXPECT_EQ(Le16(p, 20), 0x0050);
    EXPECT_EQ(Le16(p, 22), 0x0040);
    EXPECT_EQ(Le16(p, 24) | Le16(p, 26) | Le16(p, 28), 0);
    EXPECT_EQ(p[30], 0x07);
    EXPECT_EQ(Le16(p, 32), 0x0020);
    EXPECT_EQ(Le16(p, 34), 0x0230);
    EXPECT_EQ(Le16(p, 36), 0x0020);
    EXPECT_EQ(Le16(p, 38) | Le16(p, 40) | Le16(p, 42), 0);
    EXPECT_EQ(Le32(p, 44), 204800u);
    EXPECT_EQ(Text(p, 48), "/var/log/gnss");
    EXPECT_EQ(Text(p, 292), "/etc/gnss/nvm");
    EXPECT_EQ(Text(p, 536), m_trace->dir());
    EXPECT_EQ(Le32(p, 780), 0u);
    EXPECT_EQ(p[784], 0);
    EXPECT_EQ(Le32(p, 1024), 0u);
    EXPECT_EQ(Le32(p, 1028), 0u);
    EXPECT_TRUE(std::all_of(p.begin() + 1032, p.begin() + 1168, [](uint8_t c) { return c == 0; }));

    const Bytes log = ReadFile("/etc/gnss/GNSSLog.cfg");
    ASSERT_EQ(log.size(), 156u);
    EXPECT_EQ(Le32(log, 152), Checksum(log));
}

TEST_F(ConfigBringUpTest, AFenrix30StartsWithoutGalileo) {
    Chip(DefaultModel(ChipFamily::TesselPG2));  // sub-id 1: a Fenrix30
    Start();
    const std::vector<SentFrame> f = StartFrames();
    const Bytes user = ReadFile("/etc/gnss/GNSSUser.cfg");
    ASSERT_EQ(user.size(), 14292u);
    EXPECT_EQ(Bytes(user.begin() + 52, user.begin() + 57), Bytes(5, 0));
    EXPECT_EQ(Bytes(user.begin() + 57, user.begin() + 62), (Bytes{1, 1, 1, 0, 0}));
    EXPECT_EQ(Le32(user, 14288), Checksum(user));
    const SentFrame* cc = Find(f, "Cc");
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->head(4), (Bytes{1, 0, 0x75, 0}));
}

// What the files hold before the start, and what the chip then receives.
struct StartCase {
    const char* name;
    ChipFamily family;
    std::function<void()> files;
    std::function<void(const std::vector<SentFrame>&)> check;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class ConfigStartFramesTest : public ConfigBringUpTest,
                              public ::testing::WithParamInterface<StartCase> {};

TEST_P(ConfigStartFramesTest, FilesDecideTheConfigurationFrames) {
    const StartCase& c = GetParam();
    Chip(DefaultModel(c.family));
    c.files();
    Start();
    const std::vector<SentFrame> f = StartFrames();
    for (const SentFrame& s : f) EXPECT_TRUE(s.decoded) << s.name();
    c.check(f);
}

void UserFileWith(const std::function<void(Bytes&)>& change) {
    Bytes b = DefaultUserFile();
    change(b);
    Seal(b);
    WriteFile("/etc/gnss/GNSSUser.cfg", b);
}

const SentFrame& Only(const std::vector<SentFrame>& f, const std::string& name) {
    static const SentFrame none;
    const SentFrame* found = nullptr;
    size_t n = 0;
    for (const SentFrame& s : f)
        if (s.name() == name) {
            found = &s;
            ++n;
        }
    EXPECT_EQ(n, 1u) << name;
    return found != nullptr ? *found : none;
}

size_t CountOf(const std::vector<SentFrame>& f, const std::string& name) {
    return size_t(
        std::count_if(f.begin(), f.end(), [&](const SentFrame& s) { return s.name() == name; }));
}

Bytes TaFile(const Bytes& groups) {
    Bytes b = Blank(24);
    std::copy(groups.begin(), groups.end(), b.begin() + 12);
    Seal(b);
    return b;
}

// A trace file with every module as the trace service starts and the chip's modules changed.
Bytes LogFile(uint8_t chipDest, uint8_t chipSeverity, uint8_t meDest, uint8_t meSeverity) {
    Bytes b = Blank(156);
    const uint8_t chipModules[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (size_t m = 0; m < 22; ++m) {
        const size_t at = 18 + 6 * m;
        b[at] = LBS_OSA_DEST_FILE;
        Put16(b, at + 2, 64);
        b[at + 4] = m == LBS_OSA_TRACE_MOD_GNM ? 0x1F : 0x07;
        if (std::find(std::begin(chipModules), std::end(chipModules), m) != std::end(chipModules)) {
            b[at] = m == 4 ? meDest : chipDest;
            b[at + 4] = m == 4 ? meSeverity : chipSeverity;
        }
    }
    Seal(b);
    return b;
}

const StartCase kStartCases[] = {
    {"ColdStartFirstOnlyClearsPositionData", ChipFamily::Brindle,
     [] { UserFileWith([](Bytes& b) { Put16(b, 26, 1); }); },
     [](const std::vector<SentFrame>& f) {
         EXPECT_EQ(Only(f, "Ar").head(4), (Bytes{0x43, 0, 0, 0}));
         EXPECT_EQ(CountOf(f, "Cm"), 0u);
     }},
    {"ColdStartHotAlwaysIsChipMode5", ChipFamily::Brindle,
     [] { UserFileWith([](Bytes& b) { Put16(b, 26, 4); }); },
     [](const std::vector<SentFrame>& f) {
         EXPECT_EQ(Only(f, "Cm").head(4), (Bytes{1, 5, 0, 0}));
         EXPECT_EQ(CountOf(f, "Ar"), 0u);
     }},
    {"ColdStart9FromTheFileIsChipMode5", ChipFamily::Brindle,
     [] { UserFileWith([](Bytes& b) { Put16(b, 26, 9); }); },
     [](const std::vector<SentFrame>& f) {
         EXPECT_EQ(Only(f, "Cm").head(4), (Bytes{1, 5, 0, 0}));
     }},
    {"GalileoMsBasedOnly", ChipFamily::Brindle,
     [] {
         UserFileWith([](Bytes& b) {
             std::fill(b.begin() + 32, b.begin() + 62, 0);
             b[52 + 1] = 1;
         });
     },
     [](const std::vector<SentFrame>& f) {
         EXPECT_EQ(Only(f, "Cc").head(4), (Bytes{1, 0, 2, 0}));
     }},
    {"GalileoAutonomousOnly", ChipFamily::Brindle,
     [] {
         UserFileWith([](Bytes& b) {
             std::fill(b.begin() + 32, b.begin() + 62, 0);
             b[52] = 1;
         });
     },
     [](const std::vector<SentFrame>& f) {
         EXPECT_EQ(Only(f, "Cc").head(4), (Bytes{1, 0, 0, 0}));
     }},
    {"DefaultTaLevels", ChipFamily::Brindle, [] {},
     [](const std::vector<SentFrame>& f) {
         EXPECT_EQ(Only(f, "Dt").head(4), (Bytes{'S', 0, 0xFE, 0}));
         EXPECT_EQ(Only(f, "Da").head(13), (Bytes{'S', 2, 2, 2, 1, 1, 1, 1, 1, 2, 2, 2, 2}));
     }},
    {"AllTaGroupsOff", ChipFamily::Vanta88,
     [] {
         WriteFile("/etc/gnss/GNSSTA.cfg", TaFile({0, 0, 0, 0, 0, 0, 0}));
     },
     [](const std::vector<SentFrame>& f) {
         EXPECT_EQ(Only(f, "Dt").head(4), (Bytes{'S', 0, 1, 0}));
         EXPECT_EQ(Only(f, "Da").head(13), (Bytes{'S', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
     }},
    {"FenrixModuleToAFileAtWarningAndInfo", ChipFamily::TesselPG2,
     [] {
         WriteFile("/etc/gnss/GNSSLog.cfg",
                   LogFile(LBS_OSA_DEST_NONE, 0x07, LBS_OSA_DEST_FILE, 0x06));
     },
     [](const std::vector<SentFrame>& f) {
         EXPECT_EQ(Only(f, "Dd").head(4), (Bytes{'S', 0, 0x80, 0}));
         EXPECT_EQ(Only(f, "Di").head(16),
                   (Bytes{'S', 3, 3, 3, 3, 3, 3, 3, 0, 0, 3, 3, 3, 0, 0, 0}));
         EXPECT_EQ(CountOf(f, "Dt"), 0u);
     }},
    {"BrindleHwParameter2", ChipFamily::Brindle,
     [] {
         Bytes b = Blank(1172);
         Put32(b, 12, 0x13F);
         strcpy(reinterpret_cast<char*>(b.data()) + 48, "/var/log/gnss");
         strcpy(reinterpret_cast<char*>(b.data()) + 292, "/etc/gnss/nvm");
         Put32(b, 1028, 1);
         Put16(b, 1038, 0x0004);
         b[1042] = 9;
         b[1056] = 5;
         Put32(b, 1024, 600);
         Seal(b);
         WriteFile("/etc/gnss/GNSSPltf.cfg", b);
     },
     [](const std::vector<SentFrame>& f) {
         EXPECT_EQ(Only(f, "Ch").head(4), (Bytes{0xFF, 5, 0, 0}));
         EXPECT_EQ(Only(f, "Cg").head(12), (Bytes{1, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0x58, 2, 0, 0}));
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConfigStartFramesTest, ::testing::ValuesIn(kStartCases),
                         [](const ::testing::TestParamInfo<StartCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(ConfigBringUpTest, ATcxoReportOverATsxoFileRewritesThePlatformFileBeforeTheLinkStarts) {
    Chip(DefaultModel(ChipFamily::Brindle));
    Bytes b = Blank(1172);
    Put32(b, 12, 0x1BF);  // with the chip settings
    strcpy(reinterpret_cast<char*>(b.data()) + 48, "/var/log/gnss");
    strcpy(reinterpret_cast<char*>(b.data()) + 292, "/etc/gnss/nvm");
    Put32(b, 44, 204800);
    Put32(b, 1028, 1);
    b[1040] = 0;  // TSXO
    Seal(b);
    WriteFile("/etc/gnss/GNSSPltf.cfg", b);
    setenv(PORTICO_ENV_HW_CLK_TYPE, "2", 1);
    Start();
    StartFrames();
    unsetenv(PORTICO_ENV_HW_CLK_TYPE);
    const Bytes after = ReadFile("/etc/gnss/GNSSPltf.cfg");
    ASSERT_EQ(after.size(), 1172u);
    EXPECT_EQ(after[1040], 1) << "TCXO";
    EXPECT_EQ(Le32(after, 1168), Checksum(after));
    Bytes expect = b;
    expect[1040] = 1;
    Seal(expect);
    EXPECT_EQ(after, expect) << "only the XO flag changes";
    // The store comes before the chip link's start: before the first line the chip link traces.
    const std::vector<qxtest::TraceCapture::Line> lines = m_trace->lines();
    size_t store = lines.size(), link = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (store == lines.size() && lines[i].text == "GNSSPltf.cfg File Found for Updating")
            store = i;
        if (link == lines.size() && lines[i].module == LBS_OSA_TRACE_MOD_HAL) link = i;
    }
    EXPECT_LT(link, lines.size()) << "the chip link traced nothing";
    EXPECT_LT(store, link);
    EXPECT_TRUE(
        Count("Gnm32_02: XO type overridden, Platform input XO -> TCXO  , GNSSPlt XO  -> TSXO") ==
        1);
}

}  // namespace
}  // namespace gnmtest
