// Hexadecimal-record firmware images: version head, records, extended addresses, windows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "HexRecordLoader.h"

namespace {
constexpr uint32_t kSectionsRoom = 0x50000 - 104;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<uint8_t[]> code(new uint8_t[HexRecordLoader::kCodeBufferSize]);
    static std::unique_ptr<uint8_t[]> dataBuffer(new uint8_t[HexRecordLoader::kDataBufferSize]);
    for (const bool endRecordRequired : {true, false}) {
        HexRecordLoader loader(code.get(), dataBuffer.get());
        const HexRecordLoader::Result result =
            loader.Load(data, size, endRecordRequired, kSectionsRoom);
        if (strnlen(loader.VersionText(), HexRecordLoader::kVersionTextSize) >=
            HexRecordLoader::kVersionTextSize) {
            __builtin_trap();
        }
        if (result != HexRecordLoader::kLoaded) continue;
        // A loaded image fits its buffers and the partition.
        const uint32_t codeOffset = loader.CodeAddress() - HexRecordLoader::kCodeBase;
        const uint32_t dataOffset = loader.DataAddress() - HexRecordLoader::kDataBase;
        if (loader.CodeLength() % 4 != 0 || codeOffset >= HexRecordLoader::kCodeBufferSize ||
            loader.CodeLength() > HexRecordLoader::kCodeBufferSize - codeOffset ||
            dataOffset >= HexRecordLoader::kDataBufferSize ||
            loader.DataLength() > HexRecordLoader::kDataBufferSize - dataOffset ||
            uint64_t(loader.CodeLength()) + loader.DataLength() > kSectionsRoom) {
            __builtin_trap();
        }
    }
    return 0;
}
