#pragma once

#include <cstddef>
#include <cstdint>

// Checks the metadata record that the camera embeds in each frame of one stream, extracts the
// frame number and reports drops and repeats in the sequence to the "QX" logger.
class CDinghy {
public:
    // Pixel format codes of the Third stream that carry no metadata record.
    static constexpr int32_t kFormatYUYV = 20;
    static constexpr int32_t kFormatCounted = 22;
    // Bytes of the record that are read: up to and including the VDF status word.
    static constexpr size_t kRecordSize = 60;
    // Luma bytes that carry the frame number of a YUYV frame.
    static constexpr size_t kYuyvBitsSize = 64;

    CDinghy(int32_t stream, int32_t offset, int32_t format, bool counted);

    void Reinit(int32_t offset, int32_t step, int32_t format, bool counted);

    // Returns the frame number, or -1 when the frame is to be dropped (bad record, a frame number
    // of all ones, or a record that does not lie inside the length bytes of the frame).
    int32_t Checkup(const uint8_t* frame, size_t length);

private:
    // False when the record is bad or does not fit; n is set whenever a number was read.
    bool frameNumberOf(const uint8_t* frame, size_t length, int32_t* n);

    int32_t m_stream;
    int32_t m_offset;
    int32_t m_format;
    bool m_counted;
    int32_t m_counter = 0;
    bool m_firstFrame = true;
    int32_t m_previous = 0;
    int32_t m_step = 1;
};
