#pragma once
// GNSS data store: the chip's class N reports kept for the sessions, and fix delivery. Each
// update gets its own copy of the decoded record. GNM's thread only.

// Clears the navigation store, the GAD position and the measurements.
void Gnm15_00InitializeGNSSData(void);

void Gnm15_05UpdateNavData(const void* p_NavData);            // 'N' 'N', 120 bytes
void Gnm15_06UpdateSvStatus(const void* p_SvStatus);          // 'N' 'V', 784 bytes
void Gnm15_07UpdateAssistStatus(const void* p_AssistStatus);  // 'N' 'A', 1880 bytes
void Gnm15_23UpdateGadData(const void* p_Gad);                // 'N' 'G', 80 bytes
void Gnm15_46UpdateMeas(const void* p_Meas);                  // 'N' 'M', 1516 bytes
void Gnm15_52UpdateDetailedMeas(const void* p_Meas);          // 'N' 'R', 2456 bytes
void Gnm02_26UpdatePosEstimate(const void* p_Estimate);       // 'N' 'E', 904 bytes
