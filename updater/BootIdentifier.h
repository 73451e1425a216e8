#pragma once

#include <cstdint>

// Bytes 4..19 of a committed firmware partition: GUID {843b99cd-9a8c-4d6a-9cec-fc35f77e4e75} in
// its usual mixed-endian byte order.
constexpr uint8_t kBootIdentifier[16] = {0xcd, 0x99, 0x3b, 0x84, 0x8c, 0x9a, 0x6a, 0x4d,
                                         0x9c, 0xec, 0xfc, 0x35, 0xf7, 0x7e, 0x4e, 0x75};

// First page of a partition: true when bytes 4..19 hold the boot identifier.
bool IsPartitionCommitted(const uint8_t* firstPage);
