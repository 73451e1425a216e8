// The positioning-PDU codec's calls (on its thread: copy and post) and LSIM's relay of what it
// delivers (on LSIM's thread): encoded PDUs go to the modem, a session end closes the modem's
// sequence, delivered assistance is dropped.
#include "lsim21ppdu.h"

#include <cstdlib>
#include <cstring>

#include "lsim01gnsapi.h"
#include "lsim01main.h"
#include "lsim14cpex.h"

std::atomic<GnsPpduCallback> vg_GnsPpduCallback{nullptr};

namespace {

// The codec's events are dropped silently while it is not registered.
void RaiseToCodec(uint32_t event, uint32_t length, void* p_Data) {
    const GnsPpduCallback p_Callback = vg_GnsPpduCallback.load();
    if (p_Callback != nullptr) p_Callback(event, length, p_Data);
}

}  // namespace

uint8_t GNS_PpduInitialize(GnsPpduCallback p_Callback) {
    if (p_Callback == nullptr) return 0;
    vg_GnsPpduCallback.store(p_Callback);
    return 1;
}

uint8_t GNS_PpduEncodedPdu(uint32_t handle, uint32_t contentType, uint32_t sessionType,
                           uint32_t pduType, uint32_t encStatus, GnsPpduPdu pdu) {
    if (pdu.v_Size == 0u || pdu.p_Pdu == nullptr) return 0;
    LsimGnsCall call{};
    GnsLsimPpduDeliveryInd* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimPpduDeliveryInd, 1);
    uint8_t* p_Copy = LSIM_GNS_ALLOC(&call, uint8_t, pdu.v_Size);
    if (p_Msg != nullptr && p_Copy != nullptr) {
        memcpy(p_Copy, pdu.p_Pdu, pdu.v_Size);
        p_Msg->v_Handle = handle;
        p_Msg->v_ContentType = contentType;
        p_Msg->v_SessionType = sessionType;
        p_Msg->v_PduType = pduType;
        p_Msg->v_EncStatus = encStatus;
        p_Msg->v_PduSize = pdu.v_Size;
        p_Msg->p_Pdu = p_Copy;
    }
    return lsim0_11GnsPost(&call, GNS_LSIM_PPDU_DELIVERY_IND);
}

uint8_t GNS_PpduSessionEnd(uint32_t handle, uint32_t sessionType, uint32_t status) {
    LsimGnsCall call{};
    GnsLsimPpduSessionEndInd* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimPpduSessionEndInd, 1);
    if (p_Msg != nullptr) {
        p_Msg->v_Handle = handle;
        p_Msg->v_SessionType = sessionType;
        p_Msg->v_Status = status;
    }
    return lsim0_11GnsPost(&call, GNS_LSIM_PPDU_SESSIONEND_IND);
}

uint8_t GNS_PpduDelivAsstInfo(uint32_t handle,
                              const uint8_t* const a_Blocks[LSIM_PPDU_NUM_ASST_BLOCKS]) {
    LsimGnsCall call{};
    GnsLsimPpduAsstInfoInd* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimPpduAsstInfoInd, 1);
    if (p_Msg != nullptr) p_Msg->v_Handle = handle;
    for (uint32_t i = 0; a_Blocks != nullptr && i < LSIM_PPDU_NUM_ASST_BLOCKS; ++i) {
        if (a_Blocks[i] == nullptr) continue;
        uint8_t* p_Copy = LSIM_GNS_ALLOC(&call, uint8_t, LSIM_PPDU_ASST_BLOCK_SIZE);
        if (p_Copy == nullptr) break;
        memcpy(p_Copy, a_Blocks[i], LSIM_PPDU_ASST_BLOCK_SIZE);
        if (p_Msg != nullptr) p_Msg->a_Blocks[i] = p_Copy;
    }
    return lsim0_11GnsPost(&call, GNS_LSIM_PPDU_ASSTINFO_IND);
}

void lsim21_04PpduSessionStart(const GnsPpduSessionStart* p_Start) {
    RaiseToCodec(E_gnsPPDU_SESSION_START, sizeof *p_Start,
                 const_cast<GnsPpduSessionStart*>(p_Start));
}

void lsim21_05PpduSessionAbort(uint32_t handle, uint32_t reason) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: Handle:%d", __func__, int(handle));
    GnsPpduSessionAbort abort{};
    abort.v_Handle = handle;
    abort.v_Reason = reason;
    RaiseToCodec(E_gnsPPDU_SESSION_ABORT, sizeof abort, &abort);
}

const AgpsFsmStateRow* lsim21_11HandlePpduEncodedPdu(AgpsFsmObject* p_Obj) {
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    GnsLsimPpduDeliveryInd* p_Msg = static_cast<GnsLsimPpduDeliveryInd*>(p_Obj->p_MsgData);
    LSIM_TRACE(LBS_OSA_SEV_INFO,
               "%s: Handle %d, ContentType %d,SessionType %d, PduType %d, EncStatus %d", __func__,
               int(p_Msg->v_Handle), int(p_Msg->v_ContentType), int(p_Msg->v_SessionType),
               int(p_Msg->v_PduType), int(p_Msg->v_EncStatus));
    if (p_Msg->v_SessionType == LSIM_PPDU_SESSION_CP) {
        if (p_Msg->v_ContentType == LSIM_PPDU_CONTENT_RRLP) {
            if (p_Msg->v_EncStatus != 0u)
                lsim14_02CpExPduOut(p_Msg->v_Handle, p_Msg->p_Pdu, p_Msg->v_PduSize);
            else
                lsim14_03CpExEndSequence(p_Msg->v_Handle);
        }
    } else if (p_Msg->v_SessionType != LSIM_PPDU_SESSION_UP) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s:Unsupported Session Type (%d)", __func__,
                   int(p_Msg->v_SessionType));
    }
    free(p_Msg->p_Pdu);
    p_Msg->p_Pdu = nullptr;
    return nullptr;
}

const AgpsFsmStateRow* lsim21_12HandlePpduSessionEnd(AgpsFsmObject* p_Obj) {
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const GnsLsimPpduSessionEndInd* p_Msg =
        static_cast<const GnsLsimPpduSessionEndInd*>(p_Obj->p_MsgData);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: Handle %d, SessionType %d, Status %d", __func__,
               int(p_Msg->v_Handle), int(p_Msg->v_SessionType), int(p_Msg->v_Status));
    if (p_Msg->v_SessionType == LSIM_PPDU_SESSION_CP) lsim14_03CpExEndSequence(p_Msg->v_Handle);
    return nullptr;
}

const AgpsFsmStateRow* lsim21_13HandlePpduAsstInfoList(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_PPDU_ASSTINFO_IND --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    GnsLsimPpduAsstInfoInd* p_Msg = static_cast<GnsLsimPpduAsstInfoInd*>(p_Obj->p_MsgData);
    for (uint8_t*& p_Block : p_Msg->a_Blocks) {
        free(p_Block);
        p_Block = nullptr;
    }
    return nullptr;
}
