// Class 'E': extended ephemeris data to the chip and the chip's request for it.
#include "plc_Catalogue.h"
#include "plc_CatalogueDefs.h"

using namespace plcdef;

namespace {

constexpr PlcFieldDesc g_EERespGElem[] = {u(1, 0, 31),
                                          u(1, 0, 3),
                                          u(1, 0, 15),
                                          u(1, 0, 63),
                                          u(1, 0, 1),
                                          u(1, 0, 31),
                                          u(1, 0, 1),
                                          i(1),
                                          i(1),
                                          pad(1),
                                          u(2, 0, 4095),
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
constexpr PlcFieldDesc g_EERespRElem[] = {u(1, 0, 23),
                                          i(1, -7, 13),
                                          u(1, 1, 96),
                                          pad(1),
                                          u(2, 1, 1461),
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
constexpr PlcFieldDesc g_EERespG[] = {pad(3), array(1, 1, 28, 68, g_EERespGElem)};
constexpr PlcFieldDesc g_EERespR[] = {pad(3), array(1, 1, 24, 48, g_EERespRElem)};
constexpr PlcUnionChoice g_EERespEphChoices[] = {choice('G', 1908, g_EERespG),
                                                 choice('R', 1156, g_EERespR)};
constexpr PlcFieldDesc g_EERespEph[] = {pad(3), unionOf(1, 1908, g_EERespEphChoices)};
constexpr PlcFieldDesc g_EERespBlock[] = {pad(3),      list(kGnssIds),   u(4), u(4), u(1),
                                          u(1, 1, 32), bytes(2, 1, 2024)};
constexpr PlcUnionChoice g_EERespChoices[] = {choice(0, 1912, g_EERespEph),
                                              choice(1, 2040, g_EERespBlock)};
constexpr PlcFieldDesc g_EEResp[] = {pad(3), unionOf(1, 2040, g_EERespChoices)};

constexpr PlcFieldDesc g_EEReq[] = {u(1, 0, 1), list(kGnssIds), u(2), u(4), u(4), u(4)};

}  // namespace

const PlcMsgEntry g_Host2ChipE[PLC_H2C_E_COUNT] = {msg('g', 2044, true, g_EEResp)};

const PlcMsgEntry g_Chip2HostE[PLC_C2H_E_COUNT] = {msg('G', 16, true, g_EEReq)};
