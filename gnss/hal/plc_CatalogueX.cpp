// Class 'X': non-volatile data in both directions.
#include "plc_Catalogue.h"
#include "plc_CatalogueDefs.h"

using namespace plcdef;

namespace {

constexpr PlcFieldDesc g_MsgNvSector[] = {u(4),        u(2),        pad(2),
                                          u(1, 1, 64), u(1, 0, 63), bytes(2, 1, 1024)};
constexpr PlcFieldDesc g_MsgXUtc[] = {u(1, 1, 31), u(1, 1, 12),    u(2, 0, 2155), u(1, 0, 23),
                                      u(1, 0, 59), u(1, 0, 59),    pad(1),        u(2, 0, 999),
                                      pad(2),      u(4, 0, 999999)};
constexpr PlcFieldDesc g_XReqChipNV[] = {pad(1)};
constexpr PlcFieldDesc g_RespNVFields[] = {list(kRspStatus), u(1), pad(2)};
constexpr PlcFieldDesc g_RestoreDataFields[] = {u(1),   u(1),          u(1, 0, 0),
                                                pad(1), rest(0, 2034), pad(2)};
constexpr PlcUnionChoice g_RestoreGncChoices[] = {choice(0, 16, g_MsgXUtc),
                                                  choice(1, 1036, g_MsgNvSector)};
constexpr PlcFieldDesc g_RestoreGncBlock[] = {pad(3), unionOf(1, 1036, g_RestoreGncChoices)};
constexpr PlcFieldDesc g_RestoreGncDataFields[] = {u(1), u(1), u(1, 0, 0), pad(1),
                                                   array(1, 1040, g_RestoreGncBlock)};
constexpr PlcFieldDesc g_XReqHostNV[] = {u(1, 0, 15), pad(3)};
constexpr PlcFieldDesc g_RestoreMEDataFields[] = {u(1),          u(1),   u(1, 0, 0),   pad(1),
                                                  u(2, 0, 2031), pad(2), rest(0, 2032)};

}  // namespace

const PlcMsgEntry g_Host2ChipX[PLC_H2C_X_COUNT] = {msg('p', 1036, true, g_MsgNvSector),
                                                   msg('u', 16, true, g_MsgXUtc),
                                                   msg('a', 1, true, g_XReqChipNV),
                                                   msg('b', 1, true, g_XReqChipNV),
                                                   msg('h', 1, true, g_XReqChipNV),
                                                   msg('i', 4, true, g_RespNVFields),
                                                   msg('n', 4, true, g_RespNVFields),
                                                   msg('e', 4, true, g_RespNVFields),
                                                   msg('t', 2044, true, g_RestoreDataFields),
                                                   msg('z', 2044, true, g_RestoreDataFields),
                                                   msg('c', 1044, true, g_RestoreGncDataFields),
                                                   msg('m', 2044, true, g_RestoreDataFields),
                                                   msg('v', 2044, true, g_RestoreDataFields)};

const PlcMsgEntry g_Chip2HostX[PLC_C2H_X_COUNT] = {msg('P', 1036, true, g_MsgNvSector),
                                                   msg('U', 16, true, g_MsgXUtc),
                                                   msg('Q', 4, true, g_XReqHostNV),
                                                   msg('I', 2044, true, g_RestoreDataFields),
                                                   msg('N', 1044, true, g_RestoreGncDataFields),
                                                   msg('E', 2044, true, g_RestoreMEDataFields),
                                                   msg('T', 4, true, g_RespNVFields),
                                                   msg('Z', 4, true, g_RespNVFields),
                                                   msg('C', 4, true, g_RespNVFields),
                                                   msg('M', 4, true, g_RespNVFields),
                                                   msg('V', 4, true, g_RespNVFields)};
