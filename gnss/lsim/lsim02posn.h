#pragma once
// GNM's answers to network positioning requests, and the aid-request filter.
#include <cstdint>

#include "GnmLsimInterface.h"

// One constellation of an aid request: its flag byte, its record, its word of an aid-request
// mask and its word of the delivered record.
typedef struct LsimAidConstel {
    const char* p_Name;
    uint32_t v_Flag;
    GnssAidRequest* AidRequest::*p_Record;
    uint32_t v_MaskWord;
    uint32_t v_GnssId;
} LsimAidConstel;

// In the order GPS, GLONASS, QZSS, SBAS, BEIDOU.
extern const LsimAidConstel k_LsimAidConstels[5];

// The record of a constellation when its flag is set and the record is there.
GnssAidRequest* lsim2_22PresentRecord(const AidRequest& req, const LsimAidConstel& c);
// Clears every item of the record whose item bit (0x0008 to 0x0800) is set in `bits`.
void lsim2_23ClearItems(GnssAidRequest* p_Rec, uint32_t bits);

bool lsim2_20UpdateAidReqParams(const uint16_t* p_Mask, AidRequest* p_Req, uint8_t gnssIds);
void lsim2_21PrintAidRequestParams(const AidRequest* p_Req, const char* p_Title);
