#pragma once
// Conversions between the chip's position records and the GAD records of the LSIM interface.
#include <cstdint>

#include "GnmChipNavRecords.h"
#include "GnmLsimInterface.h"

// The chip's position estimate as a GAD position (for the assistance status) and its date.
// Either output may be null.
void Gnm05_43ConvertNavDataToGAD(GadPosition* p_Gad, DateTime* p_Date,
                                 const GnmPosEstimateRec* p_Estimate);

// A network position as a navigation solution, so that it reaches clients like a chip fix.
// Returns 1 when filled; 0, with the output untouched, for no position, a shape other than 1, 3,
// 8 or 9, a month outside 1 to 12 or a latitude beyond 23 bits.
uint8_t Gnm05_44ConvertGadToNavData(GnmNavSolution* p_Soln, const GadPosition* p_Gad,
                                    const DateTime* p_Date);

// The chip's GAD solution as a GAD position; the date (with the current tick) when p_Date is
// not null.
void Gnm05_45ConvertGpsGadData(GadPosition* p_Gad, DateTime* p_Date, const GnmGadFix* p_Chip);

// The chip's GAD solution (null: no position) as an MS-based result within the accepted shape
// (GAD_ACCEPT_*) and velocity (GNSS_VEL_*) sets.
void Gnm05_46ConvertGnssGadData(GnssPositionResult* p_Result, const GnmGadFix* p_Chip,
                                uint32_t acceptedShapes, uint32_t acceptedVelocities);
