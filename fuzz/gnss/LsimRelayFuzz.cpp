// The data-connection, modem relay and codec entry points with arbitrary data and lengths, each
// followed by its handler on a message built the way the call builds it. No module runs, so what
// a call posts is refused and freed at once; the handlers must free every block they are given
// and relay only what fits (leaks and overreads show under the sanitizers).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lsim01main.h"
#include "lsim09dc.h"
#include "lsim09supl.h"
#include "lsim14cpex.h"
#include "lsim21ppdu.h"

namespace {

void Dc(uint32_t, uint32_t, void*) {}
void Codec(uint32_t event, uint32_t length, void* p_Data) {
    if (event == E_gnsPPDU_SESSION_START) {
        const GnsPpduSessionStart* s = static_cast<const GnsPpduSessionStart*>(p_Data);
        if (length != 40 || s->v_Handle != 1 || s->p_Pdu == nullptr) abort();
        volatile uint8_t last = s->p_Pdu[s->v_PduLength - 1];
        (void)last;
    } else if (event != E_gnsPPDU_SESSION_ABORT || length != 12) {
        abort();
    }
}
void Modem(uint32_t event, uint32_t length, void* p_Pdu, uint16_t pduLength) {
    if (event != 0 || length != 16 || p_Pdu == nullptr || pduLength == 0) abort();
    volatile uint8_t last = static_cast<const uint8_t*>(p_Pdu)[pduLength - 1];
    (void)last;
}

uint8_t* Copy(const uint8_t* data, size_t n) {
    uint8_t* p = static_cast<uint8_t*>(calloc(n != 0 ? n : 1, 1));
    if (p != nullptr && n != 0) memcpy(p, data, n);
    return p;
}

template <typename Msg>
void Handle(const AgpsFsmStateRow* (*handler)(AgpsFsmObject*), uint32_t id, Msg* p_Msg) {
    AgpsFsmObject obj{LSIM_MODULE_ID, id, p_Msg};
    handler(&obj);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) return 0;
    GNS_DcInitialize(Dc);
    GNS_EpdnInitialize(Dc);
    GNS_CpExInitialize(Modem);
    GNS_PpduInitialize(Codec);
    lsim05_00InitSupl();
    uint32_t words[3];
    memcpy(words, data, sizeof words);
    const uint8_t* body = data + 12;
    const size_t n = size - 12;
    // The length given with the data is never more than the data: a caller's length describes
    // its own buffer.
    const uint32_t length = n == 0 ? 0 : words[1] % (n + 1);

    GNS_DcLinkRsp(words[0], words[1], words[2]);
    GNS_EpdnLinkRsp(words[2], words[0], words[1]);
    GNS_DcSuplPdu(words[0], body, length);
    GNS_EpdnSuplPdu(words[0], body, length);
    GNS_DcSuplInit(body, length, uint8_t(words[2]));
    GNS_EpdnSuplInit(body, length, uint8_t(words[2]));
    GNS_CpExRrlpDataInd(body, length);
    GNS_PpduEncodedPdu(words[0] % 3, words[1] % 5, words[2] % 4, 0, words[0] >> 8,
                       GnsPpduPdu{uint16_t(length), body});
    GNS_PpduSessionEnd(words[0] % 3, words[1] % 4, words[2]);
    if (n >= 272) {
        const uint8_t* blocks[6] = {body, nullptr, body, body, nullptr, body};
        GNS_PpduDelivAsstInfo(words[0], blocks);
    }
    GnsCpExFtaPulse pulse{};
    memcpy(&pulse, body, n < sizeof pulse ? n : sizeof pulse);
    pulse.v_TimeType %= 3;
    GNS_CpExFtaPulseInd(pulse);

    {
        GnsLsimReceiveDataInd m{};
        m.v_SuplHandle = words[0];
        m.v_Length = length;
        m.p_Data = Copy(body, length);
        m.v_Epdn = uint8_t(words[2] & 1);
        Handle(lsim1_31ReceiveDataInd, GNS_LSIM_RECEIVE_DATA_IND, &m);
    }
    {
        GnsLsimSuplInitInd m{};
        m.v_Length = length;
        m.p_Data = Copy(body, length);
        Handle(lsim1_07HandleSuplInit, GNS_LSIM_SUPL_INIT_IND, &m);
    }
    {
        GnsLsimAdsDataInd m{};
        m.v_PduLength = uint16_t(length);
        m.p_Pdu = length != 0 ? Copy(body, length) : nullptr;
        m.v_PduType = uint8_t(words[2]);
        Handle(lsim14_04CpExPduIn, GNS_LSIM_ADS_DATA_IND, &m);
    }
    {
        GnsLsimPpduDeliveryInd m{};
        m.v_Handle = words[0] % 3;
        m.v_ContentType = words[1] % 5;
        m.v_SessionType = words[2] % 4;
        m.v_EncStatus = words[0] >> 8;
        m.v_PduSize = uint16_t(length);
        // The codec's call refuses an empty PDU; a length cut to 16 bits may be one.
        if (m.v_PduSize != 0) {
            m.p_Pdu = Copy(body, length);
            Handle(lsim21_11HandlePpduEncodedPdu, GNS_LSIM_PPDU_DELIVERY_IND, &m);
        }
    }
    {
        GnsLsimPpduSessionEndInd m{};
        m.v_Handle = words[0] % 3;
        m.v_SessionType = words[1] % 4;
        Handle(lsim21_12HandlePpduSessionEnd, GNS_LSIM_PPDU_SESSIONEND_IND, &m);
    }
    {
        GnsLsimPpduAsstInfoInd m{};
        for (uint32_t i = 0; i < 6; ++i)
            if ((words[1] >> i) & 1) m.a_Blocks[i] = Copy(body, n < 272 ? n : 272);
        Handle(lsim21_13HandlePpduAsstInfoList, GNS_LSIM_PPDU_ASSTINFO_IND, &m);
    }
    {
        GnsLsimAdsFtaPulseInd m{};
        m.pulse = pulse;
        Handle(lsim14_05HandleCpExFtaPulseInd, GNS_LSIM_ADS_FTA_PULSE_IND, &m);
    }
    return 0;
}
