// A client's WLAN access point and SIM state, handed to location services. Answers 2 when no
// client of location services has registered for the information (in this system nothing
// registers for WLAN information), 1 for data it cannot use.
#include <cstring>

#include "HalLittleEndian.h"
#include "gnssServer03Status.h"
#include "gnssServer04ProcessCmd.h"
#include "gnssServerTrace.h"
#include "lsim15mobinfo.h"
#include "lsim17siminfo.h"

namespace {

const uint8_t* Payload(const SocketCommand* command) {
    return static_cast<const uint8_t*>(command->payload->data);
}

uint32_t StatusOf(uint8_t result) {
    switch (result) {
        case GNS_INFO_POSTED:
            return GNSS_STATUS_SUCCESS;
        case GNS_INFO_NOT_REGISTERED:
            return GNSS_STATUS_UNSUPPORTED_SERVICE;
        default:
            return GNSS_STATUS_INVALID_PARAMETER;
    }
}

constexpr uint32_t k_ApStatusCurrent = 1;

// The current access point's fields, at the same offsets in the payload and the record.
void CopyAccessPoint(const uint8_t* p, GnsWlanRecord* r) {
    static const char* const fn = "gnssServer08_22WlNwInfoInd";
    for (int i = 0; i < 6; ++i) {
        r->a_ApMac[i] = p[8 + i];
        SERVER_TRACE(LBS_OSA_SEV_DEBUG, "%s : WLAN_AP_Mac[%d] : %d", fn, i, int(r->a_ApMac[i]));
    }
    r->v_ApTxPower = Hal_LoadLeS16(p + 14);
    r->v_ApAntennaGain = Hal_LoadLeS16(p + 16);
    r->v_ApSnr = Hal_LoadLeS16(p + 18);
    r->v_ApSnrDelta = p[20];
    r->v_ApDeviceType = p[21];
    r->v_ApSignalStrength = Hal_LoadLeS16(p + 22);
    r->v_ApSignalStrengthDelta = p[24];
    r->v_ApChannelFrequency = Hal_LoadLe16(p + 26);
    r->v_ApRoundTripDelay = Hal_LoadLe32(p + 28);
    r->v_ApRoundTripUnits = p[32];
    r->v_ApRoundTripAccuracy = Hal_LoadLe16(p + 34);
    // The SSID up to its first zero byte, at most the whole field.
    const void* zero = memchr(p + 36, 0, LSIM_WLAN_SSID_BYTES);
    const size_t ssid = zero != nullptr ? size_t(static_cast<const uint8_t*>(zero) - (p + 36))
                                        : size_t(LSIM_WLAN_SSID_BYTES);
    memcpy(r->a_ApSsid, p + 36, ssid);
    r->v_ApOperatingClass = Hal_LoadLe16(p + 68);
    r->v_ApPhyType = p[70];
    memcpy(r->a_ApReserved72, p + 72, sizeof r->a_ApReserved72);
    r->v_ApLatitudeResolution = p[80];
    r->v_ApLatitude = Hal_LoadLeS64(p + 88);
    r->v_ApLongitudeResolution = p[96];
    r->v_ApLongitude = Hal_LoadLeS64(p + 104);
    r->v_ApAltitudeType = p[112];
    r->v_ApAltitudeResolution = p[113];
    r->v_ApAltitude = Hal_LoadLe32(p + 116);
    r->v_ApDatum = p[120];
    r->v_ApLocationDescription = p[128];
    r->v_ApLocationAccuracy = Hal_LoadLe32(p + 132);
    memcpy(r->a_ApLocationValue, p + 136, LSIM_WLAN_LOCATION_BYTES);
    r->v_SetTxPower = Hal_LoadLeS16(p + 264);
    r->v_SetAntennaGain = Hal_LoadLeS16(p + 266);
    r->v_SetSnr = Hal_LoadLeS16(p + 268);
    r->v_SetSnrDelta = p[270];
    r->v_SetSignalStrength = Hal_LoadLeS16(p + 272);
    r->v_SetSignalStrengthDelta = p[274];
    for (int i = 0; i < 6; ++i) {
        r->a_SetMac[i] = p[275 + i];
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s : WLAN_AP_SETMac[%d] : %d", fn, i,
                     int(r->a_SetMac[i]));
    }
}

}  // namespace

uint32_t gnssServer08_22WlNwInfoInd(const SocketCommand* command, int32_t) {
    static const char* const fn = "gnssServer08_22WlNwInfoInd";
    // The command table guarantees the 312 bytes.
    const uint8_t* p = Payload(command);
    GnsWlanRecord record;
    memset(&record, 0, sizeof record);
    if (Hal_LoadLe32(p) == k_ApStatusCurrent) {
        const uint32_t setType = Hal_LoadLe32(p + 288);
        if (setType != 1u && setType != 2u) {
            SERVER_TRACE(LBS_OSA_SEV_WARNING,
                         "%s: Invalid/Unsupported SetIP Type %d for APStatus: CURRENT ", fn,
                         int(setType));
            return GNSS_STATUS_INVALID_PARAMETER;
        }
        record.v_SetAddressType = setType;
        memcpy(record.a_SetAddress, p + 292, sizeof record.a_SetAddress);
        if (Hal_LoadLe32(p + 4) != 0u) {
            SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: No WLan Info Present", fn);
            return GNSS_STATUS_INVALID_PARAMETER;
        }
        record.v_NetworkType = LSIM_WLAN_TYPE_WLAN;
        record.v_Present = 1;
        CopyAccessPoint(p, &record);
    } else {
        record.v_Present = 2;
        record.v_NetworkType = Hal_LoadLe32(p + 4);
    }
    return StatusOf(GNS_WlNwInfo(&record));
}

uint32_t gnssServer08_23ActiveSimInfoInd(const SocketCommand* command, int32_t) {
    // The command table guarantees the 7 bytes.
    const uint8_t* p = Payload(command);
    GnsSimsInfo info;
    memset(&info, 0, sizeof info);
    info.v_NumActiveSims = p[0];
    memcpy(info.a_ActiveSimIds, p + 1, LSIM_NUM_SIMS);
    info.v_DataSimId = p[5];
    info.v_CpSimId = p[6];
    return StatusOf(GNS_SimsInfoInd(&info));
}
