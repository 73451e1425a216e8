// Class 'V': validation position command to the chip and its reply.
#include "plc_Catalogue.h"
#include "plc_CatalogueDefs.h"

using namespace plcdef;

namespace {

constexpr PlcFieldDesc g_ValPosTime[] = {i(4), i(4), i(3, -99999, 99999)};
constexpr PlcFieldDesc g_ValPosMode[] = {u(1, 0, 2), pad(3)};
constexpr PlcFieldDesc g_ValPosSwitch[] = {u(1, 0, 1), pad(3)};
constexpr PlcFieldDesc g_ValPosCircle[] = {i(4, -8388608, 8388607), i(4, -8388608, 8388607),
                                           u(4, 1, 1000000)};
constexpr PlcFieldDesc g_ValPosEllipse[] = {i(4, -8388608, 8388607),
                                            i(4, -8388608, 8388607),
                                            u(4, 1, 1000000),
                                            u(4, 1, 1000000),
                                            u(1, 0, 179),
                                            pad(3)};
constexpr PlcFieldDesc g_ValPosPoint[] = {u(1, 0, 1), pad(3), u(4, 0, 8388607),
                                          i(4, -8388608, 8388607)};
constexpr PlcFieldDesc g_ValPosPolygon[] = {pad(3), array(1, 3, 15, 12, g_ValPosPoint)};
constexpr PlcUnionChoice g_ValPosAreaChoices[] = {
    choice(0, 12, g_ValPosCircle), choice(1, 20, g_ValPosEllipse), choice(2, 184, g_ValPosPolygon)};
constexpr PlcFieldDesc g_ValPosArea[] = {u(1, 0, 1),       pad(3),
                                         u(4, 0, 8388607), i(4, -8388608, 8388607),
                                         pad(3),           unionOf(1, 184, g_ValPosAreaChoices)};
constexpr PlcUnionChoice g_ValPosCmdChoices[] = {
    choice('t', 12, g_ValPosTime), choice('p', 4, g_ValPosMode), choice('s', 4, g_ValPosSwitch),
    choice('d', 200, g_ValPosArea)};
constexpr PlcFieldDesc g_ValPosCmdBody[] = {pad(3), unionOf(1, 200, g_ValPosCmdChoices)};
constexpr PlcFieldDesc g_ValPosCmd[] = {structure(204, g_ValPosCmdBody)};

constexpr PlcFieldDesc g_ValPosRespArea[] = {u(4)};
constexpr PlcUnionChoice g_ValPosRespChoices[] = {none('t'), none('p'), none('s'),
                                                  choice('d', 4, g_ValPosRespArea)};
constexpr PlcFieldDesc g_ValPosRespBody[] = {pad(3), unionOf(1, 4, g_ValPosRespChoices)};
constexpr PlcFieldDesc g_ValPosResp[] = {list(kRspStatus), pad(3), structure(8, g_ValPosRespBody)};

}  // namespace

const PlcMsgEntry g_Host2ChipV[PLC_H2C_V_COUNT] = {msg('n', 204, true, g_ValPosCmd)};

const PlcMsgEntry g_Chip2HostV[PLC_C2H_V_COUNT] = {msg('N', 12, true, g_ValPosResp)};
