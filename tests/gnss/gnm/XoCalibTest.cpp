// XO calibration through GNM's own messages on GNM's thread: which states store, which records
// are stored, and what a read answers for each chip and set of files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "GnmTestModule.h"
#include "NvTestFiles.h"
#include "TraceCapture.h"
#include "gnm03HwStatus.h"
#include "gnm06TestMode.h"
#include "gnm12NvDir.h"
#include "gnm13Calib.h"

namespace {

using gnmtest::GnmTestModule;
using namespace nvtest;

std::mutex g_Mutex;
std::vector<std::pair<uint32_t, Bytes>> g_Answers;

void OnTm(uint32_t kind, const uint8_t* data, uint16_t length) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Answers.push_back({kind, data != nullptr ? Bytes(data, data + length) : Bytes()});
}

struct Chip {
    const char* name;
    uint32_t product;
    uint32_t pMajor;
};
const Chip kPG2{"Fenrix3x PG2", 5, 2};
const Chip kPG1{"Fenrix3x PG1", 5, 1};
const Chip kBrindle{"Brindle", 256, 2};
const Chip kVanta{"Vanta88", 3431, 1};

class XoCalibTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/gnmxo.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        Gnm12_02SetCalibDir(m_dir.c_str(), uint32_t(m_dir.size()));
        Gnm_TMRegisterCb(OnTm);
    }
    void TearDown() override {
        m_gnm.reset();
        // Not through the setter: it would create the default directory on this machine.
        memset(g_CalibDir, 0, sizeof g_CalibDir);
        memcpy(g_CalibDir, GNM_DEFAULT_CALIB_DIR_TEXT, sizeof GNM_DEFAULT_CALIB_DIR_TEXT);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    void Spawn(const AgpsFsmStateRow* state) {
        m_gnm.reset();
        m_gnm = std::make_unique<GnmTestModule>(state);
        ASSERT_TRUE(m_gnm->spawned());
    }
    void SetChip(const Chip& c) {
        m_gnm->run([c] {
            g_HWStatus.u8_RevisionKnown = 1;
            g_HWStatus.revision.u32_ProductId = c.product;
            g_HWStatus.revision.u32_PMajor = c.pMajor;
        });
    }
    void Store(const Bytes& record) {
        GnmXoCalibData r;
        ASSERT_EQ(record.size(), sizeof r);
        memcpy(&r, record.data(), sizeof r);
        Gnm_StoreCalibData(&r);
        m_gnm->run([] {});
    }
    // The answer to a read: kind 3, and its data (empty for no calibration).
    Bytes Read() {
        {
            std::lock_guard<std::mutex> lock(g_Mutex);
            g_Answers.clear();
        }
        Gnm_ReadCalibData();
        m_gnm->run([] {});
        std::lock_guard<std::mutex> lock(g_Mutex);
        EXPECT_EQ(g_Answers.size(), 1u);
        if (g_Answers.empty()) return {};
        EXPECT_EQ(g_Answers[0].first, 3u);
        return g_Answers[0].second;
    }
    std::string Wpc() const { return m_dir + "/GNSS_WPC.bin"; }
    std::string Mec() const { return m_dir + "/GNSS_MEC.bin"; }
    size_t Count(const std::string& text) const {
        size_t n = 0;
        for (const std::string& t : m_trace.texts(LBS_OSA_TRACE_MOD_GNM)) n += t == text;
        return n;
    }
    // Names in the directory other than the two calibration files.
    std::vector<std::string> Strays() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(m_dir)) {
            const std::string n = e.path().filename().string();
            if (n != "GNSS_WPC.bin" && n != "GNSS_MEC.bin") out.push_back(n);
        }
        return out;
    }

    qxtest::TraceCapture m_trace;
    std::string m_dir;
    std::unique_ptr<GnmTestModule> m_gnm;
};

TEST_F(XoCalibTest, OnlyTheIdleStateStores) {
    const Bytes record = CalibRecord(1, {}, {}, Part(18, 4));
    const struct Case {
        const char* what;
        const AgpsFsmStateRow* state;
        bool stored;
    } cases[] = {
        {"Init", a_GnmInitState, false},
        {"Idle", a_GnmIdleState, true},
        {"Active", a_GnmActiveState, false},
        {"Reset", a_GnmResetState, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Mec());
        Spawn(c.state);
        Store(record);
        EXPECT_EQ(ReadFile(Mec()).has_value(), c.stored);
    }
}

TEST_F(XoCalibTest, OnlyRecordsWithRightSumsAreStoredAndOldFilesStayOtherwise) {
    Spawn(a_GnmIdleState);
    const Bytes wp = Part(6, 1), me = Part(10, 2), meOnly = Part(18, 3);
    const Bytes oldWp = Part(6, 90), oldMe = Part(10, 91);
    const struct Case {
        const char* what;
        Bytes record;
        Bytes wpc, mec;  // expected files
        std::vector<std::string> traces;
    } cases[] = {
        {"kind 0", CalibRecord(0, wp, me, {}), wp, me, {}},
        {"kind 0, WP sum wrong: both sums looked at",
         CalibRecord(0, Part(6, 1, 1), me, {}),
         oldWp,
         oldMe,
         {"Gnm12_81 : WP RecvdCheckSum = " + std::to_string(Le16(&Part(6, 1, 1)[6])),
          "Gnm12_81 : Wrong CS in WP Payload",
          "Gnm12_81 : ME RecvdCheckSum = " + std::to_string(Le16(&me[10]))}},
        {"kind 0, ME sum wrong",
         CalibRecord(0, wp, Part(10, 2, -1), {}),
         oldWp,
         oldMe,
         {"Gnm12_81 : Wrong CS in ME Payload"}},
        {"kind 1: the WP file stays", CalibRecord(1, {}, {}, meOnly), oldWp, meOnly, {}},
        {"kind 1, sum wrong",
         CalibRecord(1, {}, {}, Part(18, 3, 256)),
         oldWp,
         oldMe,
         {"Gnm12_81 : Wrong CS in ME Payload"}},
        {"kind 5: nothing", CalibRecord(5, wp, me, meOnly), oldWp, oldMe, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFile(Wpc(), oldWp));
        ASSERT_TRUE(WriteFile(Mec(), oldMe));
        m_trace.clear();
        Store(c.record);
        EXPECT_EQ(ReadFile(Wpc()), c.wpc);
        EXPECT_EQ(ReadFile(Mec()), c.mec);
        EXPECT_TRUE(Strays().empty());
        for (const std::string& t : c.traces) EXPECT_EQ(Count(t), 1u) << t;
        const bool stored = c.wpc != oldWp || c.mec != oldMe;
        EXPECT_EQ(Count("Gnm12_82 : Calibration Data succesfully stored!!!"), stored ? 1u : 0u);
    }
}

TEST_F(XoCalibTest, AReadAnswersTheRecordOfTheChipsKindOrNothing) {
    Spawn(a_GnmIdleState);
    const Bytes wp = Part(6, 1), me = Part(10, 2), meOnly = Part(18, 3);
    const struct Case {
        const char* what;
        Chip chip;
        std::optional<Bytes> wpc, mec;
        Bytes answer;
    } cases[] = {
        {"PG2, both parts", kPG2, wp, me, CalibRecord(0, wp, me, {})},
        {"PG2, a longer ME file", kPG2, wp, Cat(me, {7, 7}), CalibRecord(0, wp, me, {})},
        {"PG2 without the WP file", kPG2, std::nullopt, me, {}},
        {"PG2 without the ME file", kPG2, wp, std::nullopt, {}},
        // Zeros would pass the sums if the missing bytes were taken as zero.
        {"PG2, WP file one byte short", kPG2, Bytes(7, 0), me, {}},
        {"PG2, ME file one byte short", kPG2, wp, Bytes(11, 0), {}},
        {"PG2, WP sum wrong", kPG2, Part(6, 1, 1), me, {}},
        {"Brindle", kBrindle, std::nullopt, meOnly, CalibRecord(1, {}, {}, meOnly)},
        {"Vanta88", kVanta, wp, meOnly, CalibRecord(1, {}, {}, meOnly)},
        {"Brindle, ME file one byte short", kBrindle, std::nullopt, Bytes(19, 0), {}},
        {"Brindle without files", kBrindle, std::nullopt, std::nullopt, {}},
        {"a chip that keeps nothing", kPG1, wp, meOnly, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Wpc());
        std::filesystem::remove(Mec());
        if (c.wpc) {
            ASSERT_TRUE(WriteFile(Wpc(), *c.wpc));
        }
        if (c.mec) {
            ASSERT_TRUE(WriteFile(Mec(), *c.mec));
        }
        SetChip(c.chip);
        EXPECT_EQ(Read(), c.answer);
    }
}

}  // namespace
