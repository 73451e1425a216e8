// GAD shape of a position.
#include "gnm05GadShape.h"

namespace {

struct Present {
    bool semiMajor, semiMinor, confidence, orientation, altUnc, altitude;
};

template <typename Pos>
Present PresentValues(const Pos& p) {
    return {p.v_UncSemiMajor != GAD_NONE, p.v_UncSemiMinor != GAD_NONE,
            p.v_Confidence != GAD_NONE,   p.v_Orientation != GAD_NONE,
            p.v_AltUnc != GAD_NONE,       p.v_AltDirection != GAD_ALT_DIR_NONE};
}

}  // namespace

void Gnm05_21PopulateGpsShapeType(GadPosition* p_Pos) {
    if (p_Pos == nullptr) return;
    const Present has = PresentValues(*p_Pos);
    if (!has.semiMajor) {
        p_Pos->v_Shape = has.altitude ? GAD_SHAPE_ALTITUDE : GAD_SHAPE_POINT;
        return;
    }
    p_Pos->v_Shape = has.altitude ? GAD_SHAPE_ALTITUDE : GAD_SHAPE_CIRCLE;
    if (has.semiMinor && has.confidence && has.orientation) {
        p_Pos->v_Shape = GAD_SHAPE_ELLIPSE;
        if (has.altUnc && has.altitude) p_Pos->v_Shape = GAD_SHAPE_ELLIPSOID;
    }
}

void Gnm05_22PopulateGnssShapeType(GnssRefPosition* p_Pos, uint32_t acceptedShapes) {
    if (p_Pos == nullptr) return;
    const Present has = PresentValues(*p_Pos);
    const bool all = acceptedShapes == 0;
    const bool altitudeOk = all || (acceptedShapes & GAD_ACCEPT_ALTITUDE) != 0;
    if (!has.semiMajor) {
        p_Pos->v_Shape = has.altitude && altitudeOk ? GAD_SHAPE_ALTITUDE : GAD_SHAPE_POINT;
        return;
    }
    if (all || (acceptedShapes & GAD_ACCEPT_CIRCLE) != 0) {
        p_Pos->v_Shape = has.altitude && altitudeOk ? GAD_SHAPE_ALTITUDE : GAD_SHAPE_CIRCLE;
    } else {
        p_Pos->v_Shape = has.altitude && altitudeOk ? GAD_SHAPE_ALTITUDE : GAD_SHAPE_POINT;
    }
    if (has.semiMinor && has.confidence) {
        if (has.orientation && (all || (acceptedShapes & GAD_ACCEPT_ELLIPSE) != 0)) {
            p_Pos->v_Shape = GAD_SHAPE_ELLIPSE;
        }
        if (has.orientation && has.altUnc && has.altitude &&
            (all || (acceptedShapes & GAD_ACCEPT_ELLIPSOID) != 0)) {
            p_Pos->v_Shape = GAD_SHAPE_ELLIPSOID;
        }
    }
}
