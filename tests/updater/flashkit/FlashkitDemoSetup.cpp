// Writes a camera state for flashkit-sim and a set of firmware files, so that a full update can
// be watched from the shell:
//   flashkit-demo-setup DIR
//   FLASHKIT_SIM_STATE=DIR/state flashkit-sim -p DIR/fw -confirmed
// The camera (serial 1234567890, module type 1) runs firmware 1.0.70.20, depth chip 0.0.70.10
// and ISP 0x505; the files hold 1.0.70.30 (signed with a fresh key that the camera's state
// trusts), recovery 2.0.70.30, depth chip 0.0.70.10 and ISP 0x506, separately and as a package.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "Crc32.h"
#include "FirmwareFixtures.h"
#include "SimSpiFlash.h"

using namespace fixtures;

namespace {

std::string Hex(const Digest& d) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (uint8_t b : d) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

void PlacePartition(qxsim::SimSpiFlash& spi, uint32_t address, const HexImage& image) {
    const Bytes partition = CommittedPartition(image, 3);
    spi.Poke(address, partition.data(), partition.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    try {
        const std::string dir = argv[1];
        const std::string state = dir + "/state", fw = dir + "/fw";
        for (const std::string& d : {dir, state, fw}) {
            if (mkdir(d.c_str(), 0755) != 0 && errno != EEXIST) {
                std::fprintf(stderr, "cannot create %s\n", d.c_str());
                return 1;
            }
        }
        const TestKey key = TestKey::Generate();
        const HexImage oldApp = SampleHexImage(0x400, 0x2000, 11);
        const HexImage app = SampleHexImage(0x800, 0x6000, 1);
        const HexImage recovery = SampleHexImage(0x400, 0x3000, 2);

        qxsim::SimSpiFlash spi;
        spi.FormatWithSerial(1234567890);
        {
            const Bytes region = CalibrationRegion(1234567890);
            spi.Poke(0xA1000, region.data(), region.size());
        }
        PlacePartition(spi, 0, oldApp);
        spi.PokeWord(0xA0000 + 24, 0x0000460A);  // depth chip 0.0.70.10
        if (!spi.Save(state + "/spi.bin")) throw std::runtime_error("cannot write spi.bin");
        Bytes isp = IspImage(5, 5, 21);
        Bytes lsc = SampleBytes(4096, 7);
        const uint32_t crc = Crc32(lsc.data(), 156);
        for (int i = 0; i < 4; ++i) lsc[156 + i] = uint8_t(crc >> (8 * i));
        std::memcpy(isp.data() + 0x1E000, lsc.data(), lsc.size());
        WriteFile(state + "/isp.bin", isp);
        const KeyBlock block = key.keyBlock();
        WriteFile(state + "/key.block", Bytes(block.bytes, block.bytes + sizeof(block.bytes)));
        WriteFile(state + "/device.txt", ToBytes("module-type 1\nisp-status 1\n"
                                                 "firmware " +
                                                 Hex(CodeDigest(oldApp)) +
                                                 " 1.0.70.20\n"
                                                 "firmware " +
                                                 Hex(CodeDigest(app)) +
                                                 " 1.0.70.30\n"
                                                 "firmware " +
                                                 Hex(CodeDigest(recovery)) + " 2.0.70.30\n"));

        const std::string appText = SignedHexImage("1.0.70.30", app, key);
        const std::string recoveryText = UnsignedHexImage("2.0.70.30", recovery);
        // The depth-chip image is the camera's own upper range, so rewriting it keeps the
        // file system and the calibration.
        const Bytes tolvar =
            TolvarImageFile("0.0.70.10", Bytes(spi.Image().begin() + 0xA0000, spi.Image().end()));
        const Bytes ispFile = IspImage(5, 6, 4);
        WriteFile(fw + "/QX7_1_Firmware.bin",
                  Package({1, 0, 70, 30}, {{16, {1, 0, 70, 30}, ToBytes(appText)},
                                           {17, {0, 0, 70, 10}, tolvar},
                                           {18, {0, 0, 0, 0}, ispFile},
                                           {19, {2, 0, 70, 30}, ToBytes(recoveryText)}}));
        WriteFile(fw + "/QX7_1_Firmware_App.ihex", ToBytes(appText));
        WriteFile(fw + "/QX7_1_Firmware_Recovery.ihex", ToBytes(recoveryText));
        WriteFile(fw + "/QX7_1_Firmware_TOLVAR.ibin", tolvar);
        WriteFile(fw + "/QX7_1_Firmware_ISP.bin", ispFile);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
