// Ring buffer channels: layout, a model run against a plain queue (wrap included), the callback's
// arguments, refusals that write or read nothing, and concurrent writers.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <thread>
#include <vector>

#include "tmBufMgt.h"

namespace {

struct CbCall {
    uint8_t source;
    uint16_t length;
    uint16_t writePos;
    tmBufMgtStruct* ring;
};

std::vector<CbCall> g_Calls;  // appended inside the ring lock only

void RecordCb(uint8_t source, uint16_t length, uint16_t writePos, tmBufMgtStruct* ring) {
    g_Calls.push_back({source, length, writePos, ring});
}

class TmBufMgtTest : public ::testing::Test {
protected:
    void SetUp() override {
        tmBufMgt_Init();
        g_Calls.clear();
        for (uint8_t r = 0; r < TMBUF_NUM_RINGS; ++r) ASSERT_EQ(0, tmBufMgt_RegCb(r, RecordCb));
    }
    void TearDown() override {
        for (uint8_t r = 0; r < TMBUF_NUM_RINGS; ++r) tmBufMgt_RegCb(r, nullptr);
    }
    static uint16_t Free(uint8_t ring) {
        uint16_t room = 0xFFFF;
        EXPECT_EQ(0, tmBufMgt_GetBufAvSpace(ring, &room));
        return room;
    }
};

TEST_F(TmBufMgtTest, LaysOutThreeRingsWithAGuardWordBeforeEach) {
    const uint32_t starts[] = {1, 7682, 15363};
    for (uint32_t r = 0; r < TMBUF_NUM_RINGS; ++r) {
        EXPECT_EQ(TMBUF_GUARD_WORD, gBufAlloc[starts[r] - 1]) << r;
        EXPECT_EQ(reinterpret_cast<uint8_t*>(&gBufAlloc[starts[r]]), gBufMgtStruct[r].p_Base) << r;
        EXPECT_EQ(61440, gBufMgtStruct[r].u16_Size);
        EXPECT_EQ(61440, gBufStreamMaxSize[r]);
        EXPECT_EQ(0, gBufMgtStruct[r].u16_WritePos);
        EXPECT_EQ(0, gBufMgtStruct[r].u16_ReadPos);
        EXPECT_EQ(0, gBufMgtStruct[r].u16_Fill);
        EXPECT_EQ(61440, Free(static_cast<uint8_t>(r)));
    }
    // Ring 2 ends exactly at the end of the pool.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(gBufAlloc + TMBUF_POOL_WORDS),
              gBufMgtStruct[2].p_Base + gBufMgtStruct[2].u16_Size);
}

TEST_F(TmBufMgtTest, MatchesAPlainQueueThroughManyWrapsAndReportsEachWriteToTheCallback) {
    std::mt19937 rng(1234);
    std::deque<uint8_t> model[TMBUF_NUM_RINGS];
    uint32_t writePos[TMBUF_NUM_RINGS] = {};
    uint8_t next = 0;
    std::vector<uint8_t> buf(TMBUF_RING_SIZE);
    for (int step = 0; step < 3000; ++step) {
        uint8_t ring = static_cast<uint8_t>(rng() % TMBUF_NUM_RINGS);
        uint16_t room = Free(ring);
        ASSERT_EQ(TMBUF_RING_SIZE - model[ring].size(), room);
        if (rng() % 2 == 0) {
            // Mostly frame-sized writes, sometimes one that fills what is left exactly.
            uint16_t len = rng() % 8 == 0 ? room : static_cast<uint16_t>(rng() % 2049);
            for (uint16_t i = 0; i < len; ++i) buf[i] = next++;
            size_t callsBefore = g_Calls.size();
            uint8_t rc = tmBufMgt_WriteData(TMBUF_SRC_HAL, ring, buf.data(), len);
            if (len > room) {
                ASSERT_EQ(1, rc);
                ASSERT_EQ(callsBefore, g_Calls.size());
                next = static_cast<uint8_t>(next - len);
                continue;
            }
            ASSERT_EQ(0, rc);
            model[ring].insert(model[ring].end(), buf.begin(), buf.begin() + len);
            writePos[ring] = (writePos[ring] + len) % TMBUF_RING_SIZE;
            ASSERT_EQ(callsBefore + 1, g_Calls.size());
            EXPECT_EQ(TMBUF_SRC_HAL, g_Calls.back().source);
            EXPECT_EQ(len, g_Calls.back().length);
            EXPECT_EQ(writePos[ring], g_Calls.back().writePos);
            EXPECT_EQ(&gBufMgtStruct[ring], g_Calls.back().ring);
        } else {
            uint16_t len = static_cast<uint16_t>(rng() % 4097);
            uint8_t rc = tmBufMgt_ReadAndUpdate(ring, buf.data(), len);
            if (len > model[ring].size()) {
                ASSERT_EQ(1, rc);  // refused: nothing taken
                continue;
            }
            ASSERT_EQ(0, rc);
            for (uint16_t i = 0; i < len; ++i) {
                ASSERT_EQ(model[ring].front(), buf[i]) << "step " << step << " byte " << i;
                model[ring].pop_front();
            }
        }
    }
    // The run must have wrapped every ring several times.
    EXPECT_GT(g_Calls.size(), 1000u);
}

TEST_F(TmBufMgtTest, AWriteEndingAtTheRingsEndLeavesTheWritePositionAtZero) {
    std::vector<uint8_t> third(20480, 0xA5);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(0, tmBufMgt_WriteData(TMBUF_SRC_GNM, TMBUF_GNM_TO_CHIP, third.data(), 20480));
    }
    EXPECT_EQ(0, gBufMgtStruct[1].u16_WritePos);
    EXPECT_EQ(0, Free(TMBUF_GNM_TO_CHIP));
    EXPECT_EQ(0, g_Calls.back().writePos);
    EXPECT_EQ(TMBUF_SRC_GNM, g_Calls.back().source);

    // Full: one more byte is refused and changes nothing.
    uint8_t one = 0x11;
    size_t calls = g_Calls.size();
    EXPECT_EQ(1, tmBufMgt_WriteData(TMBUF_SRC_GNM, TMBUF_GNM_TO_CHIP, &one, 1));
    EXPECT_EQ(calls, g_Calls.size());
    EXPECT_EQ(61440, gBufMgtStruct[1].u16_Fill);

    // After a read, the next write starts at the ring's start.
    std::vector<uint8_t> out(20480);
    ASSERT_EQ(0, tmBufMgt_ReadAndUpdate(TMBUF_GNM_TO_CHIP, out.data(), 20480));
    ASSERT_EQ(0, tmBufMgt_WriteData(TMBUF_SRC_GNM, TMBUF_GNM_TO_CHIP, &one, 1));
    EXPECT_EQ(0x11, gBufMgtStruct[1].p_Base[0]);
    EXPECT_EQ(1, gBufMgtStruct[1].u16_WritePos);
}

TEST_F(TmBufMgtTest, RefusesWhatWouldCorruptARingAndChangesNothing) {
    uint8_t data[16] = {1, 2, 3};
    uint8_t out[16] = {};
    ASSERT_EQ(0, tmBufMgt_WriteData(TMBUF_SRC_HAL, TMBUF_CHIP_TO_GNM, data, 10));
    tmBufMgtStruct before = gBufMgtStruct[0];
    size_t calls = g_Calls.size();

    EXPECT_EQ(1, tmBufMgt_WriteData(TMBUF_SRC_HAL, 3, data, 10));  // unknown ring
    EXPECT_EQ(1, tmBufMgt_WriteData(TMBUF_SRC_HAL, 255, data, 10));
    EXPECT_EQ(1, tmBufMgt_WriteData(TMBUF_SRC_HAL, 0, nullptr, 10));   // no data
    EXPECT_EQ(1, tmBufMgt_ReadAndUpdate(TMBUF_CHIP_TO_GNM, out, 11));  // more than the fill
    EXPECT_EQ(1, tmBufMgt_ReadAndUpdate(3, out, 1));
    EXPECT_EQ(0, tmBufMgt_ReadAndUpdate(TMBUF_CHIP_TO_GNM, out, 0));       // nothing to do
    EXPECT_EQ(0, tmBufMgt_ReadAndUpdate(TMBUF_CHIP_TO_GNM, nullptr, 5));   // null: no change
    EXPECT_EQ(0, tmBufMgt_ReadAndUpdate(TMBUF_CHIP_TO_GNM, nullptr, 11));  // also past the fill
    EXPECT_EQ(0, tmBufMgt_ReadAndUpdate(TMBUF_CHIP_TO_DBG, nullptr, 1));   // also of an empty ring
    EXPECT_EQ(1, tmBufMgt_RegCb(3, RecordCb));
    uint16_t room = 0;
    EXPECT_EQ(1, tmBufMgt_GetBufAvSpace(3, &room));
    EXPECT_EQ(1, tmBufMgt_GetBufAvSpace(0, nullptr));

    EXPECT_EQ(calls, g_Calls.size());
    EXPECT_EQ(before.u16_Fill, gBufMgtStruct[0].u16_Fill);
    EXPECT_EQ(before.u16_ReadPos, gBufMgtStruct[0].u16_ReadPos);
    EXPECT_EQ(before.u16_WritePos, gBufMgtStruct[0].u16_WritePos);
    for (uint8_t r = 1; r < TMBUF_NUM_RINGS; ++r) EXPECT_EQ(0, gBufMgtStruct[r].u16_Fill);
    ASSERT_EQ(0, tmBufMgt_ReadAndUpdate(TMBUF_CHIP_TO_GNM, out, 10));
    EXPECT_EQ(0, memcmp(data, out, 10));
}

TEST_F(TmBufMgtTest, WithoutACallbackAWriteStillLands) {
    ASSERT_EQ(0, tmBufMgt_RegCb(TMBUF_CHIP_TO_DBG, nullptr));
    uint8_t data[3] = {7, 8, 9};
    ASSERT_EQ(0, tmBufMgt_WriteData(TMBUF_SRC_HAL, TMBUF_CHIP_TO_DBG, data, 3));
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_EQ(TMBUF_RING_SIZE - 3, Free(TMBUF_CHIP_TO_DBG));
}

TEST_F(TmBufMgtTest, ConcurrentWritersNeverOverfillAndCallbacksFollowTheWrites) {
    // Two writers race for the room of one ring while a reader drains it. Room check, write and
    // callback under one lock: the callbacks form an unbroken chain of write positions and every
    // byte read belongs to a whole write.
    constexpr int kWrites = 4000;
    std::atomic<bool> writersDone{false};
    std::atomic<uint64_t> refused{0};
    auto writer = [&](uint8_t tag) {
        std::vector<uint8_t> frame(1500, tag);
        for (int i = 0; i < kWrites; ++i) {
            uint16_t len = static_cast<uint16_t>(100 + (i % 14) * 100);
            frame[0] = static_cast<uint8_t>(len / 100);  // length marker
            if (tmBufMgt_WriteData(TMBUF_SRC_HAL, TMBUF_CHIP_TO_GNM, frame.data(), len) != 0) {
                ++refused;
            }
        }
    };
    std::thread a(writer, 0xAA), b(writer, 0xBB);
    std::thread reader([&] {
        std::vector<uint8_t> out(2000);
        for (;;) {
            uint16_t room = 0;
            tmBufMgt_GetBufAvSpace(TMBUF_CHIP_TO_GNM, &room);
            uint16_t fill = static_cast<uint16_t>(TMBUF_RING_SIZE - room);
            if (fill == 0) {
                if (writersDone) break;
                std::this_thread::yield();
                continue;
            }
            // Frames come out whole: marker byte gives the length, the rest is one tag.
            ASSERT_EQ(0, tmBufMgt_ReadAndUpdate(TMBUF_CHIP_TO_GNM, out.data(), 1));
            uint16_t len = static_cast<uint16_t>(out[0] * 100);
            ASSERT_GE(len, 100);
            while (true) {
                uint16_t r = 0;
                tmBufMgt_GetBufAvSpace(TMBUF_CHIP_TO_GNM, &r);
                if (TMBUF_RING_SIZE - r >= len - 1u) break;
                std::this_thread::yield();
            }
            ASSERT_EQ(0, tmBufMgt_ReadAndUpdate(TMBUF_CHIP_TO_GNM, out.data() + 1, len - 1));
            for (uint16_t i = 2; i < len; ++i) ASSERT_EQ(out[1], out[i]);
        }
    });
    a.join();
    b.join();
    writersDone = true;
    reader.join();
    ASSERT_EQ(2u * kWrites - refused.load(), g_Calls.size());
    uint32_t pos = 0;
    for (const CbCall& c : g_Calls) {
        pos = (pos + c.length) % TMBUF_RING_SIZE;
        ASSERT_EQ(pos, c.writePos);
    }
}

}  // namespace
