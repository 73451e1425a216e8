// SIB16 reference time.
// Not offered yet: each message is traced and the blocks it carries freed.
#include "lsim18sib16.h"

#include "lsim01gnsapi.h"
#include "lsim01main.h"

void GNS_ExecuteSib16Callback(uint32_t event, uint32_t length, const uint8_t* p_Data) {
    (void)event;
    (void)length;
    (void)p_Data;
    lsim0_13TraceNotRegistered(LSIM_GNS_CLIENT_SIB16, __func__, LBS_OSA_SEV_WARNING);
}

LSIM_PLACEHOLDER(lsim18_02HandleSib16RefTimeInd)
