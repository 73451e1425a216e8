// Frequency aiding and fine-time assistance.
// Not offered yet: each message is traced and the blocks it carries freed.
#include "lsim07fta.h"

#include "lsim01main.h"
#include "lsim13config.h"

bool lsim7_00FtaEnabled(void) {
    return (g_LsimUserConfig.u32_Capabilities & GNM_LSIM_CAP_CP_FTA) != 0;
}

void lsim7_09FtaUpdateGpsRefTime(const GpsRefTime* p_Time) {
    (void)p_Time;
}

bool lsim7_15FtaUpdateGnssRefTime(const GnssRefTime* p_Time, uint32_t gnssId) {
    (void)p_Time;
    (void)gnssId;
    return false;
}

void lsim7_04FtaStoreCelltime(const CellTime* p_CellTime, const NetworkTime* p_NetworkTime,
                              const uint32_t* p_Sib16Frame) {
    (void)p_CellTime;
    (void)p_NetworkTime;
    (void)p_Sib16Frame;
}

void lsim7_01HandleFtaPulseReq(uint32_t triggerSource, uint8_t simId) {
    (void)triggerSource;
    (void)simId;
}

LSIM_PLACEHOLDER(lsim7_20HandleFtaPulseCnf)
LSIM_PLACEHOLDER(lsim7_21HandleFtaInitInd)
