#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "BootIdentifier.h"
#include "FakePackageDevice.h"
#include "FirmwarePackage.h"
#include "FirmwareSimFixture.h"
#include "QX7Firmware.h"

namespace {

using fwtest::Word;
using qxsim::SimSpiFlash;

constexpr uint32_t kFlashWrite = 0x19, kFlashErase = 0x1B, kRestart = 0x1D;
constexpr uint32_t kProtectedEnd = 0xA0000;

const fixtures::TestKey& SigningKey() {
    static const fixtures::TestKey key = fixtures::TestKey::Generate();
    return key;
}

class FirmwareWriter : public fwtest::FirmwareSimTest {
protected:
    FirmwareWriter()
        : appImage(fixtures::SampleHexImage(0x180, 0x1402, 11)),
          recoveryImage(fixtures::SampleHexImage(0x100, 0x900, 12)),
          oldApp(fixtures::SampleHexImage(0x200, 0x1800, 13)),
          oldRecovery(fixtures::SampleHexImage(0x80, 0x700, 14)),
          key(SigningKey().keyBlock()),
          package(&packageDevice, 1, key) {
        signedPath =
            dir.File("app.ihex", fixtures::SignedHexImage("1.0.70.21", appImage, SigningKey()));
        plainPath = dir.File("plain.ihex", fixtures::UnsignedHexImage("1.0.70.21", appImage));
        recoveryPath =
            dir.File("recovery.ihex", fixtures::UnsignedHexImage("2.0.70.1", recoveryImage));
        boot->AddKnownFirmware(fixtures::CodeDigest(appImage), "1.0.70.21");
        boot->AddKnownFirmware(fixtures::CodeDigest(recoveryImage), "2.0.70.1");
        boot->AddKnownFirmware(fixtures::CodeDigest(oldApp), "1.0.60.1");
        boot->AddKnownFirmware(fixtures::CodeDigest(oldRecovery), "2.0.60.1");
    }

    // A camera that runs old firmware from both partitions.
    void OldFirmwareOnBoard() {
        PlacePartition(CQX7Firmware::kApplicationPartition, oldApp, 3);
        PlacePartition(CQX7Firmware::kRecoveryPartition, oldRecovery, 1);
    }

    void SafeMode() { boot->SetSafeMode(*camera, true); }

    // The signed road: image with the boot identifier, digests from the signatures.
    int SignedRoad(CQX7Firmware& writer) {
        char version[32];
        EXPECT_TRUE(package.ReadHexFileHeader(signedPath.c_str(), version, 32, false));
        EXPECT_EQ(3, writer.LoadHexFile(signedPath.c_str(), 3, 4, false, false));
        uint8_t data[32] = {}, code[32] = {};
        const int mode = package.CheckSignatures(data, code);
        return writer.WriteImage(data, code, mode, package.SignaturesPresent(), false);
    }

    // The plain road: load, write, verify, commit; true when all four succeed.
    bool PlainRoad(CQX7Firmware& writer, const std::string& path, bool recovery) {
        const uint8_t zero[32] = {};
        return writer.LoadHexFile(path.c_str(), recovery ? 1 : 3, 4, true, recovery) == 3 &&
               writer.WriteImage(zero, zero, 1, false, recovery) == 3 && writer.VerifyImage() &&
               writer.CommitBootManifest();
    }

    FirmwareImageHeader FlashHeader(uint32_t address) {
        return FirmwareImageHeader::Parse(flash->Image().data() + address);
    }

    fwtest::TempDir dir;
    fixtures::HexImage appImage, recoveryImage, oldApp, oldRecovery;
    std::string signedPath, plainPath, recoveryPath;
    KeyBlock key;
    FakePackageDevice packageDevice;
    CFirmwarePackage package;
};

TEST_F(FirmwareWriter, PlainRoadWritesHeaderSectionsAndBootIdentifier) {
    OldFirmwareOnBoard();
    CQX7Firmware writer(access.get(), true, &ticks, &package);
    EXPECT_FALSE(writer.SafeFirmware());
    const uint8_t zero[32] = {};
    ASSERT_EQ(3, writer.LoadHexFile(plainPath.c_str(), 3, 4, true, false));
    ticks.ticks = 0;
    ASSERT_EQ(3, writer.WriteImage(zero, zero, 1, false, false));
    // One tick per partition sector erased (2), per page written (22) and one at the end.
    EXPECT_EQ(2 + 22 + 1, ticks.ticks);
    EXPECT_FALSE(access->Progress());
    EXPECT_FALSE(FlashHeader(0).Committed());
    ASSERT_TRUE(writer.VerifyImage());
    Mark();
    ASSERT_TRUE(writer.CommitBootManifest());
    // The page that holds the boot identifier is the last one programmed.
    const auto& operations = flash->Operations();
    ASSERT_EQ(17u, operations.size());
    EXPECT_EQ(SimSpiFlash::Operation::Erase, operations.front().kind);
    EXPECT_EQ(SimSpiFlash::Operation::Program, operations.back().kind);
    EXPECT_EQ(0u, operations.back().address);

    const FirmwareImageHeader h = FlashHeader(0);
    EXPECT_EQ(4u, h.spiSpeed);
    EXPECT_TRUE(h.Committed());
    EXPECT_EQ(3u, h.revisionNumber);
    EXPECT_EQ(0x180u, h.dataLength);
    EXPECT_EQ(0x3FFF0000u, h.dataAddress);
    EXPECT_EQ(0x1404u, h.codeLength);  // a code span of 0x1402 rounded up to 4
    EXPECT_EQ(0x40000000u, h.codeAddress);
    const auto dd = fixtures::DataDigest(appImage), cd = fixtures::CodeDigest(appImage);
    EXPECT_EQ(0, std::memcmp(h.dataDigest, dd.data(), 32));
    EXPECT_EQ(0, std::memcmp(h.codeDigest, cd.data(), 32));
    const uint8_t* p = flash->Image().data();
    EXPECT_EQ(0, std::memcmp(p + 104, appImage.data.data(), appImage.data.size()));
    EXPECT_EQ(0, std::memcmp(p + 104 + 0x180, appImage.code.data(), appImage.code.size()));
    EXPECT_EQ(0xFF, p[104 + 0x180 + 0x1402]);  // code padding from the erased buffer
    EXPECT_EQ(0x00, p[104 + 0x180 + 0x1404]);  // zero up to the last written page
    EXPECT_EQ(0u, flash->Count().programErrors);
    EXPECT_EQ(0, writer.CompareWithBoard());
    uint32_t revision = 0;
    EXPECT_TRUE(writer.GetRevisionNumber(&revision));
    EXPECT_EQ(3u, revision);
    // No key block without signatures, the recovery partition untouched, the latch cleared.
    EXPECT_EQ(0u, CountCommands(kFlashErase) - CountCommands(kFlashErase, kProtectedEnd));
    EXPECT_TRUE(boot->Bootable(CQX7Firmware::kRecoveryPartition));
    EXPECT_FALSE(access->LatchArmed());

    EXPECT_TRUE(writer.Reset());
    EXPECT_EQ(0, boot->BootedPartition());
    EXPECT_EQ(0, std::memcmp(camera->VersionText(), "1.0.70.21", 10));
}

TEST_F(FirmwareWriter, MigrationRoadPlacesKeyBlockAndWritesRecoveryFirst) {
    OldFirmwareOnBoard();
    CQX7Firmware recovery(access.get(), false, &ticks, &package);
    ASSERT_TRUE(PlainRoad(recovery, recoveryPath, true));
    ASSERT_NE(nullptr, recovery.GetVersionText());
    EXPECT_EQ('2', recovery.GetVersionText()[0]);
    EXPECT_EQ(0, std::memcmp(flash->Image().data() + kKeyBlockAddress, key.bytes, kKeyBlockSize));
    EXPECT_EQ(1u, FlashHeader(CQX7Firmware::kRecoveryPartition).revisionNumber);
    EXPECT_TRUE(boot->Bootable(CQX7Firmware::kRecoveryPartition));
    // The application partition still holds the old image until its own write.
    EXPECT_TRUE(boot->Bootable(CQX7Firmware::kApplicationPartition));
    EXPECT_EQ(0, std::memcmp(FlashHeader(0).codeDigest, fixtures::CodeDigest(oldApp).data(), 32));

    CQX7Firmware app(access.get(), true, &ticks, &package);
    ASSERT_TRUE(PlainRoad(app, plainPath, false));
    EXPECT_TRUE(recovery.SendRestartCommand());
    EXPECT_EQ(0, boot->BootedPartition());
}

TEST_F(FirmwareWriter, SignedRoadOnSafeFirmwareErasesNoPartitionSector) {
    OldFirmwareOnBoard();
    SafeMode();
    CQX7Firmware writer(access.get(), true, &ticks, &package);
    ASSERT_TRUE(writer.SafeFirmware());
    ASSERT_EQ(3, SignedRoad(writer));

    EXPECT_EQ(0u, CountCommands(kFlashErase, kProtectedEnd));
    EXPECT_EQ(0u, flash->Count().programErrors);
    // Only the signature sector is rewritten outside the partition; the key block is not.
    EXPECT_EQ(1u, CountCommands(kFlashErase));
    const uint8_t* sigs = flash->Image().data() + CQX7Firmware::kSignatureAddress;
    EXPECT_EQ(0, std::memcmp(sigs, package.GetSignature1(), 256));
    EXPECT_EQ(0, std::memcmp(sigs + 256, package.GetSignature2(), 256));
    EXPECT_TRUE(FlashHeader(0).Committed());
    EXPECT_TRUE(writer.VerifyImage());

    EXPECT_TRUE(writer.SendRestartCommand());
    const auto commands = Commands();
    ASSERT_FALSE(commands.empty());
    const auto& restart = commands.back();
    EXPECT_EQ(kRestart, Word(restart, 0));
    EXPECT_EQ(0x10u, Word(restart, 1));
    EXPECT_EQ(1u, Word(restart, 2));
    EXPECT_EQ(0x1234u, Word(restart, 3));
    EXPECT_EQ(0x5678u, Word(restart, 4));
    EXPECT_EQ(0, boot->BootedPartition());
    EXPECT_EQ(0, std::memcmp(camera->VersionText(), "1.0.70.21", 10));
}

TEST_F(FirmwareWriter, SignedImageOnPreSafeFirmwarePlacesKeyBlock) {
    CQX7Firmware writer(access.get(), true, &ticks, &package);
    ASSERT_EQ(3, SignedRoad(writer));
    EXPECT_EQ(0, std::memcmp(flash->Image().data() + kKeyBlockAddress, key.bytes, kKeyBlockSize));
    EXPECT_GT(CountCommands(kFlashErase, kProtectedEnd), 0u);
}

// Every refusal happens before the flash is touched: no erase and no write command at all.
TEST_F(FirmwareWriter, RefusedImagesWriteNothing) {
    struct Case {
        const char* name;
        int mode;
        // Changes the expected digests the check produced.
        void (*spoil)(uint8_t* data, uint8_t* code);
    };
    const Case cases[] = {
        {"key unreadable", -2, [](uint8_t*, uint8_t*) {}},
        {"code digest off by one bit", 0, [](uint8_t*, uint8_t* code) { code[31] ^= 1; }},
        {"data digest off", 0, [](uint8_t* data, uint8_t*) { data[5] ^= 0x80; }},
        // A digest that starts with four zero bytes is still compared.
        {"leading zero bytes", 0, [](uint8_t* data, uint8_t*) { std::memset(data, 0, 4); }},
        {"all zero", 0,
         [](uint8_t* data, uint8_t* code) {
             std::memset(data, 0, 32);
             std::memset(code, 0, 32);
         }},
    };
    for (const bool safe : {false, true}) {
        boot->SetSafeMode(*camera, safe);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (safe ? " safe" : ""));
            OldFirmwareOnBoard();
            const std::vector<uint8_t> before = flash->Image();
            CQX7Firmware writer(access.get(), true, &ticks, &package);
            char version[32];
            ASSERT_TRUE(package.ReadHexFileHeader(signedPath.c_str(), version, 32, false));
            ASSERT_EQ(3, writer.LoadHexFile(signedPath.c_str(), 3, 4, false, false));
            uint8_t data[32] = {}, code[32] = {};
            ASSERT_EQ(0, package.CheckSignatures(data, code));
            c.spoil(data, code);
            Mark();
            for (const bool withSignatures : {true, false}) {
                EXPECT_EQ(9, writer.WriteImage(data, code, c.mode, withSignatures, false));
            }
            EXPECT_EQ(0u, CountCommands(kFlashErase));
            EXPECT_EQ(0u, CountCommands(kFlashWrite));
            EXPECT_TRUE(flash->Image() == before);
            EXPECT_FALSE(access->LatchArmed());
        }
    }
}

TEST_F(FirmwareWriter, SignatureWithWrongKeyIsRefused) {
    OldFirmwareOnBoard();
    const fixtures::TestKey other = fixtures::TestKey::Generate();
    const std::string path =
        dir.File("forged.ihex", fixtures::SignedHexImage("1.0.70.21", appImage, other));
    CQX7Firmware writer(access.get(), true, &ticks, &package);
    char version[32];
    ASSERT_TRUE(package.ReadHexFileHeader(path.c_str(), version, 32, false));
    ASSERT_EQ(3, writer.LoadHexFile(path.c_str(), 3, 4, false, false));
    uint8_t data[32] = {}, code[32] = {};
    const int mode = package.CheckSignatures(data, code);
    Mark();
    EXPECT_EQ(9, writer.WriteImage(data, code, mode, true, false));
    EXPECT_EQ(0u, CountCommands(kFlashErase) + CountCommands(kFlashWrite));
}

// Failures of the flash: the result names them, the latch is cleared, and nothing is written
// past the failure.
TEST_F(FirmwareWriter, FlashFailuresAreReported) {
    struct Case {
        const char* name;
        void (*fault)(SimSpiFlash&);
        bool safe;
        int expected;
        bool programsAllowed;
    };
    const Case cases[] = {
        {"partition start erase", [](SimSpiFlash& f) { f.FailErasesFrom(1); }, false, 8, false},
        {"second partition sector", [](SimSpiFlash& f) { f.FailErasesFrom(3); }, false, 0, false},
        {"page write", [](SimSpiFlash& f) { f.FailPageWritesFrom(5); }, false, 8, true},
        {"signature sector erase", [](SimSpiFlash& f) { f.FailErasesFrom(1); }, true, 8, true},
        {"signature sector read", [](SimSpiFlash& f) { f.FailPageReadsFrom(1); }, true, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OldFirmwareOnBoard();
        flash->ClearFaults();
        boot->SetSafeMode(*camera, c.safe);
        CQX7Firmware writer(access.get(), true, &ticks, &package);
        char version[32];
        ASSERT_TRUE(package.ReadHexFileHeader(signedPath.c_str(), version, 32, false));
        ASSERT_EQ(3, writer.LoadHexFile(signedPath.c_str(), 3, 4, !c.safe, false));
        uint8_t data[32] = {}, code[32] = {};
        ASSERT_EQ(0, package.CheckSignatures(data, code));
        Mark();
        c.fault(*flash);
        EXPECT_EQ(c.expected, writer.WriteImage(data, code, 0, c.safe, false));
        EXPECT_FALSE(access->LatchArmed());
        if (!c.programsAllowed) {
            EXPECT_EQ(0u, flash->Count().pagePrograms);
        }
        flash->ClearFaults();
    }
}

TEST_F(FirmwareWriter, VerifyRefusesDamagedOrForeignPartitions) {
    CQX7Firmware writer(access.get(), true, &ticks, &package);
    const uint8_t zero[32] = {};
    ASSERT_EQ(3, writer.LoadHexFile(plainPath.c_str(), 3, 4, true, false));
    ASSERT_EQ(3, writer.WriteImage(zero, zero, 1, false, false));
    ticks.ticks = 0;
    ASSERT_TRUE(writer.VerifyImage());
    EXPECT_EQ(0x500 + 16, ticks.ticks);  // every page read, one tick per digest word
    EXPECT_FALSE(access->Progress());    // progress restored

    const uint8_t flipped = flash->Image()[104 + 0x180 + 7] ^ 0x10;
    flash->Poke(104 + 0x180 + 7, &flipped, 1);
    EXPECT_FALSE(writer.VerifyImage());

    // Lengths that name bytes outside the partition: refused, nothing read past it.
    for (const uint32_t length : {0x50000u, 0xFFFFFFFFu, 0x4FF98u + 1}) {
        flash->PokeWord(24, length);
        EXPECT_FALSE(writer.VerifyImage());
    }
    std::vector<uint8_t> erased(0x1000, 0xFF);
    flash->Poke(0, erased.data(), erased.size());
    EXPECT_FALSE(writer.VerifyImage());
    flash->FailPageReadsFrom(1);
    EXPECT_FALSE(writer.VerifyImage());
}

TEST_F(FirmwareWriter, BootManifestThatCannotBeReadThrows) {
    CQX7Firmware writer(access.get(), true, &ticks, &package);
    flash->FailPageReadsFrom(1);
    try {
        writer.CommitBootManifest();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Faiiled to load the boot manifest from the board", e.what());
    }
    EXPECT_THROW(writer.SetRevisionNumber(2), std::runtime_error);
    EXPECT_EQ(0u, CountCommands(kFlashErase) + CountCommands(kFlashWrite));
}

TEST_F(FirmwareWriter, RevisionNumberAndCompareWithBoard) {
    OldFirmwareOnBoard();
    CQX7Firmware writer(access.get(), true, &ticks, &package);
    ASSERT_EQ(3, writer.LoadHexFile(plainPath.c_str(), 3, 4, true, false));
    EXPECT_EQ(1, writer.CompareWithBoard());
    ASSERT_TRUE(writer.SetRevisionNumber(7));
    EXPECT_EQ(7u, FlashHeader(0).revisionNumber);
    EXPECT_TRUE(boot->Bootable(0));  // the rest of the sector came back unchanged
    EXPECT_EQ(0u, flash->Count().programErrors);
}

TEST_F(FirmwareWriter, StatusBitAndResetSelector) {
    boot->SetSafeMode(*camera, true);
    EXPECT_TRUE(CQX7Firmware(access.get(), true, nullptr, nullptr).SafeFirmware());
    boot->SetSafeMode(*camera, false);
    CQX7Firmware writer(access.get(), false, nullptr, nullptr);
    EXPECT_FALSE(writer.SafeFirmware());
    EXPECT_EQ(0x50000u, writer.PartitionAddress());
    Mark();
    const uint32_t boots = boot->Boots();
    EXPECT_TRUE(writer.Reset());
    const auto writes = sim.Log().XU(16, 0x01);
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ(std::vector<uint8_t>{1}, writes[0].payload);
    EXPECT_EQ(boots + 1, boot->Boots());
    EXPECT_EQ(qxsim::SimFirmwareBoot::kNothing, boot->BootedPartition());
}

// A power cut after any number of flash writes leaves a camera that starts an image whose
// digests are right: the old one, the recovery image, or the new one.
TEST_F(FirmwareWriter, PowerCutAtAnyPointLeavesABootablePartition) {
    enum Road { kPlain, kMigration, kSigned };
    for (const Road road : {kPlain, kMigration, kSigned}) {
        uint32_t writesInRun = 0;
        for (uint32_t cut = 0;; ++cut) {
            SCOPED_TRACE("road " + std::to_string(road) + " cut after " + std::to_string(cut));
            OldFirmwareOnBoard();
            flash->ClearFaults();
            boot->SetSafeMode(*camera, road == kSigned);
            flash->ResetCounts();
            flash->CutPowerAfterWrites(cut);
            bool done = false;
            try {
                if (road == kSigned) {
                    CQX7Firmware writer(access.get(), true, nullptr, &package);
                    done = SignedRoad(writer) == 3;
                } else {
                    done = true;
                    if (road == kMigration) {
                        CQX7Firmware recovery(access.get(), false, nullptr, &package);
                        done = PlainRoad(recovery, recoveryPath, true);
                    }
                    CQX7Firmware app(access.get(), true, nullptr, &package);
                    done = done && PlainRoad(app, plainPath, false);
                }
            } catch (const std::runtime_error&) {
                done = false;
            }
            const bool cutHappened = flash->PoweredOff();
            flash->RestorePower();
            camera->Reset();
            ASSERT_NE(qxsim::SimFirmwareBoot::kNothing, boot->BootedPartition());
            const uint32_t address = boot->BootedPartition() == 0 ? 0 : 0x50000;
            EXPECT_TRUE(boot->Bootable(address));
            Open();
            if (!cutHappened) {
                // The whole run fitted before the cut: the new image runs.
                EXPECT_TRUE(done);
                EXPECT_EQ(0, boot->BootedPartition());
                EXPECT_EQ(0, std::memcmp(camera->VersionText(), "1.0.70.21", 10));
                writesInRun = cut;
                break;
            }
            EXPECT_FALSE(done);
        }
        EXPECT_GT(writesInRun, 20u);
    }
}

}  // namespace
