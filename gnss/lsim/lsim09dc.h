#pragma once
// The data-connection clients (the normal one and the emergency-PDN one): their callbacks, the
// events LSIM raises to them, their calls, and the messages those calls post to LSIM.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "AgpsFsm.h"

typedef void (*GnsDcCallback)(uint32_t event, uint32_t length, void* p_Data);
extern std::atomic<GnsDcCallback> vg_GnsDcCallback;
extern std::atomic<GnsDcCallback> vg_GnsEpdnCallback;

// Events to a data-connection client.
enum {
    E_gnsDC_LINK_REQ = 0,
    E_gnsDC_SEND_DATA_REQ = 1,
    E_gnsDC_SLP_INFO = 2,
};

#define LSIM_DC_ADDRESS_SIZE 256u

enum {
    LSIM_DC_LINK_OPEN = 0,
    LSIM_DC_LINK_CLOSE = 1,
};

typedef struct GnsDcLinkReq {  // E_gnsDC_LINK_REQ
    uint32_t v_Request;        // LSIM_DC_LINK_OPEN or LSIM_DC_LINK_CLOSE
    uint32_t v_SuplHandle;
    uint32_t v_Secure;  // 1 when TLS is on
    uint8_t v_LinkOption;
    char a_Address[LSIM_DC_ADDRESS_SIZE];  // at most 255 characters, terminated
    uint32_t v_AddressType;
    uint8_t v_AddressLen;
    uint16_t v_Port;
} GnsDcLinkReq;
static_assert(sizeof(GnsDcLinkReq) == 280 && offsetof(GnsDcLinkReq, a_Address) == 13 &&
                  offsetof(GnsDcLinkReq, v_AddressType) == 272 &&
                  offsetof(GnsDcLinkReq, v_AddressLen) == 276 &&
                  offsetof(GnsDcLinkReq, v_Port) == 278,
              "link request is 280 bytes");

typedef struct GnsDcSendDataReq {  // E_gnsDC_SEND_DATA_REQ
    uint32_t v_SuplHandle;
    const uint8_t* p_Data;
    uint32_t v_Length;
} GnsDcSendDataReq;
static_assert(sizeof(GnsDcSendDataReq) == 24 && offsetof(GnsDcSendDataReq, p_Data) == 8 &&
                  offsetof(GnsDcSendDataReq, v_Length) == 16,
              "send-data request is 24 bytes");

typedef struct GnsDcSlpInfo {  // E_gnsDC_SLP_INFO
    uint8_t v_SimId;           // 255 when no SIM is active
    char a_Address[LSIM_DC_ADDRESS_SIZE];
    uint32_t v_AddressType;
    uint8_t v_AddressLen;
    uint16_t v_Port;
} GnsDcSlpInfo;
static_assert(sizeof(GnsDcSlpInfo) == 268 && offsetof(GnsDcSlpInfo, v_AddressType) == 260 &&
                  offsetof(GnsDcSlpInfo, v_AddressLen) == 264 &&
                  offsetof(GnsDcSlpInfo, v_Port) == 266,
              "server information is 268 bytes");

// Link response types of GNS_DcLinkRsp and GNS_EpdnLinkRsp.
enum {
    LSIM_DC_RSP_CONNECTED = 0,
    LSIM_DC_RSP_CONNECT_ERROR = 1,
    LSIM_DC_RSP_DISCONNECTED_LAST = 4,  // 2 to 4: disconnected
};

// Messages the calls post; each data block is an exact-length copy that the handler frees.
typedef struct GnsLsimSuplInitInd {  // GNS_LSIM_SUPL_INIT_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_Length;
    uint8_t* p_Data;
    uint8_t v_Epdn;
    uint8_t v_Value;
} GnsLsimSuplInitInd;

typedef struct GnsLsimReceiveDataInd {  // GNS_LSIM_RECEIVE_DATA_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_SuplHandle;
    uint32_t v_Length;
    uint8_t* p_Data;
    uint8_t v_Epdn;
} GnsLsimReceiveDataInd;

typedef struct GnsLsimTcpIpConnectCnf {  // GNS_LSIM_TCPIP_CONNECT_CNF
    AgpsFsmMsgHdr hdr;
    uint32_t v_SuplHandle;
    uint8_t v_Epdn;
} GnsLsimTcpIpConnectCnf;

typedef struct GnsLsimTcpIpConnectErr {  // GNS_LSIM_TCPIP_CONNECT_ERR
    AgpsFsmMsgHdr hdr;
    uint32_t v_SuplHandle;
    uint32_t v_Error;
    uint8_t v_Epdn;
} GnsLsimTcpIpConnectErr;

typedef struct GnsLsimTcpIpDisconnectInd {  // GNS_LSIM_TCPIP_DISCONNECT_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_SuplHandle;
    uint8_t v_Epdn;
} GnsLsimTcpIpDisconnectInd;

// Register (or, with null, de-register) the client's callback; return 1.
uint8_t GNS_DcInitialize(GnsDcCallback p_Callback);
uint8_t GNS_EpdnInitialize(GnsDcCallback p_Callback);
bool GNS_IsEpdnRegistered(void);

// Link responses: type 0 connected, 1 connect error (with the error value), 2 to 4
// disconnected; other types are refused.
void GNS_DcLinkRsp(uint32_t type, uint32_t suplHandle, uint32_t error);
void GNS_EpdnLinkRsp(uint32_t type, uint32_t suplHandle, uint32_t error);
// SUPL data received on a link.
void GNS_DcSuplPdu(uint32_t suplHandle, const uint8_t* p_Data, uint32_t length);
void GNS_EpdnSuplPdu(uint32_t suplHandle, const uint8_t* p_Data, uint32_t length);
// A SUPL INIT message pushed by the network.
void GNS_DcSuplInit(const uint8_t* p_Data, uint32_t length, uint8_t value);
void GNS_EpdnSuplInit(const uint8_t* p_Data, uint32_t length, uint8_t value);

// LSIM's thread: raises an event to the normal client (epdn 0) or the emergency-PDN client.
void lsim09_10RaiseDcEvent(uint8_t epdn, uint32_t event, uint32_t length, void* p_Data,
                           const char* p_Function);
