#pragma once
// Collects the frames the chip link writes into rings 0 and 2: the ring callbacks note each
// write's length (inside the ring lock), and take() reads the frames out afterwards.
#include <cstdint>
#include <mutex>
#include <vector>

#include "tmBufMgt.h"

namespace gnsstest {

class RingDrain {
public:
    // Lays the rings out again and registers the callbacks of rings 0 and 2.
    static void Install() {
        tmBufMgt_Init();
        {
            // Released before registering: the callbacks take it inside the ring lock.
            std::lock_guard<std::mutex> lock(Mutex());
            Lengths()[0].clear();
            Lengths()[1].clear();
        }
        tmBufMgt_RegCb(TMBUF_CHIP_TO_GNM, Cb0);
        tmBufMgt_RegCb(TMBUF_CHIP_TO_DBG, Cb2);
    }
    static void Uninstall() {
        tmBufMgt_RegCb(TMBUF_CHIP_TO_GNM, nullptr);
        tmBufMgt_RegCb(TMBUF_CHIP_TO_DBG, nullptr);
    }
    // Frames written into the ring since the last take, in order.
    static std::vector<std::vector<uint8_t>> take(uint8_t ring) {
        std::vector<uint16_t> lengths;
        {
            std::lock_guard<std::mutex> lock(Mutex());
            lengths.swap(Lengths()[ring == TMBUF_CHIP_TO_DBG ? 1 : 0]);
        }
        std::vector<std::vector<uint8_t>> frames;
        for (uint16_t n : lengths) {
            std::vector<uint8_t> f(n);
            if (tmBufMgt_ReadAndUpdate(ring, f.data(), n) != 0) break;
            frames.push_back(f);
        }
        return frames;
    }
    static size_t count(uint8_t ring) {
        std::lock_guard<std::mutex> lock(Mutex());
        return Lengths()[ring == TMBUF_CHIP_TO_DBG ? 1 : 0].size();
    }

private:
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<uint16_t>* Lengths() {
        static std::vector<uint16_t> v[2];
        return v;
    }
    static void Cb0(uint8_t, uint16_t length, uint16_t, tmBufMgtStruct*) { Note(0, length); }
    static void Cb2(uint8_t, uint16_t length, uint16_t, tmBufMgtStruct*) { Note(1, length); }
    static void Note(int i, uint16_t length) {
        std::lock_guard<std::mutex> lock(Mutex());
        Lengths()[i].push_back(length);
    }
};

}  // namespace gnsstest
