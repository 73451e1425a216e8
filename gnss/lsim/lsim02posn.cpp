// Network positioning requests and GNM's answers to them.
// Not offered yet: each message is traced and the blocks it carries freed.
#include "lsim01main.h"

LSIM_PLACEHOLDER(lsim2_13HandleGnssPosInd)
LSIM_PLACEHOLDER(lsim2_14HandleGnssAidRequInd)
LSIM_PLACEHOLDER(lsim2_04HandleGnssAbortCnf)
LSIM_PLACEHOLDER(lsim2_16HandleGnssMsBasedCnf)
LSIM_PLACEHOLDER(lsim2_15HandleGnssMsAssistedCnf)
LSIM_PLACEHOLDER(lsim2_12HandleGnssMsrResultInd)
LSIM_PLACEHOLDER(lsim4_36HandleAbortInd)
LSIM_PLACEHOLDER(lsim4_37HandleLocInfoReq)
