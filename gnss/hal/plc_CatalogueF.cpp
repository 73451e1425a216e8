// Class 'F': geofence add, remove and update to the chip; events and replies from it.
#include "plc_Catalogue.h"
#include "plc_CatalogueDefs.h"

using namespace plcdef;

namespace {

// Quality of position.
constexpr PlcFieldDesc g_AddGeoFenceQop[] = {
    u(4, 0, 2678400), u(4, 0, 11318399),  u(2),           pad(1),
    pad(1),           u(4, 0, 604800000), u(2, 1, 65535), u(2, 1, 65535)};
constexpr PlcFieldDesc g_GeoFenceCircle[] = {u(1, 0, 1), pad(3), u(4, 0, 8388607),
                                             i(4, -8388608, 8388607), u(4, 1, 1000000)};
constexpr PlcFieldDesc g_GeoFenceEllipse[] = {
    u(1, 0, 179),     u(1, 0, 1),      pad(2), u(4, 0, 8388607), i(4, -8388608, 8388607),
    u(4, 1, 1000000), u(4, 1, 1000000)};
constexpr PlcFieldDesc g_GeoFenceLatSign[] = {u(1, 0, 1)};
constexpr PlcFieldDesc g_GeoFenceLat[] = {u(4, 0, 8388607)};
constexpr PlcFieldDesc g_GeoFenceLon[] = {i(4, -8388608, 8388607)};
constexpr PlcFieldDesc g_GeoFencePolygon[] = {u(1, 3, 15), array(15, 1, g_GeoFenceLatSign),
                                              array(15, 4, g_GeoFenceLat),
                                              array(15, 4, g_GeoFenceLon)};
constexpr PlcUnionChoice g_GeoFenceAreaChoices[] = {choice(0, 16, g_GeoFenceCircle),
                                                    choice(1, 20, g_GeoFenceEllipse),
                                                    choice(2, 136, g_GeoFencePolygon)};
constexpr PlcFieldDesc g_AddGeoFenceFields[] = {u(2, 1, 65535),
                                                pad(2),
                                                array(1, 20, g_AddGeoFenceQop),
                                                u(1, 0, 63),
                                                u(1, 0, 3),
                                                pad(2),
                                                u(4, 50, 1000),
                                                u(4, 0, 30000),
                                                pad(2),
                                                u(1, 0, 30),
                                                unionOf(1, 136, g_GeoFenceAreaChoices)};
constexpr PlcFieldDesc g_RemGeoFenceFields[] = {u(2, 1, 65535), pad(2)};
constexpr PlcFieldDesc g_UpdateGeoFenceFields[] = {u(2, 1, 65535), u(1, 0, 2), u(1, 0, 63),
                                                   u(1, 0, 1),     u(1, 0, 3), pad(2)};

constexpr PlcFieldDesc g_GeoFenceEventPos[] = {u(1, 0, 1),
                                               pad(3),
                                               u(4, 0, 8388607),
                                               i(4, -8388608, 8388607),
                                               i(2, -32767, 32767),
                                               i(2, -1, 32767),
                                               i(1, -1, 127),
                                               pad(1),
                                               i(2, -1, 359),
                                               u(1),
                                               u(1),
                                               u(1),
                                               u(1),
                                               u(1, 1, 255),
                                               u(1),
                                               u(1),
                                               pad(1),
                                               u(2, 0, 2100),
                                               u(1, 0, 12),
                                               u(1, 0, 31),
                                               u(1, 0, 23),
                                               u(1, 0, 59),
                                               u(1, 0, 59),
                                               pad(1),
                                               u(2, 0, 999),
                                               u(2, 0, 8192)};
constexpr PlcFieldDesc g_GeoFenceEventFields[] = {u(2, 1, 65535), u(1, 1, 7), pad(1),
                                                  array(1, 40, g_GeoFenceEventPos)};
constexpr PlcFieldDesc g_GeoFenceResponseFields[] = {u(2, 1, 65535), u(1), pad(1)};
constexpr PlcFieldDesc g_GeoFenceStopNotifyFields[] = {u(2, 1, 65535), u(1, 0, 2), pad(1)};

}  // namespace

const PlcMsgEntry g_Host2ChipF[PLC_H2C_F_COUNT] = {msg('a', 176, true, g_AddGeoFenceFields),
                                                   msg('r', 4, true, g_RemGeoFenceFields),
                                                   msg('u', 8, true, g_UpdateGeoFenceFields)};

const PlcMsgEntry g_Chip2HostF[PLC_C2H_F_COUNT] = {msg('E', 44, true, g_GeoFenceEventFields),
                                                   msg('R', 4, true, g_GeoFenceResponseFields),
                                                   msg('S', 4, true, g_GeoFenceStopNotifyFields)};
