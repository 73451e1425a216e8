// Positioning PDUs of the control-plane extension.
// Not offered yet: each message is traced and the blocks it carries freed.
#include "lsim01main.h"

LSIM_PLACEHOLDER(lsim14_05HandleCpExFtaPulseInd)
LSIM_PLACEHOLDER(lsim14_04CpExPduIn)
