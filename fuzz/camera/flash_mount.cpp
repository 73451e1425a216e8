// Mounting the flash file system from an arbitrary flash image, then file reads, writes and
// deletes. The image is blank or freshly formatted, then overwritten by the input in the file
// system's superblock, slots, file table and data area. Whatever the image holds, nothing may
// be erased or written below 0xA0000, and no operation may change a page of a file other than
// the one it works on. Until the flash sees a program that tries to set a bit, every file
// written in the run reads back exactly what was last written to it; and the first such
// program may only hit a sector that the input overwrote, since the file system can only
// trust that the pages it keeps as free are erased.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "FlashAccess.h"
#include "FlashFileSystem.h"
#include "QXUVCImpl.h"
#include "SimCamera.h"
#include "SimSpiFlash.h"

namespace {

constexpr uint32_t kData = 0xC0000;
constexpr uint32_t kProtectedEnd = 0xA0000;

struct Area {
    uint32_t start;
    uint32_t size;
};
constexpr Area kAreas[] = {
    {0xA0000, 0x1000},   // superblock
    {0xA2000, 0x1000},   // file-table slot
    {0xA3000, 0x1000},   // device-record slot
    {0xC0000, 0x40000},  // data area
    {0xA0000, 0x60000},  // anywhere in the file system
};

// The bytes a live file owns: its extent, less the erase counter of its sector.
std::vector<uint8_t> Owned(const qxsim::SimSpiFlash& flash, uint16_t entry) {
    const uint32_t offset = (entry & 0x3FF) * 256u;
    const uint32_t code = entry >> 10;
    const uint32_t length = code == 63 ? 4092 : code * 64;
    uint32_t extent = 256;
    while (extent < length) extent <<= 1;
    const auto& image = flash.Image();
    std::vector<uint8_t> bytes(image.begin() + kData + offset,
                               image.begin() + kData + offset + extent);
    if ((offset + extent) % 0x1000 == 0) bytes.resize(extent - 4);
    return bytes;
}

using Snapshot = std::map<uint32_t, std::pair<uint16_t, std::vector<uint8_t>>>;

Snapshot Live(const CFlashFileSystem& fs, const qxsim::SimSpiFlash& flash) {
    Snapshot live;
    for (uint32_t f = 0; f < 256; ++f) {
        if (fs.FileExists(uint16_t(f)))
            live[f] = {fs.GetFileEntry(f), Owned(flash, fs.GetFileEntry(f))};
    }
    return live;
}

void CheckOthers(const Snapshot& live, uint32_t target, const qxsim::SimSpiFlash& flash) {
    for (const auto& [file, owned] : live) {
        if (file != target && Owned(flash, owned.first) != owned.second) abort();
    }
}

using Written = std::map<uint32_t, std::vector<uint32_t>>;

// Past its end a file reads 0xFF up to its size code, except for a sector's erase counter.
void CheckWritten(CFlashFileSystem& fs, const Written& written) {
    std::vector<uint32_t> back(1023);
    for (const auto& [file, words] : written) {
        const int32_t length = fs.ReadFile(file, back.data(), 1023);
        if (length < int32_t(words.size())) abort();
        const uint32_t offset = (fs.GetFileEntry(file) & 0x3FFu) * 256;
        for (int32_t i = 0; i < length; ++i) {
            if (size_t(i) < words.size()) {
                if (back[i] != words[i]) abort();
            } else if ((offset + 4 * i) % 0x1000 != 0xFFC && back[i] != 0xFFFFFFFFu) {
                abort();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    qxsim::SimCamera sim;
    qxsim::ScopedDeviceIo install(sim);
    auto camera = sim.AddCamera(qx::kModelK520, 2, 5, 6);
    auto flash = qxsim::SimSpiFlash::Install(*camera);

    const uint8_t mode = in.ConsumeIntegral<uint8_t>();
    if (mode & 1) flash->FormatWithSerial(in.ConsumeIntegral<uint32_t>());
    // A pattern below the file system, built once: it must survive every run.
    static const std::vector<uint8_t> low = [] {
        std::vector<uint8_t> bytes(kProtectedEnd);
        for (uint32_t i = 0; i < kProtectedEnd; ++i) bytes[i] = uint8_t(i * 31 + 7);
        return bytes;
    }();
    flash->Poke(0, low.data(), low.size());

    std::bitset<qxsim::SimSpiFlash::kSize / 0x1000> patched;
    auto patch = [&](uint32_t address, const void* bytes, size_t length) {
        if (length == 0) return;
        flash->Poke(address, bytes, length);
        for (uint32_t s = address / 0x1000; s <= (address + length - 1) / 0x1000; ++s) {
            patched[s] = true;
        }
    };
    const int patches = in.ConsumeIntegralInRange<int>(0, 24);
    for (int i = 0; i < patches && in.remaining_bytes() > 0; ++i) {
        const uint8_t kind = in.ConsumeIntegralInRange<uint8_t>(0, 5);
        if (kind == 5) {
            // One entry of the formatted table record.
            const uint8_t file = in.ConsumeIntegral<uint8_t>();
            const uint16_t entry = in.ConsumeIntegral<uint16_t>();
            const uint8_t bytes[2] = {uint8_t(entry), uint8_t(entry >> 8)};
            patch(0xA2000 + 2u * file, bytes, 2);
            continue;
        }
        const Area& area = kAreas[kind];
        const uint32_t offset = in.ConsumeIntegralInRange<uint32_t>(0, area.size - 1);
        const size_t length = in.ConsumeIntegralInRange<size_t>(1, 64);
        const std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(length);
        const size_t room = area.size - offset;
        patch(area.start + offset, bytes.data(), std::min(room, bytes.size()));
    }

    CQXUVC uvc;
    if (!uvc.Open(0, true)) abort();
    CFlashAccess access(&uvc, 0, nullptr);
    CFlashFileSystem fs(&access);
    const bool write = mode & 4;
    fs.Open(mode & 2, write);
    Snapshot live = Live(fs, *flash);
    Written written;

    auto CheckProgramsAndFiles = [&] {
        const auto& errors = flash->ProgramErrorPages();
        if (errors.empty()) {
            CheckWritten(fs, written);
        } else if (!patched[errors.front() / 0x1000]) {
            abort();
        }
    };

    std::vector<uint32_t> buffer(1100);
    for (int op = 0; op < 32 && in.remaining_bytes() > 0; ++op) {
        const uint8_t kind = in.ConsumeIntegralInRange<uint8_t>(0, 4);
        uint32_t file = in.ConsumeIntegralInRange<uint32_t>(0, 257);
        switch (kind) {
            case 0:
                fs.ReadFile(file, buffer.data(), in.ConsumeIntegralInRange<uint32_t>(0, 1100));
                file = 256;  // changes no file
                break;
            case 1: {
                const uint32_t words = in.ConsumeIntegralInRange<uint32_t>(0, 1100);
                const uint32_t seed = in.ConsumeIntegral<uint32_t>();
                for (uint32_t i = 0; i < words; ++i) buffer[i] = seed + i * 0x9E3779B9u;
                if (fs.WriteFile(file, buffer.data(), words, in.ConsumeBool())) {
                    written[file].assign(buffer.begin(), buffer.begin() + words);
                }
                // A refused write keeps the old file or leaves none; an empty file on the
                // area's first page reads as absent.
                if (!fs.FileExists(uint16_t(file))) written.erase(file);
                break;
            }
            case 2:
                fs.DeleteFile(file, in.ConsumeBool());
                written.erase(file);
                break;
            case 3:
                fs.Close();
                fs.Open(true, write);
                live = Live(fs, *flash);
                CheckProgramsAndFiles();
                continue;
            case 4: {
                uint8_t record[1024];
                std::fill(record, record + sizeof record, uint8_t(file));
                fs.WriteSlotRecord(record);
                file = 256;
                break;
            }
        }
        CheckOthers(live, file, *flash);
        CheckProgramsAndFiles();
        if (file >= 256) continue;
        live.erase(file);
        if (fs.FileExists(uint16_t(file))) {
            live[file] = {fs.GetFileEntry(file), Owned(*flash, fs.GetFileEntry(file))};
        }
    }
    fs.Close();
    CheckOthers(live, 256, *flash);
    CheckProgramsAndFiles();

    for (const auto& operation : flash->Operations()) {
        if (operation.kind == qxsim::SimSpiFlash::Operation::ChipErase ||
            operation.address < kProtectedEnd) {
            abort();
        }
    }
    if (std::memcmp(low.data(), flash->Image().data(), low.size()) != 0) abort();
    return 0;
}
