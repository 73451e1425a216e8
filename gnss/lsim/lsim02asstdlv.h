#pragma once
// What the network has delivered lately, and GNM's requests for outside reference time and
// position. LSIM's thread alone uses the record.
#include <atomic>
#include <cstdint>

// Validity of the record after its last change, ms.
#define LSIM_ASST_DELIVERED_VALID_MS 10000u

typedef struct LsimAsstDelivered {
    uint32_t v_Common;
    uint32_t v_Gps;
    uint32_t v_Glonass;
    uint32_t v_Galileo;
    uint32_t v_Beidou;
    uint32_t v_Sbas;
    uint32_t v_Qzss;
    uint32_t v_LastUpdate;  // millisecond tick of the last change; 0 never
} LsimAsstDelivered;

extern LsimAsstDelivered g_lsimAsstDelivered;

// The millisecond tick LSIM reads (AgpsLinuxGetClockTicks); tests put it anywhere, across its
// wrap too.
typedef uint32_t (*LsimClockFn)(void);
extern std::atomic<LsimClockFn> g_LsimClockTicks;

// True while the record is valid: never marked, or changed less than 10000 ms ago (a tick of 0,
// no clock, counts as valid).
bool lsim02_27DeliveredAsstCheckNeeded(void);
// Marks items delivered for a GNSS id (common items whatever the id); a stale record is cleared
// first.
void lsim02_29UpdateAsstBitmask(uint32_t gnssId, uint32_t bits);

struct AidRequest;
// Removes from the aid request what the network delivered while the record is valid.
void lsim02_26CheckWithDeliveredAssistance(struct AidRequest* p_Req);
