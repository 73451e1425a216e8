// Chip positions to GAD records and back.
#include "gnm05GadConvert.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "GnmTrace.h"
#include "PorticoClock.h"
#include "gnm05AccCodes.h"
#include "gnm05Constellation.h"
#include "gnm05GadShape.h"
#include "gnm05UtcDate.h"

namespace {

constexpr uint32_t kGadLatMax = 0x7FFFFF;
constexpr uint8_t kGadConfidence = 67;
constexpr int64_t kSecondsPerWeek = 604800;

// Leap seconds (GPS - UTC) at the start of 1980 to 2016.
constexpr uint8_t kUtcCorrection[] = {19, 20, 21, 22, 22, 23, 23, 23, 24, 24, 25, 26, 27,
                                      28, 29, 29, 30, 31, 31, 32, 32, 32, 32, 32, 32, 32,
                                      33, 33, 33, 34, 34, 34, 35, 35, 35, 36, 36};
constexpr uint32_t kUtcTableFirstYear = 1980;
constexpr uint32_t kUtcTableLastYear = 1980 + sizeof(kUtcCorrection) - 1;

// Leap years from 1980 up to the year before.
int64_t LeapYearsSince1980(uint32_t year) {
    auto upTo = [](int64_t y) { return y / 4 - y / 100 + y / 400; };
    return upTo(int64_t(year) - 1) - upTo(1979);
}

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

uint16_t MetresToU16(double metres) {
    return metres >= 65535.0 ? 65535 : static_cast<uint16_t>(metres);
}

uint8_t Orientation(uint8_t code) {
    return code > 89 ? GAD_NONE : static_cast<uint8_t>(code * 2);
}

}  // namespace

void Gnm05_43ConvertNavDataToGAD(GadPosition* p_Gad, DateTime* p_Date,
                                 const GnmPosEstimateRec* p_Estimate) {
    if (p_Estimate == nullptr) return;
    const GnmNavFix& fix = p_Estimate->fix;
    if (p_Gad != nullptr) {
        p_Gad->v_NoPosition = 0;
        if (fix.v_FixType == 2) p_Gad->v_3DFix = 0;
        if (fix.v_FixType == 3) p_Gad->v_3DFix = 1;
        p_Gad->v_GpsTow = fix.v_TowMs;
        p_Gad->v_GpsTowUnc = fix.v_TowUnc;
        p_Gad->v_RefDeltaCellTime = GAD_NO_DELTA_CELL_TIME;
        p_Gad->v_GpsTowFrac = 0xFFFFFFFFu;

        const double lat = fix.v_Latitude * 90.0 / 2147483647.0;
        p_Gad->v_Latitude =
            static_cast<uint32_t>(std::floor(std::fabs(lat) / 90.0 * 8388608.0 + 0.5));
        p_Gad->v_LatSign = fix.v_Latitude < 0 ? 1 : 0;
        const double lon = fix.v_Longitude * 180.0 / 2147483648.0;
        int32_t gadLon = static_cast<int32_t>(std::floor(lon / 360.0 * 16777216.0 + 0.5));
        if (lon < 0) gadLon = static_cast<int32_t>(static_cast<uint32_t>(gadLon) | 0xFF000000u);
        p_Gad->v_Longitude = gadLon;

        p_Gad->v_UncSemiMajor = Gnm05_16ConvertHorAccMtstoK(fix.v_HorAccMajor);
        p_Gad->v_UncSemiMinor = Gnm05_16ConvertHorAccMtstoK(fix.v_HorAccMinor);
        p_Gad->v_Orientation = static_cast<uint8_t>(fix.v_HorAccBearing / 2);
        const int64_t altMetres = fix.v_AltEllipsoid / 10;
        const int64_t altAbs = altMetres < 0 ? -altMetres : altMetres;
        p_Gad->v_Altitude = altAbs > 65535 ? 65535 : static_cast<uint16_t>(altAbs);
        p_Gad->v_AltDirection = fix.v_AltEllipsoid < 0 ? 1 : 0;
        p_Gad->v_AltUnc = Gnm05_17ConvertVerAccMtstoK(fix.v_AltAcc);
        p_Gad->v_Confidence = kGadConfidence;
        p_Gad->v_IncludedAngle = GAD_NONE;
        p_Gad->v_OffsetAngle = GAD_NONE;
        p_Gad->v_InnerRadius = -1;
        Gnm05_21PopulateGpsShapeType(p_Gad);
    }
    if (p_Date != nullptr) {
        p_Date->v_Year = fix.v_Year;
        p_Date->v_Month = fix.v_Month;
        p_Date->v_Day = fix.v_Day;
        p_Date->v_Hour = fix.v_Hour;
        p_Date->v_Minute = fix.v_Minute;
        p_Date->v_Second = fix.v_Second;
        p_Date->v_Millisecond = fix.v_Millisecond;
        p_Date->v_Tick = fix.v_LocalTime;
    }
}

uint8_t Gnm05_44ConvertGadToNavData(GnmNavSolution* p_Soln, const GadPosition* p_Gad,
                                    const DateTime* p_Date) {
    if (p_Soln == nullptr || p_Gad == nullptr || p_Date == nullptr) return 0;
    if (p_Gad->v_NoPosition != 0) return 0;
    const uint32_t shape = p_Gad->v_Shape;
    if (shape != GAD_SHAPE_CIRCLE && shape != GAD_SHAPE_ELLIPSE && shape != GAD_SHAPE_ALTITUDE &&
        shape != GAD_SHAPE_ELLIPSOID) {
        return 0;
    }
    if (p_Date->v_Month < 1 || p_Date->v_Month > 12) return 0;
    if (p_Gad->v_Latitude > kGadLatMax) return 0;

    std::memset(p_Soln, 0, sizeof(*p_Soln));
    GnmNavFix& fix = p_Soln->nav.fix;
    fix.v_Year = p_Date->v_Year;
    fix.v_Month = static_cast<uint8_t>(p_Date->v_Month);
    fix.v_Day = static_cast<uint8_t>(p_Date->v_Day);
    fix.v_Hour = static_cast<uint8_t>(p_Date->v_Hour);
    fix.v_Minute = static_cast<uint8_t>(p_Date->v_Minute);
    fix.v_Second = static_cast<uint8_t>(p_Date->v_Second);
    fix.v_Millisecond = p_Date->v_Millisecond;
    fix.v_LocalTime = p_Date->v_Tick;
    fix.v_TowMs = p_Gad->v_GpsTow;

    // GPS seconds from 1980-01-06; the years since 1980 are held in a byte.
    const uint8_t y = static_cast<uint8_t>(p_Date->v_Year - 1980u);
    const uint32_t year = 1980u + y;
    int64_t days = int64_t(y) * 365 + LeapYearsSince1980(year) - 5 +
                   g_GnmDaysBeforeMonth[p_Date->v_Month - 1] + (int64_t(p_Date->v_Day) - 1);
    if (p_Date->v_Month > 2 && Gnm05_IsLeapYear(year)) ++days;
    const int64_t seconds = days * 86400 + int64_t(p_Date->v_Hour) * 3600 +
                            int64_t(p_Date->v_Minute) * 60 + p_Date->v_Second;
    const int64_t weeks = FloorDiv(seconds, kSecondsPerWeek);
    fix.v_GpsWeek = static_cast<uint16_t>(weeks - FloorDiv(weeks, 1024) * 1024);
    const int64_t m = (seconds - weeks * kSecondsPerWeek) - int64_t(p_Gad->v_GpsTow / 1000);
    if (m >= -49 && m <= 49) {
        fix.v_UtcCorr = static_cast<uint8_t>(m < 0 ? -m : m);
    } else {
        uint32_t tableYear = p_Date->v_Year;
        if (tableYear < kUtcTableFirstYear) tableYear = kUtcTableFirstYear;
        if (tableYear > kUtcTableLastYear) tableYear = kUtcTableLastYear;
        fix.v_UtcCorr = kUtcCorrection[tableYear - kUtcTableFirstYear];
    }

    // Latitude and longitude to units of 90 / 2^31 and 180 / 2^31 degree.
    const int64_t lat = int64_t(p_Gad->v_Latitude) * 256;
    fix.v_Latitude = static_cast<int32_t>(p_Gad->v_LatSign == 1 ? -lat : lat);
    int32_t lon24 = static_cast<int32_t>(static_cast<uint32_t>(p_Gad->v_Longitude) & 0xFFFFFFu);
    if (lon24 & 0x800000) lon24 -= 0x1000000;
    fix.v_Longitude = static_cast<int32_t>(int64_t(lon24) * 256);

    const bool ellipse = shape == GAD_SHAPE_ELLIPSE || shape == GAD_SHAPE_ELLIPSOID;
    const bool altitude = shape == GAD_SHAPE_ALTITUDE || shape == GAD_SHAPE_ELLIPSOID;
    if (shape == GAD_SHAPE_CIRCLE && p_Gad->v_UncSemiMajor != GAD_NONE) {
        fix.v_HorAccMajor = MetresToU16(Gnm05_HorAccKtoMetres(p_Gad->v_UncSemiMajor));
        fix.v_HorAccMinor = fix.v_HorAccMajor;
    }
    if (ellipse) {
        if (p_Gad->v_UncSemiMajor != GAD_NONE) {
            fix.v_HorAccMajor = MetresToU16(Gnm05_HorAccKtoMetres(p_Gad->v_UncSemiMajor));
        }
        if (p_Gad->v_UncSemiMinor != GAD_NONE) {
            fix.v_HorAccMinor = MetresToU16(Gnm05_HorAccKtoMetres(p_Gad->v_UncSemiMinor));
        }
        fix.v_HorAccBearing = static_cast<uint16_t>(p_Gad->v_Orientation * 2);
    }
    if (altitude) {
        // The solution keeps altitudes in decimetres.
        const int32_t dm = int32_t(p_Gad->v_Altitude) * 10;
        fix.v_AltEllipsoid = p_Gad->v_AltDirection == 1 ? -dm : dm;
        fix.v_AltMsl = fix.v_AltEllipsoid;
    }
    if (shape == GAD_SHAPE_ELLIPSOID && p_Gad->v_AltUnc != GAD_NONE) {
        fix.v_AltAcc = MetresToU16(Gnm05_VerAccKtoMetres(p_Gad->v_AltUnc));
    }

    fix.v_FixType = p_Gad->v_3DFix != 0 ? 3 : 2;
    fix.v_TimeValid = 1;
    fix.v_DateValid = 1;
    fix.v_FixValid = 1;
    fix.v_PosValid = 1;
    return 1;
}

void Gnm05_45ConvertGpsGadData(GadPosition* p_Gad, DateTime* p_Date, const GnmGadFix* p_Chip) {
    if (p_Gad == nullptr || p_Chip == nullptr) return;
    p_Gad->v_IncludedAngle = GAD_NONE;
    p_Gad->v_OffsetAngle = GAD_NONE;
    p_Gad->v_InnerRadius = -1;
    p_Gad->v_RefDeltaCellTime = p_Chip->v_FtaDeltaUs;
    p_Gad->v_GpsTow = p_Chip->v_TowMs;
    p_Gad->v_GpsTowFrac = p_Chip->v_TodSubMs;
    const double towUnc = (std::pow(1.18, p_Chip->v_TowUnc) - 1.0) * 0.0022;
    p_Gad->v_GpsTowUnc = towUnc >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(towUnc);
    p_Gad->v_3DFix = p_Chip->v_AltDir == -1 ? 0 : 1;
    p_Gad->v_LatSign = p_Chip->v_LatSign;
    p_Gad->v_Latitude = p_Chip->v_Latitude;
    p_Gad->v_Longitude = p_Chip->v_Longitude;
    p_Gad->v_UncSemiMajor = p_Chip->v_HorAccMajor;
    p_Gad->v_UncSemiMinor = p_Chip->v_HorAccMinor;
    p_Gad->v_Orientation = Orientation(p_Chip->v_HorAccBearing);
    p_Gad->v_AltDirection = static_cast<uint32_t>(int32_t(p_Chip->v_AltDir));
    p_Gad->v_Altitude = p_Chip->v_Altitude;
    p_Gad->v_AltUnc = p_Chip->v_AltUnc;
    p_Gad->v_Confidence = p_Chip->v_Confidence;
    Gnm05_21PopulateGpsShapeType(p_Gad);
    if (p_Date != nullptr) {
        p_Date->v_Year = p_Chip->v_Year;
        p_Date->v_Month = p_Chip->v_Month;
        p_Date->v_Day = p_Chip->v_Day;
        p_Date->v_Hour = p_Chip->v_Hour;
        p_Date->v_Minute = p_Chip->v_Minute;
        p_Date->v_Second = p_Chip->v_Second;
        p_Date->v_Millisecond = p_Chip->v_Millisecond;
        p_Date->v_Tick = AgpsLinuxGetClockTicks();
    }
}

void Gnm05_46ConvertGnssGadData(GnssPositionResult* p_Result, const GnmGadFix* p_Chip,
                                uint32_t acceptedShapes, uint32_t acceptedVelocities) {
    if (p_Result == nullptr) return;
    if (p_Chip == nullptr) {
        p_Result->position.v_Status = 1;
        return;
    }
    p_Result->v_GnssUsed = p_Chip->v_GnssUsed;
    p_Result->v_FineTimeDelta = p_Chip->v_FtaDeltaUs;
    p_Result->v_TodUnc = p_Chip->v_TodUnc;
    p_Result->v_Reserved = 255;
    p_Result->v_TimeOfDay = p_Chip->v_TodMs % 3600000u;
    p_Result->v_Gnss = Gnm05_12ConvertGnssIDToGnsID(p_Chip->v_GnssId);
    // 100 ns units to 250 ns units.
    const uint32_t frac = static_cast<uint32_t>(p_Chip->v_TodSubMs / 2.5);
    if (frac >= 4000) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm05_46: GNSS TOD Frac out of range [Range 0..3999]: %u",
                  frac);
    }
    p_Result->v_TodFrac = static_cast<uint16_t>(frac);
    if (p_Chip->v_GnssUsed & 0x01) {
        p_Result->v_GpsTow = p_Chip->v_TowMs;
        p_Result->v_GpsTimeUnc = p_Chip->v_TowUnc;
    } else {
        p_Result->v_GpsTow = 0xFFFFFFFFu;
        p_Result->v_GpsTimeUnc = 255;
    }

    GnssRefPosition& pos = p_Result->position;
    pos.v_Status = 0;
    pos.v_3DFix = 1;
    pos.v_Altitude = p_Chip->v_Altitude;
    pos.v_AltDirection = static_cast<uint32_t>(int32_t(p_Chip->v_AltDir));
    pos.v_Confidence = p_Chip->v_Confidence;
    pos.v_LatSign = p_Chip->v_LatSign;
    pos.v_Latitude = p_Chip->v_Latitude;
    pos.v_Longitude = p_Chip->v_Longitude;
    pos.v_UncSemiMajor = p_Chip->v_HorAccMajor;
    pos.v_UncSemiMinor = p_Chip->v_HorAccMinor;
    pos.v_AltUnc = p_Chip->v_AltUnc;
    pos.v_Orientation = Orientation(p_Chip->v_HorAccBearing);
    pos.v_IncludedAngle = GAD_NONE;
    pos.v_OffsetAngle = GAD_NONE;
    pos.v_InnerRadius = -1;
    Gnm05_22PopulateGnssShapeType(&pos, acceptedShapes);

    const bool verUnc = p_Chip->v_VerSpeedUnc != 255;
    const bool horUnc = p_Chip->v_HorSpeedUnc != 255;
    const bool horSpeed = static_cast<uint16_t>(p_Chip->v_HorSpeed) != 0xFFFF;
    const uint16_t bearing = static_cast<uint16_t>(p_Chip->v_Bearing);
    const uint16_t speed = static_cast<uint16_t>(p_Chip->v_HorSpeed);
    if (verUnc && horUnc && (acceptedVelocities & GNSS_VEL_HOR_VER_UNC)) {
        p_Result->v_VelocityType = GNSS_VEL_HOR_VER_UNC;
        p_Result->v_Bearing = bearing;
        p_Result->v_HorSpeed = speed;
        p_Result->v_VerDirection = static_cast<uint8_t>(p_Chip->v_VerDir);
        p_Result->v_VerSpeed = p_Chip->v_VerSpeed;
        p_Result->v_HorSpeedUnc = p_Chip->v_HorSpeedUnc;
        p_Result->v_VerSpeedUnc = p_Chip->v_VerSpeedUnc;
    } else if (verUnc && (acceptedVelocities & GNSS_VEL_HOR_VER)) {
        p_Result->v_VelocityType = GNSS_VEL_HOR_VER;
        p_Result->v_Bearing = bearing;
        p_Result->v_HorSpeed = speed;
        p_Result->v_VerDirection = static_cast<uint8_t>(p_Chip->v_VerDir);
        p_Result->v_VerSpeed = p_Chip->v_VerSpeed;
    } else if (horUnc && (acceptedVelocities & GNSS_VEL_HOR_UNC)) {
        p_Result->v_VelocityType = GNSS_VEL_HOR_UNC;
        p_Result->v_Bearing = bearing;
        p_Result->v_HorSpeed = speed;
        p_Result->v_HorSpeedUnc = p_Chip->v_HorSpeedUnc;
    } else if (horSpeed && (acceptedVelocities & GNSS_VEL_HOR)) {
        p_Result->v_VelocityType = GNSS_VEL_HOR;
        p_Result->v_Bearing = bearing;
        p_Result->v_HorSpeed = speed;
    } else {
        p_Result->v_VelocityType = GNSS_VEL_NONE;
    }
}
