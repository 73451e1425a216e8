#include "GnssSandbox.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace gnsssim {

namespace {
bool Fail(std::string* why, const std::string& what) {
    if (why != nullptr) *why = what + ": " + strerror(errno);
    return false;
}

bool MkdirP(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

bool Enter(std::string* why) {
    if (geteuid() != 0) {
        errno = EPERM;
        return Fail(why, "needs root for a private mount namespace");
    }
    if (unshare(CLONE_NEWNS) != 0) return Fail(why, "unshare(CLONE_NEWNS)");
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return Fail(why, "make / private");
    // The overlay's own directories live in the tmpfs that also holds the GPIO file, so that
    // nothing is left behind outside the namespace.
    if (!MkdirP("/sys/class") || mount("none", "/sys/class", "tmpfs", 0, "size=16m") != 0)
        return Fail(why, "tmpfs /sys/class");
    const std::string scratch = "/sys/class/.gnss-sandbox";
    const std::string upper = scratch + "/upper", work = scratch + "/work";
    if (!MkdirP(upper) || !MkdirP(work)) return Fail(why, "overlay dirs");
    const std::string opts = "lowerdir=/etc,upperdir=" + upper + ",workdir=" + work;
    if (mount("overlay", "/etc", "overlay", 0, opts.c_str()) != 0) {
        // Without overlay support an empty /etc is enough for the chip link.
        if (mount("none", "/etc", "tmpfs", 0, "size=4m") != 0) return Fail(why, "mount /etc");
    }
    if (!MkdirP("/etc/gnss")) return Fail(why, "mkdir /etc/gnss");
    if (!MkdirP("/sys/class/gpio/gpio415")) return Fail(why, "mkdir gpio");
    std::ofstream(GNSS_SANDBOX_GPIO) << "";
    // The daemon's trace files go to "/var/log/gnss".
    if (!MkdirP("/var/log") || mount("none", "/var/log", "tmpfs", 0, "size=16m") != 0)
        return Fail(why, "tmpfs /var/log");
    if (!MkdirP("/var/log/gnss")) return Fail(why, "mkdir /var/log/gnss");
    return true;
}
}  // namespace

bool EnterGnssSandbox(std::string* why) {
    static bool tried = false;
    static bool ok = false;
    static std::string reason;
    if (!tried) {
        tried = true;
        ok = Enter(&reason);
    }
    if (why != nullptr) *why = reason;
    return ok;
}

bool WriteHalConfig(const std::string& device) {
    std::ofstream out(GNSS_SANDBOX_HAL_CFG, std::ios::trunc);
    out << "# serial line of the GNSS chip\nBAUD 115200\nCOM " << device << "\n";
    return bool(out);
}

GpioRecorder::GpioRecorder() {
    m_inotify = inotify_init1(IN_CLOEXEC);
    if (m_inotify < 0 || pipe2(m_stop, O_CLOEXEC) != 0) return;
    if (inotify_add_watch(m_inotify, GNSS_SANDBOX_GPIO, IN_CLOSE_WRITE) < 0) return;
    m_started = pthread_create(&m_thread, nullptr, Entry, this) == 0;
}

GpioRecorder::~GpioRecorder() {
    if (m_started) {
        const char b = 0;
        if (write(m_stop[1], &b, 1) != 1) {
        }
        pthread_join(m_thread, nullptr);
    }
    for (int fd : {m_inotify, m_stop[0], m_stop[1]})
        if (fd >= 0) close(fd);
}

std::vector<std::string> GpioRecorder::values() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_values;
}

void* GpioRecorder::Entry(void* self) {
    static_cast<GpioRecorder*>(self)->run();
    return nullptr;
}

void GpioRecorder::run() {
    char buf[4096];
    for (;;) {
        struct pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if ((fds[1].revents & POLLIN) != 0) return;
        const ssize_t n = read(m_inotify, buf, sizeof buf);
        if (n <= 0) continue;
        for (ssize_t off = 0; off < n;) {
            const struct inotify_event* ev =
                reinterpret_cast<const struct inotify_event*>(buf + off);
            off += ssize_t(sizeof(struct inotify_event) + ev->len);
            std::ifstream in(GNSS_SANDBOX_GPIO);
            std::string value;
            std::getline(in, value);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_values.push_back(value);
        }
    }
}

}  // namespace gnsssim
