#pragma once
// Mobile and WLAN information: the serving cell with its neighbours for each of up to four SIMs
// and one WLAN access point, as the cell-information and WLAN clients report them. The records
// are written and read on LSIM's thread only; the two callback slots are written by the
// registering thread.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmLsimInterface.h"

// One cell record per SIM.
#define LSIM_NUM_CELL_RECORDS GNM_LSIM_NUM_SIMS
#define LSIM_CELL_RECORD_BYTES 6284u
#define LSIM_WLAN_RECORD_BYTES 312u
// SIM id of a cell record slot that no SIM has claimed.
#define LSIM_SIM_ID_NONE 255u

// Cell types of a cell record.
enum {
    LSIM_CELL_TYPE_GSM = 1,
    LSIM_CELL_TYPE_WCDMA_FDD = 2,
    LSIM_CELL_TYPE_WCDMA_TDD = 3,
    LSIM_CELL_TYPE_LTE = 4,
};

// How many entries of each list fit in the record (a count beyond these is not read).
#define LSIM_GSM_MAX_NEIGHBOURS 255u
#define LSIM_FDD_MAX_FREQS 15u
#define LSIM_TDD_MAX_FREQS 8u
#define LSIM_UMTS_MAX_CELLS 32u
#define LSIM_TDD_MAX_LIST_BYTES 15u
#define LSIM_LTE_MAX_NEIGHBOURS 255u

// ---------------------------------------------------------------------------------------------
// Cell record (also the record of GNS_CellInfo); the part from byte 20 on depends on the type.

typedef struct GnsGsmNeighbour {
    uint16_t v_Arfcn;
    uint8_t v_Bsic;
    uint8_t v_RxLev;
} GnsGsmNeighbour;

typedef struct GnsGsmCell {                                 // record offset 20
    uint32_t v_Lac;                                         // 20
    uint16_t v_CellId;                                      // 24
    uint16_t v_TimingAdvance;                               // 26
    uint8_t v_NumNeighbours;                                // 28
    uint8_t a_Pad;                                          //
    GnsGsmNeighbour a_Neighbours[LSIM_GSM_MAX_NEIGHBOURS];  // 30
} GnsGsmCell;

typedef struct GnsFddCellMeas {
    uint32_t v_CellId;
    uint16_t v_ScramblingCode;
    uint8_t v_EcNo;
    uint8_t v_Rscp;
    uint8_t v_PathLoss;
    uint8_t a_Pad[3];
} GnsFddCellMeas;

typedef struct GnsFddFreqMeas {  // 392 bytes
    uint16_t v_UarfcnDl;
    uint16_t v_UarfcnUl;
    uint8_t v_CarrierRssi;
    uint8_t v_NumCells;
    uint8_t a_Pad[2];
    GnsFddCellMeas a_Cells[LSIM_UMTS_MAX_CELLS];
} GnsFddFreqMeas;

typedef struct GnsWcdmaFddCell {                 // record offset 20
    uint32_t v_Lac;                              // 20
    uint32_t v_CellId;                           // 24
    uint16_t v_UarfcnDl;                         // 28
    uint16_t v_UarfcnUl;                         // 30
    uint16_t v_ScramblingCode;                   // 32
    uint8_t v_NumFreqs;                          // 34
    uint8_t a_Pad;                               //
    GnsFddFreqMeas a_Freqs[LSIM_FDD_MAX_FREQS];  // 36
} GnsWcdmaFddCell;

typedef struct GnsTddCellMeas {  // 24 bytes
    uint32_t v_CellId;
    uint8_t v_CellParamId;
    uint8_t v_Tgsn;
    uint8_t v_Rscp;
    uint8_t v_PathLoss;
    uint8_t v_NumListBytes;
    uint8_t a_List[LSIM_TDD_MAX_LIST_BYTES];
} GnsTddCellMeas;

typedef struct GnsTddFreqMeas {  // 772 bytes
    uint16_t v_Uarfcn;
    uint8_t v_CarrierRssi;
    uint8_t v_NumCells;
    GnsTddCellMeas a_Cells[LSIM_UMTS_MAX_CELLS];
} GnsTddFreqMeas;

typedef struct GnsWcdmaTddCell {                 // record offset 20
    uint32_t v_Lac;                              // 20
    uint32_t v_CellId;                           // 24
    uint16_t v_Uarfcn;                           // 28
    uint16_t v_CellParamId;                      // 30
    uint8_t v_NumFreqs;                          // 32
    uint8_t a_Pad[3];                            //
    GnsTddFreqMeas a_Freqs[LSIM_TDD_MAX_FREQS];  // 36
} GnsWcdmaTddCell;

typedef struct GnsLteNeighbour {  // 20 bytes
    uint16_t v_Mcc;
    uint16_t v_Mnc;
    uint32_t v_CellId;
    uint16_t v_PhysCellId;
    uint8_t v_Rsrp;
    uint8_t v_Rsrq;
    uint32_t v_Tac;
    uint32_t v_Earfcn;
} GnsLteNeighbour;

typedef struct GnsLteCell {                                 // record offset 20
    uint32_t v_CellId;                                      // 20
    uint16_t v_PhysCellId;                                  // 24
    uint16_t v_Tac;                                         // 26
    uint8_t v_Rsrp;                                         // 28
    uint8_t v_Rsrq;                                         // 29
    uint8_t a_Pad[2];                                       //
    uint32_t v_Earfcn;                                      // 32
    uint16_t v_TimingAdvance;                               // 36
    uint8_t v_NumNeighbours;                                // 38
    uint8_t a_Pad2;                                         //
    GnsLteNeighbour a_Neighbours[LSIM_LTE_MAX_NEIGHBOURS];  // 40
} GnsLteCell;

typedef struct GnsCellInfoRecord {
    uint8_t v_SimId;  // LSIM_SIM_ID_NONE: slot free
    uint8_t a_Pad[3];
    uint32_t v_CellType;
    uint32_t v_RegState;
    uint32_t v_CellPresent;  // 1: the record describes a serving cell
    uint16_t v_Mcc;
    uint16_t v_Mnc;
    union {
        GnsGsmCell gsm;
        GnsWcdmaFddCell fdd;
        GnsWcdmaTddCell tdd;
        GnsLteCell lte;
        uint8_t a_Raw[LSIM_CELL_RECORD_BYTES - 20u];
    } u;
} GnsCellInfoRecord;

static_assert(sizeof(GnsCellInfoRecord) == LSIM_CELL_RECORD_BYTES, "cell record is 6284 bytes");
static_assert(offsetof(GnsCellInfoRecord, u) == 20, "type-specific part at 20");
static_assert(sizeof(GnsFddFreqMeas) == 392 && sizeof(GnsTddFreqMeas) == 772,
              "WCDMA frequency entries");
static_assert(sizeof(GnsTddCellMeas) == 24 && sizeof(GnsLteNeighbour) == 20, "list entries");
static_assert(20 + offsetof(GnsGsmCell, a_Neighbours) == 30 &&
                  20 + offsetof(GnsWcdmaFddCell, a_Freqs) == 36 &&
                  20 + offsetof(GnsWcdmaTddCell, a_Freqs) == 36 &&
                  20 + offsetof(GnsWcdmaTddCell, v_NumFreqs) == 32 &&
                  20 + offsetof(GnsLteCell, v_Earfcn) == 32 &&
                  20 + offsetof(GnsLteCell, v_NumNeighbours) == 38 &&
                  20 + offsetof(GnsLteCell, a_Neighbours) == 40,
              "cell record offsets");

// ---------------------------------------------------------------------------------------------
// WLAN record (also the record of GNS_WlNwInfo)

enum {
    LSIM_WLAN_TYPE_WLAN = 0,
    LSIM_WLAN_TYPE_WIMAX = 1,
};

#define LSIM_WLAN_SSID_BYTES 32u
#define LSIM_WLAN_LOCATION_BYTES 128u

typedef struct GnsWlanRecord {
    uint32_t v_NetworkType;           // 0 WLAN, 1 WiMAX
    uint32_t v_Present;               // 1: an access point is held
    uint8_t a_ApMac[6];               // 8
    int16_t v_ApTxPower;              // 14
    int16_t v_ApAntennaGain;          // 16
    int16_t v_ApSnr;                  // 18
    uint8_t v_ApSnrDelta;             // 20
    uint8_t v_ApDeviceType;           // 21
    int16_t v_ApSignalStrength;       // 22
    uint8_t v_ApSignalStrengthDelta;  // 24
    uint8_t a_Pad25;
    uint16_t v_ApChannelFrequency;  // 26
    uint32_t v_ApRoundTripDelay;    // 28
    uint8_t v_ApRoundTripUnits;     // 32
    uint8_t a_Pad33;
    uint16_t v_ApRoundTripAccuracy;          // 34
    uint8_t a_ApSsid[LSIM_WLAN_SSID_BYTES];  // 36, not terminated when full
    uint16_t v_ApOperatingClass;             // 68
    uint8_t v_ApPhyType;                     // 70
    uint8_t a_Pad71;
    uint8_t a_ApReserved72[8];       // 72, passed on unchanged
    uint8_t v_ApLatitudeResolution;  // 80
    uint8_t a_Pad81[7];
    int64_t v_ApLatitude;             // 88
    uint8_t v_ApLongitudeResolution;  // 96
    uint8_t a_Pad97[7];
    int64_t v_ApLongitude;           // 104
    uint8_t v_ApAltitudeType;        // 112
    uint8_t v_ApAltitudeResolution;  // 113
    uint8_t a_Pad114[2];
    uint32_t v_ApAltitude;  // 116
    uint8_t v_ApDatum;      // 120
    uint8_t a_Pad121[7];
    uint8_t v_ApLocationDescription;  // 128
    uint8_t a_Pad129[3];
    uint32_t v_ApLocationAccuracy;                        // 132
    uint8_t a_ApLocationValue[LSIM_WLAN_LOCATION_BYTES];  // 136
    int16_t v_SetTxPower;                                 // 264
    int16_t v_SetAntennaGain;                             // 266
    int16_t v_SetSnr;                                     // 268
    uint8_t v_SetSnrDelta;                                // 270
    uint8_t a_Pad271;
    int16_t v_SetSignalStrength;       // 272
    uint8_t v_SetSignalStrengthDelta;  // 274
    uint8_t a_SetMac[6];               // 275
    uint8_t a_Pad281[7];
    uint32_t v_SetAddressType;  // 288: 1 IPv4, 2 IPv6
    uint8_t a_SetAddress[16];   // 292
    uint8_t a_Pad308[4];
} GnsWlanRecord;

static_assert(sizeof(GnsWlanRecord) == LSIM_WLAN_RECORD_BYTES, "WLAN record is 312 bytes");
static_assert(offsetof(GnsWlanRecord, a_ApSsid) == 36 &&
                  offsetof(GnsWlanRecord, v_ApLatitude) == 88 &&
                  offsetof(GnsWlanRecord, v_ApAltitude) == 116 &&
                  offsetof(GnsWlanRecord, a_ApLocationValue) == 136 &&
                  offsetof(GnsWlanRecord, v_SetTxPower) == 264 &&
                  offsetof(GnsWlanRecord, a_SetMac) == 275 &&
                  offsetof(GnsWlanRecord, v_SetAddressType) == 288,
              "WLAN record offsets");

// ---------------------------------------------------------------------------------------------
// The mobile information record

enum {
    LSIM_MOBINFO_FLAG_CELL = 0x01,  // the last stored cell record describes a serving cell
    LSIM_MOBINFO_FLAG_WLAN = 0x02,  // the WLAN record holds an access point
};

typedef struct LsimMobInfo {
    uint8_t v_Flags;
    GnsCellInfoRecord a_Cells[LSIM_NUM_CELL_RECORDS];
    GnsWlanRecord v_Wlan;
} LsimMobInfo;

extern LsimMobInfo vg_LsimMobInfo;

// Kinds of GNS_LSIM_MOBILE_INFO_IND and of GNS_LSIM_REG_MOBINFO_IND.
enum {
    LSIM_MOBINFO_KIND_CELL = 1,
    LSIM_MOBINFO_KIND_WLAN = 2,
};

typedef struct GnsLsimMobileInfoInd {  // GNS_LSIM_MOBILE_INFO_IND
    AgpsFsmMsgHdr hdr;
    GnsCellInfoRecord v_Cell;  // its SIM id from the call
    GnsWlanRecord v_Wlan;
    uint32_t v_Kind;
} GnsLsimMobileInfoInd;

typedef struct GnsLsimRegMobInfoInd {  // GNS_LSIM_REG_MOBINFO_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_Kind;
} GnsLsimRegMobInfoInd;

// ---------------------------------------------------------------------------------------------
// The cell-information and WLAN clients

// Requests to the clients (event 0 of each).
enum { E_gnsCI_INFO_REQ = 0 };
enum { E_gnsWL_INFO_REQ = 0 };
#define LSIM_CI_REQ_ALL_CELLS 4095u
#define LSIM_WL_REQ_SUPL_V2 3u

typedef struct GnsCiInfoReq {  // E_gnsCI_INFO_REQ, 8 bytes
    uint32_t v_Mask;
    uint8_t v_SimId;  // LSIM_SIM_ID_NONE: every SIM
    uint8_t a_Pad[3];
} GnsCiInfoReq;

typedef void (*GnsMobInfoCallback)(uint32_t event, uint32_t length, void* p_Data);
extern std::atomic<GnsMobInfoCallback> vg_GnsCellInfoCallback;
extern std::atomic<GnsMobInfoCallback> vg_GnsWirelessInfoCallback;

// Register (or, with null, de-register) a client; 0 when the registration message cannot be
// allocated, else 1.
uint8_t GNS_CellInfoInitialize(GnsMobInfoCallback p_Callback);
uint8_t GNS_WlInitialize(GnsMobInfoCallback p_Callback);
// What an information call did with its record.
enum {
    GNS_INFO_POSTED = 0,          // posted to LSIM (or dropped for want of memory)
    GNS_INFO_NOT_REGISTERED = 1,  // no client has registered for this information
    GNS_INFO_NO_DATA = 2,         // no record given
};
// Hand a cell record of a SIM or a WLAN record to LSIM (caller's thread, copied).
uint8_t GNS_CellInfo(const GnsCellInfoRecord* p_Cell, uint8_t simId);
uint8_t GNS_WlNwInfo(const GnsWlanRecord* p_Wlan);
// Raise an event to the client on LSIM's thread.
void GNS_ExecuteCiCb(uint32_t event, uint32_t length, void* p_Data);
void GNS_ExecuteWlCb(uint32_t event, uint32_t length, void* p_Data);

// ---------------------------------------------------------------------------------------------
// LSIM side

// Start: flags 0, every slot free. Stop: both callbacks cleared.
void lsim15_21InitMobileInfo(void);
void lsim15_22DeInitMobileInfo(void);

// Asks the clients for their information (a cell mask for the cell client, a value for the
// WLAN client); the user-plane ask covers every cell and WLAN when SUPL version 2 is on.
void lsim15_02SendMobileInfoReq(uint32_t cellMask, uint32_t wlanValue);
void lsim15_03LsimupMobileInfoReq(void);

// True when a held serving cell is the simulated network (MCC 1, MNC 1).
bool lsim15_04IsSimulatedNetwork(void);
// Copies the data SIM's cell record; false when no data SIM is selected or none is held for it.
bool lsim15_05GetDataSimCellularInfo(GnsCellInfoRecord* p_Out);
