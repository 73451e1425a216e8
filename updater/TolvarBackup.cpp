#include "TolvarBackup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "AtomicFileWriter.h"
#include "LittleEndian.h"
#include "Sha256.h"
#include "StdioFile.h"

namespace {
constexpr uint8_t kMagic[4] = {'Q', 'X', 'T', 'B'};
// Format 2 adds the image version word after the serial number; format 1 has none. Format 3
// adds the superblock page after the version word.
constexpr uint32_t kFormatWithoutVersion = 1;
constexpr uint32_t kFormatWithVersion = 2;
constexpr uint32_t kFormatWithSuperblock = 3;
constexpr size_t kHeadBytes = 12;
constexpr size_t kFileEntryBytes = 4 + TolvarSavedData::kFileBytes;
constexpr size_t kBodyBytes = kHeadBytes + TolvarSavedData::kRecordBytes +
                              TolvarSavedData::kFiles * kFileEntryBytes +
                              TolvarSavedData::kSectorBytes;
constexpr size_t kVersionBytes = 4;
constexpr size_t kSuperblockBytes = TolvarSavedData::kSuperblockPageBytes;
// The size of a file of the longest format.
constexpr size_t kMaxTotalBytes = kBodyBytes + kVersionBytes + kSuperblockBytes + kSha256Size;
constexpr int32_t kMaxFileWords = int32_t(TolvarSavedData::kFileBytes / 4) - 1;

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Append(std::vector<uint8_t>& out, const uint8_t* data, size_t size) {
    out.insert(out.end(), data, data + size);
}

// Makes the directory when it is missing. Every user of flashkit must be able to look into it to
// see whether a copy is there, whatever the umask took away; a directory made by someone else is
// theirs to set. False, with errno set, when it is neither there nor made.
bool MakeBackupDirectory(const std::string& directory) {
    if (mkdir(directory.c_str(), 0755) != 0) return errno == EEXIST;
    // Made just now by this run, and so its own: nothing to fail on.
    chmod(directory.c_str(), 0755);
    return true;
}

// Why the link at path cannot be followed, naming its target as the link holds it.
std::string LinkOutOfReach(const std::string& path, int error) {
    std::vector<char> target(PATH_MAX);
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    const std::string cause = "this user cannot reach (" + std::string(std::strerror(error)) + ")";
    if (length <= 0) return "it is a link whose target " + cause;
    return "it is a link to " + std::string(target.data(), size_t(length)) + ", which " + cause;
}

// Why something that is not a regular file cannot be a copy.
std::string NotARegularFile(mode_t mode) {
    if (S_ISDIR(mode)) return std::strerror(EISDIR);
    if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
    if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
    return "it is not a regular file";
}
}  // namespace

TolvarSavedData::TolvarSavedData() {
    std::memset(deviceRecord, 0xFF, sizeof deviceRecord);
    for (int32_t& words : fileWords) words = -1;
    std::memset(files, 0xFF, sizeof files);
    std::memset(savedSector, 0xFF, sizeof savedSector);
    std::memset(superblockPage, 0xFF, sizeof superblockPage);
}

std::string TolvarBackupPath(const std::string& directory, uint32_t serialNumber) {
    std::string path = directory;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + "tolvar-backup-" + std::to_string(serialNumber) + ".bin";
}

bool CheckTolvarBackupDirectory(const std::string& directory, std::string* reason) {
    if (!MakeBackupDirectory(directory)) {
        *reason = std::strerror(errno);
        return false;
    }
    std::string probe = directory + "/.flashkit-probe-XXXXXX";
    const int fd = mkstemp(&probe[0]);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    close(fd);
    unlink(probe.c_str());
    return true;
}

bool SaveTolvarBackup(const std::string& path, const TolvarSavedData& data) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string directory = path.substr(0, slash);
        if (!MakeBackupDirectory(directory)) return false;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(kMaxTotalBytes);
    Append(bytes, kMagic, sizeof kMagic);
    const uint32_t format = data.superblockKnown     ? kFormatWithSuperblock
                            : data.imageVersionKnown ? kFormatWithVersion
                                                     : kFormatWithoutVersion;
    Put32(bytes, format);
    Put32(bytes, data.serialNumber);
    if (format != kFormatWithoutVersion) Put32(bytes, data.imageVersion);
    if (format == kFormatWithSuperblock) {
        Append(bytes, data.superblockPage, sizeof data.superblockPage);
    }
    Append(bytes, data.deviceRecord, sizeof data.deviceRecord);
    for (uint32_t i = 0; i < TolvarSavedData::kFiles; ++i) {
        Put32(bytes, uint32_t(data.fileWords[i]));
        Append(bytes, data.files[i], TolvarSavedData::kFileBytes);
    }
    Append(bytes, data.savedSector, sizeof data.savedSector);
    uint8_t digest[kSha256Size] = {};
    if (Sha256(bytes.data(), uint32_t(bytes.size()), digest) != 0) return false;
    Append(bytes, digest, sizeof digest);

    AtomicFileWriter writer(path.c_str());
    if (!writer.file()) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), writer.file()) != bytes.size()) return false;
    return writer.commit();
}

bool ParseTolvarBackup(const uint8_t* bytes, size_t size, uint32_t serialNumber,
                       TolvarSavedData& data) {
    if (!bytes || size < kHeadBytes) return false;
    const uint32_t format = qx::LoadLe32(bytes + 4);
    if (format != kFormatWithoutVersion && format != kFormatWithVersion &&
        format != kFormatWithSuperblock) {
        return false;
    }
    const bool withVersion = format != kFormatWithoutVersion;
    const bool withSuperblock = format == kFormatWithSuperblock;
    const size_t body =
        kBodyBytes + (withVersion ? kVersionBytes : 0) + (withSuperblock ? kSuperblockBytes : 0);
    if (size != body + kSha256Size) return false;
    uint8_t digest[kSha256Size] = {};
    if (Sha256(bytes, uint32_t(body), digest) != 0) return false;
    if (std::memcmp(digest, bytes + body, kSha256Size) != 0) return false;
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0 || qx::LoadLe32(bytes + 8) != serialNumber) {
        return false;
    }
    TolvarSavedData parsed;
    parsed.serialNumber = serialNumber;
    const uint8_t* p = bytes + kHeadBytes;
    if (withVersion) {
        parsed.imageVersionKnown = true;
        parsed.imageVersion = qx::LoadLe32(p);
        p += kVersionBytes;
    }
    if (withSuperblock) {
        parsed.superblockKnown = true;
        std::memcpy(parsed.superblockPage, p, sizeof parsed.superblockPage);
        p += kSuperblockBytes;
    }
    std::memcpy(parsed.deviceRecord, p, sizeof parsed.deviceRecord);
    p += sizeof parsed.deviceRecord;
    for (uint32_t i = 0; i < TolvarSavedData::kFiles; ++i) {
        const int32_t words = int32_t(qx::LoadLe32(p));
        if (words < -1 || words > kMaxFileWords) return false;
        parsed.fileWords[i] = words;
        std::memcpy(parsed.files[i], p + 4, TolvarSavedData::kFileBytes);
        p += kFileEntryBytes;
    }
    std::memcpy(parsed.savedSector, p, sizeof parsed.savedSector);
    data = parsed;
    return true;
}

TolvarBackupState LoadTolvarBackup(const std::string& path, uint32_t serialNumber,
                                   TolvarSavedData& data, std::string* reason) {
    std::string ignored;
    if (!reason) reason = &ignored;
    // A look at the name needs only the right to search the directory: when even that is
    // refused, this user cannot tell whether a copy is there.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        // No such file, or no such directory to hold one.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return TolvarBackupState::Missing;
        *reason = std::strerror(error);
        if (error != EACCES) return TolvarBackupState::Unreadable;
        // The name itself can be looked at only in a directory this user can search; when it
        // can, what is refused lies beyond it, mostly the target of a link.
        if (lstat(path.c_str(), &st) != 0) return TolvarBackupState::Unsearchable;
        if (S_ISLNK(st.st_mode)) *reason = LinkOutOfReach(path, error);
        return TolvarBackupState::Unreadable;
    }
    // Only a regular file is opened: a FIFO would hold the run until something writes to it, and
    // opening a device may act on it. The open never waits either, and what it opened is looked
    // at again, should the name have changed in between.
    if (!S_ISREG(st.st_mode)) {
        *reason = NotARegularFile(st.st_mode);
        return TolvarBackupState::Unreadable;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return TolvarBackupState::Missing;
        *reason = std::strerror(errno);
        return TolvarBackupState::Unreadable;
    }
    StdioFile file(fdopen(fd, "rb"));
    if (!file) {
        *reason = std::strerror(errno);
        close(fd);
        return TolvarBackupState::Unreadable;
    }
    if (fstat(fd, &st) != 0) {
        *reason = std::strerror(errno);
        return TolvarBackupState::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        *reason = NotARegularFile(st.st_mode);
        return TolvarBackupState::Unreadable;
    }
    // One byte more than a record holds tells a longer file from a complete one.
    std::vector<uint8_t> bytes(kMaxTotalBytes + 1);
    errno = 0;
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (std::ferror(file.get())) {
        *reason = std::strerror(errno);
        return TolvarBackupState::Unreadable;
    }
    // A newer format's layout is unknown here: the file may well be intact, not damaged.
    if (got >= kHeadBytes && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0) {
        const uint32_t format = qx::LoadLe32(bytes.data() + 4);
        if (format > kFormatWithSuperblock) {
            *reason = "it was written by a newer flashkit (format " + std::to_string(format) + ")";
            return TolvarBackupState::Newer;
        }
    }
    return ParseTolvarBackup(bytes.data(), got, serialNumber, data) ? TolvarBackupState::Loaded
                                                                    : TolvarBackupState::Invalid;
}

bool RemoveTolvarBackup(const std::string& path) {
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool SetAsideTolvarBackup(const std::string& path, std::string* newPath, std::string* reason) {
    constexpr int kNames = 100;
    for (int n = 0; n < kNames; ++n) {
        *newPath = path + ".damaged" + (n == 0 ? "" : "." + std::to_string(n));
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, newPath->c_str(), RENAME_NOREPLACE) == 0) {
            return true;
        }
        if (errno != EEXIST) break;
    }
    *reason = std::strerror(errno);
    newPath->clear();
    return false;
}
