// Class 'N': positioning start and stop, estimate and offload requests to the chip;
// navigation data, measurements, satellite data and replies from it.
#include "plc_Catalogue.h"
#include "plc_CatalogueDefs.h"

using namespace plcdef;

namespace {

// To the chip.
constexpr PlcFieldDesc g_PosnEstReqFields[] = {pad(1)};
constexpr PlcFieldDesc g_MsgNavOffloadIndRegReq[] = {u(1, 0, 1), pad(3)};
constexpr PlcFieldDesc g_MsgNavStartPosFields[] = {u(2, 1, 65535),
                                                   u(1, 0, 2),
                                                   pad(1),
                                                   u(4, 0, 86400),
                                                   u(4, 0, 8640000),
                                                   u(2),
                                                   pad(2),
                                                   u(4, 0, 60480000),
                                                   u(4, 0, 3600000),
                                                   u(4, 0, 86400000),
                                                   u(2),
                                                   u(2),
                                                   u(1, 1, 63),
                                                   pad(1),
                                                   u(2, 0, 127)};
constexpr PlcFieldDesc g_MsgNavStopPosFields[] = {u(2, 1, 65535), pad(2)};

// Shared by the navigation reports.
constexpr PlcFieldDesc g_NavDataContentFields[] = {u(4),
                                                   u(4),
                                                   u(4),
                                                   u(1, 0, 1),
                                                   u(1, 0, 1),
                                                   u(2, 1980, 2100),
                                                   u(1, 1, 12),
                                                   u(1, 1, 31),
                                                   u(1, 0, 23),
                                                   u(1, 0, 59),
                                                   u(1, 0, 59),
                                                   pad(1),
                                                   u(2, 0, 999),
                                                   u(2, 0, 8192),
                                                   pad(2),
                                                   u(4, 0, 604800000),
                                                   u(4),
                                                   u(1, 0, 99),
                                                   pad(3),
                                                   i(3, -7000000, 7000000),
                                                   i(3, -7000000, 7000000),
                                                   i(3, -7000000, 7000000),
                                                   i(4),
                                                   i(4),
                                                   i(3, -99999, 99999),
                                                   i(3, -99999, 99999),
                                                   u(2),
                                                   u(2, 0, 359),
                                                   i(2, -32767, 32767),
                                                   u(2),
                                                   u(2),
                                                   u(2),
                                                   u(2),
                                                   u(2),
                                                   u(2, 0, 359),
                                                   u(2, 0, 999),
                                                   u(2, 0, 999),
                                                   u(2, 0, 359),
                                                   i(2, -1, 9999),
                                                   u(1, 0, 199),
                                                   u(1, 0, 199),
                                                   u(1, 0, 199),
                                                   u(1, 0, 3),
                                                   u(1, 0, 1),
                                                   u(1, 0, 1),
                                                   u(1, 1, 2),
                                                   u(1),
                                                   i(2),
                                                   u(2),
                                                   u(1),
                                                   u(1),
                                                   u(4, 0, 86400000),
                                                   u(2, 0, 9999),
                                                   u(1, 0, 127),
                                                   pad(1)};
constexpr PlcFieldDesc g_NavSvElem[] = {
    list(kGnssIds), list(kSignalIds), u(1),       i(1, -127, 6), u(1, 0, 99), u(1, 0, 99),
    i(2, -1, 359),  i(1, -99, 90),    u(1, 0, 1), u(1, 0, 64),   pad(1)};
constexpr PlcFieldDesc g_NavSvList[] = {u(4), u(4), pad(2), u(1, 0, 64),
                                        array(1, 0, 64, 12, g_NavSvElem)};
constexpr PlcFieldDesc g_NavAsstSvElem[] = {u(1, 0, 63), pad(1), u(2, 0, 1023)};
constexpr PlcFieldDesc g_NavAsstGnssElem[] = {
    list(kGnssIds), u(1, 0, 64),   u(1, 0, 64), u(1, 0, 64),
    pad(4),         u64(8),        u(1, 0, 1),  u(1, 0, 1),
    u(1, 0, 1),     u(1, 0, 1),    u(1, 0, 1),  u(1, 0, 1),
    u(1, 0, 1),     u(1, 0, 1),    u(1, 0, 1),  pad(3),
    u(1, 1, 7),     u(1, 1, 6),    u(1, 1, 6),  u(1, 0, 167),
    pad(4),         u(2, 0, 4095), u(1, 0, 10), array(1, 0, 48, 4, g_NavAsstSvElem)};
constexpr PlcFieldDesc g_NavAsstStatFields[] = {
    u(4),       u(1, 0, 1),    u(1, 0, 1), u(1, 0, 1),
    u(1, 0, 1), u(1, 0, 1),    u(1, 0, 1), u(1, 0, 1),
    pad(1),     u(2, 0, 3000), pad(1),     array(1, 0, 8, 232, g_NavAsstGnssElem)};
constexpr PlcFieldDesc g_NavGadFields[] = {u(4),
                                           u(4),
                                           list(kGnssIds),
                                           pad(3),
                                           u(4, 0, 86400000),
                                           u(2, 0, 9999),
                                           u(1, 0, 127),
                                           pad(1),
                                           u(4, 0, 604799999),
                                           u(1, 0, 127),
                                           pad(3),
                                           u(4, 0, 2147483647),
                                           u(1, 0, 1),
                                           pad(3),
                                           u(4, 0, 8388607),
                                           i(4, -8388608, 8388607),
                                           i(1, -1, 1),
                                           pad(1),
                                           u(2, 0, 32767),
                                           u(1),
                                           u(1),
                                           u(1),
                                           u(1),
                                           u(1),
                                           i(1, -1, 1),
                                           i(2, -1, 359),
                                           i(2, -1, 32767),
                                           i(1, -1, 127),
                                           u(1),
                                           u(1),
                                           u(1, 0, 1),
                                           pad(2),
                                           u(2, 1980, 2100),
                                           u(1, 1, 12),
                                           u(1, 1, 31),
                                           u(1, 0, 23),
                                           u(1, 0, 59),
                                           u(1, 0, 59),
                                           pad(1),
                                           u(2, 0, 999),
                                           u(2, 0, 8192)};
constexpr PlcFieldDesc g_MeasDataElem[] = {list(kGnssIds),
                                           list(kSignalIds),
                                           u(1),
                                           i(1, -127, 6),
                                           u(1, 0, 60),
                                           u(1, 0, 60),
                                           u(1, 0, 3),
                                           u(1),
                                           u(1),
                                           u(1),
                                           pad(2),
                                           u(4, 0, 604799999),
                                           u(4, 0, 999999999),
                                           u(4, 0, 999999999),
                                           i(4),
                                           u(2, 1, 65535),
                                           pad(2),
                                           u(4, 1000000000, 4000000000u),
                                           i(4),
                                           i(2, 0, 65535),
                                           pad(2),
                                           u(4),
                                           u(2, 0, 999),
                                           u(2),
                                           u(4),
                                           u(2, 0, 999),
                                           u(2)};
constexpr PlcFieldDesc g_MeasDataFields[] = {u(4),
                                             u(4),
                                             u(2, 1980, 2100),
                                             u(1, 1, 12),
                                             u(1, 1, 31),
                                             u(1, 0, 23),
                                             u(1, 0, 59),
                                             u(1, 0, 59),
                                             pad(1),
                                             u(2, 0, 999),
                                             u(2, 0, 8192),
                                             u(4, 0, 604799999),
                                             u(4, 0, 999999999),
                                             i(4),
                                             i(4),
                                             i(4),
                                             u(4),
                                             u(4),
                                             pad(2),
                                             u(1),
                                             array(1, 0, 40, 60, g_MeasDataElem)};

// Reports, each headed by the session id and the response status as union selector.
constexpr PlcUnionChoice g_NavAsstInfChoices[] = {
    choice(0, 1872, g_NavAsstStatFields), choice(1, 1872, g_NavAsstStatFields), none(2), none(3)};
constexpr PlcFieldDesc g_NavAsstInfFields[] = {u(2, 1, 65535), pad(5),
                                               unionOf(1, 1872, g_NavAsstInfChoices)};
constexpr PlcFieldDesc g_NavPosEst[] = {u(4, 0, 86400000), structure(116, g_NavDataContentFields),
                                        structure(780, g_NavSvList)};
constexpr PlcUnionChoice g_NavPosEstChoices[] = {choice(0, 900, g_NavPosEst), none(1)};
constexpr PlcFieldDesc g_NavPosEstFields[] = {pad(3), unionOf(1, 900, g_NavPosEstChoices)};
constexpr PlcUnionChoice g_NavGadChoices[] = {choice(0, 76, g_NavGadFields),
                                              choice(1, 76, g_NavGadFields), none(2), none(3)};
constexpr PlcFieldDesc g_MsgNavGadData[] = {u(2, 1, 65535), pad(1),
                                            unionOf(1, 76, g_NavGadChoices)};
constexpr PlcFieldDesc g_MsgNavOffloadInd[] = {u(1, 0, 1), pad(3)};
constexpr PlcFieldDesc g_NavMeasMeElem[] = {u(1, 0, 31),   u(1, 0, 63), i(2),        u(2, 0, 1022),
                                            u(2, 0, 1023), u(1, 0, 3),  u(1, 0, 63), pad(2)};
constexpr PlcFieldDesc g_NavMeasMe[] = {u(4, 0, 604799999), u(1), u(1, 0, 127), pad(1),
                                        array(1, 0, 16, 12, g_NavMeasMeElem)};
constexpr PlcFieldDesc g_NavMeasGnssElem[] = {
    list(kGnssIds), list(kSignalIds), u(1, 0, 63),      u(1, 0, 127), u(1, 0, 63),    u(1, 0, 3),
    u(1, 0, 127),   u(1, 0, 63),      u(3, 0, 2097152), i(2),         u(2, 0, 65000), i(4)};
constexpr PlcFieldDesc g_NavMeasGnss[] = {list(kGnssIds),
                                          pad(3),
                                          u(4, 0, 86399999),
                                          u(2, 0, 9999),
                                          u(1, 0, 127),
                                          u(1),
                                          pad(3),
                                          array(1, 0, 64, 20, g_NavMeasGnssElem)};
constexpr PlcFieldDesc g_NavMeas[] = {u(2, 1, 65535),
                                      u(1, 0, 3),
                                      pad(1),
                                      u(4),
                                      u(4),
                                      u(4, 0, 2147483647),
                                      u(1),
                                      pad(3),
                                      structure(200, g_NavMeasMe),
                                      structure(1296, g_NavMeasGnss)};
constexpr PlcUnionChoice g_MeasDataChoices[] = {
    choice(0, 2452, g_MeasDataFields), choice(1, 2452, g_MeasDataFields), none(2), none(3)};
constexpr PlcFieldDesc g_MsgDetailedMeasData[] = {u(2, 1, 65535), pad(1),
                                                  unionOf(1, 2452, g_MeasDataChoices)};
constexpr PlcUnionChoice g_NavDataChoices[] = {choice(0, 116, g_NavDataContentFields),
                                               choice(1, 116, g_NavDataContentFields), none(2),
                                               none(3)};
constexpr PlcFieldDesc g_NavDataFields[] = {u(2, 1, 65535), pad(1),
                                            unionOf(1, 116, g_NavDataChoices)};
constexpr PlcFieldDesc g_MsgNavOffloadIndRegCnf[] = {u(1, 0, 1), u(1, 0, 1), pad(2)};
constexpr PlcFieldDesc g_MsgNavStartPosRespFields[] = {u(2, 1, 65535), u(1), pad(1)};
constexpr PlcFieldDesc g_MsgNavStopPosRespFields[] = {u(2, 1, 65535), u(1), pad(1)};
constexpr PlcUnionChoice g_NavSvChoices[] = {choice(0, 780, g_NavSvList),
                                             choice(1, 780, g_NavSvList), none(2), none(3)};
constexpr PlcFieldDesc g_NavSvFields[] = {u(2, 1, 65535), pad(1), unionOf(1, 780, g_NavSvChoices)};

}  // namespace

const PlcMsgEntry g_Host2ChipN[PLC_H2C_N_COUNT] = {
    msg('e', 1, true, g_PosnEstReqFields), msg('o', 4, true, g_MsgNavOffloadIndRegReq),
    msg('s', 36, true, g_MsgNavStartPosFields), msg('t', 4, true, g_MsgNavStopPosFields)};

const PlcMsgEntry g_Chip2HostN[PLC_C2H_N_COUNT] = {msg('A', 1880, true, g_NavAsstInfFields),
                                                   msg('E', 904, true, g_NavPosEstFields),
                                                   msg('G', 80, true, g_MsgNavGadData),
                                                   msg('I', 4, true, g_MsgNavOffloadInd),
                                                   msg('M', 1516, true, g_NavMeas),
                                                   msg('R', 2456, true, g_MsgDetailedMeasData),
                                                   msg('N', 120, true, g_NavDataFields),
                                                   msg('O', 4, true, g_MsgNavOffloadIndRegCnf),
                                                   msg('S', 4, true, g_MsgNavStartPosRespFields),
                                                   msg('T', 4, true, g_MsgNavStopPosRespFields),
                                                   msg('V', 784, true, g_NavSvFields)};
