// SIB16 reference time.
// Not offered yet: each message is traced and the blocks it carries freed.
#include "lsim01main.h"

LSIM_PLACEHOLDER(lsim18_02HandleSib16RefTimeInd)
