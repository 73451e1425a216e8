#pragma once
// Senders of the class 'X' messages to the chip: restores of its non-volatile data and XO
// calibration, and the acknowledgements of its backups. Each encodes its record and hands the
// frame to the transmit layer; true when the frame went into ring 1. GNM's thread only.
#include <cstdint>

#include "GnmNvRecords.h"

bool Gnm07_42SendXPG2RestoreGncNvStore(const GnmXGncData* p_Data);
bool Gnm07_43SendXPG2RestoreGncRTC(const GnmXGncData* p_Data);
bool Gnm07_44SendXPG2RestoreWp(const GnmXRestoreData* p_Data);
bool Gnm07_45SendXPG2RestoreFixedME(const GnmXRestoreData* p_Data);
bool Gnm07_46SendXPG2RestoreVariableME(const GnmXRestoreData* p_Data);
// status: ' ' (GNC backups are always acknowledged so) or 'G' (ME backups that failed).
bool Gnm07_47SendXPG2BkupGncNVAck(uint8_t status, uint8_t seqNum);
bool Gnm07_48SendXPG2BkupMENVAck(uint8_t status, uint8_t seqNum);
