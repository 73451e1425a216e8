// A network position (any GAD record and date) as a navigation solution, then on to the
// client record and NMEA text as a chip fix would go.
#include <stdint.h>
#include <string.h>

#include "GnmClientNavRecord.h"
#include "GnmLsimInterface.h"
#include "NMEA_Encode.h"
#include "gnm05GadConvert.h"
#include "gnm05NavData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GadPosition gad = {};
    DateTime date = {};
    memcpy(&gad, data, size < sizeof(gad) ? size : sizeof(gad));
    if (size > sizeof(gad)) {
        const size_t rest = size - sizeof(gad);
        memcpy(&date, data + sizeof(gad), rest < sizeof(date) ? rest : sizeof(date));
    }
    static GnmNavSolution soln;
    memset(&soln, 0xA5, sizeof(soln));
    if (Gnm05_44ConvertGadToNavData(&soln, &gad, &date) == 0) {
        // A refusal leaves the output as it was.
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&soln);
        for (size_t i = 0; i < sizeof(soln); ++i) {
            if (p[i] != 0xA5) __builtin_trap();
        }
        return 0;
    }
    if (soln.nav.fix.v_Month < 1 || soln.nav.fix.v_Month > 12 || soln.nav.fix.v_GpsWeek > 1023) {
        __builtin_trap();
    }
    GnmClientNavRecord rec;
    Gnm05_28PopulateNavData(&rec, &soln, 0x55);
    if (rec.v_Latitude < -90.0 || rec.v_Latitude > 90.0) __builtin_trap();
    NmeaInputRecord in;
    Gnm05_48CopyNavData(&rec, &in);
    static char text[4096];
    const uint32_t n = GNM_GNSS_Encode_NMEA(sizeof(text), text, NMEA_MASK_ALL, &in);
    if (n >= sizeof(text) || strlen(text) != n) __builtin_trap();
    return 0;
}
