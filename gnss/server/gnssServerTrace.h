#pragma once
// Traces of the client socket server (trace module 17).
#include "LbsOsaTrace.h"

#define SERVER_TRACE(severity, ...) \
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_SERVER, (severity), 0, __VA_ARGS__)
