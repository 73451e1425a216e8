// Notification requests with arbitrary 264-byte contents through the control-plane call and the
// handler, followed by arbitrary answers, time-outs, aborts and LSIM's stop; every record the
// user gets is checked for its clipped lengths, and every answer to the network is 0 or 1.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lsim01main.h"
#include "lsim04cp.h"
#include "lsim05notif.h"
#include "lsim11sessions.h"
#include "lsim12timers.h"

namespace {

void User(const uint8_t* p_Record) {
    if (p_Record[308] > 65 || p_Record[309] > 64 || p_Record[310] > 65) abort();
    uint32_t kind;
    memcpy(&kind, p_Record, 4);
    if (kind != 1 && kind != 2) abort();
}

void Network(uint32_t event, uint32_t length, void* p_Data) {
    uint32_t answer;
    memcpy(&answer, static_cast<uint8_t*>(p_Data) + 4, 4);
    if (event != E_gnsCP_NOTIFY_RSP || length != 8 || answer > 1) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GNS_CpInitialize(Network);
    GNS_NotificationInitialize(User);
    lsim11_01InitSessionMgmt();
    lsim12_00TimersInit();
    lsim05_01InitNotifSessions();
    // Each round: one request of 264 bytes (short at the end), an origin, then an action.
    while (size > 0) {
        LsimLocNotifyReq m{};
        const size_t n = size < LSIM_NOTIF_REQ_BYTES ? size : LSIM_NOTIF_REQ_BYTES;
        memcpy(m.a_Request, data, n);
        data += n;
        size -= n;
        GNS_CpNotifReq(1, m.a_Request);
        uint8_t ctl[3] = {};
        const size_t k = size < sizeof ctl ? size : sizeof ctl;
        memcpy(ctl, data, k);
        data += k;
        size -= k;
        memcpy(&m.v_NativeId, m.a_Request + 8, 4);
        memcpy(&m.v_TimeoutMs, m.a_Request + 260, 4);
        m.v_Origin = ctl[0] % 3;
        AgpsFsmObject obj{LSIM_MODULE_ID, LSIM_LOC_NOTIFY_REQ, &m};
        lsim05_02NotfiyReq(&obj);
        const uint32_t slot = ctl[2] % 8;
        switch (ctl[1] % 4) {
            case 0: {
                GnsLsimNotifUserAns a{};
                a.v_Answer = ctl[1] >> 2;
                a.v_Handle = slot;
                AgpsFsmObject ao{LSIM_MODULE_ID, GNS_LSIM_NOTIF_USER_ANS, &a};
                lsim05_04HandleUserAnswer(&ao);
                break;
            }
            case 1:
                lsim05_07NotificationExpired(slot);
                lsim12_02StopTimer(int32_t(slot), LSIM_NOTIF_TIMER_SOURCE);
                break;
            case 2: {
                LsimLocNotifyAbortInd a{};
                a.v_NativeId = m.v_NativeId;
                AgpsFsmObject ao{LSIM_MODULE_ID, LSIM_LOC_NOTIFY_ABORT_IND, &a};
                lsim05_06NotifyAbortInd(&ao);
                break;
            }
            default:
                break;
        }
        if (vg_LSIM_Notification_Count > LSIM_NUM_NOTIF_SLOTS) abort();
    }
    lsim05_10DeInitNotifSessions();
    if (vg_LSIM_Notification_Count != 0) abort();
    return 0;
}
