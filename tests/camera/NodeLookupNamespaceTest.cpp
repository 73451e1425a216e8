#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "CamControl.h"
#include "InterfaceNames.h"
#include "NamespaceRequirement.h"

// The node lookup runs unchanged against the real system calls, in a child process with a
// private mount namespace: a tmpfs over /dev holds the device nodes and one over the sysfs
// video4linux class holds the interface files.
namespace {

constexpr const char* kSysfsClass = "/sys/class/video4linux";

struct NodeSpec {
    int n;
    const char* interface;  // null: no interface file
    bool device;            // create /dev/videoN as a character device
    bool regularFile;       // create /dev/videoN as a plain file instead
};

bool writeFile(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

bool makeDirs(const std::string& path) {
    for (size_t at = 1; at != std::string::npos;) {
        at = path.find('/', at + 1);
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool addNode(const NodeSpec& spec) {
    const std::string device = "/dev/video" + std::to_string(spec.n);
    if (spec.device &&
        ::mknod(device.c_str(), S_IFCHR | 0660, makedev(81, static_cast<unsigned>(spec.n))) != 0) {
        return false;
    }
    if (spec.regularFile && !writeFile(device, "")) return false;
    if (!spec.interface) return true;
    const std::string dir =
        std::string(kSysfsClass) + "/video" + std::to_string(spec.n) + "/device";
    return makeDirs(dir) && writeFile(dir + "/interface", std::string(spec.interface) + "\n");
}

// Mounts the private file systems; returns an error text or "".
std::string enterPrivateTree() {
    if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("private /: ") + std::strerror(errno);
    }
    if (::mount("qxdev", "/dev", "tmpfs", 0, "mode=0755") != 0) {
        return std::string("tmpfs /dev: ") + std::strerror(errno);
    }
    struct stat st;
    const bool haveClass = ::stat(kSysfsClass, &st) == 0 && S_ISDIR(st.st_mode);
    // Without the class directory, a tmpfs over /sys/class makes room for it.
    const char* mountPoint = haveClass ? kSysfsClass : "/sys/class";
    if (::mount("qxsys", mountPoint, "tmpfs", 0, "mode=0755") != 0) {
        return std::string("tmpfs ") + mountPoint + ": " + std::strerror(errno);
    }
    if (!haveClass && ::mkdir(kSysfsClass, 0755) != 0) return "mkdir video4linux";
    return "";
}

// Runs body in a child inside the private tree; the child's report comes back as text.
std::string inPrivateTree(std::string (*body)()) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::string report = enterPrivateTree();
        report = report.empty() ? body() : "setup " + report;
        (void)!::write(pipeFds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buf[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) report.append(buf, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (child failed)";
    return report;
}

std::string lookup(int32_t stream, int32_t node) {
    CCamControl control(stream);
    return control.FindNode(node) ? control.DevicePath() : "none";
}

std::string cameraWithGaps() {
    const NodeSpec nodes[] = {
        {0, "Integrated Webcam: HD", true, false},
        {1, qx::kInterfaceNames[qx::kModelK520][0], true, false},
        {2, qx::kInterfaceNames[qx::kModelK520][1], false, false},  // interface, no device
        {3, qx::kInterfaceNames[qx::kModelK520][1], true, false},
        {4, "Arvex(R) Solvista(TM) 3D Camera (K520) Service", true, false},
        {5, nullptr, true, false},  // device without interface file
        {6, qx::kInterfaceNames[qx::kModelK520][2], true, false},
        {7, qx::kInterfaceNames[qx::kModelK412][1], false, true},  // not a character device
    };
    for (const NodeSpec& n : nodes) {
        if (!addNode(n)) return "cannot create node " + std::to_string(n.n);
    }
    std::string out;
    out += "lr=" + lookup(1, kNodeByName) + ";";
    out += "z=" + lookup(0, kNodeByName) + ";";
    out += "third=" + lookup(2, kNodeByName) + ";";
    for (int32_t n = 0; n < 5; ++n) out += std::to_string(n) + "=" + lookup(1, n) + ";";
    // A device node without a driver behind it cannot be opened.
    CCamControl control(1);
    out += std::string("open=") + (control.Open(kNodeByName) ? "yes" : "no") + ";";
    // An interface file that cannot be read ends the search even before a match.
    const std::string broken = std::string(kSysfsClass) + "/video0/device/interface";
    ::unlink(broken.c_str());
    ::mkdir(broken.c_str(), 0755);
    out += "broken=" + lookup(1, kNodeByName) + ";";
    return out;
}

TEST(NodeLookupNamespace, FindsNodesThroughTheRealFileSystem) {
    if (::geteuid() != 0) {
        QX_NAMESPACE_UNAVAILABLE("needs root to create a private mount namespace");
    }
    const std::string report = inPrivateTree(cameraWithGaps);
    if (report.rfind("setup unshare", 0) == 0 || report.rfind("setup private", 0) == 0) {
        QX_NAMESPACE_UNAVAILABLE("no private mount namespace here: " + report);
    }
    EXPECT_EQ(report,
              "lr=/dev/video3;z=/dev/video1;third=/dev/video6;"
              "0=/dev/video1;1=/dev/video3;2=/dev/video4;3=/dev/video6;4=none;"
              "open=no;broken=none;");
}

}  // namespace
