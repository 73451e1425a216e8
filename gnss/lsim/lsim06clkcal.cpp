// Clock calibration between GNM and the modem.
// Not offered yet: each message is traced and the blocks it carries freed.
#include "lsim01main.h"

LSIM_PLACEHOLDER(lsim6_01HandleClockCalReq)
LSIM_PLACEHOLDER(lsim6_02HandleClockCalInd)
