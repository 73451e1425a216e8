// Writes a complete set of test firmware into a directory: a fresh RSA-2048 key pair (private
// key PEM and key block), signed and unsigned application images, a recovery image, a depth-chip
// image, an ISP image and a complete package holding all four.
#include <cstdio>
#include <exception>
#include <string>

#include "FirmwareFixtures.h"

using namespace fixtures;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    try {
        const std::string dir = std::string(argv[1]) + "/";
        const TestKey key = TestKey::Generate(65537);
        const KeyBlock block = key.keyBlock();
        WriteFile(dir + "test-key.pem", ToBytes(key.privatePem()));
        WriteFile(dir + "test.keyblock", Bytes(block.bytes, block.bytes + sizeof(block.bytes)));

        const HexImage app = SampleHexImage(0x800, 0x6000, 1);
        const HexImage recovery = SampleHexImage(0x400, 0x3000, 2);
        const std::string signedApp = SignedHexImage("1.0.70.21", app, key);
        const std::string recoveryText = UnsignedHexImage("1.0.70.21", recovery);
        const Bytes tolvar = TolvarImageFile("2.1.3.4", SampleBytes(0x60000, 3));
        const Bytes isp = IspImage(5, 6, 4);
        WriteFile(dir + "QX7_1_Firmware_App.ihex", ToBytes(signedApp));
        WriteFile(dir + "QX7_1_Firmware_App_unsigned.ihex",
                  ToBytes(UnsignedHexImage("1.0.70.21", app)));
        WriteFile(dir + "QX7_1_Firmware_Recovery.ihex", ToBytes(recoveryText));
        WriteFile(dir + "QX7_1_Firmware_TOLVAR.ibin", tolvar);
        WriteFile(dir + "QX7_1_Firmware_ISP.bin", isp);
        WriteFile(dir + "QX7_1_Firmware.bin",
                  Package({1, 0, 70, 21}, {{16, {1, 0, 70, 21}, ToBytes(signedApp)},
                                           {17, {2, 1, 3, 4}, tolvar},
                                           {18, {0, 0, 0, 0}, isp},
                                           {19, {1, 0, 70, 21}, ToBytes(recoveryText)}}));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
