#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Output paths that a tool must write where they are named rather than replace: a symbolic link
// (its target gets the bytes), a character device (a pseudo-terminal whose other side the test
// reads) and a writable file in a directory nobody may write.
class OutputTargets {
public:
    struct Target {
        const char* what;
        std::string path;
    };

    explicit OutputTargets(const std::string& dir)
        : link(dir + "/link"),
          linkTarget(dir + "/link-target"),
          lockedDir(dir + "/locked"),
          lockedFile(dir + "/locked/out.bin") {
        std::ofstream(linkTarget) << "old contents";
        std::filesystem::create_symlink(linkTarget, link);
        std::filesystem::create_directory(lockedDir);
        std::ofstream(lockedFile) << "old contents";
        chmod(lockedDir.c_str(), 0555);
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
            struct termios raw {};
            tcgetattr(slave, &raw);
            cfmakeraw(&raw);
            tcsetattr(slave, TCSANOW, &raw);
            device = ttyname(slave);
        }
    }
    ~OutputTargets() {
        chmod(lockedDir.c_str(), 0755);
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
    OutputTargets(const OutputTargets&) = delete;
    OutputTargets& operator=(const OutputTargets&) = delete;

    std::vector<Target> All() const {
        return {{"symbolic link", link},
                {"character device", device},
                {"file in a read-only directory", lockedFile}};
    }

    // What the target received: the link target's or the file's contents, or the bytes that came
    // through the device since the last call.
    std::string Received(const Target& t) const {
        if (t.path == device) {
            std::string bytes;
            pollfd p{master, POLLIN, 0};
            while (poll(&p, 1, bytes.empty() ? 2000 : 200) > 0) {
                char buffer[512];
                const ssize_t n = read(master, buffer, sizeof(buffer));
                if (n <= 0) break;
                bytes.append(buffer, size_t(n));
            }
            return bytes;
        }
        std::ifstream in(t.path == link ? linkTarget : lockedFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The target is still what it was: the link a link to the same file, the device a device,
    // the file the only entry of its directory.
    bool Unchanged(const Target& t) const {
        namespace fs = std::filesystem;
        if (t.path == link) return fs::is_symlink(link) && fs::read_symlink(link) == linkTarget;
        if (t.path == device) return !device.empty() && fs::is_character_file(device);
        size_t entries = 0;
        for (const auto& e : fs::directory_iterator(lockedDir)) {
            (void)e;
            ++entries;
        }
        return fs::is_regular_file(lockedFile) && entries == 1;
    }

private:
    std::string link, linkTarget, lockedDir, lockedFile, device;
    int master = -1;
    int slave = -1;
};
