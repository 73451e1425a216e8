// Class 'P': position cache commands to the chip; cache replies and records from it.
#include "plc_Catalogue.h"
#include "plc_CatalogueDefs.h"

using namespace plcdef;

namespace {

constexpr PlcFieldDesc g_PosnClearPosCache[] = {pad(4)};
constexpr PlcFieldDesc g_PosCacheNotConf[] = {u(1, 1, 255), u(1, 0, 100)};
constexpr PlcFieldDesc g_PosnRetrPosCache[] = {u(1, 0, 1), pad(3)};
constexpr PlcFieldDesc g_PosnStartPosCache[] = {u(1, 0, 1), pad(1),          u(2), u(2, 1, 3600),
                                                pad(2),     u(3, 0, 100000), u(2), u(2)};
constexpr PlcFieldDesc g_PosnStopPosCache[] = {pad(4)};

constexpr PlcFieldDesc g_PosnAckFields[] = {u(1), u(1, 65, 90), u(1, 65, 122), pad(1)};
constexpr PlcFieldDesc g_PosnNAckFields[] = {u(1),          u(1),          u(1, 65, 90),
                                             u(1, 65, 122), u(2, 0, 2039), pad(2)};
constexpr PlcFieldDesc g_PosnPosCacheCNotify[] = {pad(4)};
constexpr PlcFieldDesc g_PosCacheRecord[] = {u(4, 957225600, 2147483647),
                                             u(1),
                                             pad(3),
                                             i(4),
                                             i(4),
                                             i(2, -9999, 9999),
                                             u(2),
                                             i(1),
                                             pad(1),
                                             u(2),
                                             u(1),
                                             u(1),
                                             u(1),
                                             u(1),
                                             u(1),
                                             u(1),
                                             u(1),
                                             pad(1)};
constexpr PlcFieldDesc g_PosCacheRecords[] = {pad(3), array(1, 0, 69, 32, g_PosCacheRecord)};
constexpr PlcFieldDesc g_PosCacheResp[] = {u(2, 0, 2), u(1), u(1, 0, 1),
                                           structure(2212, g_PosCacheRecords)};
constexpr PlcFieldDesc g_PosnStartPosCacheCnf[] = {u(1), pad(3)};
constexpr PlcFieldDesc g_PosnStopPosCacheCnf[] = {u(1), pad(3)};

}  // namespace

const PlcMsgEntry g_Host2ChipP[PLC_H2C_P_COUNT] = {
    msg('l', 4, true, g_PosnClearPosCache), msg('n', 2, true, g_PosCacheNotConf),
    msg('r', 4, true, g_PosnRetrPosCache), msg('s', 16, true, g_PosnStartPosCache),
    msg('t', 4, true, g_PosnStopPosCache)};

const PlcMsgEntry g_Chip2HostP[PLC_C2H_P_COUNT] = {
    msg('A', 4, true, g_PosnAckFields),        msg('C', 8, true, g_PosnNAckFields),
    msg('N', 4, true, g_PosnPosCacheCNotify),  msg('R', 2216, true, g_PosCacheResp),
    msg('S', 4, true, g_PosnStartPosCacheCnf), msg('T', 4, true, g_PosnStopPosCacheCnf)};
