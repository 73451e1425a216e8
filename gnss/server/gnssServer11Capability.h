#pragma once
// Client capabilities: the roles a client takes with GNSS_SOCKET_REGISTER_CLIENT. Most roles have
// one holder at a time (the first client to register the bit keeps it); the server registers
// the callbacks that route each role's messages to its holder.
#include <cstdint>

#include "gnssServer06TestMode.h"
#include "gnssServer09Config.h"

// GNSS_SERVER_CAP_TEST_MODE (0x1) and GNSS_CAP_CONFIG (0x4000) come with their commands.
#define GNSS_CAP_SIM_SELECTION 0x0002u
#define GNSS_CAP_NOTIFICATION 0x0004u
#define GNSS_CAP_BEARER 0x0008u
#define GNSS_CAP_DATA_CONNECTION 0x0010u
#define GNSS_CAP_REF_POS 0x0100u
#define GNSS_CAP_REF_TIME 0x0400u
#define GNSS_CAP_WIRELESS 0x0800u
#define GNSS_CAP_MOBILE_INFO 0x1000u
#define GNSS_CAP_NI_CLIENT 0x2000u

// Applies the capability mask just stored in the entry (socket server thread): clears the bits
// the client may not hold and registers the callbacks of those it now holds. A test-mode
// registration is handled alone and keeps 0x1 alone when granted, nothing when refused.
// Returns the status of the registration: 5 for a refused test-mode client, else 0.
uint32_t GnssServer11_11HandleCapability(uint8_t index);
// Withdraws the registrations made for the entry's capability bits.
void GnssServer11_13RemoveCapability(uint8_t index);
