#pragma once
// Sends to clients: senders on any thread encode a frame and post it to the transmitter module,
// whose thread alone writes to client sockets.
#include <cstdint>

#include "AgpsFsm.h"

// SERVER_SEND_TX_MSG payload. The frame belongs to the transmitter from the post on.
typedef struct ServerTxMessage {
    AgpsFsmMsgHdr hdr;
    int32_t socket;
    uint32_t command;
    uint32_t frameLength;
    uint8_t* frame;
    uint32_t connection;  // the client's connection count when the message was made
} ServerTxMessage;

// Encodes the command (null data or zero length: no payload) and posts it for the client that
// holds the socket under that connection count.
void gnssServer05_01SendToClient(uint32_t command, const void* data, uint32_t length,
                                 int32_t socket, uint32_t connection, uint32_t requestId);
// Sends to the first client whose capability mask holds any of the bits, with request id 1.
void gnssServer05_02SendToClientCapability(uint32_t command, const void* data, uint32_t length,
                                           uint32_t bits);
// SERVER_SEND_TX_MSG handler on the transmitter thread: one send of the whole frame, if the
// client is still the one the frame was made for.
const AgpsFsmStateRow* gnssServer05_00Send(AgpsFsmObject* p_Obj);
