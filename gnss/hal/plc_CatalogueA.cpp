// Class 'A': assistance data to the chip, assistance status and frequency reply from it.
#include "plc_Catalogue.h"
#include "plc_CatalogueDefs.h"

using namespace plcdef;

namespace {

constexpr uint8_t kResetItems[] = {'C', 'F', 'H', 'O', 'T', 'V', 'W'};
constexpr uint8_t kFreqAidType[] = {'H', 'T', 'S'};

// Almanac.
constexpr PlcFieldDesc g_AssAlmGQ[] = {u(1, 0, 7),
                                       u(1, 0, 63),
                                       u(1),
                                       u(1),
                                       pad(1),
                                       u(1),
                                       i(2, -1024, 1023),
                                       i(2, -1024, 1023),
                                       u(2),
                                       i(2),
                                       i(2),
                                       u(3, 0, 16777216),
                                       i(3),
                                       i(3),
                                       i(3)};
constexpr PlcFieldDesc g_AssAlmR[] = {u(1, 0, 7),
                                      u(1, 1, 24),
                                      u(1),
                                      u(1),
                                      u(2, 1, 1461),
                                      u(1, 0, 31),
                                      pad(1),
                                      i(3, -1048576, 1048575),
                                      u(3, 0, 2097151),
                                      i(3, -131072, 131071),
                                      i(3, -2097152, 2097151),
                                      pad(1),
                                      i(1, -64, 63),
                                      u(2, 0, 32767),
                                      i(2),
                                      i(2, -512, 511),
                                      u(1, 0, 1),
                                      u(1, 0, 3),
                                      pad(2)};
constexpr PlcFieldDesc g_AssAlmB[] = {u(1, 0, 7),
                                      u(1, 1, 37),
                                      u(1),
                                      u(1),
                                      u(2),
                                      i(2),
                                      i(2, -1024, 1023),
                                      i(2, -1024, 1023),
                                      u(3),
                                      u(3, 0, 131071),
                                      i(3),
                                      i(3),
                                      i(3),
                                      i(3, -65536, 65535)};
constexpr PlcUnionChoice g_AssAlmChoices[] = {
    choice('G', 32, g_AssAlmGQ), choice('Q', 32, g_AssAlmGQ), choice('R', 36, g_AssAlmR),
    choice('B', 36, g_AssAlmB)};
constexpr PlcFieldDesc g_AssAlmElem[] = {pad(3), unionOf(1, 36, g_AssAlmChoices)};
constexpr PlcFieldDesc g_AssAlmSet[] = {pad(3), array(1, 1, 32, 40, g_AssAlmElem)};

// Bad satellites and GLONASS channels.
constexpr PlcFieldDesc g_AssBadSVIDElem[] = {pad(2), list(kGnssIds), u(1, 0, 63)};
constexpr PlcFieldDesc g_AssBadSVIDSet[] = {pad(3), array(1, 1, 64, 4, g_AssBadSVIDElem)};
constexpr PlcFieldDesc g_AssGloChanIDElem[] = {u(1, 1, 24), i(1, -7, 13), pad(2)};
constexpr PlcFieldDesc g_AssGloChanIDSet[] = {pad(3), array(1, 1, 24, 4, g_AssGloChanIDElem)};

// Ephemeris.
constexpr PlcFieldDesc g_AssEphGQ[] = {u(1, 0, 31),
                                       u(1, 0, 3),
                                       u(1, 0, 15),
                                       u(1, 0, 63),
                                       u(1, 0, 1),
                                       u(1, 0, 31),
                                       u(1, 0, 1),
                                       i(1),
                                       i(1),
                                       pad(1),
                                       u(2, 0, 1023),
                                       u(2, 0, 37800),
                                       u(2, 0, 37800),
                                       u(2, 0, 1023),
                                       i(2),
                                       i(2),
                                       i(2, -8192, 8191),
                                       i(2),
                                       i(2),
                                       i(2),
                                       i(2),
                                       i(2),
                                       i(2),
                                       i(3, -2097152, 2097151),
                                       i(4),
                                       u(4),
                                       u(4),
                                       i(4),
                                       i(4),
                                       i(4),
                                       i(3)};
constexpr PlcFieldDesc g_AssEphR[] = {u(1, 0, 23),
                                      i(1, -13, 13),
                                      u(1, 1, 96),
                                      pad(1),
                                      u(2, 0, 1461),
                                      u(1, 0, 1),
                                      u(1, 0, 15),
                                      u(1, 0, 31),
                                      u(1, 0, 3),
                                      u(1, 0, 1),
                                      u(1, 0, 3),
                                      i(4, -67108864, 67108863),
                                      i(4, -67108864, 67108863),
                                      i(4, -67108864, 67108863),
                                      i(3),
                                      i(3),
                                      i(3),
                                      i(1, -16, 15),
                                      i(1, -16, 15),
                                      i(1, -16, 15),
                                      i(1, -16, 15),
                                      i(3, -2097152, 2097151),
                                      i(2, -1024, 1023),
                                      pad(2)};
constexpr PlcFieldDesc g_AssEphB[] = {u(1, 0, 31),
                                      u(1, 0, 36),
                                      u(1, 0, 1),
                                      pad(1),
                                      u(3, 0, 131071),
                                      i(3),
                                      i(3, -2097152, 2097151),
                                      i(2, -1024, 1023),
                                      i(2, -512, 511),
                                      i(2, -512, 32767),
                                      i(2),
                                      u(1, 0, 31),
                                      u(1, 0, 15),
                                      i(2, -8192, 8191),
                                      i(4),
                                      i(4),
                                      i(3),
                                      u(3, 0, 131071),
                                      u(4),
                                      u(4),
                                      i(4),
                                      i(4),
                                      i(3, -131072, 131071),
                                      i(3, -131072, 131071),
                                      i(3, -131072, 131071),
                                      i(3, -131072, 131071),
                                      i(3, -131072, 131071),
                                      i(3, -131072, 131071)};
constexpr PlcUnionChoice g_AssEphChoices[] = {
    choice('G', 68, g_AssEphGQ), choice('Q', 68, g_AssEphGQ), choice('R', 48, g_AssEphR),
    choice('B', 84, g_AssEphB)};
constexpr PlcFieldDesc g_AssEphElem[] = {pad(3), unionOf(1, 84, g_AssEphChoices)};
constexpr PlcFieldDesc g_AssEphSet[] = {u(1, 0, 1), pad(2), array(1, 1, 16, 88, g_AssEphElem)};

// Reference frequency.
constexpr PlcFieldDesc g_AssRefFreqH[] = {u(4), u(2, 1, 3000), pad(2)};
constexpr PlcFieldDesc g_AssRefFreqT[] = {pad(4)};
constexpr PlcFieldDesc g_AssRefFreqS[] = {i(4, -32768, 32767), u(2, 1, 3000), pad(2)};
constexpr PlcUnionChoice g_AssRefFreqChoices[] = {
    choice('H', 8, g_AssRefFreqH), choice('T', 4, g_AssRefFreqT), choice('S', 8, g_AssRefFreqS)};
constexpr PlcFieldDesc g_AssRefFreqSet[] = {pad(3), unionOf(1, 8, g_AssRefFreqChoices)};

// Grid ionosphere, satellite health, ionosphere.
constexpr PlcFieldDesc g_AssGridIonoElem[] = {u(2, 0, 320), u(2, 0, 511), u(1, 0, 15), pad(3)};
constexpr PlcFieldDesc g_AssGridIonoSet[] = {u(2, 0, 3599), pad(1),
                                             array(1, 1, 16, 8, g_AssGridIonoElem)};
constexpr PlcFieldDesc g_AssSVHealthSet[] = {pad(7), list(kGnssIds), u64(8)};
constexpr PlcFieldDesc g_AssIonSet[] = {list(kGnssIds), i(1), i(1), i(1), i(1),
                                        i(1),           i(1), i(1), i(1), pad(3)};

// Time model.
constexpr PlcFieldDesc g_AssTimeModelElem[] = {
    list(kGnssIds),    pad(1), u(2), i(4), i(4, -8388608, 2147483647), i(1, -64, 127), pad(1), u(2),
    i(2, -128, 32767), pad(2)};
constexpr PlcFieldDesc g_AssTimeModelSet[] = {pad(2), list(kGnssIds),
                                              array(1, 1, 15, 20, g_AssTimeModelElem)};

// Fine time.
constexpr PlcFieldDesc g_AssFineTimeG[] = {u(4, 0, 604800000), u(2, 0, 8191), u(2, 0, 10000), u(4),
                                           u(1, 0, 1),         pad(3)};
constexpr PlcFieldDesc g_AssFineTimeN[] = {
    list(kGnssIds), pad(1),     u(2, 0, 32767), u(4, 0, 86400000), u(2, 0, 10000), pad(2),
    u(4),           u(1, 0, 1), pad(3)};
constexpr PlcUnionChoice g_AssFineTimeChoices[] = {choice('G', 16, g_AssFineTimeG),
                                                   choice('N', 20, g_AssFineTimeN)};
constexpr PlcFieldDesc g_AssFineTimeSet[] = {pad(3), unionOf(1, 20, g_AssFineTimeChoices)};

// Reference position.
constexpr PlcFieldDesc g_AssPosW[] = {i(4, -8388608, 8388607),
                                      i(4, -8388608, 8388607),
                                      u(3, 0, 16777216),
                                      u(3, 0, 16777216),
                                      u(2, 0, 359),
                                      u(1, 0, 1),
                                      pad(1),
                                      u(2, 0, 9999),
                                      u(2, 0, 999)};
constexpr PlcFieldDesc g_AssPosG[] = {u(1, 0, 1),     pad(3),        u(3, 0, 8388607),
                                      i(3),           i(1, -1, 1),   pad(1),
                                      u(2, 0, 32767), u(1),          u(1),
                                      u(1),           u(1),          u(1, 1, 255),
                                      i(1, -1, 1),    i(2, -1, 359), i(2, -1, 32767),
                                      i(1, -1, 127),  u(1),          u(1),
                                      pad(3)};
constexpr PlcUnionChoice g_AssPosChoices[] = {choice('W', 24, g_AssPosW),
                                              choice('G', 32, g_AssPosG)};
constexpr PlcFieldDesc g_AssPos[] = {pad(3), unionOf(1, 32, g_AssPosChoices)};

// Acquisition assistance.
constexpr PlcFieldDesc g_AcqAssGElem[] = {
    u(1, 0, 31), pad(1),     i(2, -2048, 2047), u(1, 0, 63), u(1, 0, 4), u(2, 0, 1022),
    u(1, 0, 19), u(1, 0, 3), u(1, 0, 15),       u(1, 0, 31), u(1, 0, 7), pad(3)};
constexpr PlcFieldDesc g_AcqAssG[] = {u(4, 0, 604800000), pad(3),
                                      array(1, 1, 32, 16, g_AcqAssGElem)};
constexpr PlcFieldDesc g_AcqAssNElem[] = {
    list(kGnssIds), u(1, 0, 63), i(2, -2048, 2047), u(1, 0, 63), u(1, 0, 9), u(2, 0, 1023),
    u(1, 0, 127),   u(1, 0, 31), u(2, 0, 359),      u(1, 0, 90), pad(3)};
constexpr PlcFieldDesc g_AcqAssN[] = {u(4, 0, 604800000),
                                      list(kGnssIds),
                                      pad(3),
                                      u(4, 0, 86400000),
                                      u(1, 1, 255),
                                      pad(2),
                                      array(1, 1, 32, 16, g_AcqAssNElem)};
constexpr PlcUnionChoice g_AcqAssChoices[] = {choice('G', 520, g_AcqAssG),
                                              choice('N', 528, g_AcqAssN)};
constexpr PlcFieldDesc g_AcqAssSet[] = {pad(3), unionOf(1, 528, g_AcqAssChoices)};

// Data reset and status request.
constexpr PlcFieldDesc g_AssDataResetFields[] = {list(kResetItems), pad(1), u(2)};
constexpr PlcFieldDesc g_AssStatReqFields[] = {pad(1)};

// Time.
constexpr PlcFieldDesc g_AssTimeG[] = {u(4, 0, 604800000), u(2, 0, 8191), u(2)};
constexpr PlcFieldDesc g_AssTimeN[] = {list(kGnssIds),    pad(1), u(2, 0, 32767),
                                       u(4, 0, 86400000), u(2),   pad(2)};
constexpr PlcFieldDesc g_AssTimeU[] = {i64(8), u(4, 0, 86400000), pad(4)};
constexpr PlcUnionChoice g_AssTimeChoices[] = {
    choice('G', 8, g_AssTimeG), choice('N', 12, g_AssTimeN), choice('U', 16, g_AssTimeU)};
constexpr PlcFieldDesc g_AssTimeSet[] = {pad(7), unionOf(1, 16, g_AssTimeChoices)};

// UTC model.
constexpr PlcFieldDesc g_AssUTC1[] = {i(3), i(4), u(1), u(1), i(1), u(1), u(1, 1, 7), i(1), pad(2)};
constexpr PlcFieldDesc g_AssUTC2[] = {
    i(2), i(2, -4096, 4095), i(1, -64, 63), i(1),  u(2), u(2, 0, 8191),
    u(1), u(1, 1, 7),        i(1),          pad(3)};
constexpr PlcFieldDesc g_AssUTC3[] = {u(2, 1, 1461),   pad(2),     i(4),  i(2, -1024, 1023),
                                      i(2, -512, 511), u(1, 0, 1), pad(3)};
constexpr PlcFieldDesc g_AssUTC4[] = {i(3), i(4),       u(1), u(1),       i(1),
                                      u(1), i(1, 0, 6), i(1), u(1, 0, 7), pad(1)};
constexpr PlcFieldDesc g_AssUTC5[] = {i(3), i(4), i(1), u(1), u(1, 0, 6), i(1)};
constexpr PlcUnionChoice g_AssUTCChoices[] = {choice(1, 16, g_AssUTC1), choice(2, 16, g_AssUTC2),
                                              choice(3, 16, g_AssUTC3), choice(4, 16, g_AssUTC4),
                                              choice(5, 12, g_AssUTC5)};
constexpr PlcFieldDesc g_AssUTCSet[] = {pad(3), unionOf(1, 16, g_AssUTCChoices)};

// Time of week.
constexpr PlcFieldDesc g_TOWAssElem[] = {u(1, 0, 31), pad(1),     u(2, 0, 16383), u(1, 0, 1),
                                         u(1, 0, 1),  u(1, 0, 3), pad(1)};
constexpr PlcFieldDesc g_TOWAssSet[] = {u(4, 0, 86400000), u(4, 0, 604800000), pad(3),
                                        array(1, 1, 32, 8, g_TOWAssElem)};

// Assistance status from the chip.
constexpr PlcFieldDesc g_AssStatSvElem[] = {u(1, 0, 63), pad(1), u(2, 0, 1023)};
constexpr PlcFieldDesc g_AssStatGnssElem[] = {
    list(kGnssIds), u(1, 0, 64),   u(1, 0, 64), u(1, 0, 64),
    pad(4),         u64(8),        u(1, 0, 1),  u(1, 0, 1),
    u(1, 0, 1),     u(1, 0, 1),    u(1, 0, 1),  u(1, 0, 1),
    u(1, 0, 1),     u(1, 0, 1),    u(1, 0, 1),  pad(3),
    u(1, 1, 7),     u(1, 1, 6),    u(1, 1, 6),  u(1, 0, 167),
    pad(4),         u(2, 0, 4095), u(1, 0, 10), array(1, 0, 48, 4, g_AssStatSvElem)};
constexpr PlcFieldDesc g_AssStatFields[] = {
    u(4),       u(1, 0, 1),    u(1, 0, 1), u(1, 0, 1),
    u(1, 0, 1), u(1, 0, 1),    u(1, 0, 1), u(1, 0, 1),
    pad(1),     u(2, 0, 3000), pad(1),     array(1, 0, 8, 232, g_AssStatGnssElem)};
constexpr PlcFieldDesc g_FreqAidResp[] = {list(kFreqAidType), u(1, 0, 1), pad(2)};

}  // namespace

const PlcMsgEntry g_Host2ChipA[PLC_H2C_A_COUNT] = {msg('a', 1284, true, g_AssAlmSet),
                                                   msg('b', 260, true, g_AssBadSVIDSet),
                                                   msg('c', 100, true, g_AssGloChanIDSet),
                                                   msg('e', 1412, true, g_AssEphSet),
                                                   msg('f', 12, true, g_AssRefFreqSet),
                                                   msg('g', 132, true, g_AssGridIonoSet),
                                                   msg('h', 16, true, g_AssSVHealthSet),
                                                   msg('i', 12, true, g_AssIonSet),
                                                   msg('m', 304, true, g_AssTimeModelSet),
                                                   msg('n', 24, true, g_AssFineTimeSet),
                                                   msg('p', 36, true, g_AssPos),
                                                   msg('q', 532, true, g_AcqAssSet),
                                                   msg('r', 4, true, g_AssDataResetFields),
                                                   msg('s', 1, true, g_AssStatReqFields),
                                                   msg('t', 24, true, g_AssTimeSet),
                                                   msg('u', 20, true, g_AssUTCSet),
                                                   msg('w', 268, true, g_TOWAssSet)};

const PlcMsgEntry g_Chip2HostA[PLC_C2H_A_COUNT] = {msg('A', 1872, true, g_AssStatFields),
                                                   msg('F', 4, true, g_FreqAidResp)};
