#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "DataBuffer.h"
#include "LogCapture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kSize = 64;

std::vector<uint8_t> frameOf(uint8_t fill, uint32_t size = kSize) {
    return std::vector<uint8_t>(size, fill);
}

void push(CDataBuffer& ring, int32_t n, uint32_t size = kSize) {
    const auto data = frameOf(uint8_t(n), size);
    ring.Push(100 + n, n, data.data(), size, n * 1.5, n * 2.5);
}

struct Popped {
    bool ok;
    uint8_t* data;
    int32_t frame;
    double t1, t2;
};

Popped pop(CDataBuffer& ring, uint32_t timeoutMs) {
    Popped p{};
    p.ok = ring.Pop(&p.data, &p.frame, timeoutMs, &p.t1, &p.t2);
    return p;
}

TEST(FrameRing, KeepsTheFourNewestFramesInOrder) {
    CDataBuffer ring;
    ring.Allocate(kSize);
    for (int n = 1; n <= 5; ++n) push(ring, n);
    for (int n = 2; n <= 5; ++n) {
        const Popped p = pop(ring, 0);
        ASSERT_TRUE(p.ok) << n;
        EXPECT_EQ(p.frame, n);
        EXPECT_EQ(p.data[0], n);
        EXPECT_EQ(p.data[kSize - 1], n);
        EXPECT_DOUBLE_EQ(p.t1, n * 1.5);
        EXPECT_DOUBLE_EQ(p.t2, n * 2.5);
    }
    const Popped last = pop(ring, 10);
    EXPECT_FALSE(last.ok);
    EXPECT_EQ(last.data, nullptr);
}

TEST(FrameRing, InterleavedPushAndPopReusesTheLastSlot) {
    CDataBuffer ring;
    ring.Allocate(kSize);
    for (int n = 1; n <= 20; ++n) {
        push(ring, n);
        if (n % 3 == 0) {
            // Drain what is there; the ring must give frames back in push order.
            Popped p;
            int expect = std::max(1, n - 3 + 1);
            while ((p = pop(ring, 0)).ok) EXPECT_EQ(p.frame, expect++);
            EXPECT_EQ(expect, n + 1);
        }
    }
}

TEST(FrameRing, PoppedBufferKeepsItsContentUntilNextPop) {
    CDataBuffer ring;
    ring.Allocate(kSize);
    push(ring, 7);
    const Popped held = pop(ring, 0);
    ASSERT_TRUE(held.ok);
    for (int n = 10; n < 20; ++n) push(ring, n);
    EXPECT_EQ(held.data[0], 7);
    EXPECT_EQ(held.data[kSize - 1], 7);
    const Popped next = pop(ring, 0);
    ASSERT_TRUE(next.ok);
    EXPECT_NE(next.data, held.data);
    EXPECT_EQ(next.frame, 16);
}

TEST(FrameRing, PopTimeouts) {
    struct Case {
        uint32_t timeoutMs;
        int minMs;
        int maxMs;
    };
    const Case cases[] = {{0, 0, 100}, {120, 115, 1000}, {1500, 1495, 2500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeoutMs);
        CDataBuffer ring;
        ring.Allocate(kSize);
        const auto start = Clock::now();
        EXPECT_FALSE(pop(ring, c.timeoutMs).ok);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        EXPECT_GE(ms, c.minMs);
        EXPECT_LT(ms, c.maxMs);
    }
}

TEST(FrameRing, WaitingPopWakesOnPush) {
    CDataBuffer ring;
    ring.Allocate(kSize);
    std::thread producer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        push(ring, 3);
    });
    const auto start = Clock::now();
    const Popped p = pop(ring, 5000);
    producer.join();
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.frame, 3);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

TEST(FrameRing, OversizedFrameIsDroppedAndLogged) {
    qxtest::LogCapture log;
    CDataBuffer ring;
    ring.Allocate(kSize);
    push(ring, 1);
    push(ring, 2, kSize + 4096);  // would overflow the slot
    push(ring, 3, kSize);
    EXPECT_EQ(pop(ring, 0).frame, 1);
    EXPECT_EQ(pop(ring, 0).frame, 3);
    EXPECT_FALSE(pop(ring, 0).ok);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, "ERROR");
    EXPECT_NE(lines[0].message.find("dropped"), std::string::npos);
}

TEST(FrameRing, PushBeforeAllocateIsDropped) {
    qxtest::LogCapture log;
    CDataBuffer ring;
    push(ring, 1);
    EXPECT_FALSE(pop(ring, 0).ok);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(FrameRing, AllocateEmptiesTheRing) {
    CDataBuffer ring;
    ring.Allocate(kSize);
    push(ring, 1);
    push(ring, 2);
    ring.Allocate(kSize * 2);
    EXPECT_FALSE(pop(ring, 0).ok);
    push(ring, 4, kSize * 2);
    const Popped p = pop(ring, 0);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.data[kSize * 2 - 1], 4);
}

TEST(FrameRing, ProducerAndConsumerThreadsLoseNoOrder) {
    // Run under the thread sanitizer or ASan this also shows the shared count is race-free.
    CDataBuffer ring;
    ring.Allocate(kSize);
    constexpr int kFrames = 20000;
    std::thread producer([&] {
        for (int n = 1; n <= kFrames; ++n) push(ring, n);
    });
    int previous = 0;
    int received = 0;
    while (previous < kFrames) {
        const Popped p = pop(ring, 2000);
        ASSERT_TRUE(p.ok);
        ASSERT_GT(p.frame, previous);
        ASSERT_EQ(p.data[0], uint8_t(p.frame));
        ASSERT_EQ(p.data[kSize - 1], uint8_t(p.frame));
        previous = p.frame;
        ++received;
    }
    producer.join();
    EXPECT_GT(received, 0);
}

}  // namespace
