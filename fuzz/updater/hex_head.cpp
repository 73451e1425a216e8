// Head of a hexadecimal-record image: version text and signatures before the first record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "HexImageHead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HexImageHead head;
    for (bool withSignatures : {false, true}) {
        const HexHeadResult result = ParseHexImageHead(data, size, withSignatures, &head);
        if (strnlen(head.version, sizeof(head.version)) >= sizeof(head.version)) __builtin_trap();
        if ((result == HexHeadResult::Signed) != head.signaturesPresent) __builtin_trap();
        if (result == HexHeadResult::Signed && !withSignatures) __builtin_trap();
    }
    return 0;
}
