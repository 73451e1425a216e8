#include "Hal15_Revision.h"

#include <errno.h>
#include <string.h>

#include "HalCommand.h"
#include "HalTrace.h"
#include "PorticoSync.h"
#include "plc00_Codec.h"

HalRevisionCntxt g_RevisionCntxt;
HalRawRevResp g_RawRevRespCntxt;

namespace {
// Last byte each layout reads, plus one.
const uint16_t kTesselPg1MinLen = 34;
const uint16_t kTesselPg2MinLen = 44;
const uint16_t kStatusMinLen = 10;

// n reply characters and a terminator.
void CopyText(char* dst, const uint8_t* src, size_t n) {
    memcpy(dst, src, n);
    dst[n] = '\0';
}

void CopyVersions(char* fw, char* patch, char* date, char* time, const char* srcFw,
                  const char* srcPatch, const char* srcDate, const char* srcTime) {
    memcpy(fw, srcFw, 8);
    memcpy(patch, srcPatch, 8);
    memcpy(date, srcDate, 10);
    memcpy(time, srcTime, 10);
}

#define REV_LINE(...) HAL_INFO(__VA_ARGS__)

void TraceTexts4(const char* fw, const char* patch, const char* date, const char* time, bool wide,
                 bool endBlank) {
    REV_LINE("********** -------> FW version:       %s", fw);
    if (wide)
        REV_LINE("********** -------> Patch version:        %s", patch);
    else
        REV_LINE("********** -------> Patch version:    %s", patch);
    REV_LINE("********** -------> SW date  :        %s", date);
    if (endBlank)
        REV_LINE("********** -------> SW time  :        %s\n\n", time);
    else
        REV_LINE("********** -------> SW time  :        %s", time);
}

void DecodeTesselP(const uint8_t* f, uint16_t len) {
    HalRevisionCntxt& c = g_RevisionCntxt;
    if ((f[10] >> 3) != HAL_PRODUCT_TESSEL) {
        HAL_ERR(" Hal15_02StoreRevisionInformation : Revision information length is %d", int(len));
        HAL_ERR(
            " Hal15_02StoreRevisionInformation : Revision information not matching available "
            "product ID");
        return;
    }
    const uint8_t minor = f[9] & 3;
    const uint8_t major = (f[9] >> 2) & 3;
    c.u32_ProductId = HAL_PRODUCT_TESSEL;
    c.u32_PMajor = major;
    c.u32_PMinor = minor;
    if (major == 1) {
        HalPRevTessel1& b = c.pRev.t1;
        c.u32_RevInfoType = HAL_REV_TYPE_TESSEL_PG1;
        b.u8_Minor = minor;
        b.u8_Major = major;
        b.u8_ProductId = HAL_PRODUCT_TESSEL;
        b.u8_DigitalVer = (f[11] >> 2) & 7;
        b.u8_FabId = (f[11] >> 5) & 7;
        CopyText(b.a_PatchId, f + 12, 5);
        CopyText(b.a_DateTime, f + 17, 17);
        REV_LINE("Tessel Quillet2  PG 1 Revision information");
        REV_LINE("********** -------> Minor Number      %02X", b.u8_Minor);
        REV_LINE("********** -------> Major Number      %02X", b.u8_Major);
        REV_LINE("********** -------> Product ID        %d", b.u8_ProductId);
        REV_LINE("********** -------> Digital version   %03x", b.u8_DigitalVer);
        REV_LINE("********** -------> FAB ID            %03x", b.u8_FabId);
        REV_LINE("********** -------> Patch ID          %s", b.a_PatchId);
        REV_LINE("********** -------> SW date & time :  %s\n\n", b.a_DateTime);
        return;
    }
    HalPRevTessel2& b = c.pRev.t2;
    c.u32_RevInfoType = HAL_REV_TYPE_TESSEL_PG2;
    c.u32_ExtProductId = f[11] & 1;
    b.u8_Minor = minor;
    b.u8_Major = major;
    b.u8_ProductId = HAL_PRODUCT_TESSEL;
    b.u8_ExtProductId = f[11] & 1;
    b.u8_DigitalVer = (f[11] >> 2) & 7;
    b.u8_FabId = (f[11] >> 5) & 7;
    CopyText(b.a_FwVersion, f + 12, 7);
    CopyText(b.a_PatchVersion, f + 19, 7);
    CopyText(b.a_Date, f + 26, 9);
    CopyText(b.a_Time, f + 35, 9);
    CopyVersions(c.versions.a_PFwVersion, c.versions.a_PPatchVersion, c.versions.a_PDate,
                 c.versions.a_PTime, b.a_FwVersion, b.a_PatchVersion, b.a_Date, b.a_Time);
    REV_LINE("Tessel Quillet2  PG2 Revision information");
    REV_LINE("********** -------> Minor Number:     %02X", b.u8_Minor);
    REV_LINE("********** -------> Major Number:     %02X", b.u8_Major);
    REV_LINE("********** -------> Product ID:       %d", b.u8_ProductId);
    REV_LINE("********** -------> Ext Product ID:   %d", b.u8_ExtProductId);
    REV_LINE("********** -------> Digital version:  %03x", b.u8_DigitalVer);
    REV_LINE("********** -------> FAB ID:           %03x", b.u8_FabId);
    TraceTexts4(b.a_FwVersion, b.a_PatchVersion, b.a_Date, b.a_Time, true, true);
}

void DecodeTesselM(const uint8_t* f) {
    HalRevisionCntxt& c = g_RevisionCntxt;
    const uint8_t minor = f[9] & 3;
    const uint8_t major = (f[9] >> 2) & 3;
    c.u32_MMajor = major;
    c.u32_MMinor = minor;
    if (major == 1) {
        HalMRevTessel1& b = c.mRev.t1;
        b.u8_Minor = minor;
        b.u8_Major = major;
        b.u8_BbMinor = f[10] & 0xF;
        b.u8_BbMajor = f[10] >> 4;
        b.u8_RfVariant = f[11] & 0xF;
        b.u8_RfPg = f[11] >> 4;
        CopyText(b.a_PatchId, f + 12, 5);
        CopyText(b.a_DateTime, f + 17, 17);
        REV_LINE("Tessel ME PG1 Revision information");
        REV_LINE("********** -------> Minor Number      %02X", b.u8_Minor);
        REV_LINE("********** -------> Major Number      %02X", b.u8_Major);
        REV_LINE("********** -------> BB Minor Ver      %d", b.u8_BbMinor);
        REV_LINE("********** -------> BB Major Ver      %d", b.u8_BbMajor);
        REV_LINE("********** -------> RF Variant Ver    %04x", b.u8_RfVariant);
        REV_LINE("********** -------> RF PG Ver         %04x", b.u8_RfPg);
        REV_LINE("********** -------> Patch ID          %s", b.a_PatchId);
        REV_LINE("********** -------> SW date & time :  %s\n\n", b.a_DateTime);
        return;
    }
    HalMRevTessel2& b = c.mRev.t2;
    b.u8_Minor = minor;
    b.u8_Major = major;
    b.u8_BbMinor = f[10] & 0xF;
    b.u8_BbMajor = f[10] >> 4;
    b.u8_RfVariant = f[11] & 0xF;
    b.u8_RfPg = f[11] >> 4;
    CopyText(b.a_FwVersion, f + 12, 7);
    CopyText(b.a_PatchVersion, f + 19, 7);
    CopyText(b.a_Date, f + 26, 9);
    CopyText(b.a_Time, f + 35, 9);
    CopyVersions(c.versions.a_MFwVersion, c.versions.a_MPatchVersion, c.versions.a_MDate,
                 c.versions.a_MTime, b.a_FwVersion, b.a_PatchVersion, b.a_Date, b.a_Time);
    REV_LINE("Tessel ME PG2 Revision information");
    REV_LINE("********** -------> Minor Number:     %02X", b.u8_Minor);
    REV_LINE("********** -------> Major Number:     %02X", b.u8_Major);
    REV_LINE("********** -------> BB Minor Ver:     %04X", b.u8_BbMinor);
    REV_LINE("********** -------> BB Major Ver:     %04X", b.u8_BbMajor);
    REV_LINE("********** -------> RF Variant Ver:   %04x", b.u8_RfVariant);
    REV_LINE("********** -------> RF PG Ver:        %04x", b.u8_RfPg);
    TraceTexts4(b.a_FwVersion, b.a_PatchVersion, b.a_Date, b.a_Time, false, true);
}

// Texts of bytes 14 to 45, shared by the short and long layouts.
void CopyCommonTexts(char* fw, char* patch, char* date, char* time, const uint8_t* f) {
    CopyText(fw, f + 14, 7);
    CopyText(patch, f + 21, 7);
    CopyText(date, f + 28, 9);
    CopyText(time, f + 37, 9);
}

void DecodeShortLongP(const uint8_t* f, bool isLong) {
    HalRevisionCntxt& c = g_RevisionCntxt;
    const uint8_t minor = f[9] & 3;
    const uint8_t major = (f[9] >> 2) & 3;
    const uint16_t product = uint16_t((f[12] & 0xF) << 8 | f[11]);
    c.u32_ProductId = product;
    c.u32_PMajor = major;
    c.u32_PMinor = minor;
    if (!isLong) {
        HalPRevShort& b = c.pRev.t3;
        b.u8_Minor = minor;
        b.u8_Major = major;
        b.u8_ExtProductId = f[9] & 0x10;
        b.u16_ProductType = product;
        b.u8_ChipStep = f[13] & 0xF;
        b.u8_ChipDash = f[13] >> 4;
        CopyCommonTexts(b.a_FwVersion, b.a_PatchVersion, b.a_Date, b.a_Time, f);
        CopyVersions(c.versions.a_PFwVersion, c.versions.a_PPatchVersion, c.versions.a_PDate,
                     c.versions.a_PTime, b.a_FwVersion, b.a_PatchVersion, b.a_Date, b.a_Time);
        REV_LINE("Hal15_BrindleRevisionInformation : Brindle CP cpu Revision information");
        REV_LINE("********** -------> Minor Number:     %02X", b.u8_Minor);
        REV_LINE("********** -------> Major Number:     %02X", b.u8_Major);
        REV_LINE("********** -------> Ext Product ID:   %d", b.u8_ExtProductId);
        REV_LINE("********** -------> Product Type:     %d", b.u16_ProductType);
        REV_LINE("********** -------> Chip Step:        %04x", b.u8_ChipStep);
        REV_LINE("********** -------> Chip Dash:        %04x", b.u8_ChipDash);
        TraceTexts4(b.a_FwVersion, b.a_PatchVersion, b.a_Date, b.a_Time, false, true);
        return;
    }
    HalPRevLong& b = c.pRev.t4;
    b.u8_Minor = minor;
    b.u8_Major = major;
    b.u8_ExtProductId = f[9] & 0x10;
    b.u16_ProductType = product;
    b.u8_SbKey = f[12] & 0x10;
    b.u8_OtpProgrammed = f[12] & 0x80;
    b.u8_ChipStep = f[13] & 0xF;
    b.u8_ChipDash = f[13] >> 4;
    CopyCommonTexts(b.a_FwVersion, b.a_PatchVersion, b.a_Date, b.a_Time, f);
    CopyVersions(c.versions.a_PFwVersion, c.versions.a_PPatchVersion, c.versions.a_PDate,
                 c.versions.a_PTime, b.a_FwVersion, b.a_PatchVersion, b.a_Date, b.a_Time);
    REV_LINE(product == HAL_PRODUCT_VANTA88 ? " Version information for Vanta88 Control CPU"
                                            : " Version information for Brindle ES2.0 ");
    REV_LINE("********** -------> Minor Number:     %02X", b.u8_Minor);
    REV_LINE("********** -------> Major Number:     %02X", b.u8_Major);
    REV_LINE("********** -------> Ext Product ID:   %d", b.u8_ExtProductId);
    REV_LINE("********** -------> Product Type:     %d", b.u16_ProductType);
    REV_LINE("********** -------> Chip Step:        %04x", b.u8_ChipStep);
    REV_LINE("********** -------> Chip Dash:        %04x", b.u8_ChipDash);
    TraceTexts4(b.a_FwVersion, b.a_PatchVersion, b.a_Date, b.a_Time, false, false);
    REV_LINE("********** -------> OTP Programmed :  %s", b.u8_OtpProgrammed ? "Yes" : "NO");
    REV_LINE("********** -------> SB Key :          %s Key\n\n",
             b.u8_SbKey ? "Production " : "Development ");
}

void DecodeShortLongM(const uint8_t* f, bool isLong) {
    HalRevisionCntxt& c = g_RevisionCntxt;
    const uint8_t minor = f[9] & 3;
    const uint8_t major = (f[9] >> 2) & 3;
    c.u32_MMajor = major;
    c.u32_MMinor = minor;
    if (!isLong) {
        HalMRevShort& b = c.mRev.t3;
        b.u8_Minor = minor;
        b.u8_Major = major;
        b.u8_BbMinor = f[10] & 0xF;
        b.u8_BbMajor = f[10] >> 4;
        b.u8_Byte11 = f[11];
        b.u8_ChipStep = f[13] & 0xF;
        b.u8_ChipDash = f[13] >> 4;
        CopyCommonTexts(b.a_FwVersion, b.a_PatchVersion, b.a_Date, b.a_Time, f);
        CopyVersions(c.versions.a_MFwVersion, c.versions.a_MPatchVersion, c.versions.a_MDate,
                     c.versions.a_MTime, b.a_FwVersion, b.a_PatchVersion, b.a_Date, b.a_Time);
        REV_LINE("Hal15_BrindleRevisionInformation : Brindle ME cpu Revision information");
        REV_LINE("********** -------> Minor Number:     %02X", b.u8_Minor);
        REV_LINE("********** -------> Major Number:     %02X", b.u8_Major);
        REV_LINE("********** -------> BB Minor Ver:     %04X", b.u8_BbMinor);
        REV_LINE("********** -------> BB Major Ver:     %04X", b.u8_BbMajor);
        REV_LINE("********** -------> Chip Step:        %04x", b.u8_ChipStep);
        REV_LINE("********** -------> Chip Dash:        %04x", b.u8_ChipDash);
        TraceTexts4(b.a_FwVersion, b.a_PatchVersion, b.a_Date, b.a_Time, false, true);
        return;
    }
    HalMRevLong& b = c.mRev.t4;
    b.u8_Minor = minor;
    b.u8_Major = major;
    b.u8_BbMinor = f[10] & 0xF;
    b.u8_BbMajor = f[10] >> 4;
    CopyCommonTexts(b.a_FwVersion, b.a_PatchVersion, b.a_Date, b.a_Time, f);
    // The manager passes all eight texts on to clients, so the long layout fills them too.
    CopyVersions(c.versions.a_MFwVersion, c.versions.a_MPatchVersion, c.versions.a_MDate,
                 c.versions.a_MTime, b.a_FwVersion, b.a_PatchVersion, b.a_Date, b.a_Time);
    if (c.u32_ProductId == HAL_PRODUCT_VANTA88) {
        REV_LINE(" Version information for Vanta88 ME CPU ");
        REV_LINE("********** -------> Minor Number:     %02X", b.u8_Minor);
        REV_LINE("********** -------> Major Number:     %02X", b.u8_Major);
        REV_LINE("********** -------> BB Minor Ver:     %04X", b.u8_BbMinor);
        REV_LINE("********** -------> BB Major Ver:     %04X", b.u8_BbMajor);
        TraceTexts4(b.a_FwVersion, b.a_PatchVersion, b.a_Date, b.a_Time, false, true);
        return;
    }
    b.u8_Byte11 = f[11];
    b.u8_ChipStep = f[13] & 0xF;
    b.u8_ChipDash = f[13] >> 4;
    b.u8_NextNav = f[9] & 0x10;
    b.u8_NextNavLna = f[9] & 0x20;
    b.u8_LnaType = f[12] & 0x10;
    b.u8_XoType = f[12] & 0x20;
    b.u8_Removable = f[12] & 0x40;
    b.u8_OtpProgrammed = f[12] & 0x80;
    REV_LINE(" Version information for Brindle ES2.0 ME CPU ");
    REV_LINE("********** -------> Minor Number:     %02X", b.u8_Minor);
    REV_LINE("********** -------> Major Number:     %02X", b.u8_Major);
    REV_LINE("********** -------> BB Minor Ver:     %04X", b.u8_BbMinor);
    REV_LINE("********** -------> BB Major Ver:     %04X", b.u8_BbMajor);
    REV_LINE("********** -------> Chip Step:        %04x", b.u8_ChipStep);
    REV_LINE("********** -------> Chip Dash:        %04x", b.u8_ChipDash);
    REV_LINE("********** -------> FW version:       %s", b.a_FwVersion);
    REV_LINE("********** -------> Next NAV :        %s", b.u8_NextNav ? "YES" : "NO");
    if (b.u8_NextNav)
        REV_LINE("********** -------> Next NAV LNA:     %s", b.u8_NextNavLna ? "Ext" : "Int");
    REV_LINE("********** -------> LNA Type :        %s", b.u8_LnaType ? "Ext" : "Int");
    REV_LINE("********** -------> XO Type :         %s", b.u8_XoType ? "TCXO" : "TSXO");
    REV_LINE("********** -------> Removable :       %s", b.u8_Removable ? "YES" : " NO ");
    REV_LINE("********** -------> OTP PRG :         %s", b.u8_OtpProgrammed ? "YES" : " NO ");
    REV_LINE("********** -------> Patch version:    %s", b.a_PatchVersion);
    REV_LINE("********** -------> SW date  :        %s", b.a_Date);
    REV_LINE("********** -------> SW time  :        %s\n\n", b.a_Time);
}

bool ValidCpu(uint8_t cpu) {
    return cpu == 'P' || cpu == 'M';
}

bool CopyVersion(char* dst, size_t dstLen, const char* src, size_t srcLen) {
    const size_t n = dstLen < srcLen ? dstLen : srcLen;
    memcpy(dst, src, n);
    if (n < dstLen) memset(dst + n, 0, dstLen - n);
    dst[dstLen - 1] = '\0';
    return true;
}

// One of the per-CPU version texts, with the caller's own refusal texts.
struct VersionTextQuery {
    size_t minLen;
    const char* nullText;
    const char* shortText;
    const char* cpuText;
    size_t srcLen;
};

bool GetVersionText(char* dst, size_t dstLen, uint8_t cpu, const VersionTextQuery& q,
                    const char* pText, const char* mText) {
    if (dst == nullptr) {
        HAL_ERR("%s", q.nullText);
        return false;
    }
    if (dstLen < q.minLen) {
        HAL_ERR("%s", q.shortText);
        return false;
    }
    if (!ValidCpu(cpu)) {
        HAL_ERR("%s", q.cpuText);
        return false;
    }
    return CopyVersion(dst, dstLen, cpu == 'P' ? pText : mText, q.srcLen);
}
}  // namespace

int32_t Hal15_ReadHwRevision(uint8_t cpu) {
    uint8_t frame[9];
    const uint8_t hdr[3] = {'B', 'v', cpu};
    PlcResult res;
    const int32_t e = plc00_10EncodeHdrPlCs(hdr, frame, sizeof frame, 0, true, &res);
    if (e != E_PLC_NO_ERR) {
        HAL_ERR("Hal_zxReadRevi : Plc Encode Header error %d", int(e));
        return HAL_ERR_GENERAL;
    }
    frame[8] = '\n';
    // A refused request must not pass on an earlier reply's success. The marker is shared with
    // the reader thread's reply handler, so it is touched under the reply lock.
    Hal22_LockResp();
    g_RawRevRespCntxt.u8_Marker = 0;
    Hal22_UnlockResp();
    Hal22_BeginCmd(cpu == 'P' ? HAL_STATE_REV_P : HAL_STATE_REV_M);
    if (Hal22_ZxSendToChip(frame, sizeof frame) <= 0) {
        HAL_ERR("Hal_zxReadRevi : Error writing Revision command to chip\n");
        return HAL_ERR_SEND;
    }
    const int rc = Hal22_WaitReply(HAL_CMD_TIMEOUT_MS);
    if (rc == LINUX_SEM_TIMEOUT) {
        HAL_ERR("Hal_zxReadRevi : Read Revision Response time out");
        return HAL_ERR_SEM_TIMEOUT;
    }
    if (rc == LINUX_SEM_FAILED) {
        HAL_ERR("Hal_zxReadRevi : Read Revision Failure");
        return HAL_ERR_SEM_WAIT;
    }
    if (rc != LINUX_SEM_POSTED) {
        HAL_ERR("Hal_zxReadRevi : Read Revision Default error");
        return HAL_ERR_GENERAL;
    }
    // The marker and the revision decoded with it stay as they are from here on.
    Hal22_TakeReply();
    const uint8_t marker = g_RawRevRespCntxt.u8_Marker;
    if (marker == ' ') {
        HAL_INFO("Hal_zxReadRevi : Read Revision Response Recieved");
        return HAL_SUCCESS;
    }
    HAL_ERR("Hal_zxReadRevi : Read Revision Response Recieved In correct %c", marker);
    return HAL_ERR_INCORRECT_RESP;
}

void Hal15_HandleRevResp(const uint8_t* frame, uint16_t length) {
    if (frame == nullptr) {
        HAL_ERR(" Hal15_HandleRevResp , v_Resp is NULL");
        return;
    }
    if (length > HAL_REV_TESSEL_MAX_LEN && length != HAL_REV_SHORT_LEN &&
        length != HAL_REV_LONG_LEN) {
        HAL_ERR(" Revision response recieved is greater than array");
        return;
    }
    if (frame[2] != 'B' || frame[3] != 'V') {
        HAL_ERR(" Hal15_HandleRevResp : Invalid Packet received MC - %c, MID - %c, MIDEx - %c",
                frame[2], frame[3], frame[4]);
        return;
    }
    const uint8_t cpu = frame[4];
    const bool tessel = length <= HAL_REV_TESSEL_MAX_LEN;
    // The status byte needs a payload; a Tessel layout needs every byte its revision reads.
    uint16_t need = kStatusMinLen;
    if (tessel && length >= kStatusMinLen && frame[8] == ' ')
        need = ((frame[9] >> 2) & 3) == 1 ? kTesselPg1MinLen : kTesselPg2MinLen;
    if (length < need) {
        HAL_ERR(" Hal15_HandleRevResp : Revision response too short, length %d", int(length));
        return;
    }
    if (frame[8] == ' ') {
        memcpy(g_RawRevRespCntxt.a_Resp, frame, length);
        g_RawRevRespCntxt.u8_Marker = ' ';
        if (length == HAL_REV_SHORT_LEN) g_RevisionCntxt.u32_RevInfoType = HAL_REV_TYPE_SHORT;
        if (length == HAL_REV_LONG_LEN) g_RevisionCntxt.u32_RevInfoType = HAL_REV_TYPE_LONG;
        if (tessel) {
            if (cpu == 'P')
                DecodeTesselP(frame, length);
            else if (cpu == 'M')
                DecodeTesselM(frame);
            else
                HAL_ERR(" Unknown CPU and PG version");
        } else if (cpu == 'P') {
            DecodeShortLongP(frame, length == HAL_REV_LONG_LEN);
        } else {
            DecodeShortLongM(frame, length == HAL_REV_LONG_LEN);
        }
    }
    Hal22_PostAck();
}

void Hal15_FillRevisionInfo(HalRevisionInfo* info) {
    const HalRevisionCntxt& c = g_RevisionCntxt;
    memset(info, 0, sizeof *info);
    info->u32_Tag = HAL_REV_INFO_TAG;
    info->u32_ProductId = c.u32_ProductId;
    info->u32_ExtProductId = c.u32_ExtProductId & 0xFF;
    info->u32_PMajor = c.u32_PMajor;
    info->u32_PMinor = c.u32_PMinor;
    info->u32_MMajor = c.u32_MMajor;
    info->u32_MMinor = c.u32_MMinor;
    static_assert(sizeof c.versions == 8 * HAL_VERSION_TEXT_LEN, "eight version texts");
    memcpy(info->a_PFwVersion, &c.versions, sizeof c.versions);
}

bool Hal15_IsTessel(void) {
    return g_RevisionCntxt.u32_ProductId == HAL_PRODUCT_TESSEL;
}
bool Hal15_IsTesselRev2_2(void) {
    return Hal15_IsTessel() && g_RevisionCntxt.u32_PMajor == 2 && g_RevisionCntxt.u32_PMinor == 2;
}
bool Hal15_IsTesselPG2(void) {
    return Hal15_IsTessel() && g_RevisionCntxt.u32_PMajor == 2;
}
static bool ShortOrLong(void) {
    return g_RevisionCntxt.u32_RevInfoType == HAL_REV_TYPE_SHORT ||
           g_RevisionCntxt.u32_RevInfoType == HAL_REV_TYPE_LONG;
}
bool Hal15_IsBrindle(void) {
    return ShortOrLong() && g_RevisionCntxt.u32_ProductId == HAL_PRODUCT_BRINDLE;
}
bool Hal15_IsCbn(void) {
    return ShortOrLong() && g_RevisionCntxt.u32_ProductId == HAL_PRODUCT_CBN;
}
bool Hal15_IsVanta88(void) {
    return g_RevisionCntxt.u32_RevInfoType == HAL_REV_TYPE_LONG &&
           g_RevisionCntxt.u32_ProductId == HAL_PRODUCT_VANTA88;
}
bool Hal15_IsBrindleB0(void) {
    return Hal15_IsBrindle() && g_RevisionCntxt.u32_PMajor == 2;
}
bool Hal15_IsCbnB0(void) {
    return Hal15_IsCbn() && g_RevisionCntxt.u32_PMajor == 2;
}
bool Hal15_IsCssHeader(void) {
    return g_RevisionCntxt.u32_RevInfoType > HAL_REV_TYPE_TESSEL_PG1;
}
bool Hal15_IsFastPatchSupported(void) {
    return Hal15_IsCssHeader();
}

uint16_t Hal15_GetProductId(void) {
    return uint16_t(g_RevisionCntxt.u32_ProductId);
}
uint8_t Hal15_GetExtProductId(void) {
    return uint8_t(g_RevisionCntxt.u32_ExtProductId);
}

uint8_t Hal15_13GetHWMajorRev(uint8_t cpu) {
    if (cpu == 'P') return uint8_t(g_RevisionCntxt.u32_PMajor);
    if (cpu == 'M') return uint8_t(g_RevisionCntxt.u32_MMajor);
    HAL_ERR("Hal02_13 : Unknown CPU Type");
    return 0;
}

uint8_t Hal15_12GetHWMinorNum(uint8_t cpu) {
    if (cpu == 'P') return uint8_t(g_RevisionCntxt.u32_PMinor);
    if (cpu == 'M') return uint8_t(g_RevisionCntxt.u32_MMinor);
    HAL_ERR("Hal02_12 : Unknown CPU Type");
    return 0;
}

bool Hal15_GetFwVersion(char* dst, size_t dstLen, uint8_t cpu) {
    static const VersionTextQuery query{
        8, "Hal15_GetFwVersion : Firmware version param is NULL",
        "Hal15_GetFwVersion : Firmware version array length is less than 8bytes",
        "Hal02_13 : Unknown CPU Type", HAL_VERSION_TEXT_LEN};
    const HalVersionBlock& v = g_RevisionCntxt.versions;
    return GetVersionText(dst, dstLen, cpu, query, v.a_PFwVersion, v.a_MFwVersion);
}

bool Hal15_GetPatchVersion(char* dst, size_t dstLen, uint8_t cpu) {
    static const VersionTextQuery query{
        8, "Hal15_GetPatchVersion : Firmware version param is NULL",
        "Hal15_GetPatchVersion : Firmware version array length is less than 8bytes",
        "Hal15_GetPatchVersion : Unknown CPU Type", HAL_VERSION_TEXT_LEN};
    const HalVersionBlock& v = g_RevisionCntxt.versions;
    return GetVersionText(dst, dstLen, cpu, query, v.a_PPatchVersion, v.a_MPatchVersion);
}

bool Hal15_GetPatchDate(char* dst, size_t dstLen, uint8_t cpu) {
    static const VersionTextQuery query{10, "Hal15_GetPatchDate : Date  param is NULL",
                                        "Hal15_GetPatchDate : Date array length is small",
                                        "Hal15_GetPatchVersion : Unknown CPU Type", 10};
    const HalVersionBlock& v = g_RevisionCntxt.versions;
    return GetVersionText(dst, dstLen, cpu, query, v.a_PDate, v.a_MDate);
}

bool Hal15_GetPatchTime(char* dst, size_t dstLen, uint8_t cpu) {
    static const VersionTextQuery query{10, "Hal15_GetPatchDate : Time  param is NULL",
                                        "Hal15_GetPatchDate : Time array length is small",
                                        "Hal15_GetPatchVersion : Unknown CPU Type", 10};
    const HalVersionBlock& v = g_RevisionCntxt.versions;
    return GetVersionText(dst, dstLen, cpu, query, v.a_PTime, v.a_MTime);
}

uint8_t Hal15_IsOTPProgrammed(uint8_t cpu) {
    if (g_RevisionCntxt.u32_RevInfoType != HAL_REV_TYPE_LONG) {
        HAL_WARN(
            "Hal15_IsOTPProgrammed : OTP programmed value Not avaialble for GNSS HW Connected");
        return 0;
    }
    if (cpu == 'P') return g_RevisionCntxt.pRev.t4.u8_OtpProgrammed;
    if (cpu == 'M') return g_RevisionCntxt.mRev.t4.u8_OtpProgrammed;
    HAL_WARN("Hal15_IsOTPProgrammed :  Invalid CPU passed %d ", cpu);
    return 0;
}

uint8_t Hal15_GetSBKeyType(void) {
    if (g_RevisionCntxt.u32_RevInfoType != HAL_REV_TYPE_LONG) {
        HAL_WARN("Hal15_IsOTPProgrammed :  SB Key type Not avaialble for GNSS HW Connected");
        return 2;
    }
    return g_RevisionCntxt.pRev.t4.u8_SbKey != 0 ? 1 : 0;
}

uint8_t Hal15_IsRemovableModule(void) {
    if (g_RevisionCntxt.u32_RevInfoType != HAL_REV_TYPE_LONG) {
        HAL_WARN("Hal15_IsRemovableModule :  Removable value Not avaialble for GNSS HW Connected");
        return 0;
    }
    return g_RevisionCntxt.mRev.t4.u8_Removable;
}

uint8_t Hal15_GetXOTypeBrindle(void) {
    if (g_RevisionCntxt.u32_RevInfoType != HAL_REV_TYPE_LONG) {
        HAL_WARN("Hal15_GetXOTypeBrindle :  XO value Not avaialble for GNSS HW Connected");
        return 2;
    }
    return g_RevisionCntxt.mRev.t4.u8_XoType != 0 ? 1 : 0;
}

namespace {
const uint32_t kPLen[] = {29, 55, 58, 60};
const uint32_t kMLen[] = {30, 55, 56, 62};
bool KnownType(void) {
    const uint32_t t = g_RevisionCntxt.u32_RevInfoType;
    if (t >= HAL_REV_TYPE_TESSEL_PG1 && t <= HAL_REV_TYPE_LONG) return true;
    HAL_ERR(" Unknown revision infomration type");
    return false;
}
}  // namespace

const void* Hal15_GetPERevisionInfo(void) {
    return KnownType() ? &g_RevisionCntxt.pRev : nullptr;
}
const void* Hal15_GetMERevisionInfo(void) {
    return KnownType() ? &g_RevisionCntxt.mRev : nullptr;
}
uint32_t Hal15_GetPERevisionInfoLength(void) {
    return KnownType() ? kPLen[g_RevisionCntxt.u32_RevInfoType - 1] : 0;
}
uint32_t Hal15_GetMERevisionInfoLength(void) {
    return KnownType() ? kMLen[g_RevisionCntxt.u32_RevInfoType - 1] : 0;
}
