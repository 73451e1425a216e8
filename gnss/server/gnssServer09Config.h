#pragma once
// Configuration commands: the wire records of the configuration setters and answers, their
// conversion to and from GNM's configuration requests and replies, the setters, the read and
// GNM's answer to it. Setters and the read run on the socket server thread, the answer on GNM's.
#include <cstdint>

#include "gnm00ConfigApi.h"

// Wire record sizes.
#define GNSS_WIRE_USER_CFG_SIZE 2748u
#define GNSS_WIRE_PLTFM_CFG_SIZE 1016u
#define GNSS_WIRE_MOD_TRACE_SIZE 12u
#define GNSS_WIRE_TRACE_CFG_SIZE 272u
#define GNSS_WIRE_SLP_SIZE 268u
#define GNSS_WIRE_TA_TRACE_CFG_SIZE 56u
#define GNSS_WIRE_TA_MOD_TRACE_SIZE 8u
#define GNSS_WIRE_ME_TRACE_SIZE 34u
#define GNSS_WIRE_GET_CONFIG_SIZE 4u

// Capability a client needs for the configuration commands other than the SLP address.
#define GNSS_CAP_CONFIG 0x4000u

// Wire record to request. The user request gets newly allocated white-list texts, which
// gnssServer09_21ReleaseUserCfgReq frees. Results: 0; 1 when an SLP address that the request
// sets has no zero byte within its 256 bytes (it could be kept neither with its end nor in its
// one-byte length); 6 when a text could not be allocated (nothing left allocated).
uint32_t gnssServer09_20UserWireToReq(const uint8_t* p_Wire, GnmUserCfgReq* p_Req);
void gnssServer09_21ReleaseUserCfgReq(GnmUserCfgReq* p_Req);
void gnssServer09_22PltfmWireToReq(const uint8_t* p_Wire, GnmPltfmConfigReq* p_Req);
void gnssServer09_23ModTraceWireToReq(const uint8_t* p_Wire, GnmTraceModuleCfg* p_Setting);
void gnssServer09_24TraceWireToReq(const uint8_t* p_Wire, GnmTraceCfgReq* p_Req);
void gnssServer09_25TaWireToReq(const uint8_t* p_Wire, GnmTaTraceCfgReq* p_Req);
void gnssServer09_26SlpWireToReq(const uint8_t* p_Wire, GnmSlpAddrEntry* p_Slp);
void gnssServer09_27MeWireToReq(const uint8_t* p_Wire, GnmMeTraceCfg* p_Cfg);

// Reply to wire record, into a zeroed buffer of the record's size.
void gnssServer09_30UserReplyToWire(const GnmUserCfgReq* p_Reply, uint8_t* p_Wire);
void gnssServer09_31PltfmReplyToWire(const GnmPltfmConfigReq* p_Reply, uint8_t* p_Wire);
void gnssServer09_32TraceReplyToWire(const GnmTraceCfgReply* p_Reply, uint8_t* p_Wire);
void gnssServer09_33TaReplyToWire(const GnmTaTraceCfgReply* p_Reply, uint8_t* p_Wire);

// Setters: each takes the command's whole wire record and returns GNM's result.
uint32_t gnssServer09_10SetUserConfig(const uint8_t* p_Wire);
uint32_t gnssServer09_11SetPlatConfig(const uint8_t* p_Wire);
uint32_t gnssServer09_12SetTraceModConfig(const uint8_t* p_Wire);
uint32_t gnssServer09_13SetTraceSysConfig(const uint8_t* p_Wire);
uint32_t gnssServer09_15SetSlpAddress(const uint8_t* p_Wire);
uint32_t gnssServer09_16SetMeTraceConfig(const uint8_t* p_Wire);
uint32_t gnssServer09_17SetSysTaTraceConfig(const uint8_t* p_Wire);
uint32_t gnssServer09_18SetTaModTraceConfig(const uint8_t* p_Wire);

// Asks GNM for configuration type 1 to 4 on behalf of the socket; 1 for another type.
uint32_t gnssServer09_14GetConfig(int32_t socket, uint32_t type);
// GNM's answer: sends the matching GET_*_CONFIG_RSP with request id 1 to the asking socket, if
// that connection is still there.
void gnssServer09_00ConfigReadCb(uint32_t handle, uint32_t type, const void* p_Reply);
