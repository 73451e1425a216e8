// The chip's serial port: open, settings, baud, RTS and CTS; called by the communication
// interface.
#include "Hal06_TtyPort.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "HalTrace.h"
#include "PorticoFile.h"

std::atomic<int> g_TtyHandle{-1};

namespace {
const char kComPrefix[] = "COM ";
}

bool Hal06_Get_TtyPort(char* name, size_t size) {
    if (name == nullptr || size == 0) return false;
    name[0] = '\0';
    // A link is followed, as an administrator may link the file; a FIFO or a device in its
    // place is never waited on.
    const int fd = portico_OpenRegular(HAL_CONFIG_FILE, O_RDONLY, 0);
    FILE* f = fd < 0 ? nullptr : fdopen(fd, "r");
    if (f == nullptr) {
        if (fd >= 0) close(fd);
        HAL_ERR("Failed to open %s", HAL_CONFIG_FILE);
        return false;
    }
    char line[512];
    bool found = false;
    while (!found && fgets(line, sizeof line, f) != nullptr) {
        if (strncmp(line, kComPrefix, sizeof kComPrefix - 1) != 0) continue;
        // The first word after "COM ", bounded by the caller's buffer.
        const char* p = line + sizeof kComPrefix - 1;
        while (*p == ' ' || *p == '\t') ++p;
        size_t n = strcspn(p, " \t\r\n");
        if (n == 0) continue;
        if (n >= size) n = size - 1;
        memcpy(name, p, n);
        name[n] = '\0';
        found = true;
    }
    fclose(f);
    if (!found) HAL_ERR("Failed to get port name\n");
    return found;
}

int Hal06_OpenTtyPort(const char* name) {
    HAL_INFO("Device file to open %s", name);
    int fd = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && fd <= 2) {
        // Standard descriptors were closed: keep the port off them, so that prints never reach
        // the chip.
        const int high = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        close(fd);
        fd = high;
    }
    if (fd < 0) {
        HAL_ERR("Failed to open %s", name);
        g_TtyHandle.store(-1);
        return -1;
    }
    g_TtyHandle.store(fd);
    HAL_INFO("Opened tty port %s with descriptor ID %d", name, fd);
    tcflush(fd, TCIOFLUSH);
    return 0;
}

uint32_t Hal06_GetTtyBaudValue(uint32_t baud) {
    switch (baud) {
        case 115200:
            return B115200;
        case 3000000:
            return B3000000;
        case 4000000:
            return B4000000;
        default:
            return 0;
    }
}

int Hal06_SetTtyProperties(uint32_t baud, bool flowControl) {
    const int fd = g_TtyHandle.load();
    struct termios tio;
    if (tcgetattr(fd, &tio) != 0) {
        HAL_ERR("Hal06_SetTtyProperties : tcgetattr failed for ttyhandle %d with err %d", fd,
                errno);
        Hal06_CloseTtyPort();
        return -1;
    }
    tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~(CSIZE | PARENB | HUPCL);
    tio.c_cflag |= CS8;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = Hal06_GetTtyBaudValue(baud);
    if (cfsetispeed(&tio, speed) != 0) {
        HAL_ERR("Hal06_SetTtyProperties: Failed to change input Baud = %d, Err = %d", int(baud),
                errno);
        Hal06_CloseTtyPort();
        return -1;
    }
    if (cfsetospeed(&tio, speed) != 0) {
        HAL_ERR("Hal06_SetTtyProperties: Failed to change output Baud = %d, Err = %d", int(baud),
                errno);
        Hal06_CloseTtyPort();
        return -1;
    }
    tio.c_cflag &= ~(PARENB | PARODD);
    if (flowControl) {
        tio.c_cflag |= CRTSCTS;
        HAL_INFO("Hal06_SetTtyProperties: Set CRTSCTS");
    } else {
        tio.c_cflag &= ~CRTSCTS;
        HAL_INFO("Hal06_SetTtyProperties: UN-Set CRTSCTS");
    }
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cflag |= CS8 | CREAD;
    if (tcsetattr(fd, TCSAFLUSH, &tio) != 0) {
        HAL_ERR("Hal06_SetTtyProperties: Failed tcsetattr, Err = %d", errno);
        Hal06_CloseTtyPort();
        return -1;
    }
    HAL_INFO("Hal06_SetTtyProperties: Setting up properties was successfull");
    return 0;
}

int Hal06_ChangeTtyBaud(uint32_t baud) {
    const int fd = g_TtyHandle.load();
    const speed_t speed = Hal06_GetTtyBaudValue(baud);
    if (speed == 0) {
        // Speed 0 would hang up the line; keep the current rate.
        HAL_ERR("Hal_CommsItfChangeBaud: Failed to change input Baud = %d, Err = %d", int(baud),
                EINVAL);
        return -1;
    }
    struct termios tio;
    if (tcgetattr(fd, &tio) != 0) {
        HAL_ERR("Hal_CommsItfChangeBaud : tcgetattr failed for ttyhandle %d with err %d", fd,
                errno);
        Hal06_CloseTtyPort();
        return -1;
    }
    if (cfsetispeed(&tio, speed) != 0) {
        HAL_ERR("Hal_CommsItfChangeBaud: Failed to change input Baud = %d, Err = %d", int(baud),
                errno);
        Hal06_CloseTtyPort();
        return -1;
    }
    if (cfsetospeed(&tio, speed) != 0) {
        HAL_ERR("Hal_CommsItfChangeBaud: Failed to change output Baud = %d, Err = %d", int(baud),
                errno);
        Hal06_CloseTtyPort();
        return -1;
    }
    if (tcsetattr(fd, TCSAFLUSH, &tio) != 0) {
        HAL_ERR("Hal_CommsItfChangeBaud: Failed tcsetattr, Err = %d", errno);
        Hal06_CloseTtyPort();
        return -1;
    }
    HAL_INFO("Hal_CommsItfChangeBaud: Setting up properties was successfull");
    return 0;
}

void Hal06_CloseTtyPort(void) {
    const int fd = g_TtyHandle.exchange(-1);
    if (fd < 0) {
        HAL_ERR("Invalid tty port handle %d", fd);
        return;
    }
    close(fd);
}

int Hal06_SetTtyRTS(bool on) {
    const int fd = g_TtyHandle.load();
    int lines = 0;
    int rc = ioctl(fd, TIOCMGET, &lines);
    struct termios tio;
    if (rc == 0) rc = tcgetattr(fd, &tio);
    if (rc == 0) {
        if (on) {
            HAL_DBG("Hal06_SetTtyRTS: enable h/w flow control");
            tio.c_cflag |= CRTSCTS;
            rc = tcsetattr(fd, TCSANOW, &tio);
            lines |= TIOCM_RTS;
            for (int i = 0; rc == 0 && i < 2; ++i) {
                HAL_DBG("Hal06_SetTtyRTS: set RTS level low");
                rc = ioctl(fd, TIOCMSET, &lines);
            }
        } else {
            HAL_DBG("Hal06_SetTtyRTS: disable h/w flow control");
            tio.c_cflag &= ~CRTSCTS;
            rc = tcsetattr(fd, TCSANOW, &tio);
            if (rc == 0) {
                HAL_DBG("Hal06_SetTtyRTS: set RTS level high");
                lines &= ~TIOCM_RTS;
                rc = ioctl(fd, TIOCMSET, &lines);
            }
        }
    }
    if (rc != 0) {
        HAL_ERR("Hal06_SetTtyRTS: Err = %d", errno);
        perror("");
    }
    return rc;
}

int Hal06_GetTtyCTS(void) {
    int lines = 0;
    if (ioctl(g_TtyHandle.load(), TIOCMGET, &lines) != 0) {
        HAL_ERR("Hal06_GetTtyCTS: Failed TIOCMGET, Err = %d", errno);
        return -1;
    }
    return (lines & TIOCM_CTS) != 0 ? 1 : 0;
}

bool Hal06_IsTtyTxBufferEmpty(void) {
    int pending = 0;
    if (ioctl(g_TtyHandle.load(), TIOCOUTQ, &pending) != 0) return false;
    return pending == 0;
}
