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

// Handles the masks a client registers with (socket server thread): decides every capability bit
// from the mask as sent, stores the granted capability mask with the service mask in the entry,
// then registers the callbacks of the roles granted. A test-mode registration is handled alone
// and keeps 0x1 alone when granted, nothing when refused. Returns the status of the
// registration: 5 for a refused test-mode client or an entry not in use, else 0.
uint32_t GnssServer11_11HandleCapability(uint8_t index, uint32_t mask, uint32_t services);
// Withdraws the registrations made for the entry's capability bits.
void GnssServer11_13RemoveCapability(uint8_t index);
