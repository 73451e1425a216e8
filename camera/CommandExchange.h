#pragma once

#include "CommandBlock.h"
#include "QXUVC.h"

// One request and its reply on the command channel. The request is built by make(transport)
// so that it takes its sequence number only when there is a transport to send it on; without
// one nothing is sent and the result is false. The reply is left cleared when nothing came.
template <typename Make>
bool ExchangeCommand(QXUVC* transport, Make make, CommandReply& reply) {
    if (!transport) return false;
    CommandBlock request = make(*transport);
    return transport->SendCommand(request.data(), reply.data());
}

// The same, true only when the camera also reported the command done.
template <typename Make>
bool ExchangeCommandDone(QXUVC* transport, Make make, CommandReply& reply) {
    return ExchangeCommand(transport, make, reply) && reply.Done();
}
