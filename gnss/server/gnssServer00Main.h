#pragma once
// The client server's transmitter module (0x88): every message to a client goes out on its thread.
#include "AgpsFsm.h"

#define GNSS_SERVER_TX_MODULE_ID 0x88u

extern const AgpsFsmStateRow a_ServerTxInitState[];
void gnssServer00_00TxInit(void);
void gnssServer00_01TxDeInit(void);
