#pragma once
// The client server's transmitter module (0x88): every message to a client is posted to it and
// sent on its thread, one at a time, in the order posted.
#include "AgpsFsm.h"

#define GNSS_SERVER_TX_MODULE_ID 0x88u
#define SERVER_SEND_TX_MSG 0x880103u

extern const AgpsFsmStateRow a_ServerTxInitState[];
void gnssServer00_00TxInit(void);
void gnssServer00_01TxDeInit(void);
const AgpsFsmStateRow* gnssServer00_99DefaultMsgHandler(AgpsFsmObject* p_Obj);
