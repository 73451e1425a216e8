// Writes a complete package that the updater loads, as a seed for the package loader's fuzz
// target: every image is as short as the loader takes it, except the ISP image, which must be a
// whole 128 KB. The signatures are filler (the loader only parses them), and the ISP image is
// erased flash apart from its version bytes, so the seed stays small in the repository.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include "FirmwareFixtures.h"

using namespace fixtures;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    try {
        Signature s1, s2;
        const Bytes filler = SampleBytes(2 * s1.size(), 5);
        std::copy(filler.begin(), filler.begin() + s1.size(), s1.begin());
        std::copy(filler.begin() + s1.size(), filler.end(), s2.begin());
        const std::string app =
            SignedHead("1.0.70.21", s1, s2) + HexRecords(SampleHexImage(0x20, 0x40, 1));
        const std::string recovery = UnsignedHexImage("1.0.70.20", SampleHexImage(0x10, 0x20, 2));
        const Bytes tolvar = TolvarImageFile("2.1.3.4", SampleBytes(0x40, 3));
        Bytes isp(0x20000, 0xFF);
        isp[4102] = 5;
        isp[4103] = 6;
        WriteFile(argv[1], Package({1, 0, 70, 21}, {{16, {1, 0, 70, 21}, ToBytes(app)},
                                                    {17, {2, 1, 3, 4}, tolvar},
                                                    {18, {0, 0, 0, 0}, isp},
                                                    {19, {1, 0, 70, 20}, ToBytes(recovery)}}));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
