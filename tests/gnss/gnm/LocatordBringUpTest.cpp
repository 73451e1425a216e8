// The real locatord brings each chip family up and leaves a valid user configuration file.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <memory>
#include <string>

#include "LocatordFixture.h"

namespace {

using gnsssim::ChipFamily;
using gnsssim::LocatordHarness;

struct Family {
    ChipFamily family;
    const char* name;
    bool fenrix30;  // no GALILEO on this chip
};

void PrintTo(const Family& f, std::ostream* os) {
    *os << f.name;
}

uint32_t Le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

class LocatordBringUpTest : public gnsssim::LocatordFixture,
                            public ::testing::WithParamInterface<Family> {};

TEST_P(LocatordBringUpTest, ChipStartsAndTheUserConfigurationIsWritten) {
    const gnsssim::ChipModel model = gnsssim::DefaultModel(GetParam().family);
    WriteFirmware(model);
    ASSERT_NO_FATAL_FAILURE(AttachChip(model));
    StartDaemon();

    const std::string cfg = LocatordHarness::readFile("/etc/gnss/GNSSUser.cfg");
    ASSERT_EQ(cfg.size(), 14292u);
    uint32_t sum = 0;
    for (size_t i = 0; i < 14288; ++i) sum += uint8_t(cfg[i]);
    EXPECT_EQ(Le32(cfg, 14288), ~sum);
    EXPECT_EQ(cfg.substr(0, 8), std::string("v.2.4.7\0", 8));
    EXPECT_EQ(Le32(cfg, 12), 0x818u);
    const std::string galileo = cfg.substr(52, 5);
    if (GetParam().fenrix30)
        EXPECT_EQ(galileo, std::string(5, '\0'));
    else
        EXPECT_EQ(galileo, std::string("\1\1\0\0\0", 5));
}

INSTANTIATE_TEST_SUITE_P(Families, LocatordBringUpTest,
                         ::testing::Values(Family{ChipFamily::TesselPG1, "TesselPG1", false},
                                           Family{ChipFamily::TesselPG2, "TesselPG2", true},
                                           Family{ChipFamily::Brindle, "Brindle", false},
                                           Family{ChipFamily::Cobblerun, "Cobblerun", false},
                                           Family{ChipFamily::Vanta88, "Vanta88", false}),
                         [](const ::testing::TestParamInfo<Family>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
