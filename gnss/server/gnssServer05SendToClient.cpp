// Sends to clients, used by the command handlers and GNM's callbacks; the transmitter module's
// handler writes the frames.
#include "gnssServer05SendToClient.h"

#include <errno.h>
#include <sys/socket.h>

#include <cstdlib>

#include "PorticoClock.h"
#include "PorticoMem.h"
#include "agpscodec.h"
#include "gnssServer00Main.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer03CmdNames.h"
#include "gnssServerTrace.h"

void gnssServer05_01SendToClient(uint32_t command, const void* data, uint32_t length,
                                 int32_t socket, uint32_t connection, uint32_t requestId) {
    SocketPayload payload = {length, const_cast<void*>(data)};
    SocketCommand cmd = {command, requestId, (data != nullptr && length != 0) ? &payload : nullptr};
    SocketEncodedFrame out;
    if (agpscodec_EncodeCommand(&cmd, &out) == 0) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: Encoding of Command[%s] Failed!",
                     "gnssServer05_01SendToClient", GnssServer03_CommandName(command));
        return;
    }
    ServerTxMessage* msg =
        static_cast<ServerTxMessage*>(PORTICO_CALLOC(1, sizeof(ServerTxMessage)));
    if (msg == nullptr) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "-%s Err1", "gnssServer05_01SendToClient");
        free(out.buffer);
        return;
    }
    msg->socket = socket;
    msg->command = command;
    msg->frameLength = out.length;
    msg->frame = out.buffer;
    msg->connection = connection;
    // A refused post has already freed the message, but the frame is still ours.
    if (AgpsSendFsmMsg(GNSS_SERVER_TX_MODULE_ID, GNSS_SERVER_TX_MODULE_ID, SERVER_SEND_TX_MSG,
                       msg) == 0) {
        free(out.buffer);
    }
}

void gnssServer05_02SendToClientCapability(uint32_t command, const void* data, uint32_t length,
                                           uint32_t bits) {
    const int32_t index = GnssServer03_08FindClientCapability(bits);
    int32_t socket = -1;
    uint32_t connection = 0;
    if (index >= 0) {
        GnssServer03_21LockDB();
        const ClientDbEntry& e = sClientDB[index];
        // The entry may have changed hands since the lookup.
        if (e.fd != -1 && (e.capabilityMask & bits) != 0) {
            socket = e.fd;
            connection = e.connection;
        }
        GnssServer03_22UnlockDB();
    }
    if (socket == -1) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING,
                     "%s: Request Rejected!! No Client found with capability %x",
                     "gnssServer05_02SendToClientCapability", unsigned(bits));
        return;
    }
    gnssServer05_01SendToClient(command, data, length, socket, connection, 1u);
}

const AgpsFsmStateRow* gnssServer05_00Send(AgpsFsmObject* p_Obj) {
    static const char* const fn = "gnssServer05_00Send";
    if (p_Obj == nullptr) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "NULL FSM Object - SERVER_SEND_TX_MSG");
        return nullptr;
    }
    ServerTxMessage* msg = static_cast<ServerTxMessage*>(p_Obj->p_MsgData);
    if (msg == nullptr) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "NULL MSG Data contents - SERVER_SEND_TX_MSG");
        return nullptr;
    }
    uint8_t* frame = msg->frame;
    msg->frame = nullptr;
    if (frame == nullptr || msg->frameLength == 0) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s : Incorrect data content", fn);
        free(frame);
        return nullptr;
    }

    GnssServer03_21LockDB();
    if (!GnssServer03_23IsClientCurrentLocked(msg->socket, msg->connection)) {
        GnssServer03_22UnlockDB();
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: Invalid data or Client Disconnected!", fn);
        free(frame);
        return nullptr;
    }
    // Never blocks, so the lock is held only for the copy into the socket buffer.
    ssize_t sent;
    do {
        sent = send(msg->socket, frame, msg->frameLength, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    const int err = errno;
    const bool partial = sent >= 0 && size_t(sent) < msg->frameLength;
    // The rest of a cut frame can never follow, so the stream ends here; the connection loop sees
    // the hang-up and cleans the client up.
    if (partial) shutdown(msg->socket, SHUT_RDWR);
    GnssServer03_22UnlockDB();

    if (sent < 0) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: Socket Error received %d", fn, err);
    } else if (partial) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: Partial Data sent (%d out of %d bytes)", fn,
                     int(sent), int(msg->frameLength));
    } else if (msg->command != GNSS_SOCKET_STATUS) {
        SERVER_TRACE(LBS_OSA_SEV_INFO, "Client FD[%d] <- Server :: %s @ OSTick [%u]",
                     int(msg->socket), GnssServer03_CommandName(msg->command),
                     AgpsLinuxGetClockTicks());
    }
    free(frame);
    return nullptr;
}
