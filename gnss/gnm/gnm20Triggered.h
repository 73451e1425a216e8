#pragma once
// Triggered services: sessions that report on a trigger (every interval, or when the device
// enters, is inside, is outside or leaves an area) rather than on every fix. A client session
// asks LSIM to run one and falls back to the chip when LSIM refuses; LSIM may start one for the
// network. GNM's thread only.
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmChipNavRecords.h"
#include "GnmLsimInterface.h"
#include "gnm02Instance.h"

// Target areas a network-triggered session keeps; LSIM may send more, the rest are not copied.
// The area-event decision looks at one area only.
#define GNM_TRIG_MAX_AREAS 1u

// Causes of a triggered stop towards LSIM.
enum {
    GNM_TRIG_CAUSE_COMPLETE = 0,  // periodic reports complete
    GNM_TRIG_CAUSE_OTHER = 1,
    GNM_TRIG_CAUSE_STOP_TIME = 7,     // stop time reached
    GNM_TRIG_CAUSE_MAX_REPORTS = 8,   // number of reports reached
    GNM_TRIG_CAUSE_CLIENT_ENDED = 9,  // the client ended the session
    GNM_TRIG_CAUSE_NETWORK_STOP = 10,
};

// Client MO states of a triggered service.
enum {
    GNM_TRIG_STATE_REQUESTED = 3,
    GNM_TRIG_STATE_RUNNING = 4,
};

// The pending area-id event of an undetermined position.
#define GNM_TRIG_EVENT_UNDETERMINED 16u

// Starts a network triggered service for a client session: the periodic one of a fix request and
// the area-event one of a geofence. 1 when the start request went to LSIM.
uint8_t Gnm20_26SendMoPtStartReq(const GnmNafRecord* p_Naf);
uint8_t Gnm20_27SendMoAetStartReq(const GnmNafRecord* p_Naf);
// Stops a triggered service towards LSIM (session type 1 for a client session, 2 for LSIM's).
void Gnm20_24SendTriggeredStopReq(uint32_t sessionId, uint32_t sessionType, uint32_t cause);
// A report to LSIM: the chip's GAD solution, or a GAD position, or none.
void Gnm20_21SendTrigReportInd(uint32_t sessionId, uint32_t reportNum, const GnmGadFix* p_Chip,
                               const GadPosition* p_Pos, uint32_t sessionType,
                               const DateTime* p_Date);
// The chip's assistance status (or null) for a session whose trigger fired: GNM_LSIM_TRIGGER_IND.
void Gnm20_28SendTriggerInd(GnmInstance* p_Instn, const GnmAsstStatus* p_Status);

// A chip position for a client session or a network-triggered session (null: no position).
void Gnm20_32HandleTriggeredReporting(uint16_t instanceId, const GnmGadFix* p_Gad,
                                      uint8_t respStat);
// Stops a triggered session whose reports or stop time are used up; 1 when it was stopped.
uint8_t Gnm20_14CheckForStopTrigger(GnmInstance* p_Instn);
// Ends a triggered session with the cause: its client is told, the chip stops, and sessions that
// exist only for the service are deleted.
void Gnm20_07ClearTriggeredSession(GnmInstance* p_Instn, uint32_t cause);

// Trigger timers (general-timer callbacks with the slot).
void Gnm20_33HandlePtSessionFlow(uint8_t slot);
void Gnm20_36HandleAetTimerExpiry(uint8_t slot);
// Area events.
void Gnm20_35HandleAetSessionFlow(GnmInstance* p_Instn);
void Gnm20_34HandleAetPositioning(GnmInstance* p_Instn);
void Gnm20_37HandleAetTimer(GnmInstance* p_Instn, uint8_t forced);
void Gnm20_31HandleAetReporting(GnmInstance* p_Instn, const GadPosition* p_Pos,
                                const DateTime* p_Date);
// The event (1 entering, 2 inside, 3 outside, 4 leaving; 0 none) of the position against the
// area; *p_PosState carries the previous position state in and the new one out.
struct GnmGeoFenceArea;
uint8_t Gnm20_15CheckAetGeofence(const GnmGeoFenceArea* p_Area, const GadPosition* p_Pos,
                                 uint8_t areaEventBits, uint8_t* p_PosState);
// Chip starts for an area-event position: client session and network session.
void Gnm20_22SendAetNafPosStart(const GnmInstance* p_Instn);
void Gnm20_23SendAetAsstPosStart(const GnmInstance* p_Instn);
