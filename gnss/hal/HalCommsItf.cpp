// Communication interface of the chip link, over the serial port and the platform's power
// control; used by the link steps, the baud change and the reader thread.
#include "HalCommsItf.h"

#include <errno.h>
#include <fcntl.h>
#include <semaphore.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <unistd.h>

#include <atomic>

#include "Hal02_ChipRead.h"
#include "Hal06_TtyPort.h"
#include "Hal10_Platform.h"
#include "HalSleep.h"
#include "HalTrace.h"
#include "PorticoSync.h"

OSA_LinuxCriticalSection g_HalStatusCS;

namespace {
int s_wakerPipe[2] = {-1, -1};
sem_t s_wakerPipeSem;
// The semaphore exists for the stop in progress; the reader has posted it for that stop.
std::atomic<bool> s_wakerSemReady{false};
std::atomic<bool> s_wakerPosted{false};
std::atomic<bool> s_linkUp{false};

void PostWaker(const char* fn) {
    if (!s_wakerSemReady.load() || s_wakerPosted.exchange(true)) return;
    if (sem_post(&s_wakerPipeSem) != 0)
        HAL_ERR("%s: OSA_Semaphore_WaitTimeOut failed %d", fn, errno);
}

void ClosePipe() {
    for (int& fd : s_wakerPipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}
}  // namespace

bool Hal_CommsItfIsUp(void) {
    return s_linkUp.load();
}

bool Hal_CommsItfInitialize(void) {
    if (Hal_CommsItfIsUp()) Hal_CommsItfDeInitialize();
    if (Hal10_PowerOffChip() == 0) {
        HAL_INFO("\t ******* CHIP POWERED OFF,  SUCCESS ****** \n");
        Hal_SleepMs(400);
    } else {
        HAL_ERR("\t ******* CHIP POWERED OFF,  FAIL  ****** \n");
    }
    Hal_CommsItfUpdateStatus(0);
    if (Hal10_PowerOnChip() == 0) {
        HAL_INFO("\t ******* CHIP POWERED ON,  SUCCESS ****** \n");
        Hal_SleepMs(100);
    } else {
        HAL_ERR("\t ******* CHIP POWERED ON,  FAIL  ****** \n");
    }
    char port[HAL_PORT_NAME_LEN];
    if (!Hal06_Get_TtyPort(port, sizeof port) || Hal06_OpenTtyPort(port) != 0) return false;
    if (Hal06_SetTtyProperties(115200, true) != 0) {
        HAL_ERR("Hal_CommsItfInitialize: Setting up properties Failed");
        return false;
    }
    if (pipe2(s_wakerPipe, O_CLOEXEC) != 0) {
        s_wakerPipe[0] = s_wakerPipe[1] = -1;
        HAL_ERR("Hal_CommsItfInitialize: Init waker pipe Failed");
        Hal06_CloseTtyPort();
        return false;
    }
    // The CTS wait needs an open port, so its thread starts last.
    Hal10_PlatformInit();
    s_linkUp.store(true);
    return true;
}

void Hal_CommsItfWakeReader(void) {
    if (s_wakerPipe[1] < 0) {
        g_ReadContinue.store(false);
        return;
    }
    const bool semOk = sem_init(&s_wakerPipeSem, 0, 0) == 0;
    if (!semOk) HAL_ERR("Hal_CommsItfDeInitialize: Semaphore init s_wakerPipeSem failed %d", errno);
    s_wakerPosted.store(false);
    s_wakerSemReady.store(semOk);
    // Cleared only once the semaphore exists: a reader busy with data finds the flag clear and
    // leaves without reading the waker byte, and posts the semaphore as it goes.
    g_ReadContinue.store(false);
    const uint8_t byte = 0;
    if (write(s_wakerPipe[1], &byte, 1) != 1) {
        HAL_ERR("Hal_CommsItfDeInitialize: Write to s_wakerPipeSem failed %d", errno);
    } else if (semOk) {
        const int rc = LinuxSemWaitTimeOut(&s_wakerPipeSem, 2000);
        if (rc != LINUX_SEM_POSTED)
            HAL_ERR("Hal_CommsItfDeInitialize: OSA_Semaphore_WaitTimeOut failed %d", rc);
    }
    s_wakerSemReady.store(false);
    if (semOk && sem_destroy(&s_wakerPipeSem) != 0)
        HAL_ERR("%s:de-Init Counting Sem for s_wakerPipeSem failed!", "Hal_CommsItfDeInitialize");
}

void Hal_CommsItfDeInitialize(void) {
    s_linkUp.store(false);
    Hal10_PlatformDeinit();
    if (g_TtyHandle.load() >= 0) Hal06_CloseTtyPort();
    ClosePipe();
    if (Hal10_PowerOffChip() != 0) HAL_ERR("Hal_CommsItfDeInitialize: power off failed");
}

int32_t Hal_CommsItfWriteData(const uint8_t* data, uint16_t count) {
    const int fd = g_TtyHandle.load();
    HAL_DBG("Hal_CommsItfWriteData: writing %d bytes", int(count));
    const ssize_t n = write(fd, data, count);
    if (n < 0) {
        HAL_ERR("Hal_CommsItfWriteData : Write failed to descriptor %d,  error = %d", fd, errno);
        return -1;
    }
    HAL_DBG("Hal_CommsItfWriteData: written %d bytes", int(n));
    return int32_t(n);
}

int32_t Hal_CommsItfReadData(uint8_t* buffer, uint32_t length) {
    const int fd = g_TtyHandle.load();
    memset(buffer, 0, length);
    uint32_t total = 0;
    for (;;) {
        const ssize_t n = read(fd, buffer + total, length - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            HAL_ERR("Hal_CommsItfReadData : Read failed for descriptor %d,  error = %d", fd, errno);
            return -1;
        }
        total += uint32_t(n);
        if (total >= length || n == 0) return int32_t(total);
        Hal_SleepMs(1);
        int pending = 0;
        if (ioctl(fd, FIONREAD, &pending) != 0 || pending <= 0) return int32_t(total);
    }
}

bool Hal_CommsItfIsDataAvailable(void) {
    const int fd = g_TtyHandle.load();
    const int waker = s_wakerPipe[0];
    if (fd < 0 || waker < 0) return false;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    FD_SET(waker, &set);
    const int n = select((fd > waker ? fd : waker) + 1, &set, nullptr, nullptr, nullptr);
    if (n > 0 && FD_ISSET(waker, &set)) {
        uint8_t byte;
        if (read(waker, &byte, 1) < 0) HAL_DBG("Hal_CommsItfIsDataAvailable: waker read failed");
        PostWaker("Hal_CommsItfIsDataAvailable");
        return false;
    }
    return n > 0;
}

void Hal_CommsItfReaderLeft(void) {
    PostWaker("Hal_CommsItfReaderLeft");
}

int32_t Hal_CommsItfChangeBaud(uint32_t baud) {
    printf(" \n  Hal_06ChangeCommsSpeed Baud is %d\n", int(baud));
    printf(" \nGiven Baud to change at Host is %d\n", int(baud));
    return Hal06_ChangeTtyBaud(baud);
}

bool Hal_CommsItfPrepareForRead(void) {
    HAL_DBG("Prepare COMSS FOR READ Called\n");
    return true;
}

void Hal_CommsItfUpdateStatus(uint32_t status) {
    OSA_LinuxEnterCriticalSection(&g_HalStatusCS);
    if (status == 1)
        HAL_INFO("Hal_CommsItfUpdateStatus : HAL status FUNCTIONAL");
    else if (status == 0)
        HAL_INFO("Hal_CommsItfUpdateStatus : HAL status NONFUNCTIONAL");
    else if (status > 3)
        HAL_ERR("Hal_CommsItfUpdateStatus : wrong v_Status");
    OSA_LinuxExitCriticalSection(&g_HalStatusCS);
}

void Hal_CommsItfSetTransCfg(const HalCommConfig* config) {
    if (config == nullptr)
        HAL_WARN("Hal_CommsItfSetTransCfg : Platform configuration passed is NULL");
}

void Hal_CommsItfNotificationCb(void) {}
