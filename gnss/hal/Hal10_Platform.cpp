// Chip power and UART low power with the CTS wake-up thread; called by the communication
// interface.
#include "Hal10_Platform.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "Hal06_TtyPort.h"
#include "HalCommsItf.h"
#include "HalSleep.h"
#include "HalTrace.h"
#include "PorticoSync.h"
#include "PorticoThread.h"

OSA_LinuxCriticalSection g_UartLpmEnDisCS;
bool g_UartLpmEnabled = true;

namespace {
std::atomic<bool> g_WakeupRun{false};
std::atomic<bool> g_WakeupDone{true};
bool g_WakeupStarted = false;
pthread_t g_WakeupThrd;

// Interrupts a CTS wait blocked in the kernel so that the stop can join the thread.
int WakeupSignal() {
    return SIGRTMIN + 2;
}
void WakeupSignalHandler(int) {}

int PowerOnOff(bool on) {
    HAL_INFO(on ? "Hal10_PowerOnChip" : "Hal10_PowerOffChip");
    HAL_INFO("Hal10_PowerOnOffChip setting chip to %s", on ? "on" : "off");
    if (Hal10_WriteCmdSysFs(HAL_GPIO_POWER_PATH, on ? "1" : "0") >= 1) {
        HAL_INFO(on ? "Hal10_PowerOnOffChip: power on chip succeeded"
                    : "Hal10_PowerOnOffChip: power off chip succeeded");
        return 0;
    }
    HAL_ERR(on ? "Hal10_PowerOnOffChip: power on chip failed"
               : "Hal10_PowerOnOffChip: power off chip failed");
    return -1;
}
}  // namespace

bool Hal10_IsUartLpmEnabled(void) {
    OSA_LinuxEnterCriticalSection(&g_UartLpmEnDisCS);
    const bool on = g_UartLpmEnabled;
    OSA_LinuxExitCriticalSection(&g_UartLpmEnDisCS);
    return on;
}

bool Hal10_PlatformInit(void) {
    HAL_INFO("Hal10_PlatformInit");
    if (g_WakeupStarted) Hal10_PlatformDeinit();
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = WakeupSignalHandler;  // no SA_RESTART: the CTS wait must return
    sigemptyset(&sa.sa_mask);
    sigaction(WakeupSignal(), &sa, nullptr);
    g_WakeupRun.store(true);
    g_WakeupDone.store(false);
    if (portico_CreateThread("Hal10_PlatformInit", __LINE__, &g_WakeupThrd, 0,
                             Hal10_WaitForWakeupEvent, nullptr, 0, 0, 99) == 0) {
        HAL_ERR("Hal10_PlatformInit :  Create Thread failed with error code %d", errno);
        g_WakeupRun.store(false);
        g_WakeupDone.store(true);
        return false;
    }
    g_WakeupStarted = true;
    return true;
}

void Hal10_PlatformDeinit(void) {
    HAL_INFO("Hal10_PlatformDeinit");
    g_WakeupRun.store(false);
    if (!g_WakeupStarted) return;
    while (!g_WakeupDone.load()) {
        pthread_kill(g_WakeupThrd, WakeupSignal());
        Hal_SleepMs(5);
    }
    pthread_join(g_WakeupThrd, nullptr);
    g_WakeupStarted = false;
}

int Hal10_WriteCmdSysFs(const char* path, const char* text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        HAL_ERR("Cannot open %s fd = %d", path, fd);
        return -19;
    }
    HAL_DBG("write_cmd: %s to %s", text, path);
    const size_t len = strlen(text);
    const ssize_t n = write(fd, text, len);
    close(fd);
    if (n < 0 || size_t(n) != len) {
        HAL_ERR("write_cmd: wrote %d of %d bytes to %s", int(n), int(len), path);
        return -1;
    }
    return int(n);
}

int Hal10_PowerOnChip(void) {
    return PowerOnOff(true);
}

int Hal10_PowerOffChip(void) {
    return PowerOnOff(false);
}

bool Hal10_CheckIfChipInLPM(uint32_t tries) {
    HAL_DBG("Hal10_CheckIfChipInLPM");
    for (uint32_t i = 0; i < tries; ++i) {
        Hal_SleepMs(1);
        const int cts = Hal06_GetTtyCTS();
        if (cts < 0) {
            HAL_ERR("Hal10_DisableUARTLowPower: failed to get CTS status");
            continue;
        }
        if (cts == 0) {
            HAL_DBG("Hal10_CheckIfChipInLPM: Chip %s in LPM mode", "is");
            return true;
        }
    }
    HAL_DBG("Hal10_CheckIfChipInLPM: Chip %s in LPM mode", "is NOT");
    return false;
}

int Hal10_DisableUARTLowPower(void) {
    OSA_LinuxEnterCriticalSection(&g_UartLpmEnDisCS);
    HAL_DBG("Hal10_DisableUARTLowPower");
    if (g_UartLpmEnabled) {
        HAL_INFO("Hal10_DisableUARTLowPower: disable UART_LPM");
        HAL_INFO("Hal10_WakeupChipFromLPM");
        Hal06_SetTtyRTS(true);
        bool awake = false;
        for (int i = 0; i < 10 && !awake; ++i) {
            if (!Hal10_CheckIfChipInLPM(1)) {
                awake = true;
            } else {
                Hal06_SetTtyRTS(false);
                Hal06_SetTtyRTS(true);
            }
        }
        if (awake) {
            HAL_INFO("Hal10_WakeupChipFromLPM: chip is %sawake", "");
        } else {
            HAL_ERR("Hal10_WakeupChipFromLPM: chip is %sawake", "NOT ");
            HAL_ERR("Hal10_DisableUARTLowPower: failed to wakeup chip");
        }
        g_UartLpmEnabled = false;
        Hal_CommsItfUpdateStatus(1);
    }
    HAL_INFO("Hal10_DisableUARTLowPower: UART_LPM disabled");
    OSA_LinuxExitCriticalSection(&g_UartLpmEnDisCS);
    return 0;
}

int Hal10_EnableUARTLowPower(void) {
    OSA_LinuxEnterCriticalSection(&g_UartLpmEnDisCS);
    HAL_DBG("Hal10_EnableUARTLowPower");
    if (!g_UartLpmEnabled) {
        HAL_INFO("Hal10_EnableUARTLowPower: enabling UART_LPM");
        if (Hal10_CheckIfChipInLPM(5))
            g_UartLpmEnabled = true;
        else
            HAL_INFO("Hal10_EnableUARTLowPower: chip is awake, ignore LPM request");
    }
    const bool on = g_UartLpmEnabled;
    HAL_INFO("Hal10_EnableUARTLowPower: UART_LPM %s", on ? "enabled" : "disabled");
    OSA_LinuxExitCriticalSection(&g_UartLpmEnDisCS);
    if (on) return 0;
    Hal06_SetTtyRTS(true);
    return -1;
}

void* Hal10_WaitForWakeupEvent(void*) {
    HAL_INFO("Hal10_WaitForWakeupEvent started");
    while (g_WakeupRun.load()) {
        const int fd = g_TtyHandle.load();
        if (fd <= 0) {
            HAL_DBG("Hal10_WaitForWakeupEvent TTY port close");
            Hal_SleepMs(50);
            continue;
        }
        if (ioctl(fd, TIOCMIWAIT, TIOCM_CTS) != 0) {
            // A failed wait returns at once: pause before asking again rather than spin. A line
            // without modem control (a pty) never gets a CTS event, so it is asked only once a
            // second; the stop's signal ends that pause at once.
            const int err = errno;
            if (!g_WakeupRun.load()) continue;
            if (err == ENOTTY || err == EINVAL) {
                const struct timespec pause = {1, 0};
                nanosleep(&pause, nullptr);
            } else {
                Hal_SleepMs(50);
            }
            continue;
        }
        if (!g_WakeupRun.load()) break;
        HAL_DBG("Hal10_WaitForWakeupEvent CTS event");
        OSA_LinuxEnterCriticalSection(&g_UartLpmEnDisCS);
        if (!g_UartLpmEnabled) {
            HAL_DBG("Hal10_WaitForWakeupEvent LPM disabled");
            OSA_LinuxExitCriticalSection(&g_UartLpmEnDisCS);
        } else if (Hal10_CheckIfChipInLPM(1)) {
            OSA_LinuxExitCriticalSection(&g_UartLpmEnDisCS);
        } else {
            HAL_INFO("Hal10_WaitForWakeupEvent disabling LPM");
            OSA_LinuxExitCriticalSection(&g_UartLpmEnDisCS);
            Hal10_DisableUARTLowPower();
        }
    }
    HAL_INFO("Hal10_WaitForWakeupEvent exit");
    g_WakeupDone.store(true);
    return nullptr;
}
