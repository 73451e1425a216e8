// Sending Zx frames to the chip and waiting for their acknowledgements.
#include "gnm07ZxSend.h"

#include <stdlib.h>
#include <string.h>

#include "GnmTrace.h"
#include "PorticoMem.h"
#include "gnm04Timers.h"
#include "gnm05TimeUtils.h"
#include "plc00_Codec.h"
#include "tmBufMgt.h"

GnmMsgQueue g_MsgQueue = {{}, 0, 0, 0, GNM_TIMER_NONE};
uint8_t g_AcKMsgSeqNum = 0;
std::atomic<uint8_t> g_NoAckMsgSeqNum{0};

namespace {

enum { GNM_ENC_BUF_LEN = 2048 };

// An encoded acknowledged frame waiting for a free slot of the queue.
struct HeldFrame {
    HeldFrame* p_Next;
    uint8_t a_Hdr[3];
    uint16_t u16_Length;
    uint8_t a_Frame[GNM_ENC_BUF_LEN];
};
HeldFrame* v_HeldFirst = nullptr;
HeldFrame* v_HeldLast = nullptr;
uint32_t v_HeldCount = 0;

void ReleaseSlot(GnmMsgQueueSlot& s) {
    free(s.p_Frame);
    memset(&s, 0, sizeof s);
}

// Resends the frame of a used slot once and forgets it.
void ResendAndForget(GnmMsgQueueSlot& s) {
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm07_08 : ReSending Message GNM-->GNC : zx%c%c(%d)", s.u8_Class,
              s.u8_MsgId, int(s.u8_SeqNum));
    if (!Gnm07_01Send(s.u8_Class, s.u8_MsgId, s.u8_SeqNum, s.p_Frame, s.u16_Length))
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm07_08 : ReSend Message failed");
    ReleaseSlot(s);
    if (g_MsgQueue.u8_Pending > 0) --g_MsgQueue.u8_Pending;
}

bool QueueHasRoom() {
    const GnmMsgQueue& q = g_MsgQueue;
    return !q.u8_Busy && q.u8_Pending < GNM_MSG_QUEUE_SLOTS && !q.a_Slots[q.u8_WriteIdx].u32_Used;
}

// Queues an acknowledged frame and sends it.
bool Gnm07_05SendAckMsg(const uint8_t* p_Hdr, const uint8_t* p_Frame, uint16_t length) {
    GnmMsgQueue& q = g_MsgQueue;
    GnmMsgQueueSlot& s = q.a_Slots[q.u8_WriteIdx];
    if (!QueueHasRoom()) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm07_05 : Message queue locked, cannot send message");
        return false;
    }
    uint8_t* copy = static_cast<uint8_t*>(PORTICO_CALLOC(1, length));
    if (copy == nullptr) return false;
    memcpy(copy, p_Frame, length);
    s.u8_Class = p_Hdr[0];
    s.u8_MsgId = p_Hdr[1];
    s.u8_SeqNum = p_Hdr[2];
    s.p_Frame = copy;
    s.u16_Length = length;
    s.u32_SendTime = Gnm05_00GetClockTicks();
    s.u32_TxType = GNM_TX_TYPE_ACK;
    s.u32_Used = 1;
    if (!Gnm07_01Send(s.u8_Class, s.u8_MsgId, s.u8_SeqNum, copy, length)) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm07_05 : Send Message failed");
        ReleaseSlot(s);
        return false;
    }
    if (q.u8_Pending == 0 && q.u8_AckTimer == GNM_TIMER_NONE) {
        GNM_TRACE(LBS_OSA_SEV_INFO, "Timer Start to wait for Ack[%c%c - %d]", s.u8_Class,
                  s.u8_MsgId, int(s.u8_SeqNum));
        q.u8_AckTimer = Gnm04_12StartGeneralTimer(GNM_ACK_WAIT_MS, Gnm07_08HandleAckMsgTimerExpiry);
    }
    ++q.u8_Pending;
    q.u8_WriteIdx = uint8_t((q.u8_WriteIdx + 1) % GNM_MSG_QUEUE_SLOTS);
    return true;
}

bool Hold(const uint8_t* p_Hdr, const uint8_t* p_Frame, uint16_t length) {
    HeldFrame* h = static_cast<HeldFrame*>(PORTICO_CALLOC(1, sizeof(HeldFrame)));
    if (h == nullptr) return false;
    memcpy(h->a_Hdr, p_Hdr, sizeof h->a_Hdr);
    h->u16_Length = length;
    memcpy(h->a_Frame, p_Frame, length);
    if (v_HeldLast != nullptr)
        v_HeldLast->p_Next = h;
    else
        v_HeldFirst = h;
    v_HeldLast = h;
    ++v_HeldCount;
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm07_13 : Message queue full, zx%c%c(%d) held until a slot frees",
              p_Hdr[0], p_Hdr[1], int(p_Hdr[2]));
    return true;
}

// Sends held frames, oldest first, while the queue has room.
void SendHeld() {
    while (v_HeldFirst != nullptr && QueueHasRoom()) {
        HeldFrame* h = v_HeldFirst;
        v_HeldFirst = h->p_Next;
        if (v_HeldFirst == nullptr) v_HeldLast = nullptr;
        --v_HeldCount;
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm07_13 : Sending held message GNM-->GNC : zx%c%c(%d)",
                  h->a_Hdr[0], h->a_Hdr[1], int(h->a_Hdr[2]));
        Gnm07_05SendAckMsg(h->a_Hdr, h->a_Frame, h->u16_Length);
        free(h);
    }
}

void DropHeld() {
    while (v_HeldFirst != nullptr) {
        HeldFrame* h = v_HeldFirst;
        v_HeldFirst = h->p_Next;
        free(h);
    }
    v_HeldLast = nullptr;
    v_HeldCount = 0;
}

// Encodes the record; false (traced) when the codec refuses it.
bool Encode(const uint8_t* p_Hdr, const void* p_HostRecord, uint8_t* p_Frame, uint16_t* p_Length) {
    PlcResult res;
    if (plc00_05EncodeMsg(PLC_CODEC_MODE_HOST, p_Hdr, p_HostRecord, p_Frame, GNM_ENC_BUF_LEN,
                          p_Length, &res) == E_PLC_NO_ERR)
        return true;
    char text[PLC_EXT_ERR_STR_LEN];
    plc00_15GetExtErrAsString(&res, text);
    GNM_TRACE(LBS_OSA_SEV_WARNING, "Error encoding zx%c%c(%d) message  Error:%s ", p_Hdr[0],
              p_Hdr[1], int(p_Hdr[2]), text);
    return false;
}

}  // namespace

uint32_t Gnm07_04GetTxType(uint8_t msgClass, uint8_t msgId) {
    const char* acked = nullptr;
    switch (msgClass) {
        case 'F':
            acked = "Raru";
            break;
        case 'N':
            acked = "EOSTeost";
            break;
        case 'P':
            acked = "STst";
            break;
        case 'A':
        case 'C':
        case 'D':
        case 'E':
        case 'X':
            return GNM_TX_TYPE_NO_ACK;
        default:
            return GNM_TX_TYPE_NONE;
    }
    return msgId != 0 && strchr(acked, msgId) != nullptr ? GNM_TX_TYPE_ACK : GNM_TX_TYPE_NO_ACK;
}

void Gnm07_03InitMsgQueue(void) {
    for (GnmMsgQueueSlot& s : g_MsgQueue.a_Slots) ReleaseSlot(s);
    DropHeld();
    g_MsgQueue.u8_Pending = 0;
    g_MsgQueue.u8_WriteIdx = 0;
    g_MsgQueue.u8_Busy = 0;
    g_MsgQueue.u8_AckTimer = GNM_TIMER_NONE;
}

uint8_t Gnm07_07GetSequenceNum(const uint8_t* p_Hdr) {
    switch (Gnm07_04GetTxType(p_Hdr[0], p_Hdr[1])) {
        case GNM_TX_TYPE_ACK:
            g_AcKMsgSeqNum =
                g_AcKMsgSeqNum >= 1 && g_AcKMsgSeqNum <= 126 ? uint8_t(g_AcKMsgSeqNum + 1) : 1;
            return g_AcKMsgSeqNum;
        case GNM_TX_TYPE_NO_ACK: {
            uint8_t seq = g_NoAckMsgSeqNum.load();
            uint8_t next;
            do {
                next = seq >= 128 && seq <= 254 ? uint8_t(seq + 1) : 128;
            } while (!g_NoAckMsgSeqNum.compare_exchange_weak(seq, next));
            return next;
        }
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm07_07 : Get Tx Type failed for [%c%c]!", p_Hdr[0],
                      p_Hdr[1]);
            return 0;
    }
}

bool Gnm07_06EncodeNSend(const uint8_t* p_Hdr, const void* p_HostRecord, const char* p_Desc) {
    return Gnm07_12EncodeAndSend(p_Hdr, p_HostRecord, p_Desc) == GNM_SEND_OK;
}

GnmSendResult Gnm07_12EncodeAndSend(const uint8_t* p_Hdr, const void* p_HostRecord,
                                    const char* p_Desc) {
    uint8_t frame[GNM_ENC_BUF_LEN];
    uint16_t length = 0;
    if (!Encode(p_Hdr, p_HostRecord, frame, &length)) return GNM_SEND_NOT_ENCODED;
    GNM_TRACE(LBS_OSA_SEV_INFO, "GNM-->GNC : zx%c%c(%d) (%s)", p_Hdr[0], p_Hdr[1], int(p_Hdr[2]),
              p_Desc != nullptr ? p_Desc : "");
    bool sent = false;
    switch (Gnm07_04GetTxType(p_Hdr[0], p_Hdr[1])) {
        case GNM_TX_TYPE_NO_ACK:
            sent = Gnm07_01Send(p_Hdr[0], p_Hdr[1], p_Hdr[2], frame, length);
            break;
        case GNM_TX_TYPE_ACK:
            sent = Gnm07_05SendAckMsg(p_Hdr, frame, length);
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm07_05 : Get Tx Type failed!");
            break;
    }
    return sent ? GNM_SEND_OK : GNM_SEND_NOT_QUEUED;
}

GnmSendResult Gnm07_13EncodeAndSendOrHold(const uint8_t* p_Hdr, const void* p_HostRecord,
                                          const char* p_Desc) {
    if (Gnm07_04GetTxType(p_Hdr[0], p_Hdr[1]) != GNM_TX_TYPE_ACK ||
        (v_HeldFirst == nullptr && QueueHasRoom()))
        return Gnm07_12EncodeAndSend(p_Hdr, p_HostRecord, p_Desc);
    uint8_t frame[GNM_ENC_BUF_LEN];
    uint16_t length = 0;
    if (!Encode(p_Hdr, p_HostRecord, frame, &length)) return GNM_SEND_NOT_ENCODED;
    GNM_TRACE(LBS_OSA_SEV_INFO, "GNM-->GNC : zx%c%c(%d) (%s)", p_Hdr[0], p_Hdr[1], int(p_Hdr[2]),
              p_Desc != nullptr ? p_Desc : "");
    return Hold(p_Hdr, frame, length) ? GNM_SEND_OK : GNM_SEND_NOT_QUEUED;
}

uint32_t Gnm07_14HeldCount(void) {
    return v_HeldCount;
}

void Gnm07_15SendHeldAtOnce(void) {
    while (v_HeldFirst != nullptr) {
        HeldFrame* h = v_HeldFirst;
        v_HeldFirst = h->p_Next;
        --v_HeldCount;
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm07_15 : Sending held message GNM-->GNC : zx%c%c(%d)",
                  h->a_Hdr[0], h->a_Hdr[1], int(h->a_Hdr[2]));
        if (!Gnm07_01Send(h->a_Hdr[0], h->a_Hdr[1], h->a_Hdr[2], h->a_Frame, h->u16_Length))
            GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm07_15 : Send Message failed");
        free(h);
    }
    v_HeldLast = nullptr;
}

bool Gnm07_01Send(uint8_t msgClass, uint8_t msgId, uint8_t seqNum, const uint8_t* p_Frame,
                  uint16_t length) {
    (void)msgId;
    (void)seqNum;
    if (msgClass == 0 || strchr("ACDEFLNPTVX", msgClass) == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING,
                  "Gnm07_01 : Unknown message class( %c ) asked to be sent, ignored!", msgClass);
        return false;
    }
    uint16_t room = 0;
    if (tmBufMgt_GetBufAvSpace(TMBUF_GNM_TO_CHIP, &room) != 0 || room < length) return false;
    // The write checks the room again under the ring lock, for a send from another thread.
    return tmBufMgt_WriteData(TMBUF_SRC_GNM, TMBUF_GNM_TO_CHIP, p_Frame, length) == 0;
}

bool Gnm07_11SendZXMsg(const uint8_t* p_Frame, uint16_t length) {
    if (p_Frame == nullptr || length < PLC_ZX_HDR_LEN) return false;
    return Gnm07_01Send(p_Frame[2], p_Frame[3], p_Frame[4], p_Frame, length);
}

void Gnm07_09HandleAckMsg(const uint8_t* p_Hdr) {
    if (Gnm07_04GetTxType(p_Hdr[0], p_Hdr[1]) != GNM_TX_TYPE_ACK) return;
    GnmMsgQueue& q = g_MsgQueue;
    q.u8_Busy = 1;
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm07_09 : Ack Received for %c %c - %d", p_Hdr[0], p_Hdr[1],
              int(p_Hdr[2]));
    GnmMsgQueueSlot* match = nullptr;
    if (p_Hdr[0] == 'F' || p_Hdr[0] == 'N' || p_Hdr[0] == 'P') {
        for (GnmMsgQueueSlot& s : q.a_Slots) {
            if (!s.u32_Used || s.u8_SeqNum != p_Hdr[2] || s.u8_Class != p_Hdr[0]) continue;
            // 'Ns' is acknowledged by 'NS'; any class 'F' answer acknowledges by sequence alone.
            const uint8_t upper = s.u8_MsgId >= 'a' && s.u8_MsgId <= 'z'
                                      ? uint8_t(s.u8_MsgId - 'a' + 'A')
                                      : s.u8_MsgId;
            if (p_Hdr[0] == 'F' || upper == p_Hdr[1]) {
                match = &s;
                break;
            }
        }
    } else {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm07_09: Ack for Incorrect Msg Class");
    }
    if (match != nullptr) {
        ReleaseSlot(*match);
        if (q.u8_Pending > 0) --q.u8_Pending;
        if (q.u8_Pending == 0) {
            Gnm04_13StopGeneralTimer(&q.u8_AckTimer);
            GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm07_09 : Ack Timer stopped");
        }
    }
    q.u8_Busy = 0;
    SendHeld();
}

void Gnm07_08HandleAckMsgTimerExpiry(uint8_t slot) {
    GnmMsgQueue& q = g_MsgQueue;
    q.u8_Busy = 1;
    if (slot != q.u8_AckTimer) {
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm07_08 : Incorrect Timer Handle!");
        q.u8_Busy = 0;
        return;
    }
    q.u8_AckTimer = GNM_TIMER_NONE;
    uint32_t wait = GNM_ACK_WAIT_MS;
    for (GnmMsgQueueSlot& s : q.a_Slots) {
        if (!s.u32_Used) continue;
        uint32_t age = 0;
        if (Gnm05_01GetElapsedTime(s.u32_SendTime, &age) == 0) {
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm07_08: Could not get Elapsed Time");
            continue;
        }
        if (age >= GNM_ACK_RESEND_AGE_MS) {
            ResendAndForget(s);
        } else if (GNM_ACK_WAIT_MS - age < wait) {
            wait = GNM_ACK_WAIT_MS - age;
        }
    }
    if (q.u8_Pending > 0) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm07_08: restarting Ack Timer for %d ms", int(wait));
        q.u8_AckTimer = Gnm04_12StartGeneralTimer(wait, Gnm07_08HandleAckMsgTimerExpiry);
    }
    q.u8_Busy = 0;
    SendHeld();
}

void Gnm07_10HandleTransportError(void) {
    GnmMsgQueue& q = g_MsgQueue;
    q.u8_Busy = 1;
    for (GnmMsgQueueSlot& s : q.a_Slots)
        if (s.u32_Used) ResendAndForget(s);
    if (q.u8_AckTimer != GNM_TIMER_NONE) Gnm04_13StopGeneralTimer(&q.u8_AckTimer);
    q.u8_Busy = 0;
    SendHeld();
}
