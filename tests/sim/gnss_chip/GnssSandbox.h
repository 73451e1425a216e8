#pragma once
// Private mount namespace for tests of the chip link: "/etc" gets a writable overlay (so that
// "/etc/gnss" can be created without touching the machine) and "/sys/class" a tmpfs holding a
// plain file in place of the GPIO value (and the overlay's own directories); "/var/log" is a
// tmpfs holding the trace directory "/var/log/gnss". Must be entered before the process starts
// threads.
#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace gnsssim {

#define GNSS_SANDBOX_GPIO "/sys/class/gpio/gpio415/value"
#define GNSS_SANDBOX_HAL_CFG "/etc/gnss/HalConfigTessel_linux.cfg"

// Enters the namespace once per process. false, with the reason, when that is not possible
// (not root, no mount namespaces).
bool EnterGnssSandbox(std::string* why);

// Writes the HAL configuration file naming the serial device (after a comment line, since the
// "COM " line need not be the first).
bool WriteHalConfig(const std::string& device);

// Records every value written to the GPIO file, in order (one entry per closed write).
class GpioRecorder {
public:
    GpioRecorder();
    ~GpioRecorder();
    GpioRecorder(const GpioRecorder&) = delete;
    GpioRecorder& operator=(const GpioRecorder&) = delete;
    std::vector<std::string> values() const;

private:
    static void* Entry(void* self);
    void run();
    int m_inotify = -1;
    int m_stop[2] = {-1, -1};
    pthread_t m_thread;
    bool m_started = false;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_values;
};

}  // namespace gnsssim
