#pragma once
// A stand-in LSIM module (0x83) that keeps a copy of every configuration record, every
// assistance answer, aid request or MO start GNM sends it, and of every other message (id and the
// payload of the record its id names), and frees the nested blocks, as LSIM does. Spawn it before
// GNM, so that GNM, stopped first, has posted everything before this module stops.
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "AgpsFsm.h"
#include "GnmLsimInterface.h"
#include "GnmNestedBuffers.h"

namespace gnmtest {

// An assistance answer or aid request as LSIM received it, its blocks copied.
struct AidMsg {
    uint32_t msgId = 0;
    uint32_t sessionId = 0;   // GNM_LSIM_POSN_GNSS_AID_REQ_IND
    uint8_t required = 0;     // LSIM_GNM_AID_STATUS_CNF
    int32_t requestId = 0;    // LSIM_GNM_AID_STATUS_CNF
    uint8_t posIncluded = 0;  // LSIM_GNM_AID_STATUS_CNF
    bool hasFlags = false;
    std::array<uint8_t, AID_REQ_NUM_FLAGS> flags{};
    // GPS, GLONASS, QZSS, SBAS, BeiDou, as the request orders them; present[i] when given.
    std::array<bool, 5> present{};
    std::array<GnssAidRequest, 5> blocks{};
};

class LsimCapture {
public:
    LsimCapture() {
        Clear();
        static const AgpsFsmStateRow rows[] = {
            {AGPS_FSM_END_ROW_ID, nullptr, 0u},
            {AGPS_FSM_DEFAULT_ROW_ID, &LsimCapture::Take, 0u},
        };
        const AgpsFsmEntry table[] = {
            {0xAE, GNM_LSIM_MODULE_ID, rows, nullptr, nullptr, 22, {nullptr, nullptr}},
            {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
        };
        m_spawned = AgpsSpawnFsm(table) == 1;
    }
    bool spawned() const { return m_spawned; }

    static std::vector<GnmLsimUserCfg> Users() {
        std::lock_guard<std::mutex> lock(Mutex());
        return Store().users;
    }
    static std::vector<GnmLsimPltfmCfg> Platforms() {
        std::lock_guard<std::mutex> lock(Mutex());
        return Store().platforms;
    }
    // Messages that carried both records or neither.
    static int Malformed() {
        std::lock_guard<std::mutex> lock(Mutex());
        return Store().malformed;
    }
    static std::vector<AidMsg> Aids() {
        std::lock_guard<std::mutex> lock(Mutex());
        return Store().aids;
    }
    // A triggered start request as LSIM received it, its blocks copied (one area).
    struct TrigStart {
        uint32_t sessionId = 0;
        bool periodic = false, areaEvent = false, texts = false;
        TriggerPeriodicParams period{};
        TriggerAreaEventParams event{};  // its area pointer cleared
        TriggerTargetArea area{};        // its point pointer cleared
        std::vector<TriggerAreaPoint> points;
        uint8_t numParties = 0;
        std::array<bool, GNM_LSIM_MAX_THIRD_PARTIES> partyPresent{};
        std::array<GnmLsimThirdParty, GNM_LSIM_MAX_THIRD_PARTIES> parties{};
    };
    static std::vector<TrigStart> TrigStarts() {
        std::lock_guard<std::mutex> lock(Mutex());
        return Store().trigStarts;
    }
    // The assistance requests of the MO starts (their other fields are in Messages()).
    static std::vector<AidMsg> MoStarts() {
        std::lock_guard<std::mutex> lock(Mutex());
        return Store().moStarts;
    }
    static void Clear() {
        std::lock_guard<std::mutex> lock(Mutex());
        Store() = Records();
    }

    // A message other than the configuration, with the bytes of its payload after the header.
    struct Message {
        uint32_t id;
        std::vector<uint8_t> payload;
        template <typename T>
        T as() const {
            T t{};
            memcpy(&t, payload.data(), payload.size() < sizeof t ? payload.size() : sizeof t);
            return t;
        }
    };
    // The messages taken so far of one id (0: all).
    static std::vector<Message> Messages(uint32_t id = 0) {
        std::lock_guard<std::mutex> lock(Mutex());
        std::vector<Message> out;
        for (const Message& m : Store().messages)
            if (id == 0 || m.id == id) out.push_back(m);
        return out;
    }
    // Posts a message to GNM (module 0x80) as LSIM sends it; the post fills the header.
    template <typename Msg>
    static bool ToGnm(uint32_t msgId, const Msg& m) {
        Msg* p = static_cast<Msg*>(calloc(1, sizeof(Msg)));
        if (p == nullptr) return false;
        *p = m;
        return AgpsSendFsmMsg(GNM_LSIM_MODULE_ID, 0x80u, msgId, p) == 1;
    }
    // Returns once every message posted to this module before the call has been taken.
    static bool Drain() {
        size_t before;
        {
            std::lock_guard<std::mutex> lock(Mutex());
            before = Store().markers;
        }
        void* p = calloc(1, sizeof(AgpsFsmMsgHdr));
        if (AgpsSendFsmMsg(GNM_LSIM_MODULE_ID, GNM_LSIM_MODULE_ID, kMarker, p) != 1) return false;
        std::unique_lock<std::mutex> lock(Mutex());
        return Cv().wait_for(lock, std::chrono::seconds(30),
                             [&] { return Store().markers > before; });
    }

private:
    // Posted by Drain only; not an id of the interface.
    static constexpr uint32_t kMarker = 0x83FE03u;
    struct Records {
        std::vector<GnmLsimUserCfg> users;
        std::vector<GnmLsimPltfmCfg> platforms;
        std::vector<AidMsg> aids;
        std::vector<AidMsg> moStarts;
        int malformed = 0;
        std::vector<Message> messages;
        size_t markers = 0;
        std::vector<TrigStart> trigStarts;
    };
    static std::condition_variable& Cv() {
        static std::condition_variable cv;
        return cv;
    }
    // Payload bytes after the header of the messages GNM sends for network sessions.
    static size_t PayloadSize(uint32_t id) {
        switch (id) {
            case LSIM_GNM_POSN_START_MSA_GNSS_CNF:
            case LSIM_GNM_POSN_START_MSB_GNSS_CNF:
                return sizeof(GnmLsimStartCnf) - sizeof(AgpsFsmMsgHdr);
            case LSIM_GNM_POSN_ABORT_CNF:
                return sizeof(GnmLsimSessionMsg) - sizeof(AgpsFsmMsgHdr);
            case GNM_LSIM_POSN_GNSS_POS_IND:
                return sizeof(GnmLsimGnssPosInd) - sizeof(AgpsFsmMsgHdr);
            case GNM_LSIM_POSN_GNSS_MSR_RESULT_IND:
                return sizeof(GnmLsimMsrResultInd) - sizeof(AgpsFsmMsgHdr);
            case GNM_LSIM_UNSOL_POS_UPDT_IND:
                return sizeof(GnmLsimUnsolPosInd) - sizeof(AgpsFsmMsgHdr);
            case GNM_LSIM_CLOCK_CAL_REQ:
                return sizeof(GnmLsimClockCalReq) - sizeof(AgpsFsmMsgHdr);
            case GNM_LSIM_TRIGGERED_STOP_REQ:
            case GNM_LSIM_CHECK_AREA_EVENT_REQ:
                return sizeof(GnmLsimTrigSessionMsg) - sizeof(AgpsFsmMsgHdr);
            case GNM_LSIM_TRIGGER_REPORT_IND:
                return sizeof(GnmLsimTrigReportInd) - sizeof(AgpsFsmMsgHdr);
            case GNM_LSIM_TRIGGER_IND:
                return sizeof(GnmLsimTriggerInd) - sizeof(AgpsFsmMsgHdr);
            case GNM_LSIM_MO_START_REQ:
                return sizeof(GnmLsimMoStartReq) - sizeof(AgpsFsmMsgHdr);
            case GNM_LSIM_MO_STOP_IND:
                return sizeof(GnmLsimSessionMsg) - sizeof(AgpsFsmMsgHdr);
            case GNM_LSIM_RETRIVE_TPLOC_REQ:
                return sizeof(GnmLsimTplocReq) - sizeof(AgpsFsmMsgHdr);
            default:
                return 0;
        }
    }
    static Records& Store() {
        static Records r;
        return r;
    }
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static void Copy(const AidRequest& r, AidMsg& m) {
        if (r.p_Flags != nullptr) {
            m.hasFlags = true;
            memcpy(m.flags.data(), r.p_Flags, AID_REQ_NUM_FLAGS);
        }
        const GnssAidRequest* b[5] = {r.p_Gps, r.p_Glonass, r.p_Qzss, r.p_Sbas, r.p_Beidou};
        for (size_t i = 0; i < 5; ++i) {
            m.present[i] = b[i] != nullptr;
            if (b[i] != nullptr) m.blocks[i] = *b[i];
        }
    }
    static bool TakeAid(uint32_t msgId, void* p_Payload) {
        AidMsg m;
        m.msgId = msgId;
        if (msgId == LSIM_GNM_AID_STATUS_CNF) {
            const LsimGnmAidStatusCnf* c = static_cast<const LsimGnmAidStatusCnf*>(p_Payload);
            Copy(c->aidReq, m);
            m.required = c->v_AsstRequired;
            m.requestId = c->v_RequestId;
            m.posIncluded = c->v_PosIncluded;
        } else if (msgId == GNM_LSIM_POSN_GNSS_AID_REQ_IND) {
            const GnmLsimGnssAidReqInd* c = static_cast<const GnmLsimGnssAidReqInd*>(p_Payload);
            Copy(c->aidReq, m);
            m.sessionId = c->v_SessionId;
        } else if (msgId == GNM_LSIM_EXT_AID_REQ_IND) {
            Copy(static_cast<const GnmLsimExtAidReqInd*>(p_Payload)->aidReq, m);
        } else if (msgId == GNM_LSIM_MO_START_REQ) {
            // Its other fields are kept with the messages.
            const GnmLsimMoStartReq* c = static_cast<const GnmLsimMoStartReq*>(p_Payload);
            Copy(c->aidReq, m);
            m.sessionId = c->v_SessionId;
        } else {
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(Mutex());
            (msgId == GNM_LSIM_MO_START_REQ ? Store().moStarts : Store().aids).push_back(m);
        }
        GnmLsim_FreeNestedBlocks(msgId, p_Payload);
        return true;
    }
    static TrigStart CopyTrigStart(const GnmLsimTrigStartReq& r) {
        TrigStart t;
        t.sessionId = r.v_SessionId;
        t.texts = r.p_Texts != nullptr;
        t.numParties = r.v_NumThirdParties;
        for (size_t i = 0; i < GNM_LSIM_MAX_THIRD_PARTIES; ++i) {
            t.partyPresent[i] = r.a_ThirdParties[i] != nullptr;
            if (r.a_ThirdParties[i] != nullptr) t.parties[i] = *r.a_ThirdParties[i];
        }
        if (r.p_Periodic != nullptr) {
            t.periodic = true;
            t.period = *r.p_Periodic;
        }
        if (r.p_AreaEvent != nullptr) {
            t.areaEvent = true;
            t.event = *r.p_AreaEvent;
            t.event.p_Areas = nullptr;
            if (r.p_AreaEvent->p_Areas != nullptr && r.p_AreaEvent->v_NumAreas > 0) {
                t.area = r.p_AreaEvent->p_Areas[0];
                if (t.area.v_Shape == TRIGGER_AREA_POLYGON) {
                    const TriggerAreaPoint* p = t.area.u.polygon.p_Points;
                    if (p != nullptr) t.points.assign(p, p + t.area.u.polygon.v_NumPoints);
                    t.area.u.polygon.p_Points = nullptr;
                }
            }
        }
        return t;
    }
    // The message's id and payload bytes (a marker only counted).
    static void Keep(const AgpsFsmObject* p_Obj) {
        const uint8_t* body = static_cast<const uint8_t*>(p_Obj->p_MsgData) + sizeof(AgpsFsmMsgHdr);
        {
            std::lock_guard<std::mutex> lock(Mutex());
            if (p_Obj->msgId == kMarker)
                ++Store().markers;
            else
                Store().messages.push_back(
                    {p_Obj->msgId, std::vector<uint8_t>(body, body + PayloadSize(p_Obj->msgId))});
        }
        Cv().notify_all();
    }
    static const AgpsFsmStateRow* Take(AgpsFsmObject* p_Obj) {
        if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
        if (p_Obj->msgId == GNM_LSIM_MO_START_REQ) Keep(p_Obj);
        if (TakeAid(p_Obj->msgId, p_Obj->p_MsgData)) return nullptr;
        if (p_Obj->msgId != GNM_LSIM_LSIM_CONFIG_IND) {
            if (p_Obj->msgId == GNM_LSIM_TRIGGERED_START_REQ) {
                std::lock_guard<std::mutex> lock(Mutex());
                Store().trigStarts.push_back(
                    CopyTrigStart(*static_cast<const GnmLsimTrigStartReq*>(p_Obj->p_MsgData)));
            }
            Keep(p_Obj);
            Gnm01_FreeNestedBuffers(p_Obj->msgId, p_Obj->p_MsgData);
            return nullptr;
        }
        GnmLsimConfigInd* msg = static_cast<GnmLsimConfigInd*>(p_Obj->p_MsgData);
        {
            std::lock_guard<std::mutex> lock(Mutex());
            if ((msg->p_UserCfg == nullptr) == (msg->p_PltfmCfg == nullptr)) ++Store().malformed;
            if (msg->p_UserCfg != nullptr) Store().users.push_back(*msg->p_UserCfg);
            if (msg->p_PltfmCfg != nullptr) Store().platforms.push_back(*msg->p_PltfmCfg);
        }
        free(msg->p_UserCfg);
        free(msg->p_PltfmCfg);
        msg->p_UserCfg = nullptr;
        msg->p_PltfmCfg = nullptr;
        return nullptr;
    }

    bool m_spawned = false;
};

}  // namespace gnmtest
