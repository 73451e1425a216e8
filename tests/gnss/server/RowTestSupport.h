#pragma once
// Shared by the row and callback tests: a client that asks and reads its answers, payloads
// written field by field at their offsets, and services started through the dispatcher.
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>

#include "ServerFixture.h"
#include "gnm03HwStatus.h"
#include "gnm06TestMode.h"
#include "gnm30HostCap.h"
#include "gnssServer05SendToClient.h"

namespace gnsstest {

// Little-endian fields at their offsets; bytes between them are 0xEE so that a field read from
// the wrong place shows.
struct Field {
    size_t offset;
    size_t width;
    uint32_t value;
};
inline Bytes Layout(size_t size, std::initializer_list<Field> fields) {
    Bytes b(size, 0xEE);
    for (const Field& f : fields)
        for (size_t i = 0; i < f.width; ++i) b[f.offset + i] = uint8_t(f.value >> (8 * i));
    return b;
}

inline uint32_t U32At(const Bytes& b, size_t offset) {
    uint32_t v = 0;
    memcpy(&v, b.data() + offset, 4);
    return v;
}

// What the stand-in GNM module (0x80) received: the requests that GNM's own test-mode and host
// capability functions post.
struct GnmPost {
    uint32_t msgId;
    uint32_t handle;
    void* callback;
    Bytes frame;  // GNM_SEND_ZX_MES
};

class StandInGnm {
public:
    static StandInGnm& Get() {
        static StandInGnm g;
        return g;
    }
    void reset() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posts.clear();
    }
    std::vector<GnmPost> posts() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_posts;
    }
    // Waits until count posts of that id have arrived; they are returned.
    std::vector<GnmPost> wait(uint32_t msgId, size_t count, unsigned ms = 2000) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            std::vector<GnmPost> out;
            for (const GnmPost& p : posts())
                if (p.msgId == msgId) out.push_back(p);
            if (out.size() >= count || std::chrono::steady_clock::now() > until) return out;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    static const AgpsFsmStateRow* Handler(AgpsFsmObject* p_Obj) {
        GnmPost post{p_Obj->msgId, 0, nullptr, {}};
        if (p_Obj->msgId == GNM_HW_INIT_STATUS_REQ) {
            const auto* m = static_cast<const GnmHwInitStatusReq*>(p_Obj->p_MsgData);
            post.handle = m->u32_Handle;
            post.callback = reinterpret_cast<void*>(m->p_Callback);
        } else if (p_Obj->msgId == GNM_HOST_CAPABILITY_IND) {
            const auto* m = static_cast<const GnmHostCapReq*>(p_Obj->p_MsgData);
            post.handle = m->u32_Handle;
            post.callback = reinterpret_cast<void*>(m->p_Callback);
        } else if (p_Obj->msgId == GNM_SEND_ZX_MES) {
            auto* m = static_cast<GnmSendZxMes*>(p_Obj->p_MsgData);
            post.frame.assign(m->p_Frame, m->p_Frame + m->u16_Length);
            free(m->p_Frame);
        }
        std::lock_guard<std::mutex> lock(Get().m_mutex);
        Get().m_posts.push_back(post);
        return nullptr;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<GnmPost> m_posts;
};

inline const AgpsFsmStateRow* StandInGnmHandler(AgpsFsmObject* p_Obj) {
    return StandInGnm::Handler(p_Obj);
}
inline const AgpsFsmStateRow a_StandInGnmState[] = {
    {AGPS_FSM_END_ROW_ID, nullptr, 0},
    {AGPS_FSM_DEFAULT_ROW_ID, StandInGnmHandler, 0},
};

class RowTest : public ServerTest {
protected:
    // The transmitter and the stand-in GNM module.
    void SetUp() override {
        FakeGnm::Get().reset();
        StandInGnm::Get().reset();
        GnssServer03_00InitClientDB();
        static const AgpsFsmEntry table[] = {
            {0xAEu,
             GNSS_SERVER_TX_MODULE_ID,
             a_ServerTxInitState,
             gnssServer00_00TxInit,
             gnssServer00_01TxDeInit,
             22u,
             {nullptr, nullptr}},
            {0xAEu, 0x80u, a_StandInGnmState, nullptr, nullptr, 22u, {nullptr, nullptr}},
            {0xAEu, 0u, nullptr, nullptr, nullptr, 22u, {nullptr, nullptr}},
        };
        ASSERT_EQ(AgpsSpawnFsm(table), 1);
        m_spawned = true;
    }

    // Starts a service under the request id and gives its GNM handle.
    uint32_t Start(const Pair& p, uint32_t requestId) {
        EXPECT_EQ(Ask(p, 0, requestId), 0u);
        return GnssServer03_05FindRequestHandle(p.serverFd, requestId);
    }
    uint32_t Register(const Pair& p, uint32_t capability, uint32_t services = 0) {
        return Ask(p, 61, 1, Layout(112, {{0, 4, capability}, {4, 4, services}}));
    }
    // Whatever was posted to the client before now has arrived once this marker frame does; the
    // frames before it are returned.
    std::vector<Frame> FramesBeforeMarker(const Pair& p) {
        const uint32_t marker = 0x5EA1;
        gnssServer05_01SendToClient(59, &marker, 4, p.serverFd, p.connection, marker);
        std::vector<Frame> out;
        for (;;) {
            auto f = p.client->read();
            if (!f) {
                ADD_FAILURE() << "marker frame missing";
                return out;
            }
            if (f->command == 59 && f->requestId == marker) return out;
            out.push_back(*f);
        }
    }
};

}  // namespace gnsstest
