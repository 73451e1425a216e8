// The positioning-PDU codec's deliveries.
// Not offered yet: each message is traced and the blocks it carries freed.
#include "lsim01main.h"

LSIM_PLACEHOLDER(lsim21_11HandlePpduEncodedPdu)
LSIM_PLACEHOLDER(lsim21_12HandlePpduSessionEnd)
LSIM_PLACEHOLDER(lsim21_13HandlePpduAsstInfoList)
