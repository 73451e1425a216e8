// Class N messages: start, stop and position estimate requests sent by the positioning handlers,
// and the dispatch of the chip's class N reports from the receive path.
#include "gnm14NavMsgs.h"

#include <string.h>

#include "GnmChipMsgHandlers.h"
#include "GnmTrace.h"
#include "gnm01PosReq.h"
#include "gnm12NetPos.h"
#include "gnm15DataStore.h"

namespace {

GnmSendResult Send(uint8_t mid, const void* p_Record, const char* p_Desc) {
    uint8_t hdr[3] = {'N', mid, 0};
    hdr[2] = Gnm07_07GetSequenceNum(hdr);
    return Gnm07_12EncodeAndSend(hdr, p_Record, p_Desc);
}

// Each report is handed on as a copy of its own: the decode buffer is reused by the next frame.
template <size_t N>
void Forward(const void* p_Record, void (*p_Fn)(const void*)) {
    uint8_t copy[N];
    memcpy(copy, p_Record, N);
    p_Fn(copy);
}

}  // namespace

GnmSendResult Gnm14_01SendPStart(const GnmNavStartBody* p_Body) {
    return Send('s', p_Body, "START");
}

GnmSendResult Gnm14_02SendPStop(uint16_t sessionId) {
    GnmNavStopBody body{};
    body.u16_SessionId = sessionId;
    uint8_t hdr[3] = {'N', 't', 0};
    hdr[2] = Gnm07_07GetSequenceNum(hdr);
    // Every stop reaches the chip, also when many sessions end at once.
    return Gnm07_13EncodeAndSendOrHold(hdr, &body, "STOP");
}

GnmSendResult Gnm14_03SendPosEstimateReq(void) {
    const uint8_t body[1] = {0};
    return Send('e', body, "POSITION ESTIMATE REQUEST");
}

void Gnm14_60HandleNMessages(const void* p_Record, const uint8_t* p_Hdr) {
    if (p_Record == nullptr || p_Hdr == nullptr) return;
    switch (p_Hdr[1]) {
        case 'A':
            Forward<1880>(p_Record, Gnm15_07UpdateAssistStatus);
            break;
        case 'E':
            Forward<904>(p_Record, Gnm02_26UpdatePosEstimate);
            break;
        case 'G':
            Forward<80>(p_Record, Gnm15_23UpdateGadData);
            break;
        case 'M':
            Forward<1516>(p_Record, Gnm15_46UpdateMeas);
            break;
        case 'N':
            GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm08_45 : Nav received");
            Forward<120>(p_Record, Gnm15_05UpdateNavData);
            break;
        case 'R':
            Forward<2456>(p_Record, Gnm15_52UpdateDetailedMeas);
            break;
        case 'S': {
            GnmNavStartResp resp;
            memcpy(&resp, p_Record, sizeof resp);
            Gnm05_54StartPosResp(&resp);
            break;
        }
        case 'T':
            Forward<4>(p_Record, Gnm05_55StopPosResp);
            break;
        case 'V':
            Forward<784>(p_Record, Gnm15_06UpdateSvStatus);
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm08_59 : Unsupported message received MID:%c",
                      p_Hdr[1]);
            break;
    }
}
