// The four configuration files in "/etc/gnss" (inside the test's private mount namespace): taken
// whole when valid, else replaced by the defaults, which are written back valid; replaced
// atomically; and the configuration reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GnmTestModule.h"
#include "GnssSandbox.h"
#include "NamespaceRequirement.h"
#include "TraceCapture.h"
#include "gnm00ConfigApi.h"
#include "gnm31UserCfg.h"
#include "gnm32PltfmCfg.h"
#include "gnm33TraceCfg.h"
#include "gnm34TaTraceCfg.h"
#include "gnm36CfgFile.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The checksum word as the file format defines it.
uint32_t Checksum(const Bytes& image, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 4 < size; ++i) sum += image[i];
    return ~sum;
}

void Seal(Bytes& image) {
    const uint32_t c = Checksum(image, image.size());
    for (int i = 0; i < 4; ++i) image[image.size() - 4 + i] = uint8_t(c >> (8 * i));
}

bool ValidImage(const Bytes& b, size_t size) {
    return b.size() == size && GetU32(b.data() + size - 4) == Checksum(b, size) &&
           std::string(reinterpret_cast<const char*>(b.data())) == "v.2.4.7";
}

// One of the four files: how to load it, its size, a valid image that differs from the defaults,
// how to see in memory which of the two was taken, and the memory image after loading.
struct CfgKind {
    const char* name;
    const char* path;
    size_t size;
    std::function<void()> load;
    std::function<Bytes()> distinctImage;
    std::function<bool()> fileTaken;  // the distinct image is in use
    std::function<bool()> defaultsInUse;
    std::function<Bytes()> memoryImage;  // what a store would write
};

Bytes Blank(size_t size) {
    Bytes b(size, 0);
    memcpy(b.data(), "v.2.4.7", 7);
    return b;
}

std::vector<CfgKind> Kinds() {
    return {
        {"user", GNM_USER_CFG_FILE, 14292, [] { Gnm31_10InitUserCfg(); },
         [] {
             Bytes b = Blank(14292);
             b[12] = 0x19;  // configuration mask 0x819
             b[13] = 0x08;
             Seal(b);
             return b;
         },
         [] { return g_UsrConfig.u32_ConfigMask == 0x819 && g_UsrConfig.u32_SectionMask == 0; },
         [] {
             // Values of the defaults table.
             const uint8_t gps[5] = {1, 1, 1, 1, 0};
             const uint8_t galileo[5] = {1, 1, 0, 0, 0};
             return g_UsrConfig.u32_ConfigMask == 0x818 && g_UsrConfig.u32_SectionMask == 0x7F &&
                    g_UsrConfig.u16_SensitivityMode == 2 && g_UsrConfig.u32_SuplMask == 0x3E &&
                    g_UsrConfig.u32_SuplSetMask == 0x03 && g_UsrConfig.u32_SuplPrefPosMethod == 2 &&
                    g_UsrConfig.u32_SuplMinReportInterval == 30 &&
                    g_UsrConfig.u32_SuplMaxReportInterval == 3600 && g_UsrConfig.u32_CpMask == 1 &&
                    memcmp(g_UsrConfig.a_Constellations[0], gps, 5) == 0 &&
                    memcmp(g_UsrConfig.a_Constellations[4], galileo, 5) == 0;
         },
         [] {
             const uint8_t* p = reinterpret_cast<const uint8_t*>(&g_UsrConfig);
             return Bytes(p, p + sizeof g_UsrConfig);
         }},
        {"platform", GNM_PLTFM_CFG_FILE, 1172, [] { Gnm32_12InitPltfmCfg(); },
         [] {
             Bytes b = Blank(1172);
             b[12] = 0x00;  // mask 0x100: sleep time-out only
             b[13] = 0x01;
             b[1024] = 77;  // sleep time-out
             Seal(b);
             return b;
         },
         [] {
             return g_PltfmConfig.cfg.u32_SleepTimeout == 77 && g_PltfmConfig.cfg.u32_Mask == 0x100;
         },
         [] {
             const GnmPltfmConfigReq& c = g_PltfmConfig.cfg;
             return c.u32_Mask == 0x13F && c.msa.u8_Common == 0x04 && c.msa.a_Items[0] == 0x40 &&
                    c.msa.a_Items[1] == 0x50 && c.msa.a_Items[2] == 0x40 &&
                    c.msb.u8_Common == 0x07 && c.msb.a_Items[1] == 0x230 &&
                    c.u32_PosCacheMaxSize == 204800 && std::string(c.a_NvDir) == "/var/log/gnss" &&
                    std::string(c.a_CalibDir) == "/etc/gnss/nvm" && c.u32_SleepTimeout == 0;
         },
         [] {
             const uint8_t* p = reinterpret_cast<const uint8_t*>(&g_PltfmConfig);
             return Bytes(p, p + sizeof g_PltfmConfig);
         }},
        {"trace", GNM_TRACE_CFG_FILE, 156, [] { Gnm33_10InitTraceCfg(); },
         [] {
             // Every module as at start-up, but GNB's severity 9 and file size 33.
             Bytes b = Blank(156);
             for (int m = 0; m < 22; ++m) {
                 b[18 + 6 * m] = LBS_OSA_DEST_FILE;
                 b[20 + 6 * m] = LBS_OSA_TRACE_DEFAULT_FILE_KB & 0xFF;
                 b[21 + 6 * m] = LBS_OSA_TRACE_DEFAULT_FILE_KB >> 8;
                 b[22 + 6 * m] = m == LBS_OSA_TRACE_MOD_GNM ? 0x1F : 0x07;
             }
             b[20] = 33;
             b[21] = 0;
             b[22] = 9;
             Seal(b);
             return b;
         },
         [] {
             LbsOsaTraceModuleCfg c{};
             LbsOsaTrace_GetModuleConfig(&c, 0);
             return c.severity == 9 && c.fileSize == 33;
         },
         [] {
             LbsOsaTraceModuleCfg c{};
             LbsOsaTrace_GetModuleConfig(&c, 0);
             return c.severity == 0x07 && c.fileSize == LBS_OSA_TRACE_DEFAULT_FILE_KB;
         },
         [] {
             GnmTraceCfgImage image;
             Gnm33_01BuildTraceCfgImage(&image);
             const uint8_t* p = reinterpret_cast<const uint8_t*>(&image);
             Bytes b(p, p + sizeof image);
             Seal(b);
             return b;
         }},
        {"TA trace", GNM_TA_CFG_FILE, 24, [] { Gnm34_10InitTaTraceCfg(); },
         [] {
             Bytes b = Blank(24);
             for (int g = 0; g < 7; ++g) b[12 + g] = uint8_t(g + 1);
             Seal(b);
             return b;
         },
         [] { return g_TaLogConfig.a_Severity[0] == 1 && g_TaLogConfig.a_Severity[6] == 7; },
         [] {
             for (uint8_t s : g_TaLogConfig.a_Severity)
                 if (s != 2) return false;
             return true;
         },
         [] {
             const uint8_t* p = reinterpret_cast<const uint8_t*>(&g_TaLogConfig);
             return Bytes(p, p + sizeof g_TaLogConfig);
         }},
    };
}

class GnmCfgFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!gnsssim::EnterGnssSandbox(&why))
            QX_NAMESPACE_UNAVAILABLE(std::string("configuration tests skipped: ") + why);
        if (system("rm -rf /etc/gnss/*.cfg /etc/gnss/*.tmp") != 0) {
        }
        m_trace = std::make_unique<qxtest::TraceCapture>();
        LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, 0x1F};
        LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
    }
    bool Traced(const std::string& text) const {
        const auto t = m_trace->texts(LBS_OSA_TRACE_MOD_GNM);
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    std::unique_ptr<qxtest::TraceCapture> m_trace;
};

TEST_F(GnmCfgFileTest, ValidFilesAreTakenWholeAndAnyOtherIsReplacedByTheDefaults) {
    struct FileCase {
        const char* what;
        std::function<bool(Bytes&)> make;  // false: no file at all
        bool taken;
        const char* trace;  // a line the read must trace ("%s" is the file's name)
    };
    const FileCase cases[] = {
        {"missing", [](Bytes&) { return false; }, false, "%s File Not Found !!!"},
        {"empty",
         [](Bytes& b) {
             b.clear();
             return true;
         },
         false, "%s File read failed"},
        {"one byte short",
         [](Bytes& b) {
             b.pop_back();
             return true;
         },
         false, "%s File read failed"},
        {"a flipped byte",
         [](Bytes& b) {
             b[12] ^= 0x40;
             return true;
         },
         false, nullptr},
        {"version v.2.4.8",
         [](Bytes& b) {
             b[6] = '8';
             Seal(b);
             return true;
         },
         false, "InValid %s tool version - Please use the tool version: v.2.4.7"},
        {"no zero in the first 12 bytes",
         [](Bytes& b) {
             memset(b.data() + 7, 'x', 5);
             Seal(b);
             return true;
         },
         false, "InValid %s tool version - Please use the tool version: v.2.4.7"},
        {"longer than the record",
         [](Bytes& b) {
             b.insert(b.end(), 40, 0xEE);
             return true;
         },
         true, "%s File Found for reading"},
        {"valid", [](Bytes&) { return true; }, true, "%s File Found for reading"},
    };
    for (const CfgKind& k : Kinds()) {
        for (const FileCase& c : cases) {
            SCOPED_TRACE(std::string(k.name) + ", " + c.what);
            LbsOsaTrace_ResetConfig();
            LbsOsaTrace_UpdateTraceDir(m_trace->dir().c_str());
            LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, 0x1F};
            LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
            unlink(k.path);
            Bytes file = k.distinctImage();
            const bool present = c.make(file);
            if (present) WriteFile(k.path, file);
            m_trace->clear();
            k.load();
            const Bytes after = ReadFile(k.path);
            const std::string base = strrchr(k.path, '/') + 1;
            if (c.trace != nullptr) {
                char line[160];
                snprintf(line, sizeof line, c.trace, base.c_str());
                EXPECT_TRUE(Traced(line)) << line;
            }
            if (c.taken) {
                EXPECT_TRUE(k.fileTaken());
                EXPECT_EQ(after, file) << "a valid file is left as it is";
            } else {
                EXPECT_TRUE(k.defaultsInUse());
                EXPECT_TRUE(ValidImage(after, k.size)) << "size " << after.size();
                EXPECT_EQ(after, k.memoryImage()) << "the defaults are written back";
            }
        }
    }
}

TEST_F(GnmCfgFileTest, WrongChecksumIsTracedWithTheWordReceived) {
    Bytes b = Blank(24);
    b[20] = 0x10;  // 16, little-endian
    WriteFile(GNM_TA_CFG_FILE, b);
    Gnm34_10InitTaTraceCfg();
    EXPECT_TRUE(Traced("InValid Checksum 16 for GNSSTA.cfg"));
    Bytes u = Blank(14292);
    Seal(u);
    u[100] = 1;
    WriteFile(GNM_USER_CFG_FILE, u);
    Gnm31_10InitUserCfg();
    char line[80];
    snprintf(line, sizeof line, "InValid Checksum %d for GNSSUsr.cfg",
             int(GetU32(u.data() + 14288)));
    EXPECT_TRUE(Traced(line));
}

TEST_F(GnmCfgFileTest, ChecksumWordOfAllOnesFitsOnlyAnAllZeroImage) {
    Bytes zero(24, 0);
    EXPECT_TRUE(Gnm36_02IsCfgCSCorrect(zero.data(), 24, 0xFFFFFFFFu));
    zero[3] = 1;
    EXPECT_FALSE(Gnm36_02IsCfgCSCorrect(zero.data(), 24, 0xFFFFFFFFu));
    EXPECT_TRUE(Gnm36_02IsCfgCSCorrect(zero.data(), 24, 0xFFFFFFFEu));
}

// Anything but a regular file in a file's place (a directory, a FIFO that no one writes) is a
// file that cannot be opened: never waited on, the defaults in memory, and the entry kept, not
// replaced. A link is followed, as an administrator may link the file.
TEST_F(GnmCfgFileTest, FileThatCannotBeReadForAnotherReasonIsKeptAndALinkIsFollowed) {
    const std::string elsewhere = "/etc/gnss/elsewhere.cfg";
    const struct {
        const char* what;
        mode_t kind;  // S_IFDIR, S_IFIFO, or S_IFLNK to a valid file
    } cases[] = {
        {"a directory", S_IFDIR}, {"a FIFO", S_IFIFO}, {"a link to a valid file", S_IFLNK}};
    for (const CfgKind& k : Kinds()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(k.name) + ", " + c.what);
            LbsOsaTrace_ResetConfig();
            LbsOsaTrace_UpdateTraceDir(m_trace->dir().c_str());
            LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, 0x1F};
            LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
            if (rmdir(k.path) != 0) unlink(k.path);
            const Bytes file = k.distinctImage();
            if (c.kind == S_IFDIR) {
                ASSERT_EQ(mkdir(k.path, 0755), 0);
            } else if (c.kind == S_IFIFO) {
                ASSERT_EQ(mkfifo(k.path, 0644), 0);
            } else {
                WriteFile(elsewhere, file);
                ASSERT_EQ(symlink(elsewhere.c_str(), k.path), 0);
            }
            m_trace->clear();
            // On a thread of its own, left behind should the load wait for a writer.
            auto loaded = std::make_shared<std::promise<void>>();
            std::future<void> done = loaded->get_future();
            std::thread([load = k.load, loaded] {
                load();
                loaded->set_value();
            }).detach();
            ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready)
                << "the load waits on what lies at the path";
            struct stat st;
            ASSERT_EQ(lstat(k.path, &st), 0);
            EXPECT_EQ(st.st_mode & S_IFMT, c.kind) << "the entry is replaced";
            const std::string base = strrchr(k.path, '/') + 1;
            EXPECT_FALSE(Traced(base + " File Found for Updating"));
            if (c.kind == S_IFLNK) {
                EXPECT_TRUE(k.fileTaken());
                EXPECT_EQ(ReadFile(elsewhere), file);
            } else {
                EXPECT_TRUE(k.defaultsInUse());
                EXPECT_TRUE(Traced(base + " File Not Found !!!"));
            }
            if (rmdir(k.path) != 0) unlink(k.path);
        }
    }
    unlink(elsewhere.c_str());
}

TEST_F(GnmCfgFileTest, ReadOnlyDirectoryLeavesTheDefaultsInMemoryAndTracesTheFailure) {
    ASSERT_EQ(mount("none", "/etc/gnss", "tmpfs", MS_RDONLY, "size=64k"), 0);
    g_TaLogConfig.a_Severity[3] = 9;
    g_PltfmConfig.cfg.u32_Mask = 0;
    Gnm34_10InitTaTraceCfg();
    Gnm32_12InitPltfmCfg();
    Gnm33_10InitTraceCfg();
    umount("/etc/gnss");
    EXPECT_EQ(g_TaLogConfig.a_Severity[3], 2);
    EXPECT_EQ(g_PltfmConfig.cfg.u32_Mask, 0x13Fu);
    EXPECT_TRUE(Traced("GNSSTA.cfg File Not Found !!!"));
    EXPECT_TRUE(Traced("GNSSPltf.cfg File Not Found"));
    EXPECT_TRUE(Traced("GNSSLog.cfg File Not Found !!!"));
    EXPECT_TRUE(Traced("Trace config INITIALIZED WITH DEFAULT VALUE"));
    EXPECT_TRUE(
        Traced("==========================Ta Trace Configuration  INITIALIZED WITH DEFAULT VALUE  "
               "=========================="));
}

TEST_F(GnmCfgFileTest, NoReaderSeesAPartialFileDuringManyStores) {
    Gnm34_10InitTaTraceCfg();
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0}, reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const Bytes b = ReadFile(GNM_TA_CFG_FILE);
            if (!ValidImage(b, 24)) ++bad;
            ++reads;
        }
    });
    for (int i = 0; i < 1000; ++i) {
        g_TaLogConfig.a_Severity[i % 7] = uint8_t(i);
        Gnm36_17StoreTaTraceCfg();
    }
    stop.store(true);
    reader.join();
    EXPECT_EQ(bad.load(), 0) << "of " << reads.load() << " reads";
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(ReadFile(GNM_TA_CFG_FILE),
              Bytes(reinterpret_cast<const uint8_t*>(&g_TaLogConfig),
                    reinterpret_cast<const uint8_t*>(&g_TaLogConfig) + 24));
    struct stat st;
    EXPECT_NE(stat(GNM_TA_CFG_FILE ".tmp", &st), 0) << "no temporary file is left";
}

// Replies handed to the configuration callbacks, copied out.
struct Replies {
    std::mutex mutex;
    std::vector<std::pair<uint32_t, uint32_t>> calls;  // handle, type
    GnmPltfmConfigReq platform{};
    GnmTraceCfgReply trace{};
    GnmTaTraceCfgReply ta{};
};
Replies g_Replies;

void ConfigCb(uint32_t handle, uint32_t type, const void* record) {
    std::lock_guard<std::mutex> lock(g_Replies.mutex);
    g_Replies.calls.push_back({handle, type});
    if (type == GNM_CFG_TYPE_PLATFORM)
        memcpy(&g_Replies.platform, record, sizeof g_Replies.platform);
    if (type == GNM_CFG_TYPE_TRACE) memcpy(&g_Replies.trace, record, sizeof g_Replies.trace);
    if (type == GNM_CFG_TYPE_TA_TRACE) memcpy(&g_Replies.ta, record, sizeof g_Replies.ta);
}

TEST_F(GnmCfgFileTest, ConfigurationReadsAnswerThroughTheCallbackOnGnmsThread) {
    LbsOsaTrace_UpdateFlwConfig(1);
    gnmtest::GnmTestModule gnm(a_GnmIdleState);
    ASSERT_TRUE(gnm.spawned());
    gnm.run([] { Gnm30_00InitConfig(); });
    g_Replies.calls.clear();
    EXPECT_EQ(Gnm_GetPlatfromConfig(11, ConfigCb), 0u);
    EXPECT_EQ(Gnm_GetLogConfig(12, ConfigCb), 0u);
    EXPECT_EQ(Gnm_GetTaLogConfig(13, ConfigCb), 0u);
    EXPECT_EQ(Gnm_GetUserConfig(14, nullptr), 1u);
    // A request of an unknown type reaches GNM but is not answered.
    GnmGetConfigMsg* odd =
        static_cast<GnmGetConfigMsg*>(PORTICO_CALLOC(1, sizeof(GnmGetConfigMsg)));
    odd->u32_Handle = 15;
    odd->u32_Type = 5;
    odd->p_Callback = ConfigCb;
    AgpsSendFsmMsg(GNM_MODULE_ID, GNM_MODULE_ID, GNM_GET_CONFIG, odd);
    gnm.run([] {});
    gnm.stop();

    std::lock_guard<std::mutex> lock(g_Replies.mutex);
    EXPECT_EQ(g_Replies.calls,
              (std::vector<std::pair<uint32_t, uint32_t>>{{11, 2}, {12, 3}, {13, 4}}));
    const GnmPltfmConfigReq& p = g_Replies.platform;
    EXPECT_EQ(p.u32_Mask, 0x13Fu);
    EXPECT_EQ(p.u32_PosCacheMaxSize, 204800u);
    EXPECT_STREQ(p.a_NvDir, "/var/log/gnss");
    EXPECT_STREQ(p.a_CalibDir, "/etc/gnss/nvm");
    EXPECT_STREQ(p.a_LogDir, m_trace->dir().c_str());
    EXPECT_EQ(p.u32_BaudRate, 0u);  // link settings are not marked as set
    for (int m = 0; m < 22; ++m) {
        EXPECT_EQ(g_Replies.trace.a_Modules[m].u8_Module, m);
        EXPECT_EQ(g_Replies.trace.a_Modules[m].u8_Destination, LBS_OSA_DEST_FILE);
    }
    EXPECT_EQ(g_Replies.trace.a_Modules[LBS_OSA_TRACE_MOD_GNM].u8_Severity, 0x1F);
    EXPECT_EQ(g_Replies.trace.u8_FlowTraces, 1);
    for (uint32_t g = 0; g < 7; ++g) {
        EXPECT_EQ(g_Replies.ta.a_Groups[g].u32_Group, g);
        EXPECT_EQ(g_Replies.ta.a_Groups[g].u32_Severity, 2u);
    }
    EXPECT_TRUE(Traced(" Gnm32_14 : Platform config returned via Get Config CB"));
    EXPECT_TRUE(Traced("Gnm30_10 : Config Type unknown"));
    EXPECT_TRUE(Traced("Input Err - NULL Callback"));
    EXPECT_TRUE(Traced("-Gnm_GetUserConfig Err1"));
}

// The user configuration reply, with the white-list texts copied out during the callback.
struct UserReply {
    int calls = 0;
    GnmUserCfgReq req{};
    std::vector<std::vector<std::string>> eslp;
};
UserReply g_User;

void UserCb(uint32_t handle, uint32_t type, const void* record) {
    EXPECT_EQ(handle, 21u);
    EXPECT_EQ(type, 1u);
    ++g_User.calls;
    memcpy(&g_User.req, record, sizeof g_User.req);
    g_User.eslp.clear();
    for (const GnmEslpAddrList& l : g_User.req.a_SimEslp) {
        g_User.eslp.emplace_back();
        for (const char* a : l.ap_Addresses)
            if (a != nullptr) g_User.eslp.back().push_back(a);
    }
}

TEST(GnmUserCfgReplyTest, ReplyCarriesTheGroupsTheRecordHoldsAndSplitsTheWhiteLists) {
    qxtest::TraceCapture trace;
    Gnm31_01SetDefaultUserCfg(&g_UsrConfig);
    g_User = UserReply();
    Gnm31_13GetUserCfg(21, UserCb);
    ASSERT_EQ(g_User.calls, 1);
    const GnmUserCfgReq& d = g_User.req;
    EXPECT_EQ(d.u32_ConfigChangeMask, 0xFFFFFFFFu);
    EXPECT_EQ(d.u32_ConfigMask, 0x818u);
    EXPECT_EQ(d.u32_SectionMask, 0x7Fu);
    EXPECT_EQ(d.u32_SensitivityMode, 2u);
    EXPECT_EQ(d.a_Constellations[1][3], 1);  // GLONASS predicted ephemeris
    EXPECT_EQ(d.u32_SuplChangeMask, 0xFFFFFFFFu);
    EXPECT_EQ(d.u32_SuplMask, 0x3Eu);
    EXPECT_EQ(d.u32_SuplMaxReportInterval, 3600u);
    EXPECT_EQ(d.u32_CpChangeMask, 0xFFFFFFFFu);
    EXPECT_EQ(d.u32_CpMask, 1u);
    EXPECT_EQ(d.a_SimSlp[0].u16_Port, 0);  // SIM SLP entries are not marked as set

    // White lists: two addresses; none; eleven; one too long and one short.
    g_UsrConfig.u32_SuplSetMask |= GNM_USR_SUPL_SET_SIM_SLP | GNM_USR_SUPL_SET_SIM_ESLP;
    g_UsrConfig.a_SimSlp[2].u16_Port = 7275;
    strcpy(g_UsrConfig.a_SimEslp[0].a_Addresses, "a.example;b.example;tail");
    g_UsrConfig.a_SimEslp[1].a_Addresses[0] = '\0';
    std::string eleven;
    for (int i = 0; i < 11; ++i) eleven += "s" + std::to_string(i) + ";";
    strcpy(g_UsrConfig.a_SimEslp[2].a_Addresses, eleven.c_str());
    const std::string longOne = std::string(256, 'L') + ";x;";
    strcpy(g_UsrConfig.a_SimEslp[3].a_Addresses, longOne.c_str());
    g_UsrConfig.u32_SectionMask &= ~uint32_t(GNM_USR_SECTION_CP);
    Gnm31_13GetUserCfg(21, UserCb);
    ASSERT_EQ(g_User.calls, 2);
    EXPECT_EQ(g_User.eslp[0], (std::vector<std::string>{"a.example", "b.example"}));
    EXPECT_TRUE(g_User.eslp[1].empty());
    ASSERT_EQ(g_User.eslp[2].size(), 10u);
    EXPECT_EQ(g_User.eslp[2][9], "s9");
    EXPECT_EQ(g_User.eslp[3], std::vector<std::string>{"x"});
    EXPECT_EQ(g_User.req.u32_SuplSetMask & GNM_USR_SUPL_SET_SIM_ESLP, 0u);
    EXPECT_EQ(g_User.req.a_SimSlp[2].u16_Port, 7275);
    EXPECT_EQ(g_User.req.u32_CpChangeMask, 0u);
    EXPECT_EQ(g_User.req.u32_CpMask, 0u);
    const auto t = trace.texts(LBS_OSA_TRACE_MOD_GNM);
    EXPECT_NE(std::find(t.begin(), t.end(),
                        "Gnm31_13 : No ESLP address available even though SUPLConfig set, "
                        "unsetting mask"),
              t.end());

    // A white-list text that cannot be allocated: no reply, and what was allocated is freed
    // (the leak check of the sanitizer build sees the rest).
    static int allocations = 0;
    allocations = 0;
    portico_SetCallocFailHook(
        [](void*, const char* fn) {
            return strcmp(fn, "SplitWhiteList") == 0 && ++allocations == 2;
        },
        nullptr);
    Gnm31_13GetUserCfg(21, UserCb);
    portico_SetCallocFailHook(nullptr, nullptr);
    EXPECT_EQ(g_User.calls, 2);
    memset(&g_UsrConfig, 0, sizeof g_UsrConfig);
}

}  // namespace
