// Class 'C': chip configuration and its replies.
#include "plc_Catalogue.h"
#include "plc_CatalogueDefs.h"

using namespace plcdef;

namespace {

// Shared by the settings and their replies.
constexpr PlcFieldDesc g_MsgCfgGnss[] = {u(1, 1, 255), pad(1), u(2)};
constexpr PlcFieldDesc g_MsgCfgNav[] = {u(1, 1, 255), u(1), u(2, 0, 36000), u(2), pad(2), u(4)};
constexpr PlcFieldDesc g_MsgCfgPowerFlags[] = {u(1), u(1), u(1), pad(1)};
constexpr PlcFieldDesc g_MsgCfgPower[] = {u(1), u(1, 0, 2), u(2, 0, 127),
                                          structure(4, g_MsgCfgPowerFlags)};
constexpr PlcFieldDesc g_MsgCfgSens[] = {u(1, 1, 255), u(1, 0, 2), u(1, 0, 2), pad(1)};

constexpr PlcFieldDesc g_MsgCfgAsstReq[] = {u(3, 1, 4233600), u(1, 0, 1), pad(3)};
constexpr PlcFieldDesc g_MsgCfgBckPosTimes[] = {u(2, 0, 3600), u(2), u(2), pad(2)};
constexpr PlcFieldDesc g_MsgCfgBckPos[] = {u(1), u(1, 0, 1), u(1, 0, 1), pad(1),
                                           structure(8, g_MsgCfgBckPosTimes)};
constexpr PlcFieldDesc g_MsgCfgDbg[] = {u(1, 0, 4), u(1, 0, 4), u(1, 0, 4),
                                        u(1, 0, 4), u(1, 0, 4), pad(3)};
constexpr PlcFieldDesc g_MsgCfgEnGnss[] = {u(1, 0, 1), pad(3)};
constexpr PlcFieldDesc g_MsgPollConfigFields[] = {u(2), pad(2)};
constexpr PlcFieldDesc g_MsgCfgHwParam[] = {u(1), u(1), pad(2)};
constexpr PlcFieldDesc g_MsgCfgStartMode[] = {u(1, 1, 255), u(1, 0, 6), pad(2)};
constexpr PlcFieldDesc g_MsgCfgOffLoadPos[] = {u(1, 0, 1), pad(3)};

}  // namespace

const PlcMsgEntry g_Host2ChipC[PLC_H2C_C_COUNT] = {
    msg('a', 8, true, g_MsgCfgAsstReq),       msg('b', 12, true, g_MsgCfgBckPos),
    msg('c', 4, true, g_MsgCfgGnss),          msg('d', 8, true, g_MsgCfgDbg),
    msg('e', 4, true, g_MsgCfgEnGnss),        msg('g', 12, true, g_MsgCfgNav),
    msg('l', 4, true, g_MsgPollConfigFields), msg('h', 4, true, g_MsgCfgHwParam),
    msg('m', 4, true, g_MsgCfgStartMode),     msg('o', 4, true, g_MsgCfgOffLoadPos),
    msg('p', 8, true, g_MsgCfgPower),         msg('s', 4, true, g_MsgCfgSens)};

const PlcMsgEntry g_Chip2HostC[PLC_C2H_C_COUNT] = {
    msg('C', 4, true, g_MsgCfgGnss), msg('G', 12, true, g_MsgCfgNav),
    msg('P', 8, true, g_MsgCfgPower), msg('S', 4, true, g_MsgCfgSens)};
