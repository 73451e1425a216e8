// Frequency aiding and fine-time assistance.
// Not offered yet: each message is traced and the blocks it carries freed.
#include "lsim01main.h"

LSIM_PLACEHOLDER(lsim7_20HandleFtaPulseCnf)
LSIM_PLACEHOLDER(lsim7_21HandleFtaInitInd)
