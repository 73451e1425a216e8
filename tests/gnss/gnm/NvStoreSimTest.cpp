// The chip's non-volatile data and XO calibration with the simulated chip through the real chip
// link: backups into the NV files, restores at every start and on the chip's requests, answers,
// silences and retries.
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "GnmBringUpFixture.h"
#include "NvTestFiles.h"
#include "gnm13Calib.h"

namespace gnmtest {
namespace {

using namespace nvtest;
using gnsssim::HostFrame;
using gnsssim::Reply;
using Clock = std::chrono::steady_clock;

constexpr unsigned kStartMs = 10000;
const char* const kPnv = "/var/log/gnss/GNSS_PNV.bin";
const char* const kRtc = "/var/log/gnss/GNSS_RTC.bin";
const char* const kMnv = "/var/log/gnss/GNSS_MNV.bin";
const char* const kCalibDir = "/etc/gnss/nvm";
const char* const kMec = "/etc/gnss/nvm/GNSS_MEC.bin";

Reply Always(Reply::Kind kind, uint8_t status = ' ') {
    Reply r;
    r.kind = kind;
    r.status = status;
    r.once = false;
    return r;
}

Bytes Cut(Bytes b, size_t n) {
    b.resize(n);
    return b;
}

long Ms(Clock::time_point a, Clock::time_point b) {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count());
}

// Fields of the 'X' 'c' record: 0 sequence, 1 continuation, 7 content, 8 the sector or time.
struct Restore {
    uint8_t seq, cont, content;
    Bytes body;
    Clock::time_point at;
};

// Time record of an 'X' 'c' of content 0, as UTC ms, and its uncertainty.
int64_t RestoredTimeMs(const Bytes& body, uint32_t* unc) {
    *unc = Le32(&body[12]);
    return UtcMs(int(Le16(&body[2])), body[1], body[0], body[4], body[5], body[6],
                 int(Le16(&body[8])));
}

class NvStoreTest : public GnmBringUpTest {
protected:
    void SetUp() override {
        GnmBringUpTest::SetUp();
        if (IsSkipped()) return;
        mkdir(kCalibDir, 0770);
    }
    // The chip comes up (scripts set on the returned simulator apply from the start).
    GnssChipSim& Brindle() { return Chip(DefaultModel(ChipFamily::Brindle)); }
    void Up() {
        Start();
        ASSERT_TRUE(WaitState(a_GnmIdleState, kStartMs));
    }

    std::vector<HostFrame> X(uint8_t mid) const {
        std::vector<HostFrame> out;
        for (const HostFrame& f : m_sim->received())
            if (f.mc == 'X' && f.mid == mid) out.push_back(f);
        return out;
    }
    std::vector<Restore> Restores(uint8_t content) const {
        std::vector<Restore> out;
        for (const HostFrame& f : X('c')) {
            const Bytes r = GnssChipSim::hostRecord(f);
            if (r.size() < 1044 || r[7] != content) continue;
            out.push_back({r[0], r[1], r[7], Bytes(r.begin() + 8, r.begin() + 1044), f.at});
        }
        return out;
    }
    template <typename Pred>
    static bool Until(Pred pred, unsigned ms) {
        const auto t0 = Clock::now();
        while (!pred()) {
            if (Clock::now() - t0 > std::chrono::milliseconds(ms)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // The host record of the acknowledgement 'X' 'n' or 'e' of a backup sequence.
    Bytes AckOf(uint8_t mid, uint8_t seq) const {
        Bytes found;
        Until(
            [&] {
                for (const HostFrame& f : X(mid)) {
                    const Bytes r = GnssChipSim::hostRecord(f);
                    if (r.size() >= 2 && r[1] == seq) found = r;
                }
                return !found.empty();
            },
            3000);
        return found;
    }
};

TEST_F(NvStoreTest, SectorBackupsUpdateTheFileInPlaceOrStartItAgain) {
    Brindle();
    Up();
    const Bytes a = {1, 2, 3, 4}, a2 = {9, 8, 7, 6}, b = {5, 6, 7, 8, 10, 11},
                c = {20, 21, 22, 23, 24};
    struct Step {
        const char* what;
        std::optional<Bytes> before;  // file written before the backup
        uint32_t version;
        uint8_t count, id;
        Bytes data;
        Bytes file;  // expected afterwards
    };
    const Bytes afterAB = PnvFile(7, 300, 3, {{6, 24}, {4, 20}, {0, 0}}, Cat(a, b));
    const Bytes restarted = PnvFile(7, 300, 3, {{0, 0}, {5, 20}, {0, 0}}, c);
    const Step steps[] = {
        {"first sector without a file: header, table with only its entry, data", std::nullopt, 7, 3,
         1, a, PnvFile(7, 300, 3, {{0, 0}, {4, 20}, {0, 0}}, a)},
        {"another sector goes to the end, its entry filled in place", std::nullopt, 7, 3, 0, b,
         afterAB},
        {"the first one again with its size: overwritten in place", std::nullopt, 7, 3, 1, a2,
         PnvFile(7, 300, 3, {{6, 24}, {4, 20}, {0, 0}}, Cat(a2, b))},
        {"another size: the file starts again", std::nullopt, 7, 3, 1, c, restarted},
        {"sector id 5 of 3: nothing written", std::nullopt, 7, 3, 5, a, restarted},
        {"another version: the file starts again", std::nullopt, 8, 3, 2, b,
         PnvFile(8, 300, 3, {{0, 0}, {0, 0}, {6, 20}}, b)},
        {"another count: the file starts again", std::nullopt, 8, 2, 0, a,
         PnvFile(8, 300, 2, {{4, 16}, {0, 0}}, a)},
        {"a header cut short: the file starts again", Bytes{1, 2, 3, 4, 5}, 8, 2, 1, c,
         PnvFile(8, 300, 2, {{0, 0}, {5, 16}}, c)},
        {"a table cut short: the file starts again", PnvFile(8, 300, 2, {{4, 16}}, {}), 8, 2, 0, a,
         PnvFile(8, 300, 2, {{4, 16}, {0, 0}}, a)},
    };
    uint8_t seq = 10;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.before) {
            ASSERT_TRUE(WriteFile(kPnv, *s.before));
        }
        ASSERT_TRUE(m_sim->sendNvSector(++seq, s.version, 300, s.count, s.id, s.data));
        const Bytes ack = AckOf('n', seq);
        ASSERT_FALSE(ack.empty());
        EXPECT_EQ(ack[0], ' ');  // whatever became of the backup
        EXPECT_EQ(ReadFile(kPnv), s.file);
    }
}

TEST_F(NvStoreTest, TimeBackupsKeepTheChipsOffsetFromTheHostClock) {
    Brindle();
    Up();
    enum Expect { Kept, Unchanged, Deleted };
    const struct Case {
        const char* what;
        int64_t chipAheadMs;
        uint32_t rms;
        Expect expect;
    } cases[] = {
        {"chip 90.25 s ahead", 90250, 40, Kept},
        {"chip 2.7 s behind: seconds and milliseconds both negative", -2700, 300, Kept},
        {"RMS 301: ignored", 5000, 301, Unchanged},
        {"RMS 0: the file is deleted", 5000, 0, Deleted},
    };
    uint8_t seq = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Bytes> before = ReadFile(kRtc);
        const int64_t t0 = NowMs();
        const int64_t chip = t0 + c.chipAheadMs;
        const time_t secs = time_t(chip / 1000);
        tm t;
        gmtime_r(&secs, &t);
        const GnssChipSim::ChipTime ct{uint16_t(t.tm_year + 1900), uint8_t(t.tm_mon + 1),
                                       uint8_t(t.tm_mday),         uint8_t(t.tm_hour),
                                       uint8_t(t.tm_min),          uint8_t(t.tm_sec),
                                       uint16_t(chip % 1000)};
        ASSERT_TRUE(m_sim->sendRtcBackup(++seq, ct, c.rms));
        const Bytes ack = AckOf('n', seq);
        ASSERT_FALSE(ack.empty());
        EXPECT_EQ(ack[0], ' ');
        const int64_t t1 = NowMs();
        const std::optional<Bytes> f = ReadFile(kRtc);
        switch (c.expect) {
            case Kept: {
                ASSERT_TRUE(f);
                ASSERT_EQ(f->size(), 20u);
                const uint32_t mark = Le32(&(*f)[0]), rms = Le32(&(*f)[12]);
                const int32_t sec = int32_t(Le32(&(*f)[4])), ms = int32_t(Le32(&(*f)[8]));
                EXPECT_LE(mark, 65u);  // (ms modulo 65536) / 1000
                EXPECT_EQ(rms, c.rms);
                EXPECT_GT(ms, -1000);
                EXPECT_LT(ms, 1000);
                EXPECT_TRUE((sec >= 0 && ms >= 0) || (sec <= 0 && ms <= 0)) << sec << " " << ms;
                const int64_t offset = int64_t(sec) * 1000 + ms;
                // The host clock was read between t0 and t1.
                EXPECT_LE(offset, chip - t0);
                EXPECT_GE(offset, chip - t1);
                EXPECT_EQ(Le32(&(*f)[16]), mark + uint32_t(sec) + uint32_t(ms) + rms + 0x55555555u);
                break;
            }
            case Unchanged:
                EXPECT_EQ(f, before);
                break;
            case Deleted:
                EXPECT_FALSE(f);
                break;
        }
    }
}

TEST_F(NvStoreTest, MeVariableBackupsWriteAtTheirOffsetUpToTheLimit) {
    Brindle();
    Up();
    Bytes image;
    const struct Case {
        const char* what;
        uint16_t offset;
        size_t length;
        uint8_t status;
    } cases[] = {
        {"100 bytes at 0", 0, 100, ' '},
        {"32 bytes at 2000, ending at the limit", 2000, 32, ' '},
        {"10 bytes at 50, inside", 50, 10, ' '},
        {"32 bytes at 2001, past the limit: refused", 2001, 32, 'G'},
        {"2032 bytes at 1: refused", 1, 2032, 'G'},
    };
    uint8_t seq = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes data(c.length);
        for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(seq * 7 + i);
        ASSERT_TRUE(m_sim->sendMeBackup(++seq, c.offset, data));
        const Bytes ack = AckOf('e', seq);
        ASSERT_FALSE(ack.empty());
        EXPECT_EQ(ack[0], c.status);
        if (c.status == ' ') {
            if (image.size() < c.offset + c.length) image.resize(c.offset + c.length, 0);
            std::copy(data.begin(), data.end(), image.begin() + c.offset);
        }
        EXPECT_EQ(ReadFile(kMnv), image);
    }
}

TEST_F(NvStoreTest, AChipThatKeepsNoDataGetsNoRestoresAndItsBackupsAreDropped) {
    Chip(DefaultModel(ChipFamily::TesselPG1));
    ASSERT_TRUE(WriteFile(kPnv, PnvFile(7, 300, 1, {{2, 12}}, {1, 2})));
    ASSERT_TRUE(WriteFile(kRtc, RtcFile(10, 2, -500, 40)));
    Up();
    ASSERT_TRUE(m_sim->sendNvSector(1, 7, 300, 1, 0, {3, 4}));
    ASSERT_TRUE(m_sim->sendRestoreRequest(0x0D));
    ASSERT_TRUE(WaitTrace("Gnm08_79 : HW version Unknown", 2, 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const HostFrame& f : m_sim->received()) EXPECT_NE(f.mc, 'X') << f.mid;
    EXPECT_EQ(ReadFile(kPnv), PnvFile(7, 300, 1, {{2, 12}}, {1, 2}));
    EXPECT_EQ(Count("Gnm12_03 : HW version Unknown"), 1u);
    EXPECT_EQ(Count("Gnm12_04 : HW version Unknown"), 1u);
}

// Sectors 0, 2 and 3 of a count of 4; entry 1 is empty.
Bytes ThreeSectors() {
    return PnvFile(9, 500, 4, {{3, 24}, {0, 0}, {5, 27}, {2, 32}},
                   {0xA0, 0xA1, 0xA2, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xC0, 0xC1});
}

void ExpectSector(const Restore& r, uint8_t id, const Bytes& data) {
    EXPECT_EQ(Le32(&r.body[0]), 9u);    // version
    EXPECT_EQ(Le16(&r.body[4]), 500u);  // total size
    EXPECT_EQ(r.body[8], 4u);           // count
    EXPECT_EQ(r.body[9], id);           // sector id
    EXPECT_EQ(Le16(&r.body[10]), data.size());
    EXPECT_EQ(Bytes(r.body.begin() + 12, r.body.begin() + 12 + long(data.size())), data);
}

TEST_F(NvStoreTest, UnansweredSectorsGoOutAQuarterSecondApartAndTheRestoreEnds) {
    Brindle().script('X', 'c', Always(Reply::Silent));
    ASSERT_TRUE(WriteFile(kPnv, ThreeSectors()));
    Up();
    ASSERT_TRUE(Until([&] { return Restores(1).size() >= 3; }, 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const std::vector<Restore> r = Restores(1);
    ASSERT_EQ(r.size(), 3u);
    const uint8_t conts[3] = {1, 1, 0xFF};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[i].seq, i + 1);
        EXPECT_EQ(r[i].cont, conts[i]);
        if (i > 0) {
            EXPECT_GE(Ms(r[i - 1].at, r[i].at), 200);
            EXPECT_LE(Ms(r[i - 1].at, r[i].at), 450);
        }
    }
    ExpectSector(r[0], 0, {0xA0, 0xA1, 0xA2});
    ExpectSector(r[1], 2, {0xB0, 0xB1, 0xB2, 0xB3, 0xB4});
    ExpectSector(r[2], 3, {0xC0, 0xC1});
    EXPECT_EQ(Count("Gnm12_48 : Response not received for SeqNum(1)"), 1u);

    // Nothing is left running: the chip's request starts a whole new restore.
    ASSERT_TRUE(m_sim->sendRestoreRequest(0x04));
    ASSERT_TRUE(Until([&] { return Restores(1).size() >= 6; }, 3000));
    const std::vector<Restore> again = Restores(1);
    EXPECT_EQ(again[3].seq, 1u);
    EXPECT_EQ(again[5].seq, 3u);
    EXPECT_EQ(again[5].cont, 0xFFu);
    EXPECT_EQ(Count("Gnm12_45: Nav Soln update in progress. Request Ignored"), 0u);
}

TEST_F(NvStoreTest, AnsweredSectorsFollowEachOtherAtOnce) {
    Brindle();
    ASSERT_TRUE(WriteFile(kPnv, ThreeSectors()));
    Up();
    ASSERT_TRUE(Until([&] { return Restores(1).size() >= 3; }, 3000));
    const std::vector<Restore> r = Restores(1);
    EXPECT_LT(Ms(r[0].at, r[2].at), 200);
    EXPECT_EQ(r[2].cont, 0xFFu);
}

TEST_F(NvStoreTest, ARestoreRequestDuringASectorRestoreSendsOnlyTheTime) {
    Brindle().script('X', 'c', Always(Reply::Silent));
    ASSERT_TRUE(WriteFile(kPnv, ThreeSectors()));
    ASSERT_TRUE(WriteFile(kRtc, RtcFile(10, 2, -500, 40)));
    Up();
    ASSERT_TRUE(m_sim->sendRestoreRequest(0x04));
    ASSERT_TRUE(WaitTrace("Gnm12_45: Nav Soln update in progress. Request Ignored", 1, 3000));
    ASSERT_TRUE(Until([&] { return Restores(1).size() >= 3; }, 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(Restores(1).size(), 3u);
    EXPECT_EQ(Restores(0).size(), 2u);  // at the start, and for the request
}

TEST_F(NvStoreTest, SectorsWithoutUsableDataAreSkipped) {
    Brindle();
    // 0 and 4 are whole; 1 has size 0, 2 a size above 1024, 3 lies past the end of the file.
    ASSERT_TRUE(
        WriteFile(kPnv, PnvFile(9, 500, 5, {{4, 28}, {0, 28}, {2000, 28}, {8, 500}, {3, 32}},
                                {1, 2, 3, 4, 5, 6, 7})));
    Up();
    ASSERT_TRUE(Until([&] { return Restores(1).size() >= 2; }, 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const std::vector<Restore> r = Restores(1);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].body[9], 0u);
    EXPECT_EQ(Bytes(r[0].body.begin() + 12, r[0].body.begin() + 16), Bytes({1, 2, 3, 4}));
    EXPECT_EQ(r[1].seq, 2u);
    EXPECT_EQ(r[1].body[9], 4u);
    EXPECT_EQ(Bytes(r[1].body.begin() + 12, r[1].body.begin() + 15), Bytes({5, 6, 7}));
    EXPECT_EQ(Count("Gnm12_40 : insufficient data for the sector 3 0"), 1u);
}

TEST_F(NvStoreTest, TheXoRestoreOfABrindleChipSendsTheFirst16BytesOfItsMePart) {
    Brindle();
    const Bytes me = Part(18, 3);
    ASSERT_TRUE(WriteFile(kMec, me));
    Up();
    ASSERT_TRUE(m_sim->sendRestoreRequest(0x08));
    ASSERT_TRUE(Until([&] { return X('m').size() >= 1; }, 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_EQ(X('m').size(), 1u);  // answered ' ': no second attempt
    const Bytes r = GnssChipSim::hostRecord(X('m')[0]);
    ASSERT_GE(r.size(), 24u);
    EXPECT_EQ(r[0], 0u);
    EXPECT_EQ(r[1], 0xFFu);
    EXPECT_EQ(Le32(&r[4]), 16u);
    EXPECT_EQ(Bytes(r.begin() + 8, r.begin() + 24), Bytes(me.begin(), me.begin() + 16));
    EXPECT_EQ(Count("Gnm12_49 : Restore XO ME data Success"), 1u);
}

TEST_F(NvStoreTest, TheXoRestoreOfAFenrixPG2ChipSendsBothParts) {
    Chip(DefaultModel(ChipFamily::TesselPG2));
    const Bytes wp = Part(6, 21), me = Part(10, 22);
    ASSERT_TRUE(WriteFile("/etc/gnss/nvm/GNSS_WPC.bin", wp));
    ASSERT_TRUE(WriteFile(kMec, me));
    Up();
    ASSERT_TRUE(m_sim->sendRestoreRequest(0x09));
    ASSERT_TRUE(Until([&] { return !X('t').empty() && !X('m').empty(); }, 3000));
    const Bytes t = GnssChipSim::hostRecord(X('t')[0]);
    const Bytes m = GnssChipSim::hostRecord(X('m')[0]);
    ASSERT_GE(t.size(), 16u);
    ASSERT_GE(m.size(), 20u);
    EXPECT_EQ(Le32(&t[4]), 8u);
    EXPECT_EQ(Bytes(t.begin() + 8, t.begin() + 16), wp);
    EXPECT_EQ(Le32(&m[4]), 12u);
    EXPECT_EQ(Bytes(m.begin() + 8, m.begin() + 20), me);
}

TEST_F(NvStoreTest, StoreAndReadOfTheCalibrationOnGnmsThread) {
    Brindle();
    Up();
    Answers& ans = Answers::Get();
    Gnm_TMRegisterCb(&Answers::OnTm);
    auto read = [&]() -> Bytes {
        size_t before;
        {
            std::lock_guard<std::mutex> lock(ans.mutex);
            before = ans.tm.size();
        }
        Gnm_ReadCalibData();
        EXPECT_TRUE(ans.waitFor([&] { return ans.tm.size() > before; }, 3000));
        std::lock_guard<std::mutex> lock(ans.mutex);
        EXPECT_EQ(ans.tm.back().kind, 3u);
        return ans.tm.back().data;
    };
    EXPECT_TRUE(read().empty());  // no files: no data, length 0

    // A kind 0 record whose WP sum is wrong: both sums are looked at, nothing is stored.
    const Bytes bad = CalibRecord(0, Part(6, 1, 1), Part(10, 2), {});
    GnmXoCalibData rec;
    memcpy(&rec, bad.data(), sizeof rec);
    Gnm_StoreCalibData(&rec);
    ASSERT_TRUE(WaitTrace("Gnm12_82 : Store Calibration Data Requested!!!", 1, 3000));
    // The ME sum is the last thing the check traces; GNM's thread may still be on its way there.
    ASSERT_TRUE(
        WaitTrace("Gnm12_81 : ME RecvdCheckSum = " + std::to_string(Le16(&bad[22])), 1, 3000));
    EXPECT_EQ(Count("Gnm12_81 : WP RecvdCheckSum = " + std::to_string(Le16(&bad[10]))), 1u);
    EXPECT_EQ(Count("Gnm12_81 : ME RecvdCheckSum = " + std::to_string(Le16(&bad[22]))), 1u);
    EXPECT_EQ(Count("Gnm12_81 : Wrong CS in WP Payload"), 1u);
    EXPECT_FALSE(ReadFile(kMec));
    EXPECT_FALSE(ReadFile("/etc/gnss/nvm/GNSS_WPC.bin"));

    const Bytes good = CalibRecord(1, {}, {}, Part(18, 9));
    memcpy(&rec, good.data(), sizeof rec);
    Gnm_StoreCalibData(&rec);
    EXPECT_EQ(read(), good);
    EXPECT_EQ(ReadFile(kMec), Part(18, 9));
}

// ME variable data back to the chip at the start, by the size of its file.
struct MeVarCase {
    const char* name;
    int fileSize;  // -1: no file
    uint32_t length;
};

void PrintTo(const MeVarCase& c, std::ostream* os) {
    *os << c.name;
}

class MeVarRestoreTest : public NvStoreTest, public ::testing::WithParamInterface<MeVarCase> {};

TEST_P(MeVarRestoreTest, TheFileGoesBackWithTwoBytesMoreOrAsAnError) {
    const MeVarCase& c = GetParam();
    Brindle();
    Bytes file;
    for (int i = 0; i < c.fileSize; ++i) file.push_back(uint8_t(i * 13 + 1));
    if (c.fileSize >= 0) {
        ASSERT_TRUE(WriteFile(kMnv, file));
    }
    Up();
    ASSERT_TRUE(Until([&] { return X('v').size() >= 1; }, 3000));
    const Bytes r = GnssChipSim::hostRecord(X('v')[0]);
    ASSERT_GE(r.size(), 2044u);
    EXPECT_EQ(r[0], 0u);
    EXPECT_EQ(r[1], 0xFFu);
    EXPECT_EQ(Le32(&r[4]), c.length);
    if (c.length != 0) {
        EXPECT_EQ(Le16(&r[8]), 0u);
        EXPECT_EQ(Bytes(r.begin() + 10, r.begin() + 10 + long(file.size())), file);
    } else {
        EXPECT_EQ(Count("Gnm12_44 : Sending error Var ME data"), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MeVarRestoreTest,
                         ::testing::Values(MeVarCase{"none", -1, 0}, MeVarCase{"empty", 0, 0},
                                           MeVarCase{"one", 1, 3}, MeVarCase{"largest", 2031, 2033},
                                           MeVarCase{"oneTooMany", 2032, 0}),
                         [](const ::testing::TestParamInfo<MeVarCase>& i) {
                             return std::string(i.param.name);
                         });

// The chip's time back at the start, from the RTC file.
struct RtcCase {
    const char* name;
    Bytes file;
    bool sent;
    int64_t offsetMs;
    uint32_t unc;
};

void PrintTo(const RtcCase& c, std::ostream* os) {
    *os << c.name;
}

class RtcRestoreTest : public NvStoreTest, public ::testing::WithParamInterface<RtcCase> {};

TEST_P(RtcRestoreTest, TheHostClockPlusTheStoredOffset) {
    const RtcCase& c = GetParam();
    Brindle();
    ASSERT_TRUE(WriteFile(kRtc, c.file));
    const int64_t t0 = NowMs();
    Up();
    if (!c.sent) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(Restores(0).empty());
        return;
    }
    ASSERT_TRUE(Until([&] { return !Restores(0).empty(); }, 3000));
    const int64_t t1 = NowMs();
    const Restore r = Restores(0)[0];
    EXPECT_EQ(r.seq, 0u);
    EXPECT_EQ(r.cont, 0xFFu);
    uint32_t unc = 0;
    const int64_t sent = RestoredTimeMs(r.body, &unc);
    EXPECT_EQ(unc, c.unc);
    EXPECT_GE(sent, t0 + c.offsetMs);
    EXPECT_LE(sent, t1 + c.offsetMs);
}

const int32_t kThirtyDays = 30 * 86400;

INSTANTIATE_TEST_SUITE_P(
    Files, RtcRestoreTest,
    ::testing::Values(
        // Check 0x55555555 + 10 + 2 - 500 + 40 = 0x55555395.
        RtcCase{"markTenTwoSecondsMinus500", RtcFile(10, 2, -500, 40), true, 1500, 373},
        RtcCase{"wrongCheck", RtcFile(10, 2, -500, 40, 1), false, 0, 0},
        RtcCase{"short", Cut(RtcFile(10, 2, -500, 40), 19), false, 0, 0},
        RtcCase{"thirtyDaysAhead", RtcFile(3, kThirtyDays, 250, 300), true,
                int64_t(kThirtyDays) * 1000 + 250, 633},
        RtcCase{"thirtyDaysBehind", RtcFile(3, -kThirtyDays, -250, 1), true,
                -int64_t(kThirtyDays) * 1000 - 250, 334}),
    [](const ::testing::TestParamInfo<RtcCase>& i) { return std::string(i.param.name); });

// A restore the chip answers with failures or not at all: three attempts, then a new request of
// the chip starts a new series.
struct RetryCase {
    const char* name;
    uint8_t flag;  // 0: the ME variable restore of the start
    uint8_t mid;
    Reply::Kind reply;
    const char* endTrace;
};

void PrintTo(const RetryCase& c, std::ostream* os) {
    *os << c.name;
}

class RestoreRetryTest : public NvStoreTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(RestoreRetryTest, ThreeAttemptsEndASeries) {
    const RetryCase& c = GetParam();
    Brindle().script('X', c.mid, Always(c.reply, 'G'));
    Up();
    if (c.flag != 0) {
        ASSERT_TRUE(m_sim->sendRestoreRequest(c.flag));
    }
    ASSERT_TRUE(Until([&] { return X(c.mid).size() >= 3; }, 3000));
    ASSERT_TRUE(WaitTrace(c.endTrace, 1, 2000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::vector<HostFrame> frames = X(c.mid);
    ASSERT_EQ(frames.size(), 3u);
    if (c.reply == Reply::Silent) {
        EXPECT_GE(Ms(frames[0].at, frames[1].at), 200);
        EXPECT_GE(Ms(frames[1].at, frames[2].at), 200);
    }
    if (c.flag == 0) return;
    ASSERT_TRUE(m_sim->sendRestoreRequest(c.flag));
    ASSERT_TRUE(Until([&] { return X(c.mid).size() >= 6; }, 3000));
    ASSERT_TRUE(WaitTrace(c.endTrace, 2, 2000));
}

INSTANTIATE_TEST_SUITE_P(
    Parts, RestoreRetryTest,
    ::testing::Values(
        RetryCase{"wpFailures", 0x01, 't', Reply::Refuse,
                  "Gnm12_49 : Max retries done in backing up XO WP data. Stopping now and waiting "
                  "for new request"},
        RetryCase{"fixedMeFailures", 0x08, 'm', Reply::Refuse,
                  "Gnm12_49 : Max retries done in backing up XO ME data. Stopping now and waiting "
                  "for new request"},
        RetryCase{"wpSilence", 0x01, 't', Reply::Silent,
                  "Gnm12_50 : Max retries done in backing up XO WP data. Stopping now and waiting "
                  "for new request"},
        RetryCase{"meVariableFailures", 0, 'v', Reply::Refuse,
                  "Gnm12_53 : Max retries done in backing up ME variable data. Stopping now and "
                  "waiting for new request"},
        RetryCase{"meVariableSilence", 0, 'v', Reply::Silent,
                  "Gnm12_54 : Max retries done in backing up ME variable NV data. Stopping now and "
                  "waiting for new request"}),
    [](const ::testing::TestParamInfo<RetryCase>& i) { return std::string(i.param.name); });

// What the chip gets for its fixed ME part, by the calibration file there is.
struct XoFileCase {
    const char* name;
    std::optional<Bytes> mec;
    uint32_t length;
};

void PrintTo(const XoFileCase& c, std::ostream* os) {
    *os << c.name;
}

class XoFileTest : public NvStoreTest, public ::testing::WithParamInterface<XoFileCase> {};

TEST_P(XoFileTest, OnlyAWholeValidPartIsSent) {
    const XoFileCase& c = GetParam();
    Brindle();
    if (c.mec) {
        ASSERT_TRUE(WriteFile(kMec, *c.mec));
    }
    Up();
    ASSERT_TRUE(m_sim->sendRestoreRequest(0x08));
    ASSERT_TRUE(Until([&] { return !X('m').empty(); }, 3000));
    const Bytes r = GnssChipSim::hostRecord(X('m')[0]);
    ASSERT_GE(r.size(), 8u);
    EXPECT_EQ(Le32(&r[4]), c.length);
    if (c.length == 0) {
        EXPECT_EQ(Count("Gnm12_43 : Sending error Fixed data"), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, XoFileTest,
                         ::testing::Values(XoFileCase{"whole", Part(18, 5), 16},
                                           XoFileCase{"longer", Cat(Part(18, 5), {1, 2, 3}), 16},
                                           XoFileCase{"oneByteShort", Bytes(19, 0), 0},
                                           XoFileCase{"wrongSum", Part(18, 5, 1), 0},
                                           XoFileCase{"missing", std::nullopt, 0}),
                         [](const ::testing::TestParamInfo<XoFileCase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
}  // namespace gnmtest
