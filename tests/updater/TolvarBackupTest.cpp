// The host-side backup of a depth-chip update: what it keeps, and that nothing but a complete,
// intact record of the same camera is ever used.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "FirmwareSimFixture.h"
#include "Sha256.h"
#include "SocketFile.h"
#include "TolvarBackup.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kSerial = 4242;

TolvarSavedData Sample() {
    TolvarSavedData d;
    d.serialNumber = kSerial;
    for (size_t i = 0; i < sizeof d.deviceRecord; ++i) d.deviceRecord[i] = uint8_t(i * 3);
    d.fileWords[0] = 40;
    d.fileWords[1] = -1;
    d.fileWords[2] = 0;
    d.fileWords[3] = 1023;
    for (uint32_t f = 0; f < TolvarSavedData::kFiles; ++f) {
        for (size_t i = 0; i < TolvarSavedData::kFileBytes; ++i) d.files[f][i] = uint8_t(f + i);
    }
    for (size_t i = 0; i < sizeof d.savedSector; ++i) d.savedSector[i] = uint8_t(~i);
    return d;
}

bool Same(const TolvarSavedData& a, const TolvarSavedData& b) {
    return a.serialNumber == b.serialNumber &&
           std::memcmp(a.deviceRecord, b.deviceRecord, sizeof a.deviceRecord) == 0 &&
           std::memcmp(a.fileWords, b.fileWords, sizeof a.fileWords) == 0 &&
           std::memcmp(a.files, b.files, sizeof a.files) == 0 &&
           std::memcmp(a.savedSector, b.savedSector, sizeof a.savedSector) == 0;
}

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(TolvarBackup, RoundTripInADirectoryItMakes) {
    fwtest::TempDir dir;
    const std::string path = TolvarBackupPath(dir.Path() + "/state/", kSerial);
    EXPECT_EQ(path, dir.Path() + "/state/tolvar-backup-4242.bin");
    TolvarSavedData loaded;
    EXPECT_EQ(LoadTolvarBackup(path, kSerial, loaded), TolvarBackupState::Missing);
    ASSERT_TRUE(SaveTolvarBackup(path, Sample()));
    ASSERT_EQ(LoadTolvarBackup(path, kSerial, loaded), TolvarBackupState::Loaded);
    EXPECT_TRUE(Same(loaded, Sample()));
    EXPECT_TRUE(RemoveTolvarBackup(path));
    EXPECT_TRUE(RemoveTolvarBackup(path)) << "an absent file is no failure";
    EXPECT_EQ(LoadTolvarBackup(path, kSerial, loaded), TolvarBackupState::Missing);
}

void Put32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A backup as the first format lays it out: "QXTB", format 1, the serial, the device record,
// each file as its length in words and 4096 bytes, the saved sector, and the SHA-256 of all
// that; with format 2 the image version follows the serial, with format 3 the superblock's
// first page follows the version.
Bytes Layout(uint32_t format, const TolvarSavedData& d, const uint32_t* imageVersion,
             const Bytes& superblock = {}) {
    Bytes out = {'Q', 'X', 'T', 'B'};
    Put32(out, format);
    Put32(out, d.serialNumber);
    if (imageVersion) Put32(out, *imageVersion);
    out.insert(out.end(), superblock.begin(), superblock.end());
    out.insert(out.end(), d.deviceRecord, d.deviceRecord + sizeof d.deviceRecord);
    for (uint32_t f = 0; f < TolvarSavedData::kFiles; ++f) {
        Put32(out, uint32_t(d.fileWords[f]));
        out.insert(out.end(), d.files[f], d.files[f] + TolvarSavedData::kFileBytes);
    }
    out.insert(out.end(), d.savedSector, d.savedSector + sizeof d.savedSector);
    uint8_t digest[32] = {};
    EXPECT_EQ(Sha256(out.data(), uint32_t(out.size()), digest), 0);
    out.insert(out.end(), digest, digest + sizeof digest);
    return out;
}

// A backup names the depth-chip version of the image its update writes, and keeps the
// superblock's first page as the flash held it before the update; ones left by earlier
// flashkits, which name no image or keep no superblock, still load, and are told apart by that.
TEST(TolvarBackup, EveryFormatLoadsWithWhatItKnows) {
    fwtest::TempDir dir;
    const std::string path = TolvarBackupPath(dir.Path(), kSerial);
    const uint32_t version = 0x0000460A;
    const Bytes page = fixtures::SampleBytes(256, 61);
    TolvarSavedData named = Sample();
    named.imageVersionKnown = true;
    named.imageVersion = version;
    TolvarSavedData withSuperblock = named;
    withSuperblock.superblockKnown = true;
    std::memcpy(withSuperblock.superblockPage, page.data(), page.size());
    struct Case {
        const char* name;
        Bytes bytes;
        bool valid;
        bool known;
        bool superblock;
    } cases[] = {
        {"first format", Layout(1, Sample(), nullptr), true, false, false},
        {"second format", Layout(2, Sample(), &version), true, true, false},
        {"third format", Layout(3, Sample(), &version, page), true, true, true},
        {"first format with a version", Layout(1, Sample(), &version), false, false, false},
        {"second format without one", Layout(2, Sample(), nullptr), false, false, false},
        {"second format with a superblock", Layout(2, Sample(), &version, page), false, false,
         false},
        {"third format without a superblock", Layout(3, Sample(), &version), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::WriteFile(path, c.bytes);
        TolvarSavedData loaded;
        ASSERT_EQ(LoadTolvarBackup(path, kSerial, loaded),
                  c.valid ? TolvarBackupState::Loaded : TolvarBackupState::Invalid);
        if (!c.valid) continue;
        EXPECT_TRUE(Same(loaded, Sample()));
        EXPECT_EQ(loaded.imageVersionKnown, c.known);
        if (c.known) {
            EXPECT_EQ(loaded.imageVersion, version);
        }
        EXPECT_EQ(loaded.superblockKnown, c.superblock);
        if (c.superblock) {
            EXPECT_EQ(Bytes(loaded.superblockPage, loaded.superblockPage + 256), page);
        }
    }
    // Saved as laid out above, by what the data knows.
    ASSERT_TRUE(SaveTolvarBackup(path, Sample()));
    EXPECT_EQ(ReadAll(path), Layout(1, Sample(), nullptr));
    ASSERT_TRUE(SaveTolvarBackup(path, named));
    EXPECT_EQ(ReadAll(path), Layout(2, Sample(), &version));
    ASSERT_TRUE(SaveTolvarBackup(path, withSuperblock));
    EXPECT_EQ(ReadAll(path), Layout(3, Sample(), &version, page));
}

// A file that cannot be opened or read, anything that is not a regular file, or a file that a
// newer flashkit wrote is no damaged file: it may hold the camera's only data. The reason says
// why it cannot be read.
TEST(TolvarBackup, WhatCannotBeReadIsToldFromWhatIsDamaged) {
    fwtest::TempDir dir;
    const std::string path = TolvarBackupPath(dir.Path(), kSerial);
    const uint32_t version = 0x0000460A;
    const Bytes page = fixtures::SampleBytes(256, 61);
    Bytes newerHead = {'Q', 'X', 'T', 'B'};
    Put32(newerHead, 7);
    Put32(newerHead, kSerial);
    Bytes newerWithoutMagic = Layout(4, Sample(), &version, page);
    newerWithoutMagic[0] = 'q';
    struct Case {
        const char* name;
        std::function<void()> place;
        TolvarBackupState state;
        std::string reason;
    } cases[] = {
        {"unknown format", [&] { fixtures::WriteFile(path, Layout(4, Sample(), &version, page)); },
         TolvarBackupState::Newer, "it was written by a newer flashkit (format 4)"},
        {"the head of a newer format", [&] { fixtures::WriteFile(path, newerHead); },
         TolvarBackupState::Newer, "it was written by a newer flashkit (format 7)"},
        {"a directory", [&] { std::filesystem::create_directory(path); },
         TolvarBackupState::Unreadable, "Is a directory"},
        {"a socket", [&] { ASSERT_TRUE(BindSocket(path)); }, TolvarBackupState::Unreadable,
         "it is a socket, not a regular file"},
        {"a link to a device", [&] { std::filesystem::create_symlink("/dev/null", path); },
         TolvarBackupState::Unreadable, "it is a device, not a regular file"},

        {"format 0", [&] { fixtures::WriteFile(path, Layout(0, Sample(), nullptr)); },
         TolvarBackupState::Invalid, ""},
        {"a newer format without the magic", [&] { fixtures::WriteFile(path, newerWithoutMagic); },
         TolvarBackupState::Invalid, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(path);
        c.place();
        TolvarSavedData untouched = Sample();
        std::string reason;
        EXPECT_EQ(LoadTolvarBackup(path, kSerial, untouched, &reason), c.state);
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(Same(untouched, Sample()));
    }
}

// The fuzz target takes the camera's serial from its input's first two bytes and parses the
// rest; its seeds hold a backup of every format, so that mutations start from each layout.
TEST(TolvarBackup, FuzzCorpusHoldsABackupOfEveryFormat) {
    std::set<uint32_t> formats;
    for (const auto& seed : std::filesystem::directory_iterator(QX_TOLVAR_BACKUP_CORPUS)) {
        const Bytes bytes = ReadAll(seed.path());
        if (bytes.size() < 12) continue;
        const uint32_t serial = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8;
        TolvarSavedData loaded;
        if (!ParseTolvarBackup(bytes.data() + 4, bytes.size() - 4, serial, loaded)) continue;
        formats.insert(loaded.superblockKnown ? 3 : loaded.imageVersionKnown ? 2 : 1);
    }
    EXPECT_EQ(formats, (std::set<uint32_t>{1, 2, 3}));
}

TEST(TolvarBackup, DirectoryCheckMakesTheDirectoryAndLeavesNothingInIt) {
    fwtest::TempDir dir;
    const std::string plain = dir.File("plain", std::string("x"));
    struct Case {
        std::string directory;
        bool usable;
        std::string reason;
    };
    const Case cases[] = {
        {dir.Path() + "/backup", true, ""},  // made here
        {dir.Path() + "/backup", true, ""},  // there already
        {plain, false, "Not a directory"},
        {plain + "/backup", false, "Not a directory"},
        {dir.Path() + "/missing/backup", false, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        std::string reason;
        EXPECT_EQ(CheckTolvarBackupDirectory(c.directory, &reason), c.usable);
        EXPECT_EQ(reason, c.reason);
    }
    struct stat st {};
    ASSERT_EQ(stat((dir.Path() + "/backup").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path() + "/backup"));
}

// Every user of flashkit must see whether a copy is there, whatever the umask of the run that
// made the directory; the copies keep the mode the umask gives them. A directory that someone
// else made keeps the mode they gave it.
TEST(TolvarBackup, TheDirectoryARunMakesEveryUserCanSearchAndOneThatIsThereKeepsItsMode) {
    fwtest::TempDir dir;
    struct Umask {
        mode_t before;
        ~Umask() { umask(before); }
    } restore{umask(077)};
    struct Case {
        const char* name;
        // The mode of the directory made before the run; 0: none is there.
        mode_t there;
        bool save;  // else the check before the run
        mode_t expected;
    };
    const Case cases[] = {
        {"made by the check", 0, false, 0755},
        {"made by a save", 0, true, 0755},
        {"there already, 0700, checked", 0700, false, 0700},
        {"there already, 0750, saved into", 0750, true, 0750},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string directory = dir.Path() + "/backup" + std::to_string(n++);
        if (c.there) {
            ASSERT_EQ(mkdir(directory.c_str(), c.there), 0);
            ASSERT_EQ(chmod(directory.c_str(), c.there), 0);
        }
        const std::string path = TolvarBackupPath(directory, kSerial);
        std::string reason;
        if (c.save) {
            ASSERT_TRUE(SaveTolvarBackup(path, Sample()));
            struct stat file {};
            ASSERT_EQ(stat(path.c_str(), &file), 0);
            EXPECT_EQ(file.st_mode & 07777, 0600u);
        } else {
            ASSERT_TRUE(CheckTolvarBackupDirectory(directory, &reason)) << reason;
        }
        struct stat st {};
        ASSERT_EQ(stat(directory.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.expected);
    }
}

TEST(TolvarBackup, OnlyIntactRecordsOfTheSameCameraAreUsed) {
    fwtest::TempDir dir;
    const std::string path = TolvarBackupPath(dir.Path(), kSerial);
    ASSERT_TRUE(SaveTolvarBackup(path, Sample()));
    const Bytes good = ReadAll(path);
    TolvarSavedData outOfRange = Sample();
    outOfRange.fileWords[2] = 1024;
    const std::string other = dir.Path() + "/other.bin";
    ASSERT_TRUE(SaveTolvarBackup(other, outOfRange));

    Bytes flipped = good;
    flipped[2000] ^= 4;
    Bytes longer = good;
    longer.push_back(0);
    struct Case {
        const char* name;
        Bytes bytes;
        uint32_t serial;
    } cases[] = {
        {"empty", {}, kSerial},
        {"cut short", Bytes(good.begin(), good.end() - 1), kSerial},
        {"one byte more", longer, kSerial},
        {"a changed byte", flipped, kSerial},
        {"another camera", good, kSerial + 1},
        {"a file longer than a file can be", ReadAll(other), kSerial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TolvarSavedData untouched = Sample();
        EXPECT_FALSE(ParseTolvarBackup(c.bytes.data(), c.bytes.size(), c.serial, untouched));
        EXPECT_TRUE(Same(untouched, Sample()));
        fixtures::WriteFile(path, c.bytes);
        EXPECT_EQ(LoadTolvarBackup(path, c.serial, untouched), TolvarBackupState::Invalid);
    }
}

}  // namespace
