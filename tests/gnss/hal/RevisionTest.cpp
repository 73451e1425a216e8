// Chip identification: the three revision layouts decoded into the revision context, the
// refusals of malformed replies, the predicates, getters and the revision record; and the texts
// of the HAL error codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "GnssChipSim.h"
#include "Hal02_ErrCode.h"
#include "Hal15_Revision.h"
#include "TraceCapture.h"

namespace {

using gnsssim::ChipFamily;
using gnsssim::DefaultModel;
using gnsssim::GnssChipSim;
using Bytes = std::vector<uint8_t>;

Bytes Reply(ChipFamily family, uint8_t cpu) {
    GnssChipSim sim(DefaultModel(family));
    return sim.revisionReply(cpu);
}

void Handle(const Bytes& f) {
    Hal15_HandleRevResp(f.data(), uint16_t(f.size()));
}

class RevisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        memset(&g_RevisionCntxt, 0, sizeof g_RevisionCntxt);
        memset(&g_RawRevRespCntxt, 0, sizeof g_RawRevRespCntxt);
    }
    bool Traced(const std::string& t) const {
        const auto v = m_trace.texts(LBS_OSA_TRACE_MOD_HAL);
        return std::find(v.begin(), v.end(), t) != v.end();
    }
    qxtest::TraceCapture m_trace;
};

TEST_F(RevisionTest, EachFamilyIsRecognisedFromItsLayout) {
    struct Case {
        ChipFamily family;
        size_t replyLen;
        uint32_t revType, productId;
        bool tessel, pg2, brindle, cbn, vanta, fast;
    };
    const Case cases[] = {
        {ChipFamily::TesselPG1, 35, 1, 5, true, false, false, false, false, false},
        {ChipFamily::TesselPG2, 60, 2, 5, true, true, false, false, false, true},
        {ChipFamily::Brindle, 62, 3, 256, false, false, true, false, false, true},
        {ChipFamily::Cobblerun, 62, 3, 512, false, false, false, true, false, true},
        {ChipFamily::BrindleES2, 107, 4, 256, false, false, true, false, false, true},
        {ChipFamily::Vanta88, 107, 4, 3431, false, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        SetUp();
        const Bytes p = Reply(c.family, 'P');
        ASSERT_EQ(c.replyLen, p.size());
        Handle(p);
        Handle(Reply(c.family, 'M'));
        SCOPED_TRACE(c.productId);
        EXPECT_EQ(c.revType, g_RevisionCntxt.u32_RevInfoType);
        EXPECT_EQ(c.productId, Hal15_GetProductId());
        EXPECT_EQ(c.tessel, Hal15_IsTessel());
        EXPECT_EQ(c.pg2, Hal15_IsTesselPG2());
        EXPECT_EQ(c.brindle, Hal15_IsBrindle());
        EXPECT_EQ(c.cbn, Hal15_IsCbn());
        EXPECT_EQ(c.vanta, Hal15_IsVanta88());
        EXPECT_EQ(c.fast, Hal15_IsFastPatchSupported());
        EXPECT_EQ(' ', g_RawRevRespCntxt.u8_Marker);
        const auto model = DefaultModel(c.family);
        EXPECT_EQ(model.pMajor, Hal15_13GetHWMajorRev('P'));
        EXPECT_EQ(model.mMajor, Hal15_13GetHWMajorRev('M'));
    }
}

// Every line the parser traces for one reply, in order. The default models answer with FW
// version "FW1.2.3", patch version "PT0.0.7", date "Jan012026" and time "12:34:56 "; a Tessel PG1
// reply carries the patch ID "PT0.0" and date and time "Jan01202612:34:56".
TEST_F(RevisionTest, TraceLinesOfEveryReplyLayout) {
    const std::string s = "********** -------> ";
    const std::vector<std::string> texts = {
        s + "FW version:       FW1.2.3", s + "Patch version:    PT0.0.7",
        s + "SW date  :        Jan012026", s + "SW time  :        12:34:56 \n\n"};
    auto with = [](std::vector<std::string> head, const std::vector<std::string>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    struct Case {
        const char* layout;
        ChipFamily family;
        uint8_t cpu;
        uint8_t byte9;  // 0: as the model answers
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Tessel 'P' PG1",
         ChipFamily::TesselPG1,
         'P',
         0,
         {"Tessel Quillet2  PG 1 Revision information", s + "Minor Number      00",
          s + "Major Number      01", s + "Product ID        5", s + "Digital version   003",
          s + "FAB ID            002", s + "Patch ID          PT0.0",
          s + "SW date & time :  Jan01202612:34:56\n\n"}},
        {"Tessel 'M' PG1",
         ChipFamily::TesselPG1,
         'M',
         0,
         {"Tessel ME PG1 Revision information", s + "Minor Number      00",
          s + "Major Number      01", s + "BB Minor Ver      1", s + "BB Major Ver      2",
          s + "RF Variant Ver    0003", s + "RF PG Ver         0001", s + "Patch ID          PT0.0",
          s + "SW date & time :  Jan01202612:34:56\n\n"}},
        {"Tessel 'P' PG2",
         ChipFamily::TesselPG2,
         'P',
         0,
         {"Tessel Quillet2  PG2 Revision information", s + "Minor Number:     01",
          s + "Major Number:     02", s + "Product ID:       5", s + "Ext Product ID:   1",
          s + "Digital version:  003", s + "FAB ID:           002", s + "FW version:       FW1.2.3",
          s + "Patch version:        PT0.0.7", s + "SW date  :        Jan012026",
          s + "SW time  :        12:34:56 \n\n"}},
        {"Tessel 'M' PG2", ChipFamily::TesselPG2, 'M', 0,
         with({"Tessel ME PG2 Revision information", s + "Minor Number:     00",
               s + "Major Number:     02", s + "BB Minor Ver:     0001",
               s + "BB Major Ver:     0002", s + "RF Variant Ver:   0003",
               s + "RF PG Ver:        0001"},
              texts)},
        {"short 'P'", ChipFamily::Brindle, 'P', 0,
         with({"Hal15_BrindleRevisionInformation : Brindle CP cpu Revision information",
               s + "Minor Number:     00", s + "Major Number:     02", s + "Ext Product ID:   0",
               s + "Product Type:     256", s + "Chip Step:        0001",
               s + "Chip Dash:        0002"},
              texts)},
        {"short 'M'", ChipFamily::Brindle, 'M', 0,
         with({"Hal15_BrindleRevisionInformation : Brindle ME cpu Revision information",
               s + "Minor Number:     00", s + "Major Number:     02", s + "BB Minor Ver:     0002",
               s + "BB Major Ver:     0003", s + "Chip Step:        0001",
               s + "Chip Dash:        0002"},
              texts)},
        {"long 'P', Vanta88",
         ChipFamily::Vanta88,
         'P',
         0,
         {" Version information for Vanta88 Control CPU", s + "Minor Number:     00",
          s + "Major Number:     01", s + "Ext Product ID:   0", s + "Product Type:     3431",
          s + "Chip Step:        0001", s + "Chip Dash:        0002", texts[0], texts[1], texts[2],
          s + "SW time  :        12:34:56 ", s + "OTP Programmed :  Yes",
          s + "SB Key :          Production  Key\n\n"}},
        {"long 'P', Brindle ES2.0",
         ChipFamily::BrindleES2,
         'P',
         0,
         {" Version information for Brindle ES2.0 ", s + "Minor Number:     00",
          s + "Major Number:     02", s + "Ext Product ID:   0", s + "Product Type:     256",
          s + "Chip Step:        0001", s + "Chip Dash:        0002", texts[0], texts[1], texts[2],
          s + "SW time  :        12:34:56 ", s + "OTP Programmed :  NO",
          s + "SB Key :          Development  Key\n\n"}},
        {"long 'M', Vanta88", ChipFamily::Vanta88, 'M', 0,
         with({" Version information for Vanta88 ME CPU ", s + "Minor Number:     00",
               s + "Major Number:     01", s + "BB Minor Ver:     0002",
               s + "BB Major Ver:     0003"},
              texts)},
        {"long 'M', Brindle ES2.0",
         ChipFamily::BrindleES2,
         'M',
         0,
         {" Version information for Brindle ES2.0 ME CPU ", s + "Minor Number:     00",
          s + "Major Number:     02", s + "BB Minor Ver:     0002", s + "BB Major Ver:     0003",
          s + "Chip Step:        0001", s + "Chip Dash:        0002", texts[0],
          s + "Next NAV :        NO", s + "LNA Type :        Int", s + "XO Type :         TCXO",
          s + "Removable :        NO ", s + "OTP PRG :          NO ", texts[1], texts[2],
          texts[3]}},
        {"long 'M', Brindle ES2.0 with next NAV",
         ChipFamily::BrindleES2,
         'M',
         0x38,  // major 2, next NAV, next NAV LNA
         {" Version information for Brindle ES2.0 ME CPU ", s + "Minor Number:     00",
          s + "Major Number:     02", s + "BB Minor Ver:     0002", s + "BB Major Ver:     0003",
          s + "Chip Step:        0001", s + "Chip Dash:        0002", texts[0],
          s + "Next NAV :        YES", s + "Next NAV LNA:     Ext", s + "LNA Type :        Int",
          s + "XO Type :         TCXO", s + "Removable :        NO ", s + "OTP PRG :          NO ",
          texts[1], texts[2], texts[3]}},
    };
    for (const Case& c : cases) {
        SetUp();
        // An 'M' reply of the long layout is read with the product that the 'P' reply stored.
        if (c.cpu == 'M') Handle(Reply(c.family, 'P'));
        m_trace.clear();
        Bytes f = Reply(c.family, c.cpu);
        if (c.byte9 != 0) f[9] = c.byte9;
        Handle(f);
        // Without a link the parser's closing post fails; that line is not the parser's own.
        std::vector<std::string> lines = m_trace.texts(LBS_OSA_TRACE_MOD_HAL);
        if (!lines.empty() && lines.back().rfind(" Release Sem( g_HandleAckSem) failed", 0) == 0)
            lines.pop_back();
        EXPECT_EQ(c.lines, lines) << c.layout;
    }
}

TEST_F(RevisionTest, TesselPG2RecordCarriesTheVersionTexts) {
    Handle(Reply(ChipFamily::TesselPG2, 'P'));
    Handle(Reply(ChipFamily::TesselPG2, 'M'));
    EXPECT_EQ(1u, Hal15_GetExtProductId());
    HalRevisionInfo info;
    Hal15_FillRevisionInfo(&info);
    EXPECT_EQ(3u, info.u32_Tag);
    EXPECT_EQ(5u, info.u32_ProductId);
    EXPECT_EQ(1u, info.u32_ExtProductId);
    EXPECT_EQ(2u, info.u32_PMajor);
    EXPECT_EQ(1u, info.u32_PMinor);
    EXPECT_STREQ("FW1.2.3", info.a_PFwVersion);
    EXPECT_STREQ("PT0.0.7", info.a_PPatchVersion);
    EXPECT_STREQ("Jan012026", info.a_PDate);
    EXPECT_STREQ("12:34:56 ", info.a_PTime);
    EXPECT_STREQ("FW1.2.3", info.a_MFwVersion);
    EXPECT_STREQ("Jan012026", info.a_MDate);
    EXPECT_TRUE(Traced("Tessel Quillet2  PG2 Revision information"));
    EXPECT_TRUE(Traced("********** -------> Patch version:        PT0.0.7"));
}

TEST_F(RevisionTest, TesselPG1LeavesVersionBlockAndExtProductIdAlone) {
    Handle(Reply(ChipFamily::TesselPG1, 'P'));
    EXPECT_EQ(1u, g_RevisionCntxt.u32_RevInfoType);
    EXPECT_EQ(0u, g_RevisionCntxt.u32_ExtProductId);
    EXPECT_EQ('\0', g_RevisionCntxt.versions.a_PFwVersion[0]);
    EXPECT_STREQ("PT0.0", g_RevisionCntxt.pRev.t1.a_PatchId);
    EXPECT_TRUE(Traced("********** -------> Product ID        5"));
}

TEST_F(RevisionTest, LongReplyOfVanta88DecodesKeyAndOtpFlags) {
    Bytes f = Reply(ChipFamily::BrindleES2, 'P');
    f[11] = 0x67;
    f[12] = 0x9D;
    Handle(f);
    EXPECT_EQ(3431u, Hal15_GetProductId());
    EXPECT_TRUE(Hal15_IsVanta88());
    EXPECT_EQ(1, Hal15_GetSBKeyType());
    EXPECT_EQ(0x80, Hal15_IsOTPProgrammed('P'));
    EXPECT_STREQ("Jan012026", g_RevisionCntxt.pRev.t4.a_Date);
    EXPECT_STREQ("Jan012026", g_RevisionCntxt.versions.a_PDate);
    EXPECT_STREQ("PT0.0.7", g_RevisionCntxt.versions.a_PPatchVersion);
    EXPECT_TRUE(Traced("********** -------> SW date  :        Jan012026"));
    EXPECT_TRUE(Traced("********** -------> SB Key :          Production  Key\n\n"));
}

TEST_F(RevisionTest, LongMReplyOfBrindleKeepsFlagsAndFillsMTexts) {
    Handle(Reply(ChipFamily::BrindleES2, 'P'));
    Handle(Reply(ChipFamily::BrindleES2, 'M'));
    EXPECT_EQ(1, Hal15_GetXOTypeBrindle());
    EXPECT_EQ(0, Hal15_IsRemovableModule());
    EXPECT_STREQ("FW1.2.3", g_RevisionCntxt.versions.a_MFwVersion);
}

TEST_F(RevisionTest, ShortReplyForAnotherCpuLetterIsAnMReply) {
    Handle(Reply(ChipFamily::Brindle, 'P'));
    Bytes m = Reply(ChipFamily::Brindle, 'X');
    Handle(m);
    EXPECT_EQ(0x32 & 0xF, g_RevisionCntxt.mRev.t3.u8_BbMinor);
    EXPECT_EQ(0x5A, g_RevisionCntxt.mRev.t3.u8_Byte11);
    EXPECT_TRUE(Traced("Hal15_BrindleRevisionInformation : Brindle ME cpu Revision information"));
}

TEST_F(RevisionTest, MalformedRepliesAreRefusedWithoutStoring) {
    Bytes b61 = Reply(ChipFamily::Brindle, 'P');
    b61.resize(61);
    Handle(b61);
    EXPECT_TRUE(Traced(" Revision response recieved is greater than array"));

    Bytes wrongMid = Reply(ChipFamily::Brindle, 'P');
    wrongMid[3] = 'W';
    Handle(wrongMid);
    EXPECT_TRUE(
        Traced(" Hal15_HandleRevResp : Invalid Packet received MC - B, MID - W, MIDEx - P"));

    // Tessel PG2 layout reads up to byte 43, PG1 up to byte 33.
    Bytes shortPg2 = Reply(ChipFamily::TesselPG2, 'P');
    shortPg2.resize(43);
    Handle(shortPg2);
    Bytes shortPg1 = Reply(ChipFamily::TesselPG1, 'P');
    shortPg1.resize(33);
    Handle(shortPg1);
    EXPECT_EQ(0u, g_RevisionCntxt.u32_RevInfoType);
    EXPECT_EQ(0u, g_RevisionCntxt.u32_ProductId);
    EXPECT_EQ(0, g_RawRevRespCntxt.u8_Marker);
}

TEST_F(RevisionTest, RefusingStatusStoresNothing) {
    Bytes f = Reply(ChipFamily::Vanta88, 'P');
    f[8] = 'E';
    Handle(f);
    EXPECT_EQ(0u, g_RevisionCntxt.u32_RevInfoType);
    EXPECT_EQ(0, g_RawRevRespCntxt.u8_Marker);
}

TEST_F(RevisionTest, TesselPReplyWithWrongProductStoresNothing) {
    Bytes f = Reply(ChipFamily::TesselPG2, 'P');
    f[10] = 6 << 3;
    Handle(f);
    EXPECT_EQ(0u, g_RevisionCntxt.u32_ProductId);
    EXPECT_TRUE(
        Traced(" Hal15_02StoreRevisionInformation : Revision information not matching available "
               "product ID"));
}

TEST_F(RevisionTest, GettersAreBoundedAndRefuseBadArguments) {
    Handle(Reply(ChipFamily::TesselPG2, 'P'));
    char small[8];
    EXPECT_TRUE(Hal15_GetFwVersion(small, sizeof small, 'P'));
    EXPECT_STREQ("FW1.2.3", small);
    char tiny[7];
    EXPECT_FALSE(Hal15_GetFwVersion(tiny, sizeof tiny, 'P'));
    EXPECT_TRUE(Traced("Hal15_GetFwVersion : Firmware version array length is less than 8bytes"));
    EXPECT_FALSE(Hal15_GetPatchVersion(small, sizeof small, 'Q'));
    EXPECT_TRUE(Traced("Hal15_GetPatchVersion : Unknown CPU Type"));
    char date[10];
    EXPECT_TRUE(Hal15_GetPatchDate(date, sizeof date, 'P'));
    EXPECT_STREQ("Jan012026", date);
    EXPECT_FALSE(Hal15_GetPatchTime(nullptr, 10, 'P'));
    EXPECT_EQ(0, Hal15_13GetHWMajorRev('Z'));
    EXPECT_TRUE(Traced("Hal02_13 : Unknown CPU Type"));
    EXPECT_EQ(2, Hal15_GetSBKeyType());  // not a long layout
    EXPECT_EQ(55u, Hal15_GetPERevisionInfoLength());
    EXPECT_EQ(55u, Hal15_GetMERevisionInfoLength());
}

TEST_F(RevisionTest, UnknownRevisionTypeHasNoBlocks) {
    EXPECT_EQ(nullptr, Hal15_GetPERevisionInfo());
    EXPECT_EQ(0u, Hal15_GetMERevisionInfoLength());
    EXPECT_TRUE(Traced(" Unknown revision infomration type"));
}

TEST(HalErrCodeTest, TextsOfEveryCode) {
    const char* const texts[] = {"Success",
                                 "General Error",
                                 "Mem alloc failed",
                                 "File Open failed",
                                 "File Not found ",
                                 "File Size zero",
                                 "Retry failed",
                                 "Send failed",
                                 "Incorrect response received",
                                 "Sem timeout failed with no response",
                                 "Chip reported error message",
                                 "Sem wait failed",
                                 "NO Action",
                                 "Patch Download Failed",
                                 "Sem Init Failed"};
    for (int i = 0; i <= 14; ++i) EXPECT_STREQ(texts[i], Hal02_GetErrCodeStr(-i));
    EXPECT_STREQ("Not valid Error code", Hal02_GetErrCodeStr(-15));
    EXPECT_STREQ("Not valid Error code", Hal02_GetErrCodeStr(1));
}

}  // namespace
