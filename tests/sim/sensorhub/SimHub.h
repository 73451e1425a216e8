#pragma once

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "HubDeviceIo.h"
#include "SimHubNode.h"
#include "SimV4l2Camera.h"

// The simulated hubs behind "/dev/stm32l051-0" and "/dev/stm32l051-1" and simulated cameras behind
// "/dev/video<N>", installed as the tools' device I/O. Every other path fails with ENOENT, so
// nothing real is ever opened; sysfs lines come from a table the test fills. With a state
// directory, each node's settings are loaded from "node<N>.conf", its EEPROM from "eeprom<N>.bin"
// and its last firmware image to "firmware<N>.bin"; changes are written back at once and every
// request is appended to "requests<N>.log". Keys of "node<N>.conf": present, init_status,
// firmware_corrupted, fw_version, driver_version, error_mask, fail=<request>:<errno>[:<skip>
// [:<times>]], hold=<request>[:<skip>], read_error=<errno>[:<times>], short_read=<bytes>
// [:<times>] and poll_error=1.
class SimHub : public HubDeviceIo {
public:
    static constexpr int kNodes = 2;

    explicit SimHub(const std::string& stateDirectory = "");
    ~SimHub() override;

    SimHubNode& Node(int index) { return *nodes[size_t(index)]; }
    // The camera behind a "/dev/video<N>" path, made on first use.
    SimV4l2Camera& Camera(const std::string& path);
    void SetSysfsLine(const std::string& path, const std::string& line);

    int Open(const char* path, int flags) override;
    int Close(int fd) override;
    int Ioctl(int fd, unsigned long request, void* arg) override;
    ssize_t Read(int fd, void* buffer, size_t length) override;
    bool ReadFirstLine(const std::string& path, std::string& line) override;

private:
    struct Target {
        SimHubNode* node = nullptr;
        SimV4l2Camera* camera = nullptr;
    };
    Target TargetOf(int fd);
    void Load(int index);
    void Save(int index);

    std::string directory;
    std::array<std::unique_ptr<SimHubNode>, kNodes> nodes;
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<SimV4l2Camera>> cameras;
    std::map<std::string, std::string> sysfs;
    std::map<int, Target> openFds;
};
