#pragma once
// Where the receive path hands decoded chip frames, by message class, and the raw frames of the
// test classes. Each gets the decoded record and the header {class, message, sequence}; the
// record is valid only during the call.
#include <cstdint>

// Classes 'T', 'V' and 'O', undecoded.
void Gnm06_01HandleTmZXData(const uint8_t* p_Frame, uint32_t length);

void Gnm19_30HandleAMessages(const void* p_Record, const uint8_t* p_Hdr);
void Gnm35_00HandleCMessages(const void* p_Record, const uint8_t* p_Hdr);
void Gnm35_01HandleDMessages(const void* p_Record, const uint8_t* p_Hdr);
void Gnm40_10HandleFMessages(const void* p_Record, const uint8_t* p_Hdr);
void Gnm14_60HandleNMessages(const void* p_Record, const uint8_t* p_Hdr);
void Gnm08_69HandlePMessages(const void* p_Record, const uint8_t* p_Hdr);
void Gnm08_79HandleXMessages(const void* p_Record, const uint8_t* p_Hdr);
