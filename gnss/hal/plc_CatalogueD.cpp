// Class 'D': debug configuration to the chip, its replies, and the chip's debug texts.
#include "plc_Catalogue.h"
#include "plc_CatalogueDefs.h"

using namespace plcdef;

// A chip debug text: all payload bytes, kept with their length.
const PlcFieldDesc g_MsgDbg[2] = {rest(0, 2037), pad(3)};

namespace {

constexpr uint8_t kMeDbgRspStatus[] = {' ', 'C', 'O', 'G'};

constexpr PlcFieldDesc g_ExtDbgCfgFields[] = {list(kDbgTarget), pad(1), u(2)};
constexpr PlcFieldDesc g_IntDbgCfgFields[] = {
    list(kDbgTarget), u(1, 1, 4), u(1, 1, 4), u(1, 1, 4), u(1, 1, 4), u(1, 1, 4), u(1, 1, 4),
    u(1, 1, 4),       u(1),       u(1),       u(1, 1, 4), u(1, 1, 4), u(1, 1, 4), pad(3)};
constexpr PlcFieldDesc g_IntDbgTaCfgFields[] = {
    list(kDbgTarget), u(1, 1, 4), u(1, 1, 4), u(1, 1, 4), u(1), u(1), u(1), u(1), u(1),
    u(1, 1, 4),       u(1, 1, 4), u(1, 1, 4), u(1, 1, 4), u(1), u(1), u(1), u(1), pad(1)};
// The command letter and up to 33 bytes of ME settings; the record is 40 bytes
// (1 + 4 + 33 + 2), the size these fields take, so the wire format stays as the chip expects.
constexpr PlcFieldDesc g_MeDbgCfgFields[] = {list(kMeDbgCmd), rest(0, 33), pad(2)};

constexpr PlcFieldDesc g_ExtDbgCfgRspFields[] = {list(kCfgRspStatus), pad(1), u(2)};
constexpr PlcFieldDesc g_IntDbgCfgRspFields[] = {
    list(kCfgRspStatus), u(1, 0, 4), u(1, 0, 4), u(1, 0, 4), u(1, 0, 4), u(1, 0, 4), u(1, 0, 4),
    u(1, 0, 4),          u(1),       u(1),       u(1, 0, 4), u(1, 0, 4), u(1, 0, 4), pad(3)};
constexpr PlcFieldDesc g_IntDbgTaCfgRspFields[] = {
    list(kCfgRspStatus), u(1, 0, 4), u(1, 0, 4), u(1, 0, 4), u(1), u(1), u(1), u(1), u(1),
    u(1, 0, 4),          u(1, 0, 4), u(1, 0, 4), u(1, 0, 4), u(1), u(1), u(1), u(1), pad(1)};
constexpr PlcFieldDesc g_MeDbgCfgRspFields[] = {list(kMeDbgRspStatus), list(kMeDbgCmd)};

}  // namespace

const PlcMsgEntry g_Host2ChipD[PLC_H2C_D_COUNT] = {
    msg('d', 4, true, g_ExtDbgCfgFields), msg('t', 4, true, g_ExtDbgCfgFields),
    msg('i', 16, true, g_IntDbgCfgFields), msg('a', 18, true, g_IntDbgTaCfgFields),
    msg('l', 40, true, g_MeDbgCfgFields)};

const PlcMsgEntry g_Chip2HostD[PLC_C2H_D_COUNT] = {
    msg('D', 4, true, g_ExtDbgCfgRspFields),  msg('T', 4, true, g_ExtDbgCfgRspFields),
    msg('I', 16, true, g_IntDbgCfgRspFields), msg('A', 18, true, g_IntDbgTaCfgRspFields),
    msg('L', 2, true, g_MeDbgCfgRspFields),   msg('G', 2044, false, g_MsgDbg),
    msg('N', 2044, false, g_MsgDbg),          msg('C', 2044, false, g_MsgDbg),
    msg('E', 2044, false, g_MsgDbg),          msg('P', 2044, false, g_MsgDbg),
    msg('S', 2044, false, g_MsgDbg),          msg('B', 2044, false, g_MsgDbg),
    msg('R', 2044, false, g_MsgDbg),          msg('M', 2044, false, g_MsgDbg)};
