// Fine-time pulse confirmations against arbitrary stored cell times. Input: a store selector
// (byte 0: measured cell time, network time or SIB16 frame; bit 2 a GPS, else a GNSS reference
// time), the 24-byte cell-time block, the 32-byte network time, then rounds of a 28-byte
// confirmation, a SIM id and a 4-byte tick. Each round asks for a pulse and confirms it, through
// the client-side checks and, unchecked, through the handler. A module in GNM's place takes
// the indications.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "GnmSinkModule.h"
#include "lsim01main.h"
#include "lsim02asstdlv.h"
#include "lsim07fta.h"

namespace {

using fuzzgnm::SpawnSink;

void FtaClient(uint32_t, uint32_t length, void*) {
    if (length != sizeof(GnsFtaPulseReq)) abort();
}

uint32_t g_Tick = 0;
uint32_t Tick() {
    return g_Tick;
}

constexpr size_t k_Head = 1 + sizeof(CellTime) + sizeof(NetworkTime);
constexpr size_t k_Round = sizeof(GnsFtaPulseCnf) + 1 + 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool spawned = SpawnSink();
    (void)spawned;
    if (size < k_Head) return 0;
    vg_GnsFtaCallback.store(FtaClient);
    g_LsimClockTicks.store(Tick);
    lsim7_08FtaClearInfo();
    vg_FtaPulseReqOngoing = 0;
    vg_LastPulseCnfOsTime = 0;
    vg_FtaPulseReqOsTime = 0;

    const uint8_t store = data[0];
    CellTime cell;
    NetworkTime nwt;
    memcpy(&cell, data + 1, sizeof cell);
    memcpy(&nwt, data + 1 + sizeof cell, sizeof nwt);
    const uint16_t frame = uint16_t(cell.v_Type);
    data += k_Head;
    size -= k_Head;

    while (size >= k_Round) {
        GnsLsimFtaPulseCnf m{};
        memcpy(&m.cnf, data, sizeof m.cnf);
        m.v_SimId = data[sizeof m.cnf];
        memcpy(&g_Tick, data + sizeof m.cnf + 1, 4);
        data += k_Round;
        size -= k_Round;

        if ((store & 4u) != 0) {
            GpsRefTime t{};
            t.v_Tow = m.cnf.v_TriggerSource;
            lsim7_09FtaUpdateGpsRefTime(&t);
        } else {
            GnssRefTime t{};
            lsim7_15FtaUpdateGnssRefTime(&t, m.cnf.v_CellTimeType);
        }
        switch (store % 3) {
            case 0:
                lsim7_04FtaStoreCelltime(&cell, nullptr, nullptr);
                break;
            case 1:
                lsim7_04FtaStoreCelltime(nullptr, &nwt, nullptr);
                break;
            default:
                lsim7_04FtaStoreCelltime(nullptr, nullptr, &frame);
                break;
        }
        lsim7_01HandleFtaPulseReq(m.cnf.v_TriggerSource % 5, m.v_SimId);
        GNS_FtaPulseCnf(&m.cnf, m.v_SimId);
        AgpsFsmObject obj{LSIM_MODULE_ID, GNS_LSIM_FTA_PULSE_CNF, &m};
        lsim7_20HandleFtaPulseCnf(&obj);
        lsim7_05FtaComputeDelta(m.cnf);
    }
    vg_GnsFtaCallback.store(nullptr);
    return 0;
}
