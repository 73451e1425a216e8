#pragma once
// Frames from GNM to the chip: encoding, sequence numbers, the queue of frames that wait for the
// chip's acknowledgement and their one resend, and the raw write into ring 1.
#include <atomic>
#include <cstdint>

#define GNM_MSG_QUEUE_SLOTS 5u
#define GNM_ACK_WAIT_MS 1000u
#define GNM_ACK_RESEND_AGE_MS 980u

enum {
    GNM_TX_TYPE_NONE = 0,
    GNM_TX_TYPE_NO_ACK = 1,
    GNM_TX_TYPE_ACK = 2,
};

typedef struct GnmMsgQueueSlot {
    uint32_t u32_Used;
    uint8_t u8_Class;
    uint8_t u8_MsgId;
    uint8_t u8_SeqNum;
    uint8_t* p_Frame;  // a copy of the encoded frame
    uint16_t u16_Length;
    uint32_t u32_SendTime;  // clock ticks
    uint32_t u32_TxType;
} GnmMsgQueueSlot;

typedef struct GnmMsgQueue {
    GnmMsgQueueSlot a_Slots[GNM_MSG_QUEUE_SLOTS];
    uint8_t u8_Pending;
    uint8_t u8_WriteIdx;
    uint8_t u8_Busy;
    uint8_t u8_AckTimer;  // general timer handle, 255 none
} GnmMsgQueue;

extern GnmMsgQueue g_MsgQueue;
extern uint8_t g_AcKMsgSeqNum;
// A client thread sends unacknowledged frames too.
extern std::atomic<uint8_t> g_NoAckMsgSeqNum;

// GNM_TX_TYPE_* of a {class, message} pair.
uint32_t Gnm07_04GetTxType(uint8_t msgClass, uint8_t msgId);

// Empties the queue and the frames held aside (freeing any copies) and forgets the ack timer.
void Gnm07_03InitMsgQueue(void);

// The sequence number for header {class, message}: 1 to 127 for acknowledged pairs, 128 to 255
// for the others, 0 for a pair without transmission type.
uint8_t Gnm07_07GetSequenceNum(const uint8_t* p_Hdr);

// Encodes the host record for header {class, message, sequence} and sends it; an acknowledged
// frame is queued for its acknowledgement. True when the frame went into ring 1.
bool Gnm07_06EncodeNSend(const uint8_t* p_Hdr, const void* p_HostRecord, const char* p_Desc);

// What became of a frame to send.
enum GnmSendResult {
    GNM_SEND_OK = 0,           // written into ring 1
    GNM_SEND_NOT_ENCODED = 1,  // the codec refused the record (a field outside its range)
    GNM_SEND_NOT_QUEUED = 2,   // the ack queue or ring 1 had no room, or no memory
};
// Gnm07_06EncodeNSend telling a record the codec refuses from a frame that found no room.
GnmSendResult Gnm07_12EncodeAndSend(const uint8_t* p_Hdr, const void* p_HostRecord,
                                    const char* p_Desc);

// Gnm07_12EncodeAndSend for frames that must reach the chip however many are sent at once (the
// stops of sessions): an acknowledged frame that finds the queue full is held aside, in order,
// and sent as acknowledgements or resends free its slots. Such a frame counts as sent.
GnmSendResult Gnm07_13EncodeAndSendOrHold(const uint8_t* p_Hdr, const void* p_HostRecord,
                                          const char* p_Desc);
// Frames held aside, waiting for a free slot.
uint32_t Gnm07_14HeldCount(void);
// GNM stops: the frames held aside go out at once, none of them awaited, so that the chip still
// gets every session's stop.
void Gnm07_15SendHeldAtOnce(void);

// Writes a ready frame of a known class into ring 1 when it has room; true when written.
bool Gnm07_01Send(uint8_t msgClass, uint8_t msgId, uint8_t seqNum, const uint8_t* p_Frame,
                  uint16_t length);
// Gnm07_01Send with the header bytes of the frame itself.
bool Gnm07_11SendZXMsg(const uint8_t* p_Frame, uint16_t length);

// Releases the queued frame a decoded chip frame acknowledges.
void Gnm07_09HandleAckMsg(const uint8_t* p_Hdr);
// Callback of the ack timer: resends every frame 980 ms old or older once and forgets it.
void Gnm07_08HandleAckMsgTimerExpiry(uint8_t slot);
// The link to the chip failed: resends every waiting frame once and forgets it.
void Gnm07_10HandleTransportError(void);
