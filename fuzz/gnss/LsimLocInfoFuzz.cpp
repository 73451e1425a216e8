// Network positioning requests with arbitrary contents: the checks on the caller's thread, the
// session start on LSIM's thread, and GNM's replies and aid requests for the slot it got, with
// the events the control-plane client receives checked for their sizes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lsim01main.h"
#include "lsim02asstdlv.h"
#include "lsim04cp.h"
#include "lsim04posn.h"
#include "lsim11sessions.h"
#include "lsim13config.h"

namespace {

void Client(uint32_t event, uint32_t length, void* p_Data) {
    const uint32_t expected[] = {
        4, 8, 0, 16, sizeof(GnssMeasurementResult), sizeof(GnssPositionResult), sizeof(AidRequest)};
    if (event > 6 || length != expected[event] || p_Data == nullptr) abort();
    // The whole block is readable.
    volatile uint8_t last = static_cast<uint8_t*>(p_Data)[LSIM_EVENT_BLOCK_SIZE - 1];
    (void)last;
}

uint32_t Now() {
    return 123456u;
}

struct Input {
    const uint8_t* p;
    size_t n;
    template <typename T>
    T take() {
        T t{};
        const size_t k = n < sizeof t ? n : sizeof t;
        memcpy(&t, p, k);
        p += k;
        n -= k;
        return t;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    GNS_CpInitialize(Client);
    g_LsimClockTicks.store(Now);
    lsim11_01InitSessionMgmt();
    lsim11_21ClearAsstReqTime();
    lsim13_11InitAidReqMasks();
    g_LsimUserConfig.u32_Capabilities = in.take<uint32_t>();
    const LocInfoRequest req = in.take<LocInfoRequest>();
    const uint8_t source = in.take<uint8_t>();
    const uint8_t emergency = in.take<uint8_t>();
    const uint32_t nativeId = in.take<uint32_t>();
    lsim4_38SendLocInfoReq(nativeId, &req, source, emergency);
    lsim4_32LocInfoReqInd(int32_t(nativeId), &req, source, emergency);

    // GNM's replies, each for an arbitrary session id.
    while (in.n > 0) {
        const uint8_t what = in.take<uint8_t>() % 6;
        const uint32_t session = in.take<uint8_t>() % 12;
        switch (what) {
            case 0: {
                GnmLsimStartCnf cnf{};
                cnf.v_SessionId = session;
                cnf.v_Status = in.take<uint32_t>();
                AgpsFsmObject obj{LSIM_MODULE_ID, LSIM_GNM_POSN_START_MSB_GNSS_CNF, &cnf};
                lsim2_16HandleGnssMsBasedCnf(&obj);
                break;
            }
            case 1: {
                GnmLsimGnssPosInd* m = static_cast<GnmLsimGnssPosInd*>(calloc(1, sizeof *m));
                m->result = in.take<GnssPositionResult>();
                m->v_SessionId = session;
                AgpsFsmObject obj{LSIM_MODULE_ID, GNM_LSIM_POSN_GNSS_POS_IND, m};
                lsim2_13HandleGnssPosInd(&obj);
                free(m);
                break;
            }
            case 2: {
                GnmLsimMsrResultInd* m = static_cast<GnmLsimMsrResultInd*>(calloc(1, sizeof *m));
                m->result.v_FinalReport = in.take<uint8_t>();
                m->result.v_NumGpsMeas = in.take<uint8_t>();
                m->v_SessionId = session;
                AgpsFsmObject obj{LSIM_MODULE_ID, GNM_LSIM_POSN_GNSS_MSR_RESULT_IND, m};
                lsim2_12HandleGnssMsrResultInd(&obj);
                free(m);
                break;
            }
            case 3: {
                GnmLsimGnssAidReqInd m{};
                m.v_SessionId = session;
                const uint8_t present = in.take<uint8_t>();
                if (present & 1) {
                    m.aidReq.p_Flags = static_cast<uint8_t*>(malloc(AID_REQ_NUM_FLAGS));
                    for (uint32_t i = 0; i < AID_REQ_NUM_FLAGS; ++i)
                        m.aidReq.p_Flags[i] = in.take<uint8_t>();
                }
                GnssAidRequest** records[] = {&m.aidReq.p_Gps, &m.aidReq.p_Glonass,
                                              &m.aidReq.p_Qzss, &m.aidReq.p_Sbas,
                                              &m.aidReq.p_Beidou};
                for (uint32_t i = 0; i < 5; ++i) {
                    if ((present & (2u << i)) == 0) continue;
                    *records[i] = static_cast<GnssAidRequest*>(malloc(sizeof(GnssAidRequest)));
                    **records[i] = in.take<GnssAidRequest>();
                }
                lsim02_29UpdateAsstBitmask(1u << (in.take<uint8_t>() % 7), in.take<uint16_t>());
                lsim11_21ClearAsstReqTime();
                AgpsFsmObject obj{LSIM_MODULE_ID, GNM_LSIM_POSN_GNSS_AID_REQ_IND, &m};
                lsim2_14HandleGnssAidRequInd(&obj);
                if (m.aidReq.p_Flags != nullptr || m.aidReq.p_Gps != nullptr) abort();
                break;
            }
            case 4: {
                GnmLsimSessionMsg m{};
                m.v_SessionId = session;
                AgpsFsmObject obj{LSIM_MODULE_ID, LSIM_GNM_POSN_ABORT_CNF, &m};
                lsim2_04HandleGnssAbortCnf(&obj);
                break;
            }
            default:
                lsim4_14AbortInd(int32_t(nativeId), in.take<uint8_t>());
                lsim1_40CloseCpNiSessions(in.take<uint8_t>());
                break;
        }
    }
    memset(&g_lsimAsstDelivered, 0, sizeof g_lsimAsstDelivered);
    return 0;
}
