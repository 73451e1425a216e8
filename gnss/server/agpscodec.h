#pragma once
// Client frame codec: every byte on the client socket is a frame of magic, command, request id,
// payload length L, L payload bytes and an XOR check byte (L + 17 bytes, host byte order).
// Knows nothing of sockets or clients.
#include <cstddef>
#include <cstdint>

#define AGPS_CODEC_MAGIC 0xA53C7E5Au
#define SOCKET_FRAME_HEADER_SIZE 16u
#define SOCKET_FRAME_OVERHEAD 17u  // header and check byte

// Command ids of the client protocol.
typedef enum SocketCommandId {
    GNSS_SOCKET_SERVICE_START = 0,
    GNSS_SOCKET_APPLICATIONID_START = 1,
    GNSS_SOCKET_SERVICE_STOP = 2,
    GNSS_SOCKET_PERIODIC_FIX = 3,
    GNSS_SOCKET_PERIODIC_FIX_2 = 4,
    GNSS_SOCKET_SINGLE_SHOT_FIX = 5,
    GNSS_SOCKET_SS_PERIODIC_UPDATE = 6,
    GNSS_SOCKET_PERIODIC_UPDATE = 7,
    GNSS_SOCKET_NAVDATA = 8,
    GNSS_SOCKET_NMEA_DATA = 9,
    GNSS_SOCKET_GNSS_UPDT_DATA = 10,
    GNSS_SOCKET_POSN_STATUS = 11,
    GNSS_SOCKET_ADD_FENCE_GEOGRAPHICAL_AREA = 12,
    GNSS_SOCKET_REMOVE_FENCE_GEOGRAPHICAL_AREA = 13,
    GNSS_SOCKET_UPDATE_FENCE_GEOGRAPHICAL_AREA = 14,
    GNSS_SOCKET_GEOEVENTPOSDATA = 15,
    GNSS_SOCKET_GEOSTATUSDATA = 16,
    GNSS_SOCKET_REG_POS_CACHE = 17,
    GNSS_SOCKET_GET_POS_CACHE_RECORDS = 18,
    GNSS_SOCKET_GET_POS_CACHE_SIZE = 19,
    GNSS_SOCKET_DEREG_POS_CACHE = 20,
    GNSS_SOCKET_CLEAR_POS_CACHE = 21,
    GNSS_SOCKET_POS_CACHE_SESSION_RESP = 22,
    GNSS_SOCKET_POS_CACHE_DATA = 23,
    GNSS_SOCKET_SET_USER_CONFIG = 24,
    GNSS_SOCKET_SET_PLTFM_CONFIG = 25,
    GNSS_SOCKET_SET_LOG_CONFIG = 26,
    GNSS_SOCKET_SET_TALOG_CONFIG = 27,
    GNSS_SOCKET_SET_SYS_LOG_CONFIG = 28,
    GNSS_SOCKET_SET_SYS_TALOG_CONFIG = 29,
    GNSS_SOCKET_SET_MELOG_CONFIG = 30,
    GNSS_SOCKET_SET_SLP_INFO = 31,
    GNSS_SOCKET_GET_CONFIG = 32,
    GNSS_SOCKET_GET_USER_CONFIG_RSP = 33,
    GNSS_SOCKET_GET_PLTFM_CONFIG_RSP = 34,
    GNSS_SOCKET_GET_LOG_CONFIG_RSP = 35,
    GNSS_SOCKET_GET_TALOG_CONFIG_RSP = 36,
    GNSS_SOCKET_SLP_ADDR_INFO = 37,
    GNSS_SOCKET_DATACONN_REQ = 38,
    GNSS_SOCKET_DATACONN_IND = 39,
    GNSS_SOCKET_SUPL_DATA_PDU_IN = 40,
    GNSS_SOCKET_SUPL_DATA_PDU_OUT = 41,
    GNSS_SOCKET_SUPL_SMS_PUSH_IND = 42,
    GNSS_SOCKET_NOTIFICATION = 43,
    GNSS_SOCKET_NOTIFICATION_USER_RESPONSE = 44,
    GNSS_SOCKET_LOCATION_FORWARD = 45,
    GNSS_SOCKET_LOCATION_RETRIEVAL = 46,
    GNSS_SOCKET_NI_NOTIFICATION = 47,
    GNSS_SOCKET_SUPL_MOBILE_INFO_IND = 48,
    GNSS_SOCKET_CELLULAR_INFO_IND = 49,
    GNSS_SOCKET_MOBILE_INFO_REQ = 50,
    GNSS_SOCKET_WIRELESS_NETWORK_INFO_IND = 51,
    GNSS_SOCKET_WIRELESS_NETWORK_INFO_REQ = 52,
    GNSS_SOCKET_ACTIVE_SIM_INFO = 53,
    GNSS_SOCKET_ACTIVE_SIM_INFO_REQ = 54,
    GNSS_SOCKET_REFERENCE_TIME_REQ = 55,
    GNSS_SOCKET_SET_REFERENCE_TIME_IND = 56,
    GNSS_SOCKET_REFERENCE_LOCATION_REQ = 57,
    GNSS_SOCKET_SET_REFERENCE_LOCATION_IND = 58,
    GNSS_SOCKET_STATUS = 59,
    GNSS_SOCKET_DELETE_AIDING_DATA = 60,
    GNSS_SOCKET_REGISTER_CLIENT = 61,
    GNSS_SOCKET_CLIENT_CAP_RSP = 62,
    GNSS_SOCKET_DISABLE_GNSS = 63,
    GNSS_SOCKET_ENABLE_GNSS = 64,
    GNSS_SOCKET_HW_STATUS_CMD = 65,
    GNSS_SOCKET_HOST_PWR_STATUS_IND = 66,
    GNSS_SOCKET_BATTERY_STATUS_IND = 67,
    GNSS_SOCKET_READ_PE_REV = 68,
    GNSS_SOCKET_READ_ME_REV = 69,
    GNSS_SOCKET_SEND_ZX_CMD = 70,
    GNSS_SOCKET_TM_HW_STATUS_CMD = 71,
    GNSS_SOCKET_STORE_XO_CALIB = 72,
    GNSS_SOCKET_READ_XO_CALIB = 73,
    GNSS_SOCKET_RECV_ZX_CMD_RESP = 76,
    GNSS_SOCKET_HW_STATUS_RESP = 77,
    GNSS_SOCKET_HW_STATUS_ASYNC_NOK = 78,
    GNSS_SOCKET_READ_XO_CALIB_RESP = 79,
    GNSS_SOCKET_LAST_COMMAND_TYPE = 80,
} SocketCommandId;

typedef struct SocketFrameHeader {
    uint32_t magic;
    uint32_t command;
    uint32_t requestId;
    uint32_t length;
} SocketFrameHeader;
static_assert(sizeof(SocketFrameHeader) == SOCKET_FRAME_HEADER_SIZE, "frame head is 16 bytes");

// Payload of a command in memory. For most commands data is a buffer of length bytes; for
// NMEA_DATA, SUPL_SMS_PUSH_IND, SUPL_DATA_PDU_IN and SUPL_DATA_PDU_OUT it is a
// SocketNestedPayload; for NI_NOTIFICATION the sender stores the one byte in place of the pointer.
typedef struct SocketPayload {
    uint32_t length;
    void* data;
} SocketPayload;

typedef struct SocketCommand {
    uint32_t command;
    uint32_t requestId;
    SocketPayload* payload;
} SocketCommand;

// For 40 and 41 the lead byte and the three bytes after it hold the 4-byte value.
typedef struct SocketNestedPayload {
    uint8_t lead;
    uint8_t bytes[3];
    uint8_t* data;
    uint16_t length;
} SocketNestedPayload;

// Inner block of nested payloads on the wire: u32 kind, u32 length n, n bytes.
#define SOCKET_DATA_BLOCK_HEAD 8u
#define SOCKET_DATA_KIND_VALUE 0u
#define SOCKET_DATA_KIND_BYTES 3u

// Payload length rules of the command table.
#define SOCKET_LEN_VAR (-1)       // the sender gives the length
#define SOCKET_LEN_NESTED12 (-2)  // inner length + 12
#define SOCKET_LEN_NESTED20 (-3)  // inner length + 20
#define SOCKET_LEN_NONE (-4)      // not encodable

typedef struct SocketEncodedFrame {
    uint8_t* buffer;
    uint32_t length;
} SocketEncodedFrame;

// The payload length rule of a command id: a size of 0 or more, or one of SOCKET_LEN_*.
int32_t agpscodec_PayloadRule(uint32_t command);

// Encodes one frame into a buffer allocated here (the caller frees it). Returns L + 17, or 0 with
// out cleared when the command cannot be encoded.
uint32_t agpscodec_EncodeCommand(const SocketCommand* command, SocketEncodedFrame* out);

// Decodes the frame at the start of bytes, never reading past available bytes. Returns L + 17,
// or 0 (command->payload null) when no whole, intact frame is there. The payload, its data and,
// for nested payloads, the inner data belong to the caller.
uint32_t agpscodec_DecodeCommand(SocketCommand* command, const uint8_t* bytes, uint32_t available);

// True when the first four bytes are the magic.
bool agpscodec_IsHeaderPresent(const uint8_t* bytes);

// Writes one inner block (kind, length, data) and returns length + 8; 0 when room is too small.
uint32_t agpscodec_EncodeData(const void* data, uint8_t* destination, uint32_t room, uint32_t kind,
                              uint32_t length);

// Reads one inner block whose whole extent the caller has checked, copying its data into a new
// buffer (null for an empty block). Returns length + 8, or 0 when the allocation fails.
uint32_t agpscodec_DecodeData_Alloc(uint8_t** data, const uint8_t* source, uint32_t* kind,
                                    uint32_t* length);
