#pragma once
// Trace dumps of the chip's solutions and measurements (information severity; the lines with
// positions are marked private).
#include "GnmChipNavRecords.h"

void Gnm05_31PrintNavSoln(const GnmNavDataRec* p_Nav, const char* p_Label);
void Gnm05_32PrintValidGadSoln(const GnmGadDataRec* p_Gad, const char* p_Label);
void Gnm05_35PrintMeas(const GnmMeasRec* p_Meas, const char* p_Label);
