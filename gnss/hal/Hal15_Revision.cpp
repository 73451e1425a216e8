// Chip revision: requests, reply decoders and the revision context. The link start reads it; the
// bring-up, downloads and fault reports ask it which chip they talk to.
#include "Hal15_Revision.h"

#include <errno.h>
#include <stddef.h>
#include <string.h>

#include "HalCommand.h"
#include "HalLittleEndian.h"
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

// Each reply layout is a table of fields, read from the reply into the layout's block by one
// decoder, and a table of trace lines, printed from the block by one printer.

enum RevFieldKind {
    FIELD_BITS,     // u8 member = (reply[at] >> shift) & mask
    FIELD_PRODUCT,  // u16 member = ProductType()
    FIELD_TEXT,     // mask characters from reply[at] and a terminator
};

const int8_t NO_SLOT = -1;

typedef struct RevField {
    uint8_t u8_Kind;
    uint8_t u8_At;
    uint8_t u8_Shift;
    uint8_t u8_Mask;      // FIELD_TEXT: number of characters
    uint16_t u16_Member;  // offset in the block
    int8_t i8_Slot;       // FIELD_TEXT: version text it also fills (fw, patch, date, time)
} RevField;

enum RevLineKind {
    LINE_NUMBER,    // u8 member
    LINE_NUMBER16,  // u16 member
    LINE_TEXT,      // text member
    LINE_FLAG,      // p_Set or p_Clear by the u8 member
};

const int16_t ALWAYS = -1;

typedef struct RevLine {
    const char* p_Format;  // one conversion, for the member's value
    uint8_t u8_Kind;
    uint16_t u16_Member;
    const char* p_Set;
    const char* p_Clear;
    int16_t i16_OnlyIf;  // u8 member that must be set for the line, or ALWAYS
} RevLine;

typedef struct RevLayout {
    const char* p_Title;
    const RevField* p_Fields;
    size_t fieldCount;
    const RevLine* p_Lines;
    size_t lineCount;
} RevLayout;

#define REV_BITS(T, m, at, shift, mask) \
    { FIELD_BITS, at, shift, mask, uint16_t(offsetof(T, m)), NO_SLOT }
#define REV_PRODUCT(T, m) \
    { FIELD_PRODUCT, 11, 0, 0, uint16_t(offsetof(T, m)), NO_SLOT }
#define REV_TEXT(T, m, at, slot) \
    { FIELD_TEXT, at, 0, uint8_t(sizeof(T::m) - 1), uint16_t(offsetof(T, m)), slot }
#define REV_NUM(T, m, format) \
    { format, LINE_NUMBER, uint16_t(offsetof(T, m)), nullptr, nullptr, ALWAYS }
#define REV_NUM16(T, m, format) \
    { format, LINE_NUMBER16, uint16_t(offsetof(T, m)), nullptr, nullptr, ALWAYS }
#define REV_STR(T, m, format) \
    { format, LINE_TEXT, uint16_t(offsetof(T, m)), nullptr, nullptr, ALWAYS }
#define REV_FLAG(T, m, format, set, clear) \
    { format, LINE_FLAG, uint16_t(offsetof(T, m)), set, clear, ALWAYS }
#define REV_FLAG_IF(T, m, format, set, clear, onlyIf) \
    { format, LINE_FLAG, uint16_t(offsetof(T, m)), set, clear, int16_t(offsetof(T, onlyIf)) }
#define REV_LAYOUT(title, fields, lines) \
    { title, fields, sizeof fields / sizeof fields[0], lines, sizeof lines / sizeof lines[0] }

#define REV_LINE_HEAD "********** -------> "

// Fields and lines several layouts share, each at the same reply bytes.
#define REV_MINOR_MAJOR(T) REV_BITS(T, u8_Minor, 9, 0, 3), REV_BITS(T, u8_Major, 9, 2, 3)
#define REV_BB(T) REV_BITS(T, u8_BbMinor, 10, 0, 0xF), REV_BITS(T, u8_BbMajor, 10, 4, 0xF)
#define REV_RF(T) REV_BITS(T, u8_RfVariant, 11, 0, 0xF), REV_BITS(T, u8_RfPg, 11, 4, 0xF)
#define REV_CHIP(T) REV_BITS(T, u8_ChipStep, 13, 0, 0xF), REV_BITS(T, u8_ChipDash, 13, 4, 0xF)
#define REV_PRODUCT_TYPE(T) \
    REV_BITS(T, u8_ExtProductId, 9, 0, 0x10), REV_PRODUCT(T, u16_ProductType)
#define REV_TESSEL_P(T)                                                           \
    REV_BITS(T, u8_ProductId, 10, 3, 0x1F), REV_BITS(T, u8_DigitalVer, 11, 2, 7), \
        REV_BITS(T, u8_FabId, 11, 5, 7)
// The four version texts of Tessel PG2 (from byte 12) and of the short and long layouts (from
// byte 14).
#define REV_TEXTS(T, at)                                                     \
    REV_TEXT(T, a_FwVersion, at, 0), REV_TEXT(T, a_PatchVersion, at + 7, 1), \
        REV_TEXT(T, a_Date, at + 14, 2), REV_TEXT(T, a_Time, at + 23, 3)

#define REV_COLON_MINOR_MAJOR(T)                                  \
    REV_NUM(T, u8_Minor, REV_LINE_HEAD "Minor Number:     %02X"), \
        REV_NUM(T, u8_Major, REV_LINE_HEAD "Major Number:     %02X")
#define REV_BB_LINES(T)                                             \
    REV_NUM(T, u8_BbMinor, REV_LINE_HEAD "BB Minor Ver:     %04X"), \
        REV_NUM(T, u8_BbMajor, REV_LINE_HEAD "BB Major Ver:     %04X")
#define REV_CHIP_LINES(T)                                            \
    REV_NUM(T, u8_ChipStep, REV_LINE_HEAD "Chip Step:        %04x"), \
        REV_NUM(T, u8_ChipDash, REV_LINE_HEAD "Chip Dash:        %04x")
#define REV_PRODUCT_TYPE_LINES(T)                                      \
    REV_NUM(T, u8_ExtProductId, REV_LINE_HEAD "Ext Product ID:   %d"), \
        REV_NUM16(T, u16_ProductType, REV_LINE_HEAD "Product Type:     %d"), REV_CHIP_LINES(T)
#define REV_TEXT_LINES(T, patchFormat, timeFormat)                 \
    REV_STR(T, a_FwVersion, REV_LINE_HEAD "FW version:       %s"), \
        REV_STR(T, a_PatchVersion, patchFormat),                   \
        REV_STR(T, a_Date, REV_LINE_HEAD "SW date  :        %s"), REV_STR(T, a_Time, timeFormat)
#define REV_PATCH REV_LINE_HEAD "Patch version:    %s"
#define REV_TIME_END REV_LINE_HEAD "SW time  :        %s\n\n"
#define REV_PG1_TEXTS(T) REV_TEXT(T, a_PatchId, 12, NO_SLOT), REV_TEXT(T, a_DateTime, 17, NO_SLOT)
#define REV_PG1_MINOR_MAJOR(T)                                    \
    REV_NUM(T, u8_Minor, REV_LINE_HEAD "Minor Number      %02X"), \
        REV_NUM(T, u8_Major, REV_LINE_HEAD "Major Number      %02X")
#define REV_PG1_LINES(T)                                         \
    REV_STR(T, a_PatchId, REV_LINE_HEAD "Patch ID          %s"), \
        REV_STR(T, a_DateTime, REV_LINE_HEAD "SW date & time :  %s\n\n")

// ---- Tessel PG1 ----

const RevField kTesselPg1PFields[] = {
    REV_MINOR_MAJOR(HalPRevTessel1),
    REV_TESSEL_P(HalPRevTessel1),
    REV_PG1_TEXTS(HalPRevTessel1),
};
const RevLine kTesselPg1PLines[] = {
    REV_PG1_MINOR_MAJOR(HalPRevTessel1),
    REV_NUM(HalPRevTessel1, u8_ProductId, REV_LINE_HEAD "Product ID        %d"),
    REV_NUM(HalPRevTessel1, u8_DigitalVer, REV_LINE_HEAD "Digital version   %03x"),
    REV_NUM(HalPRevTessel1, u8_FabId, REV_LINE_HEAD "FAB ID            %03x"),
    REV_PG1_LINES(HalPRevTessel1),
};
const RevField kTesselPg1MFields[] = {
    REV_MINOR_MAJOR(HalMRevTessel1),
    REV_BB(HalMRevTessel1),
    REV_RF(HalMRevTessel1),
    REV_PG1_TEXTS(HalMRevTessel1),
};
const RevLine kTesselPg1MLines[] = {
    REV_PG1_MINOR_MAJOR(HalMRevTessel1),
    REV_NUM(HalMRevTessel1, u8_BbMinor, REV_LINE_HEAD "BB Minor Ver      %d"),
    REV_NUM(HalMRevTessel1, u8_BbMajor, REV_LINE_HEAD "BB Major Ver      %d"),
    REV_NUM(HalMRevTessel1, u8_RfVariant, REV_LINE_HEAD "RF Variant Ver    %04x"),
    REV_NUM(HalMRevTessel1, u8_RfPg, REV_LINE_HEAD "RF PG Ver         %04x"),
    REV_PG1_LINES(HalMRevTessel1),
};

// ---- Tessel PG2 ----

const RevField kTesselPg2PFields[] = {
    REV_MINOR_MAJOR(HalPRevTessel2),
    REV_TESSEL_P(HalPRevTessel2),
    REV_BITS(HalPRevTessel2, u8_ExtProductId, 11, 0, 1),
    REV_TEXTS(HalPRevTessel2, 12),
};
const RevLine kTesselPg2PLines[] = {
    REV_COLON_MINOR_MAJOR(HalPRevTessel2),
    REV_NUM(HalPRevTessel2, u8_ProductId, REV_LINE_HEAD "Product ID:       %d"),
    REV_NUM(HalPRevTessel2, u8_ExtProductId, REV_LINE_HEAD "Ext Product ID:   %d"),
    REV_NUM(HalPRevTessel2, u8_DigitalVer, REV_LINE_HEAD "Digital version:  %03x"),
    REV_NUM(HalPRevTessel2, u8_FabId, REV_LINE_HEAD "FAB ID:           %03x"),
    REV_TEXT_LINES(HalPRevTessel2, REV_LINE_HEAD "Patch version:        %s", REV_TIME_END),
};
const RevField kTesselPg2MFields[] = {
    REV_MINOR_MAJOR(HalMRevTessel2),
    REV_BB(HalMRevTessel2),
    REV_RF(HalMRevTessel2),
    REV_TEXTS(HalMRevTessel2, 12),
};
const RevLine kTesselPg2MLines[] = {
    REV_COLON_MINOR_MAJOR(HalMRevTessel2),
    REV_BB_LINES(HalMRevTessel2),
    REV_NUM(HalMRevTessel2, u8_RfVariant, REV_LINE_HEAD "RF Variant Ver:   %04x"),
    REV_NUM(HalMRevTessel2, u8_RfPg, REV_LINE_HEAD "RF PG Ver:        %04x"),
    REV_TEXT_LINES(HalMRevTessel2, REV_PATCH, REV_TIME_END),
};

// ---- Short layout (Brindle, Cobblerun) ----

const RevField kShortPFields[] = {
    REV_MINOR_MAJOR(HalPRevShort),
    REV_PRODUCT_TYPE(HalPRevShort),
    REV_CHIP(HalPRevShort),
    REV_TEXTS(HalPRevShort, 14),
};
const RevLine kShortPLines[] = {
    REV_COLON_MINOR_MAJOR(HalPRevShort),
    REV_PRODUCT_TYPE_LINES(HalPRevShort),
    REV_TEXT_LINES(HalPRevShort, REV_PATCH, REV_TIME_END),
};
const RevField kShortMFields[] = {
    REV_MINOR_MAJOR(HalMRevShort),
    REV_BB(HalMRevShort),
    REV_BITS(HalMRevShort, u8_Byte11, 11, 0, 0xFF),
    REV_CHIP(HalMRevShort),
    REV_TEXTS(HalMRevShort, 14),
};
const RevLine kShortMLines[] = {
    REV_COLON_MINOR_MAJOR(HalMRevShort),
    REV_BB_LINES(HalMRevShort),
    REV_CHIP_LINES(HalMRevShort),
    REV_TEXT_LINES(HalMRevShort, REV_PATCH, REV_TIME_END),
};

// ---- Long layout (Brindle ES2.0, Vanta88) ----

const RevField kLongPFields[] = {
    REV_MINOR_MAJOR(HalPRevLong),
    REV_PRODUCT_TYPE(HalPRevLong),
    REV_BITS(HalPRevLong, u8_SbKey, 12, 0, 0x10),
    REV_BITS(HalPRevLong, u8_OtpProgrammed, 12, 0, 0x80),
    REV_CHIP(HalPRevLong),
    REV_TEXTS(HalPRevLong, 14),
};
const RevLine kLongPLines[] = {
    REV_COLON_MINOR_MAJOR(HalPRevLong),
    REV_PRODUCT_TYPE_LINES(HalPRevLong),
    REV_TEXT_LINES(HalPRevLong, REV_PATCH, REV_LINE_HEAD "SW time  :        %s"),
    REV_FLAG(HalPRevLong, u8_OtpProgrammed, REV_LINE_HEAD "OTP Programmed :  %s", "Yes", "NO"),
    REV_FLAG(HalPRevLong, u8_SbKey, REV_LINE_HEAD "SB Key :          %s Key\n\n", "Production ",
             "Development "),
};
// Vanta88's 'M' CPU leaves the flags and chip bytes alone.
const RevField kLongMVantaFields[] = {
    REV_MINOR_MAJOR(HalMRevLong),
    REV_BB(HalMRevLong),
    REV_TEXTS(HalMRevLong, 14),
};
const RevLine kLongMVantaLines[] = {
    REV_COLON_MINOR_MAJOR(HalMRevLong),
    REV_BB_LINES(HalMRevLong),
    REV_TEXT_LINES(HalMRevLong, REV_PATCH, REV_TIME_END),
};
const RevField kLongMFields[] = {
    REV_MINOR_MAJOR(HalMRevLong),
    REV_BB(HalMRevLong),
    REV_TEXTS(HalMRevLong, 14),
    REV_BITS(HalMRevLong, u8_Byte11, 11, 0, 0xFF),
    REV_CHIP(HalMRevLong),
    REV_BITS(HalMRevLong, u8_NextNav, 9, 0, 0x10),
    REV_BITS(HalMRevLong, u8_NextNavLna, 9, 0, 0x20),
    REV_BITS(HalMRevLong, u8_LnaType, 12, 0, 0x10),
    REV_BITS(HalMRevLong, u8_XoType, 12, 0, 0x20),
    REV_BITS(HalMRevLong, u8_Removable, 12, 0, 0x40),
    REV_BITS(HalMRevLong, u8_OtpProgrammed, 12, 0, 0x80),
};
const RevLine kLongMLines[] = {
    REV_COLON_MINOR_MAJOR(HalMRevLong),
    REV_BB_LINES(HalMRevLong),
    REV_CHIP_LINES(HalMRevLong),
    REV_STR(HalMRevLong, a_FwVersion, REV_LINE_HEAD "FW version:       %s"),
    REV_FLAG(HalMRevLong, u8_NextNav, REV_LINE_HEAD "Next NAV :        %s", "YES", "NO"),
    REV_FLAG_IF(HalMRevLong, u8_NextNavLna, REV_LINE_HEAD "Next NAV LNA:     %s", "Ext", "Int",
                u8_NextNav),
    REV_FLAG(HalMRevLong, u8_LnaType, REV_LINE_HEAD "LNA Type :        %s", "Ext", "Int"),
    REV_FLAG(HalMRevLong, u8_XoType, REV_LINE_HEAD "XO Type :         %s", "TCXO", "TSXO"),
    REV_FLAG(HalMRevLong, u8_Removable, REV_LINE_HEAD "Removable :       %s", "YES", " NO "),
    REV_FLAG(HalMRevLong, u8_OtpProgrammed, REV_LINE_HEAD "OTP PRG :         %s", "YES", " NO "),
    REV_STR(HalMRevLong, a_PatchVersion, REV_PATCH),
    REV_STR(HalMRevLong, a_Date, REV_LINE_HEAD "SW date  :        %s"),
    REV_STR(HalMRevLong, a_Time, REV_TIME_END),
};

const RevLayout kTesselPg1P =
    REV_LAYOUT("Tessel Quillet2  PG 1 Revision information", kTesselPg1PFields, kTesselPg1PLines);
const RevLayout kTesselPg1M =
    REV_LAYOUT("Tessel ME PG1 Revision information", kTesselPg1MFields, kTesselPg1MLines);
const RevLayout kTesselPg2P =
    REV_LAYOUT("Tessel Quillet2  PG2 Revision information", kTesselPg2PFields, kTesselPg2PLines);
const RevLayout kTesselPg2M =
    REV_LAYOUT("Tessel ME PG2 Revision information", kTesselPg2MFields, kTesselPg2MLines);
const RevLayout kShortP =
    REV_LAYOUT("Hal15_BrindleRevisionInformation : Brindle CP cpu Revision information",
               kShortPFields, kShortPLines);
const RevLayout kShortM =
    REV_LAYOUT("Hal15_BrindleRevisionInformation : Brindle ME cpu Revision information",
               kShortMFields, kShortMLines);
const RevLayout kLongPVanta =
    REV_LAYOUT(" Version information for Vanta88 Control CPU", kLongPFields, kLongPLines);
const RevLayout kLongPBrindle =
    REV_LAYOUT(" Version information for Brindle ES2.0 ", kLongPFields, kLongPLines);
const RevLayout kLongMVanta =
    REV_LAYOUT(" Version information for Vanta88 ME CPU ", kLongMVantaFields, kLongMVantaLines);
const RevLayout kLongMBrindle =
    REV_LAYOUT(" Version information for Brindle ES2.0 ME CPU ", kLongMFields, kLongMLines);

// Product type of the short and long layouts: bytes 11 and the low half of 12.
uint16_t ProductType(const uint8_t* f) {
    return uint16_t(Hal_LoadLe16(f + 11) & 0x0FFF);
}

// The version texts of each CPU, in slot order.
typedef char HalVersionText[HAL_VERSION_TEXT_LEN];
HalVersionText HalVersionBlock::*const kPSlots[] = {
    &HalVersionBlock::a_PFwVersion, &HalVersionBlock::a_PPatchVersion, &HalVersionBlock::a_PDate,
    &HalVersionBlock::a_PTime};
HalVersionText HalVersionBlock::*const kMSlots[] = {
    &HalVersionBlock::a_MFwVersion, &HalVersionBlock::a_MPatchVersion, &HalVersionBlock::a_MDate,
    &HalVersionBlock::a_MTime};

// Reads the layout's fields from the reply into block; a text with a slot also goes to the
// CPU's version text.
void DecodeFields(const RevLayout& layout, uint8_t* block, const uint8_t* f, uint8_t cpu) {
    HalVersionText HalVersionBlock::*const* slots = cpu == 'P' ? kPSlots : kMSlots;
    for (size_t i = 0; i < layout.fieldCount; ++i) {
        const RevField& d = layout.p_Fields[i];
        uint8_t* member = block + d.u16_Member;
        switch (d.u8_Kind) {
            case FIELD_BITS:
                *member = uint8_t((f[d.u8_At] >> d.u8_Shift) & d.u8_Mask);
                break;
            case FIELD_PRODUCT: {
                const uint16_t product = ProductType(f);
                memcpy(member, &product, sizeof product);
                break;
            }
            default:
                memcpy(member, f + d.u8_At, d.u8_Mask);
                member[d.u8_Mask] = '\0';
                if (d.i8_Slot != NO_SLOT)
                    memcpy(g_RevisionCntxt.versions.*slots[d.i8_Slot], member, d.u8_Mask + 1u);
                break;
        }
    }
}

void PrintLines(const RevLayout& layout, const uint8_t* block) {
    HAL_INFO("%s", layout.p_Title);
    for (size_t i = 0; i < layout.lineCount; ++i) {
        const RevLine& l = layout.p_Lines[i];
        const uint8_t* member = block + l.u16_Member;
        if (l.i16_OnlyIf != ALWAYS && block[l.i16_OnlyIf] == 0) continue;
        switch (l.u8_Kind) {
            case LINE_NUMBER:
                HAL_INFO(l.p_Format, int(*member));
                break;
            case LINE_NUMBER16: {
                uint16_t value;
                memcpy(&value, member, sizeof value);
                HAL_INFO(l.p_Format, int(value));
                break;
            }
            case LINE_TEXT:
                HAL_INFO(l.p_Format, reinterpret_cast<const char*>(member));
                break;
            default:
                HAL_INFO(l.p_Format, *member != 0 ? l.p_Set : l.p_Clear);
                break;
        }
    }
}

void Decode(const RevLayout& layout, void* block, const uint8_t* f, uint8_t cpu) {
    DecodeFields(layout, static_cast<uint8_t*>(block), f, cpu);
    PrintLines(layout, static_cast<const uint8_t*>(block));
}

void DecodeP(const uint8_t* f, uint16_t len) {
    HalRevisionCntxt& c = g_RevisionCntxt;
    const uint8_t minor = f[9] & 3;
    const uint8_t major = (f[9] >> 2) & 3;
    if (len <= HAL_REV_TESSEL_MAX_LEN) {
        if ((f[10] >> 3) != HAL_PRODUCT_TESSEL) {
            HAL_ERR(" Hal15_02StoreRevisionInformation : Revision information length is %d",
                    int(len));
            HAL_ERR(
                " Hal15_02StoreRevisionInformation : Revision information not matching available "
                "product ID");
            return;
        }
        c.u32_ProductId = HAL_PRODUCT_TESSEL;
        c.u32_PMajor = major;
        c.u32_PMinor = minor;
        if (major == 1) {
            c.u32_RevInfoType = HAL_REV_TYPE_TESSEL_PG1;
            Decode(kTesselPg1P, &c.pRev, f, 'P');
            return;
        }
        c.u32_RevInfoType = HAL_REV_TYPE_TESSEL_PG2;
        c.u32_ExtProductId = f[11] & 1;
        Decode(kTesselPg2P, &c.pRev, f, 'P');
        return;
    }
    const uint16_t product = ProductType(f);
    c.u32_ProductId = product;
    c.u32_PMajor = major;
    c.u32_PMinor = minor;
    if (len == HAL_REV_SHORT_LEN)
        Decode(kShortP, &c.pRev, f, 'P');
    else
        Decode(product == HAL_PRODUCT_VANTA88 ? kLongPVanta : kLongPBrindle, &c.pRev, f, 'P');
}

// Any CPU letter but 'P': the Tessel layouts refuse it, the short and long ones read it as 'M'.
void DecodeM(const uint8_t* f, uint16_t len) {
    HalRevisionCntxt& c = g_RevisionCntxt;
    const uint8_t major = (f[9] >> 2) & 3;
    if (len <= HAL_REV_TESSEL_MAX_LEN && f[4] != 'M') {
        HAL_ERR(" Unknown CPU and PG version");
        return;
    }
    c.u32_MMajor = major;
    c.u32_MMinor = f[9] & 3;
    if (len <= HAL_REV_TESSEL_MAX_LEN)
        Decode(major == 1 ? kTesselPg1M : kTesselPg2M, &c.mRev, f, 'M');
    else if (len == HAL_REV_SHORT_LEN)
        Decode(kShortM, &c.mRev, f, 'M');
    // The 'M' reply is read with the product the 'P' reply stored.
    else
        Decode(c.u32_ProductId == HAL_PRODUCT_VANTA88 ? kLongMVanta : kLongMBrindle, &c.mRev, f,
               'M');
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
    // A chip that answers twice may have its second 'P' answer read only after the 'M' request
    // went out (or the reverse): that answer is not this request's, whose own follows.
    const uint32_t state = Hal22_GetHalState();
    if ((state == HAL_STATE_REV_M && cpu == 'P') || (state == HAL_STATE_REV_P && cpu == 'M')) {
        HAL_WARN(
            " Hal15_HandleRevResp : answer for CPU %c while the other CPU's is awaited, dropped",
            cpu);
        return;
    }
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
        if (cpu == 'P')
            DecodeP(frame, length);
        else
            DecodeM(frame, length);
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
