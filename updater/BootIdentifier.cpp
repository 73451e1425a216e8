#include "BootIdentifier.h"

#include <cstring>

bool IsPartitionCommitted(const uint8_t* firstPage) {
    return std::memcmp(firstPage + 4, kBootIdentifier, sizeof(kBootIdentifier)) == 0;
}
