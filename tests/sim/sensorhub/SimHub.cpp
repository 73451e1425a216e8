#include "SimHub.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

SimHub::SimHub(const std::string& stateDirectory) : directory(stateDirectory) {
    for (int i = 0; i < kNodes; ++i) {
        nodes[size_t(i)] = std::make_unique<SimHubNode>();
        if (!directory.empty()) {
            Load(i);
            // Runs with the node's lock held: reads the node's fields only.
            nodes[size_t(i)]->onChange = [this, i] { Save(i); };
            const std::string log = directory + "/requests" + std::to_string(i) + ".log";
            nodes[size_t(i)]->onRequest = [log](const std::string& line) {
                std::ofstream(log, std::ios::app) << line << "\n";
            };
        }
    }
}

SimHub::~SimHub() {
    for (auto& node : nodes)
        if (node->IsOpen()) node->Close();
    for (auto& camera : cameras)
        if (camera.second->IsOpen()) camera.second->Close();
}

// node<N>.conf holds "key=value" lines; unknown keys are ignored.
void SimHub::Load(int index) {
    SimHubNode& node = *nodes[size_t(index)];
    std::ifstream conf(directory + "/node" + std::to_string(index) + ".conf");
    std::string line;
    while (std::getline(conf, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        const long long n = std::strtoll(value.c_str(), nullptr, 0);
        if (key == "present") {
            node.present = n != 0;
        } else if (key == "init_status") {
            node.initStatus = stm32l051_init_cmd_status(n < 0 || n > 4 ? 4 : n);
        } else if (key == "firmware_corrupted") {
            node.firmwareCorrupted = n != 0;
        } else if (key == "fw_version") {
            node.fwVersion = uint32_t(n);
        } else if (key == "driver_version") {
            node.driverVersion = uint32_t(n);
        } else if (key == "error_mask") {
            node.errorMask = uint32_t(n);
        } else if (key == "fail") {
            // fail=<request number>:<errno>[:<skip>[:<times>]]
            unsigned nr = 0, skip = 0, times = 0;
            int error = 0;
            if (std::sscanf(value.c_str(), "%u:%d:%u:%u", &nr, &error, &skip, &times) >= 2)
                node.InjectError(nr, error, skip, times);
        } else if (key == "hold") {
            // hold=<request number>[:<skip>]
            unsigned nr = 0, skip = 0;
            if (std::sscanf(value.c_str(), "%u:%u", &nr, &skip) >= 1) node.HoldRequest(nr, skip);
        } else if (key == "read_error") {
            // read_error=<errno>[:<times>]
            int error = 0;
            unsigned times = 0;
            if (std::sscanf(value.c_str(), "%d:%u", &error, &times) >= 1)
                node.InjectReadError(error, times);
        } else if (key == "short_read") {
            // short_read=<bytes>[:<times>]
            unsigned bytes = 0, times = 0;
            if (std::sscanf(value.c_str(), "%u:%u", &bytes, &times) >= 1)
                node.InjectShortReads(bytes, times);
        } else if (key == "poll_error") {
            node.pollErrorOnOpen = n != 0;
        }
    }
    std::ifstream eeprom(directory + "/eeprom" + std::to_string(index) + ".bin", std::ios::binary);
    if (eeprom) {
        eeprom.read(reinterpret_cast<char*>(node.eeprom.data()),
                    std::streamsize(node.eeprom.size()));
    }
}

void SimHub::Save(int index) {
    SimHubNode& node = *nodes[size_t(index)];
    const std::string base = directory + "/";
    const std::string idx = std::to_string(index);
    {
        // Keep the keys written by hand (presence, injections) and update the firmware state.
        std::ifstream in(base + "node" + idx + ".conf");
        std::ostringstream kept;
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("firmware_corrupted=", 0) != 0) kept << line << "\n";
        std::ofstream out(base + "node" + idx + ".conf", std::ios::trunc);
        out << kept.str() << "firmware_corrupted=" << (node.firmwareCorrupted ? 1 : 0) << "\n";
    }
    std::ofstream(base + "eeprom" + idx + ".bin", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(node.eeprom.data()),
               std::streamsize(node.eeprom.size()));
    if (!node.lastFirmware.empty()) {
        std::ofstream(base + "firmware" + idx + ".bin", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(node.lastFirmware.data()),
                   std::streamsize(node.lastFirmware.size()));
    }
}

SimV4l2Camera& SimHub::Camera(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    auto& camera = cameras[path];
    if (!camera) camera = std::make_unique<SimV4l2Camera>();
    return *camera;
}

void SimHub::SetSysfsLine(const std::string& path, const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    sysfs[path] = line;
}

bool SimHub::ReadFirstLine(const std::string& path, std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = sysfs.find(path);
    if (it == sysfs.end()) return false;
    line = it->second;
    return true;
}

int SimHub::Open(const char* path, int flags) {
    const std::string p = path ? path : "";
    Target target;
    for (int i = 0; i < kNodes; ++i)
        if (p == "/dev/" STM32L051_DEVICE_FILE_NAME "-" + std::to_string(i))
            target.node = nodes[size_t(i)].get();
    if (!target.node && p.rfind("/dev/video", 0) == 0 && p.size() > 10 &&
        p.find_first_not_of("0123456789", 10) == std::string::npos)
        target.camera = &Camera(p);
    if (!target.node && !target.camera) {
        errno = ENOENT;
        return -1;
    }
    const int fd = target.node ? target.node->Open(flags) : target.camera->Open(flags);
    if (fd >= 0) {
        std::lock_guard<std::mutex> lock(mutex);
        openFds[fd] = target;
    }
    return fd;
}

SimHub::Target SimHub::TargetOf(int fd) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = openFds.find(fd);
    return it == openFds.end() ? Target() : it->second;
}

int SimHub::Close(int fd) {
    const Target t = TargetOf(fd);
    if (!t.node && !t.camera) {
        errno = EBADF;
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        openFds.erase(fd);
    }
    return t.node ? t.node->Close() : t.camera->Close();
}

int SimHub::Ioctl(int fd, unsigned long request, void* arg) {
    const Target t = TargetOf(fd);
    if (t.node) return t.node->Ioctl(request, arg);
    if (t.camera) return t.camera->Ioctl(request, arg);
    errno = EBADF;
    return -1;
}

ssize_t SimHub::Read(int fd, void* buffer, size_t length) {
    const Target t = TargetOf(fd);
    if (t.node) return t.node->Read(buffer, length);
    errno = t.camera ? EINVAL : EBADF;
    return -1;
}
