#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "FakePackageDevice.h"
#include "FirmwareFixtures.h"
#include "FirmwarePackage.h"

using namespace fixtures;

namespace {

// Keys are made once per process and only where a test needs them.
const TestKey& authorityKey() {
    static const TestKey key = TestKey::Generate(65537);
    return key;
}
const TestKey& foreignKey() {
    static const TestKey key = TestKey::Generate(65537);
    return key;
}

class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/updater_test_XXXXXX";
        const char* made = mkdtemp(name);
        if (made == nullptr) throw std::runtime_error("mkdtemp");
        m_path = made;
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    std::string write(const std::string& name, const Bytes& bytes) const {
        const std::string path = m_path + "/" + name;
        WriteFile(path, bytes);
        return path;
    }

private:
    std::string m_path;
};

void putLe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A complete package signed with the given key, and the image it was made from.
struct SamplePackage {
    HexImage app = SampleHexImage(0x400, 0x2001, 11);
    Bytes appText;
    Bytes tolvar = TolvarImageFile("2.1.3.4", SampleBytes(0x60000, 12));
    Bytes isp = IspImage(5, 6, 13);
    Bytes recovery = ToBytes(UnsignedHexImage("1.0.70.20", SampleHexImage(0x100, 0x800, 14)));
    explicit SamplePackage(const TestKey& key)
        : appText(ToBytes(SignedHexImage("1.0.70.21", app, key))) {}
    std::vector<PackageEntry> entries() const {
        return {{16, {1, 0, 70, 21}, appText},
                {17, {2, 1, 3, 4}, tolvar},
                {18, {7, 8, 0, 0}, isp},
                {19, {1, 0, 70, 20}, recovery}};
    }
    Bytes bytes() const { return Package({3, 1, 4, 1}, entries()); }
};

TEST(FirmwarePackageDevice, VersionsAndModuleIdAtConstruction) {
    struct Row {
        uint32_t word6, word5;
        uint32_t idCount, id;
        const char* tolvar;
        uint32_t moduleId;
        bool erased;  // no depth-chip version at all
    };
    const Row rows[] = {
        {0x02010304, 0x01000000, 10, 77, "2.1.3.4", 77, false},
        {0xFFFFFFFF, 0x01020304, 10, 77, "1.2.3.4", 77, false},
        {0xFFFFFFFF, 0xFFFFFFFF, 9, 77, "255.255.255.255", 0, true},
        {0xFFFFFFFF, 0, 9, 77, "0.0.0.0", 0, false},
        {0x80000001, 0, 11, 0xFFFFFFFF, "128.0.0.1", 0, false},
    };
    for (const Row& row : rows) {
        FakePackageDevice device;
        device.putWord(0xA0000 + 24, row.word6);
        device.putWord(0xA0000 + 20, row.word5);
        device.putWord(0xA1000 + 2896, row.idCount);
        device.putWord(0xA1000 + 2160, row.id);
        CFirmwarePackage package(&device, 42);
        EXPECT_STREQ("1.0.70.21", package.GetFirmwareVersion());
        EXPECT_EQ(0x0506u, package.GetIspVersion());
        EXPECT_STREQ(row.tolvar, package.GetTolvarVersion());
        EXPECT_EQ(row.erased, package.TolvarVersionErased()) << row.tolvar;
        EXPECT_EQ(row.moduleId, package.GetModuleId());
        const uint32_t allowed[] = {3, 77};
        EXPECT_EQ(row.moduleId == 77, package.IsModuleIdAllowed(allowed, 2));
    }
    // A 16-character version text is kept whole and terminated.
    FakePackageDevice full;
    std::memcpy(full.versionText, "0123456789abcdef", 16);
    EXPECT_STREQ("0123456789abcdef", CFirmwarePackage(&full, 1).GetFirmwareVersion());

    // Without an opened transport, or without a camera at all: empty versions and module 0.
    FakePackageDevice closed;
    closed.opened = false;
    closed.putWord(0xA1000 + 2896, 10);
    closed.putWord(0xA1000 + 2160, 5);
    for (FirmwarePackageDevice* device : {static_cast<FirmwarePackageDevice*>(&closed),
                                          static_cast<FirmwarePackageDevice*>(nullptr)}) {
        CFirmwarePackage package(device, 1);
        EXPECT_STREQ("", package.GetFirmwareVersion());
        EXPECT_STREQ("", package.GetTolvarVersion());
        EXPECT_EQ(0u, package.GetIspVersion());
        EXPECT_EQ(0u, package.GetModuleId());
    }
}

TEST(FirmwarePackageFiles, HexFileHeads) {
    Signature s1;
    const Bytes filler = SampleBytes(256, 1);
    std::copy(filler.begin(), filler.end(), s1.begin());
    Signature s2 = s1;
    std::reverse(s2.begin(), s2.end());
    const std::string signedHead = SignedHead("1.0.70.21", s1, s2);
    const std::string records = ":00000001FF\n";
    struct Row {
        const char* what;
        std::string text;
        bool versionOnly;
        bool result;
        std::string version;
        bool signatures;
    };
    const Row rows[] = {
        {"signed application", signedHead + records, false, true, "1.0.70.21", true},
        {"signed head read as recovery", signedHead + records, true, true, "1.0.70.21", false},
        {"recovery keeps the line end", "1.0.70.21\n" + records, true, true, "1.0.70.21\n", false},
        {"unsigned application", "1.0.70.21\n" + records, false, true, "1.0.70.21\n", false},
        {"no head", records, false, false, "", false},
        {"31 characters at most", std::string(40, '7') + records, false, true, std::string(31, '7'),
         false},
        {"signatures cut by the records", signedHead.substr(0, 1000) + records, false, false, "",
         false},
        {"signatures cut by the end of the file", signedHead.substr(0, 1500), false, false, "",
         false},
        {"last separator missing", signedHead.substr(0, signedHead.size() - 2) + records, false,
         true, "1.0.70.21", true},
        {"empty file", "", false, true, "", false},
    };
    TempDir dir;
    for (const Row& row : rows) {
        const std::string path = dir.write("image.ihex", ToBytes(row.text));
        CFirmwarePackage package(nullptr, 0);
        char version[32];
        std::memset(version, 'x', sizeof(version));
        EXPECT_EQ(row.result, package.ReadHexFileHeader(path.c_str(), version, sizeof(version),
                                                        row.versionOnly))
            << row.what;
        EXPECT_EQ(row.version, std::string(version)) << row.what;
        EXPECT_EQ(row.signatures, package.SignaturesPresent()) << row.what;
        if (row.signatures) {
            EXPECT_EQ(0, std::memcmp(s1.data(), package.GetSignature1(), 256)) << row.what;
            EXPECT_EQ(0, std::memcmp(s2.data(), package.GetSignature2(), 256)) << row.what;
        }
    }

    // An unsigned application read after a signed one drops the signatures; a missing file,
    // a null or empty destination give false.
    CFirmwarePackage package(nullptr, 0);
    char version[32];
    const std::string signedPath = dir.write("signed.ihex", ToBytes(signedHead + records));
    const std::string plainPath = dir.write("plain.ihex", ToBytes("1.0.70.22\n" + records));
    ASSERT_TRUE(package.ReadHexFileHeader(signedPath.c_str(), version, 32, false));
    ASSERT_TRUE(package.SignaturesPresent());
    ASSERT_TRUE(package.ReadHexFileHeader(plainPath.c_str(), version, 32, false));
    EXPECT_FALSE(package.SignaturesPresent());
    EXPECT_FALSE(package.ReadHexFileHeader("/nonexistent/app.ihex", version, 32, false));
    EXPECT_FALSE(package.ReadHexFileHeader(plainPath.c_str(), nullptr, 32, false));
    EXPECT_FALSE(package.ReadHexFileHeader(plainPath.c_str(), version, 0, false));
    // A small destination gets a terminated prefix.
    char small[4];
    ASSERT_TRUE(package.ReadHexFileHeader(plainPath.c_str(), small, sizeof(small), true));
    EXPECT_STREQ("1.0", small);
}

TEST(FirmwarePackageFiles, TolvarAndIspFileVersions) {
    TempDir dir;
    auto ibin = [](uint32_t length, const std::string& text) {
        Bytes b(4 + text.size());
        putLe32(b, 0, length);
        std::copy(text.begin(), text.end(), b.begin() + 4);
        return b;
    };
    struct Row {
        const char* what;
        Bytes file;
        bool result;
        std::string version;
    };
    const Row rows[] = {
        {"whole image file", TolvarImageFile("2.1.3.4", SampleBytes(0x60000, 1)), true, "2.1.3.4"},
        {"31 characters", ibin(31, std::string(31, '9')), true, std::string(31, '9')},
        {"32 characters", ibin(32, std::string(32, '9')), false, ""},
        {"huge length", ibin(0xFFFFFFFF, "1.2.3.4"), false, ""},
        {"empty text", ibin(0, ""), false, ""},
        {"text starts with zero", ibin(4, std::string("\0abc", 4)), false, ""},
        {"text cut short", ibin(10, "1.2.3"), false, ""},
        {"length cut short", Bytes{7, 0}, false, ""},
    };
    for (const Row& row : rows) {
        const std::string path = dir.write("image.ibin", row.file);
        CFirmwarePackage package(nullptr, 0);
        char version[32] = {};
        EXPECT_EQ(row.result, package.ReadTolvarFileVersion(path.c_str(), version, 32)) << row.what;
        if (row.result) {
            EXPECT_EQ(row.version, version) << row.what;
        }
    }

    CFirmwarePackage package(nullptr, 0);
    char version[32] = {};
    const std::string isp = dir.write("isp.bin", IspImage(5, 6, 1));
    ASSERT_TRUE(package.ReadIspFileVersion(isp.c_str(), version, 32));
    EXPECT_STREQ("0.0.5.6", version);
    Bytes head = IspImage(9, 250, 2);
    head.resize(4104);
    const std::string shortIsp = dir.write("short.bin", head);
    ASSERT_TRUE(package.ReadIspFileVersion(shortIsp.c_str(), version, 32));
    EXPECT_STREQ("0.0.9.250", version);
    head.resize(4103);
    const std::string tooShort = dir.write("tooshort.bin", head);
    EXPECT_FALSE(package.ReadIspFileVersion(tooShort.c_str(), version, 32));
    EXPECT_FALSE(package.ReadIspFileVersion("/nonexistent/isp.bin", version, 32));
}

TEST(FirmwarePackageLoad, CompletePackageSwitchesEveryReaderToIt) {
    const SamplePackage sample(authorityKey());
    TempDir dir;
    const std::string path = dir.write("package.bin", sample.bytes());
    CFirmwarePackage package(nullptr, 0, authorityKey().keyBlock());
    ASSERT_TRUE(package.LoadPackage(path.c_str()));
    EXPECT_TRUE(package.IsPackageLoaded());
    EXPECT_STREQ("3.1.4.1", package.GetPackageVersion());
    EXPECT_TRUE(package.SignaturesPresent());

    char version[32];
    ASSERT_TRUE(package.ReadHexFileHeader("/nonexistent", version, 32, false));
    EXPECT_STREQ("1.0.70.21", version);
    ASSERT_TRUE(package.ReadHexFileHeader("/nonexistent", version, 32, true));
    EXPECT_STREQ("1.0.70.20", version);
    ASSERT_TRUE(package.ReadTolvarFileVersion("/nonexistent", version, 32));
    EXPECT_STREQ("2.1.3.4", version);
    ASSERT_TRUE(package.ReadIspFileVersion("/nonexistent", version, 32));
    EXPECT_STREQ("7.8.5.6", version) << "entry numbers 1 and 2, then image bytes 4102 and 4103";

    const auto expectImage = [](CFirmwarePackage::ImageReference ref, const Bytes& want) {
        ASSERT_EQ(want.size(), ref.length);
        EXPECT_EQ(0, std::memcmp(want.data(), ref.data, want.size()));
    };
    expectImage(package.GetApplicationImage(), sample.appText);
    expectImage(package.GetTolvarImage(), sample.tolvar);
    expectImage(package.GetIspImage(), sample.isp);
    expectImage(package.GetRecoveryImage(), sample.recovery);
}

TEST(FirmwarePackageLoad, BadPackagesAreRefusedAndLeaveFileMode) {
    const SamplePackage sample(foreignKey());
    const Bytes good = sample.bytes();
    const size_t entry3 = 16 + 36 * 3;  // the recovery entry
    struct Row {
        const char* what;
        Bytes bytes;
    };
    std::vector<Row> rows;
    rows.push_back({"empty", {}});
    rows.push_back({"15 bytes", Bytes(good.begin(), good.begin() + 15)});
    rows.push_back({"head only", Bytes(good.begin(), good.begin() + 16)});
    {
        std::vector<PackageEntry> e = sample.entries();
        e.pop_back();
        rows.push_back({"no recovery image", Package({1, 2, 3, 4}, e)});
    }
    {
        Bytes b = good;
        putLe32(b, 16 + 36 * 3 + 20, 1);
        rows.push_back(
            {"entry list runs past the entries", Bytes(b.begin(), b.begin() + 16 + 36 * 4)});
    }
    rows.push_back({"entry list cut short", Bytes(good.begin(), good.begin() + 16 + 36 * 3 + 20)});
    {
        Bytes b = good;
        putLe32(b, entry3 + 28, static_cast<uint32_t>(good.size() + 1));
        rows.push_back({"offset past the end", b});
    }
    {
        Bytes b = good;
        putLe32(b, entry3 + 32, static_cast<uint32_t>(sample.recovery.size() + 1));
        rows.push_back({"length past the end", b});
    }
    {
        Bytes b = good;
        putLe32(b, entry3 + 28, 0xFFFFFFF0);
        putLe32(b, entry3 + 32, 0x20);
        rows.push_back({"offset and length wrap around", b});
    }
    {
        std::vector<PackageEntry> e = sample.entries();
        putLe32(e[1].image, 0, 32);
        rows.push_back({".ibin text of 32 characters", Package({1, 2, 3, 4}, e)});
    }
    {
        std::vector<PackageEntry> e = sample.entries();
        e[1].image.resize(3);
        rows.push_back({".ibin without its length", Package({1, 2, 3, 4}, e)});
    }
    {
        std::vector<PackageEntry> e = sample.entries();
        e[2].image.resize(0x1FFFF);
        rows.push_back({"ISP image short of 128 KB", Package({1, 2, 3, 4}, e)});
    }
    {
        std::vector<PackageEntry> e = sample.entries();
        e[0].image.resize(900);
        rows.push_back({"application head ends inside the signatures", Package({1, 2, 3, 4}, e)});
    }
    {
        std::vector<PackageEntry> e = sample.entries();
        e.insert(e.begin() + 2, PackageEntry{20, {0, 0, 0, 0}, {}});
        rows.push_back({"unknown type before the last images", Package({1, 2, 3, 4}, e)});
    }

    TempDir dir;
    const std::string plain = dir.write("plain.ihex", ToBytes("1.0.70.22\n:00000001FF\n"));
    for (const Row& row : rows) {
        CFirmwarePackage package(nullptr, 0);
        // A package loaded before is dropped by a failed load.
        ASSERT_TRUE(package.LoadPackageData(good.data(), good.size()));
        const std::string path = dir.write("package.bin", row.bytes);
        EXPECT_FALSE(package.LoadPackage(path.c_str())) << row.what;
        EXPECT_FALSE(package.IsPackageLoaded()) << row.what;
        EXPECT_FALSE(package.SignaturesPresent()) << row.what;
        EXPECT_EQ(nullptr, package.GetIspImage().data) << row.what;
        char version[32];
        ASSERT_TRUE(package.ReadHexFileHeader(plain.c_str(), version, 32, true)) << row.what;
        EXPECT_STREQ("1.0.70.22\n", version) << row.what << ": file mode";
    }
    CFirmwarePackage package(nullptr, 0);
    EXPECT_FALSE(package.LoadPackage("/nonexistent/package.bin"));
    EXPECT_FALSE(package.LoadPackage("/tmp")) << "a directory is not a package";

    // An unknown type after all four images only ends the entry list.
    std::vector<PackageEntry> e = sample.entries();
    e.push_back(PackageEntry{99, {0, 0, 0, 0}, {}});
    const Bytes withTrailer = Package({1, 2, 3, 4}, e);
    EXPECT_TRUE(package.LoadPackageData(withTrailer.data(), withTrailer.size()));
}

// The package loader's fuzz target checks what a loaded package offers only when one of its
// seeds loads; mutations of seeds that never load rarely reach a whole 128 KB ISP image.
TEST(FirmwarePackageLoad, FuzzCorpusHoldsAPackageThatLoads) {
    int loaded = 0;
    for (const auto& seed : std::filesystem::directory_iterator(QX_PACKAGE_LOAD_CORPUS)) {
        CFirmwarePackage package(nullptr, 0);
        if (!package.LoadPackage(seed.path().c_str())) continue;
        ++loaded;
        EXPECT_GE(package.GetIspImage().length, CFirmwarePackage::kIspImageSize) << seed.path();
    }
    EXPECT_GE(loaded, 1);
}

class CheckSignaturesTest : public ::testing::Test {
protected:
    void loadSigned(CFirmwarePackage& package, const TestKey& signer) {
        image = SampleHexImage(0x300, 0x1003, 21);
        const std::string path =
            dir.write("app.ihex", ToBytes(SignedHexImage("1.0.70.21", image, signer)));
        char version[32];
        ASSERT_TRUE(package.ReadHexFileHeader(path.c_str(), version, 32, false));
        ASSERT_TRUE(package.SignaturesPresent());
    }
    void putKeyBlock(const KeyBlock& key) {
        std::memcpy(&device.flash[0xA8000], key.bytes, kKeyBlockSize);
    }
    static std::string hex(const uint8_t* p) {
        std::string s;
        char b[3];
        for (int i = 0; i < 32; ++i) {
            std::snprintf(b, sizeof(b), "%02x", p[i]);
            s += b;
        }
        return s;
    }

    TempDir dir;
    FakePackageDevice device;
    HexImage image;
    uint8_t data[32] = {};
    uint8_t code[32] = {};
};

TEST_F(CheckSignaturesTest, GenuineImageGivesTheSectionDigests) {
    CFirmwarePackage package(&device, 1, authorityKey().keyBlock());
    loadSigned(package, authorityKey());
    // Region 9 blank: the built-in key.
    ASSERT_EQ(0, package.CheckSignatures(data, code));
    EXPECT_EQ(hex(DataDigest(image).data()), hex(data));
    EXPECT_EQ(hex(CodeDigest(image).data()), hex(code));
    // Region 9 holding the built-in key.
    putKeyBlock(authorityKey().keyBlock());
    std::memset(data, 0, 32);
    ASSERT_EQ(0, package.CheckSignatures(data, code));
    EXPECT_EQ(hex(DataDigest(image).data()), hex(data));
}

TEST_F(CheckSignaturesTest, ForgedImageGivesDigestsThatDoNotMatch) {
    CFirmwarePackage package(&device, 1, authorityKey().keyBlock());
    loadSigned(package, foreignKey());
    const int rc = package.CheckSignatures(data, code);
    // The keys are generated per run: a forged signature that is not below the authority's modulus
    // is refused outright; any other decrypts to digests that cannot match the image.
    if (rc == -2) return;
    ASSERT_EQ(0, rc);
    EXPECT_NE(hex(DataDigest(image).data()), hex(data));
    EXPECT_NE(hex(CodeDigest(image).data()), hex(code));
}

TEST_F(CheckSignaturesTest, ForeignKeyInRegion9IsRefused) {
    // The forger's key in the writable region 9 and an image signed with it.
    CFirmwarePackage package(&device, 1, authorityKey().keyBlock());
    loadSigned(package, foreignKey());
    putKeyBlock(foreignKey().keyBlock());
    std::memset(data, 0xA5, 32);
    EXPECT_EQ(-2, package.CheckSignatures(data, code));
    EXPECT_EQ(0xA5, data[0]) << "outputs untouched";
    // Any other non-blank content as well.
    std::memset(&device.flash[0xA8000], 0xFF, kKeyBlockSize);
    device.flash[0xA8000 + 259] = 0;
    EXPECT_EQ(-2, package.CheckSignatures(data, code));
}

// A run that writes the built-in key block before the partition does not care what region 9
// holds now, such as a key-block write cut after the modulus page. The digests still come
// from the built-in key, so a forged image stays refused.
TEST_F(CheckSignaturesTest, KeyBlockThatTheRunRewritesIsNotRead) {
    KeyBlock cut = authorityKey().keyBlock();
    std::memset(cut.bytes + 256, 0xFF, 4);
    struct Row {
        const char* name;
        KeyBlock region9;
    };
    const Row rows[] = {
        {"modulus written, exponent still erased", cut},
        {"the forger's key", foreignKey().keyBlock()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFirmwarePackage package(&device, 1, authorityKey().keyBlock());
        putKeyBlock(row.region9);
        loadSigned(package, authorityKey());
        EXPECT_EQ(-2, package.CheckSignatures(data, code)) << "region 9 consulted";
        device.pageReads = 0;
        ASSERT_EQ(0, package.CheckSignatures(data, code, true));
        EXPECT_EQ(0, device.pageReads);
        EXPECT_EQ(hex(DataDigest(image).data()), hex(data));
        EXPECT_EQ(hex(CodeDigest(image).data()), hex(code));

        loadSigned(package, foreignKey());
        std::memset(data, 0, 32);
        const int rc = package.CheckSignatures(data, code, true);
        // As for any forged image: refused outright, or digests that cannot match.
        if (rc == -2) continue;
        ASSERT_EQ(0, rc);
        EXPECT_NE(hex(DataDigest(image).data()), hex(data));
        EXPECT_NE(hex(CodeDigest(image).data()), hex(code));
    }
}

TEST_F(CheckSignaturesTest, FailedKeyReadAndNoCamera) {
    CFirmwarePackage package(&device, 1, authorityKey().keyBlock());
    loadSigned(package, authorityKey());
    device.failReads = true;
    EXPECT_EQ(-2, package.CheckSignatures(data, code));

    CFirmwarePackage noCamera(nullptr, 1, authorityKey().keyBlock());
    loadSigned(noCamera, authorityKey());
    EXPECT_EQ(-2, noCamera.CheckSignatures(data, code));
}

TEST_F(CheckSignaturesTest, UnsignedImageHasNothingToCheck) {
    CFirmwarePackage package(&device, 1, authorityKey().keyBlock());
    const std::string path = dir.write("app.ihex", ToBytes("1.0.70.21\n:00000001FF\n"));
    char version[32];
    ASSERT_TRUE(package.ReadHexFileHeader(path.c_str(), version, 32, false));
    std::memset(data, 0xA5, 32);
    EXPECT_EQ(2, package.CheckSignatures(data, code));
    EXPECT_EQ(0xA5, data[0]);
    EXPECT_EQ(0, device.pageReads) << "no key read without signatures";
}

TEST_F(CheckSignaturesTest, SignatureStartingWithZeroIsStillVerified) {
    // The first stored byte of signature 1 cleared: the check runs and the digest no longer
    // matches, instead of the check being skipped.
    // The key is generated per run: pick an image whose signature does not start with 0 already.
    Signature s1{};
    for (int seed = 21; s1[0] == 0; ++seed) {
        image = SampleHexImage(0x300, 0x1003, seed);
        s1 = authorityKey().sign(DataDigest(image));
    }
    const Signature s2 = authorityKey().sign(CodeDigest(image));
    s1[0] = 0;
    const std::string path =
        dir.write("app.ihex", ToBytes(SignedHead("1.0.70.21", s1, s2) + HexRecords(image)));
    CFirmwarePackage package(&device, 1, authorityKey().keyBlock());
    char version[32];
    ASSERT_TRUE(package.ReadHexFileHeader(path.c_str(), version, 32, false));
    ASSERT_EQ(0, package.CheckSignatures(data, code));
    EXPECT_NE(hex(DataDigest(image).data()), hex(data));
    EXPECT_EQ(hex(CodeDigest(image).data()), hex(code));
}

TEST_F(CheckSignaturesTest, SignatureNotBelowTheModulusFails) {
    Signature s;
    s.fill(0xFF);
    const std::string path = dir.write(
        "app.ihex", ToBytes(SignedHead("1.0.70.21", s, authorityKey().sign(Digest{})) + ":"));
    CFirmwarePackage package(&device, 1, authorityKey().keyBlock());
    char version[32];
    ASSERT_TRUE(package.ReadHexFileHeader(path.c_str(), version, 32, false));
    EXPECT_EQ(-2, package.CheckSignatures(data, code));
}

TEST_F(CheckSignaturesTest, PackageSignaturesAreChecked) {
    const SamplePackage sample(authorityKey());
    const Bytes bytes = sample.bytes();
    CFirmwarePackage package(&device, 1, authorityKey().keyBlock());
    ASSERT_TRUE(package.LoadPackageData(bytes.data(), bytes.size()));
    ASSERT_EQ(0, package.CheckSignatures(data, code));
    EXPECT_EQ(hex(DataDigest(sample.app).data()), hex(data));
    EXPECT_EQ(hex(CodeDigest(sample.app).data()), hex(code));
}

TEST(FirmwarePackageDevice, CameraBusyFromTheStatusBits) {
    struct Row {
        uint32_t status;
        bool busy;
    };
    const Row rows[] = {{0, false}, {1, true}, {2, true}, {4, true}, {8, false}, {0x200000, false}};
    for (const Row& row : rows) {
        FakePackageDevice device;
        device.formatSuperblock();
        device.deviceStatus = row.status;
        CFirmwarePackage package(&device, 1234);
        EXPECT_EQ(row.busy, package.IsCameraBusy()) << row.status;
        EXPECT_EQ(1234u, device.statusSerial);
    }
}

TEST(FirmwarePackageDevice, CameraBusyCheckNeverThrowsNorWrites) {
    FakePackageDevice device;
    device.formatSuperblock();
    device.deviceStatus = 1;
    CFirmwarePackage package(&device, 1);
    const std::vector<uint8_t> before = device.flash;

    device.throwOnStatus = true;
    EXPECT_FALSE(package.IsCameraBusy());
    device.throwOnStatus = false;
    device.failStatus = true;
    EXPECT_FALSE(package.IsCameraBusy());
    device.failStatus = false;
    device.failReads = true;
    EXPECT_FALSE(package.IsCameraBusy());
    device.failReads = false;

    // An uninitialised file system would be formatted by opening the device: not opened at all.
    const int statusReads = device.statusReads;
    device.putWord(0xA0000 + 4, 0xFFFFFFFF);
    EXPECT_FALSE(package.IsCameraBusy());
    EXPECT_EQ(statusReads, device.statusReads);
    device.putWord(0xA0000 + 4, 0xA2000);
    EXPECT_TRUE(package.IsCameraBusy());

    EXPECT_TRUE(device.erasedWithLatch.empty());
    EXPECT_FALSE(device.latchArmed);
    EXPECT_EQ(before, device.flash);
}

TEST(FirmwarePackageDevice, ModuleTypeAndIspRegister) {
    FakePackageDevice device;
    device.moduleType = 4;
    CFirmwarePackage package(&device, 1);
    EXPECT_EQ(4, package.GetModuleType());
    EXPECT_EQ(24, device.lastSelector);
    device.failXU = true;
    EXPECT_EQ(0, package.GetModuleType());
    for (uint8_t type = 0; type < 8; ++type) {
        EXPECT_EQ(type == 1 || type == 4, CFirmwarePackage::HasIsp(type)) << int(type);
    }

    device.sequence = 40;
    device.reply[16] = 0x02;
    device.reply[19] = 0x80;
    uint32_t value = 0;
    ASSERT_TRUE(package.ReadIspRegister(&value));
    EXPECT_EQ(0x80000002u, value);
    std::vector<uint8_t> want(256, 0);
    want[0] = 0x27;
    want[8] = 41;
    want[12] = 0x0C;
    EXPECT_EQ(want, device.lastRequest);
    device.failCommand = true;
    EXPECT_FALSE(package.ReadIspRegister(&value));
    EXPECT_EQ(0xFFFFFFFFu, value);
}

TEST(FirmwarePackageDevice, BootPartitionsAndRecoveryErase) {
    FakePackageDevice device;
    std::memcpy(&device.flash[4],
                "\xcd\x99\x3b\x84\x8c\x9a\x6a\x4d\x9c\xec\xfc\x35\xf7\x7e\x4e\x75", 16);
    device.putWord(0, 4);
    device.putWord(20, 3);
    device.putWord(24, 0x100);
    device.putWord(64, 0x200);
    CFirmwarePackage package(&device, 1);
    testing::internal::CaptureStdout();
    package.PrintBootPartitions();
    EXPECT_EQ(
        "Boot Partition information:\n"
        "  Partition 0: Revision Number 3, SPI Speed 4, Total Code Length = 768\n"
        "  Partition 1: Empty\n",
        testing::internal::GetCapturedStdout());

    device.flash[0x50000] = 0;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(package.EraseRecoveryPartitionStart());
    EXPECT_EQ("partition 1 erased.\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(std::vector<bool>{true}, device.erasedWithLatch) << "erased with the latch armed";
    EXPECT_FALSE(device.latchArmed);
    EXPECT_EQ(0xFF, device.flash[0x50000]);
    device.failErase = true;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(package.EraseRecoveryPartitionStart());
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_FALSE(device.latchArmed);
}

TEST(FirmwareDirectory, FromTheEnvironment) {
    struct Row {
        const char* qxRoot;
        const char* qxRootUpper;
        bool result;
        std::string directory;
    };
    const Row rows[] = {
        {"/opt/qx", nullptr, true, "/opt/qx\\Data\\QXFirmware\\"},
        {"/opt/qx/", "/other", true, "/opt/qx\\Data\\QXFirmware\\"},
        {"C:\\qx\\", nullptr, true, "C:\\qx\\Data\\QXFirmware\\"},
        {nullptr, "/upper", true, "/upper\\Data\\QXFirmware\\"},
        {nullptr, nullptr, false, ""},
        {"", "/upper", false, ""},
    };
    for (const Row& row : rows) {
        row.qxRoot ? setenv("QXRoot", row.qxRoot, 1) : unsetenv("QXRoot");
        row.qxRootUpper ? setenv("QXROOT", row.qxRootUpper, 1) : unsetenv("QXROOT");
        char directory[4096] = {};
        EXPECT_EQ(row.result, GetFirmwareDirectory(directory)) << row.directory;
        EXPECT_EQ(row.directory, directory);
    }
    setenv("QXRoot", std::string(5000, 'a').c_str(), 1);
    char directory[4096] = {};
    EXPECT_FALSE(GetFirmwareDirectory(directory));
    unsetenv("QXRoot");
}

TEST(FirmwareDirectory, VersionOneImages) {
    TempDir dir;
    EXPECT_TRUE(IsVersionOneImage(dir.write("a", ToBytes("1.0.70.21\n:00")).c_str()));
    EXPECT_FALSE(IsVersionOneImage(dir.write("b", ToBytes("2.0.70.21\n:00")).c_str()));
    EXPECT_FALSE(IsVersionOneImage(dir.write("c", ToBytes(":1000")).c_str()));
    EXPECT_FALSE(IsVersionOneImage(dir.write("d", Bytes{}).c_str()));
    EXPECT_FALSE(IsVersionOneImage("/nonexistent/image.ihex"));
}

}  // namespace
