#pragma once
// The callbacks the server hands to location services (and GNM's network-initiated event
// callback): each builds one client message and sends it to the client holding the matching
// capability. They run on LSIM's (or GNM's) thread and never call back into either module.
#include <atomic>
#include <cstdint>

#define GNSS_SERVER_NOTIF_MSG_BYTES 312u

// Where a built GNSS_SOCKET_NOTIFICATION goes: gnssServer08_03NotificationCb, or null.
typedef void (*GnssServerNotifSink)(const uint8_t* p_Msg, uint32_t length);
extern std::atomic<GnssServerNotifSink> g_NotificationCb;

// LSIM's notification callback: turns the 324-byte notification record (kind 1 notification or
// verification, kind 2 modem notification) into the 312-byte client message for the sink.
void gnssServer08_01NafNotifCb(const uint8_t* p_Record);
// Fills a text field of the client message: a length byte, then at most fieldSize - 1 bytes of
// text. Encodings 2, 3 and 5 end the field with a zero and count the text up to its first zero.
void gnssServer08_43FormatNotifParam(uint8_t* p_Field, const uint8_t* p_Text, uint32_t encoding,
                                     uint32_t length, uint32_t fieldSize);
// The sink: GNSS_SOCKET_NOTIFICATION to the holder of capability 0x4.
void gnssServer08_03NotificationCb(const uint8_t* p_Msg, uint32_t length);
// Stores the sink and registers (null: de-registers) the notification callback with LSIM.
void gnssServer08_42RegisterNotifCb(GnssServerNotifSink p_Sink);

// Reference-source requests: 1 REFERENCE_LOCATION_REQ to capability 0x100, 2 REFERENCE_TIME_REQ
// to capability 0x400.
void gnssServer08_02OsAsstCb(uint32_t type);
// GNM's network-initiated event result: NI_NOTIFICATION (its low byte) to capability 0x2000.
void gnssServer08_04EventNotifCb(uint32_t result);
// SIM-information request: ACTIVE_SIM_INFO_REQ to capability 0x2.
void gnssServer08_05NafSimInfoCb(void);
// Cell and WLAN information requests (never registered in this system): with data and a
// non-zero flag, request type 0 sends MOBILE_INFO_REQ (the data's SIM byte) to capability 0x1000
// or WIRELESS_NETWORK_INFO_REQ to capability 0x800.
void gnssServer08_06GnsCellInfoCb(uint32_t requestType, uint32_t present, void* p_Data);
void gnssServer08_07GnsWlInfoCb(uint32_t requestType, uint32_t present, void* p_Data);
// The user's answer to a notification, handed to LSIM; returns 0.
uint32_t gnssServer08_24SendUserResp(uint32_t handle, uint32_t answer);
