// The assistance entry points and their handlers with arbitrary records and counts. Input: the
// item (byte 0), the source (byte 1), a count (byte 2), which optional blocks come along (byte
// 3), then the record's bytes. The entry point is called with the record (no LSIM runs, so what
// it would post is freed), then the item's handler with a message made of the same bytes as the
// entry point would have built it, counts unchecked. A module in GNM's place takes and frees the
// forwards.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "GnmSinkModule.h"
#include "lsim01gnsapi.h"
#include "lsim04asstmsg.h"

namespace {

using fuzzgnm::SpawnSink;

struct Input {
    const uint8_t* data;
    size_t size;

    // Fills a record with the next bytes (zero past the input's end).
    template <typename T>
    void fill(T* p_Rec, size_t count = 1) {
        const size_t want = sizeof(T) * count;
        const size_t n = size < want ? size : want;
        memset(static_cast<void*>(p_Rec), 0, want);
        memcpy(static_cast<void*>(p_Rec), data, n);
        data += n;
        size -= n;
    }
};

template <typename T>
T* Heap(Input& in, size_t count) {
    T* p = static_cast<T*>(calloc(count == 0 ? 1 : count, sizeof(T)));
    in.fill(p, count == 0 ? 1 : count);
    return p;
}

template <typename Msg>
void Handle(uint32_t msgId, Msg* p_Msg, const AgpsFsmStateRow* (*handler)(AgpsFsmObject*)) {
    AgpsFsmObject obj{LSIM_MODULE_ID, msgId, p_Msg};
    handler(&obj);
    lsim4_70FreeAsstBlocks(msgId, p_Msg);  // whatever a handler left
}

template <typename Msg>
Msg NewMsg(uint32_t source, uint8_t flag) {
    Msg msg{};
    msg.args = LsimAsstArgs{1, source, flag};
    return msg;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool k_Sink = SpawnSink();
    if (!k_Sink || size < 4) return 0;
    const uint8_t item = data[0] % 21;
    const uint32_t source = data[1] % 7;
    const uint8_t count = data[2];
    const uint8_t blocks = data[3];
    Input in{data + 4, size - 4};
    switch (item) {
        case 0: {
            GnsLsimUtcTimeInd msg{};
            msg.v_Source = source;
            in.fill(&msg.time);
            GNS_AsstUtcRefTime(source, &msg.time);
            Handle(GNS_LSIM_GNSS_UTCTIME_IND, &msg, lsim4_63HandleUtcRefTimeInd);
            break;
        }
        case 1: {
            GnsLsimGpsRefTimeInd msg = NewMsg<GnsLsimGpsRefTimeInd>(source, count);
            in.fill(&msg.time);
            NetworkTime nwt{};
            CellTime cell{};
            in.fill(&nwt);
            in.fill(&cell);
            msg.time.p_NetworkTime = (blocks & 1) ? &nwt : nullptr;
            msg.time.p_CellTime = (blocks & 2) ? &cell : nullptr;
            GNS_AsstGpsRefTime(1, source, &msg.time, count);
            msg.time.p_NetworkTime =
                (blocks & 1)
                    ? static_cast<NetworkTime*>(memcpy(malloc(sizeof nwt), &nwt, sizeof nwt))
                    : nullptr;
            msg.time.p_CellTime =
                (blocks & 2)
                    ? static_cast<CellTime*>(memcpy(malloc(sizeof cell), &cell, sizeof cell))
                    : nullptr;
            Handle(GNS_LSIM_GPS_REFTIME_IND, &msg, lsim4_44HandleGpsRefTimeInd);
            break;
        }
        case 2: {
            GnsLsimGnssRefTimeInd msg = NewMsg<GnsLsimGnssRefTimeInd>(source, 0);
            in.fill(&msg.v_GnssId);
            in.fill(&msg.time);
            msg.time.p_NetworkTime = (blocks & 1) ? Heap<NetworkTime>(in, 1) : nullptr;
            msg.time.p_CellTime = (blocks & 2) ? Heap<CellTime>(in, 1) : nullptr;
            GNS_AsstRefTime(1, source, msg.v_GnssId, &msg.time, 0);
            Handle(GNS_LSIM_GNSS_REFTIME_IND, &msg, lsim4_53HandleGnssRefTimeInd);
            break;
        }
        case 3: {
            GnsLsimGpsNavModelInd msg = NewMsg<GnsLsimGpsNavModelInd>(source, 0);
            msg.v_NumSv = count;
            msg.p_Elements = (blocks & 1) ? Heap<GpsEphElement>(in, count) : nullptr;
            GNS_AsstGpsNavModel(1, source, count, msg.p_Elements, 0);
            Handle(GNS_LSIM_GPS_NAVMODEL_IND, &msg, lsim4_41HandleGpsNavModelInd);
            break;
        }
        case 4: {
            GnsLsimGpsAlmanacInd msg = NewMsg<GnsLsimGpsAlmanacInd>(source, 0);
            msg.v_NumSv = count;
            msg.p_Elements = (blocks & 1) ? Heap<GpsAlmElement>(in, count) : nullptr;
            msg.p_GlobalHealth =
                (blocks & 2) ? Heap<uint8_t>(in, GPS_GLOBAL_HEALTH_BYTES) : nullptr;
            GNS_AsstGpsAlmanac(1, source, count, msg.p_Elements, msg.p_GlobalHealth, 0);
            Handle(GNS_LSIM_GPS_ALMANAC_IND, &msg, lsim4_43HandleGpsAlmInd);
            break;
        }
        case 5: {
            GnsLsimGnssNavModelInd msg = NewMsg<GnsLsimGnssNavModelInd>(source, 0);
            in.fill(&msg.v_GnssId);
            msg.model.v_NumSv = count;
            msg.model.v_NonBroadcast = blocks >> 4;
            msg.model.p_Elements = (blocks & 1) ? Heap<GnssEphElement>(in, count) : nullptr;
            GNS_AsstNavModel(1, source, msg.v_GnssId, &msg.model, 0);
            Handle(GNS_LSIM_GNSS_NAVMODEL_IND, &msg, lsim4_50HandleGnssNavModelInd);
            break;
        }
        case 6: {
            GnsLsimGnssAlmanacInd msg = NewMsg<GnsLsimGnssAlmanacInd>(source, 0);
            in.fill(&msg.v_GnssId);
            in.fill(&msg.almanac);
            msg.almanac.v_NumElements = count;
            msg.almanac.p_Elements = (blocks & 1) ? Heap<GnssAlmElement>(in, count) : nullptr;
            GNS_AsstAlmanac(1, source, msg.v_GnssId, &msg.almanac, 0);
            Handle(GNS_LSIM_GNSS_ALMANAC_IND, &msg, lsim4_52HandleGnssAlmInd);
            break;
        }
#define PLAIN_ITEM(n, Msg, field, id, call, handler) \
    case n: {                                        \
        Msg msg = NewMsg<Msg>(source, 0);            \
        in.fill(&msg.field);                         \
        call;                                        \
        Handle(id, &msg, handler);                   \
        break;                                       \
    }
            PLAIN_ITEM(7, GnsLsimGpsAcqAsstInd, acq, GNS_LSIM_GPS_ACQASST_IND,
                       GNS_AsstGpsAcqAsst(1, source, &msg.acq, 0), lsim4_42HandleGpsAcqAsstInd)
            PLAIN_ITEM(8, GnsLsimGpsRefPosInd, pos, GNS_LSIM_GPS_REFPOS_IND,
                       GNS_AsstGpsRefPos(1, source, &msg.pos, 0), lsim4_45HandleGpsRefPosInd)
            PLAIN_ITEM(9, GnsLsimIonoModelInd, model, GNS_LSIM_GPS_IONOMODEL_IND,
                       GNS_AsstGpsIonoModel(1, source, &msg.model, 0),
                       lsim4_46HandleGpsIonoModelInd)
            PLAIN_ITEM(10, GnsLsimGpsUtcModelInd, model, GNS_LSIM_GPS_UTCMODEL_IND,
                       GNS_AsstGpsUtcModel(1, source, &msg.model, 0), lsim4_47HandleGpsUtcModelInd)
            PLAIN_ITEM(11, GnsLsimGpsRtiInd, list, GNS_LSIM_GPS_BADSVLIST_IND,
                       GNS_AsstGpsRti(1, source, &msg.list, 0), lsim4_49HandleGpsRtiInd)
            PLAIN_ITEM(12, GnsLsimTimeModelInd, list, GNS_LSIM_GNSS_TIMEMODEL_IND,
                       GNS_AsstTimeModel(1, source, &msg.list, 0), lsim4_61HandleGnssTimeModelInd)
            PLAIN_ITEM(13, GnsLsimGnssRtiInd, list, GNS_LSIM_GNSS_BADSVLIST_IND,
                       GNS_AsstRti(1, source, &msg.list, 0), lsim4_55HandleGnssRtiInd)
            PLAIN_ITEM(14, GnsLsimGnssAcqAsstInd, acq, GNS_LSIM_GNSS_ACQASST_IND,
                       GNS_AsstAcqAsst(1, source, &msg.acq, 0), lsim4_51HandleGnssAcqAsstInd)
            PLAIN_ITEM(15, GnsLsimGnssRefPosInd, pos, GNS_LSIM_GNSS_REFPOS_IND,
                       GNS_AsstRefPos(1, source, &msg.pos, 0), lsim4_54HandleGnssRefPosInd)
            PLAIN_ITEM(16, GnsLsimGlonChanNumInd, list, GNS_LSIM_GLON_CHANNUM_IND,
                       GNS_AsstGloChanNum(1, source, &msg.list, 0), lsim4_56HandleGlonChanNumInd)
            PLAIN_ITEM(17, GnsLsimBdsUtcModelInd, model, GNS_LSIM_BDS_UTCMODEL_IND,
                       GNS_AsstBdsUtcModel(1, source, &msg.model, 0), lsim4_64HandleBdsUtcModelInd)
            PLAIN_ITEM(18, GnsLsimIonoModelInd, model, GNS_LSIM_BDS_IONOMODEL_IND,
                       GNS_AsstBdsIonoModel(1, source, &msg.model, 0),
                       lsim4_65HandleBdsIonoModelInd)
            PLAIN_ITEM(19, GnsLsimBdsGridModelInd, model, GNS_LSIM_BDS_GRIDMODEL_IND,
                       GNS_AsstBdsGridModel(1, source, &msg.model, 0),
                       lsim4_66HandleBdsGridModelInd)
#undef PLAIN_ITEM
        default: {
            GnsLsimSvrErrInd msg = NewMsg<GnsLsimSvrErrInd>(source, 0);
            in.fill(&msg.v_Cause);
            GNS_AsstServerError(1, source, msg.v_Cause, 0);
            Handle(GNS_LSIM_SVR_ERR_IND, &msg, lsim4_60HandleServerErrInd);
            break;
        }
    }
    return 0;
}
