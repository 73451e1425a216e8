#pragma once
// Choice of the GAD shape from the values a position carries. A value is present when it is not
// 255; an altitude when its direction is not 2.
#include <cstdint>

#include "GnmLsimInterface.h"

// Sets p_Pos->v_Shape; nothing for null.
void Gnm05_21PopulateGpsShapeType(GadPosition* p_Pos);
// Sets p_Pos->v_Shape within the accepted shape set (GAD_ACCEPT_* bits, 0 accepts all); nothing
// for null.
void Gnm05_22PopulateGnssShapeType(GnssRefPosition* p_Pos, uint32_t acceptedShapes);
