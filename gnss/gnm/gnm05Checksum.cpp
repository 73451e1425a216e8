// Byte sum.
#include "gnm05Checksum.h"

uint32_t Gnm05_53Calc16bitChecksum(const uint8_t* p_Bytes, uint16_t length) {
    if (p_Bytes == nullptr) return 0;
    uint32_t sum = 0;
    for (uint16_t i = 0; i < length; ++i) sum += p_Bytes[i];
    return sum;
}
