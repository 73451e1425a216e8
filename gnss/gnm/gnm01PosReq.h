#pragma once
// Positioning requests of application sessions: storing the request, starting the chip and the
// chip's answer to a start. GNM's thread only.
#include <cstdint>

#include "gnm00PosApi.h"
#include "gnm02Instance.h"
#include "gnm14NavMsgs.h"

// Stores a registration in the NAF record: times in ms, ticks now, no element list.
void Gnm01_12StorePosReq(GnmNafRecord* p_Naf, const GnmRegPosReq* p_Req, uint32_t now);
// The 'N' 's' record for the session of the instance.
void Gnm05_56FillPosStart(const GnmInstance* p_Instn, GnmNavStartBody* p_Body);
// Starts positioning on the chip: 0 sent, 1 when the chip cannot take the request's values (the
// codec refuses them), 6 when there was no room to send it.
uint32_t Gnm05_57SendPosStart(const GnmInstance* p_Instn);
// The chip's answer to a start.
void Gnm05_54StartPosResp(const GnmNavStartResp* p_Resp);
