#include "gnssServer02LinuxSock.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <semaphore.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "HalLittleEndian.h"
#include "PorticoClock.h"
#include "PorticoMem.h"
#include "PorticoThread.h"
#include "agpscodec.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer04ProcessCmd.h"
#include "gnssServerTrace.h"

namespace {

int32_t g_ListenerFd = -1;
int32_t EpollFd = -1;
struct epoll_event Events[GNSS_SERVER_MAX_CLIENTS];
struct epoll_event EpollEvent;
std::atomic<int32_t> g_ExitSocketServer{0};
pthread_t g_SocketServerThread;

// Set-up result handed from the server thread to the main thread.
sem_t v_SetupDone;
std::atomic<int32_t> v_SetupResult{1};

void ReportSetup(int32_t result) {
    v_SetupResult.store(result);
    sem_post(&v_SetupDone);
}

int32_t TicksLeft(uint32_t deadline) {
    return int32_t(deadline - AgpsLinuxGetClockTicks());
}

// Switches the whole process (glibc applies each call to every thread) to the daemon's user:
// its passwd group, or a group of the same number, and no supplementary group.
bool DropPrivileges() {
    static const char* const fn = "gnssServer02_00InitSock";
    const uid_t uid = GNSS_SERVER_UID;
    gid_t gid = GNSS_SERVER_UID;
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[1024];
    if (getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found != nullptr) gid = pw.pw_gid;
    if (setgroups(0, nullptr) != 0) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: setgroups failed with error: %d. Exiting...", fn,
                     errno);
        return false;
    }
    if (setgid(gid) != 0) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: setgid(%u) failed with error: %d. Exiting...", fn,
                     unsigned(gid), errno);
        return false;
    }
    if (setuid(uid) != 0) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: setuid(%u) failed with error: %d. Exiting...", fn,
                     unsigned(uid), errno);
        return false;
    }
    uid_t ruid, euid, suid;
    gid_t rgid, egid, sgid;
    if (getresuid(&ruid, &euid, &suid) != 0 || getresgid(&rgid, &egid, &sgid) != 0 || ruid != uid ||
        euid != uid || suid != uid || rgid != gid || egid != gid || sgid != gid ||
        getgroups(0, nullptr) != 0) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: user switch to %u incomplete. Exiting...", fn,
                     unsigned(uid));
        return false;
    }
    return true;
}

// Steps 1 to 7 of the set-up: a fresh socket file, bound, mode 0660, listening, in epoll.
bool SetUpListener() {
    static const char* const fn = "gnssServer02_00InitSock";
    unlink(GNSS_SERVER_SOCKET_PATH);
    g_ListenerFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (g_ListenerFd < 0) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: Server Socket Creation Error! Exiting...", fn);
        return false;
    }
    SERVER_TRACE(LBS_OSA_SEV_INFO, "Server Socket Created, fd: %d", int(g_ListenerFd));

    struct sockaddr_un addr;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    strncpy(addr.sun_path, GNSS_SERVER_SOCKET_PATH, sizeof addr.sun_path - 1);
    SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: server socket path: %s", fn, addr.sun_path);

    const int one = 1;
    if (setsockopt(g_ListenerFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: Reusing ADDR failed", fn);
        return false;
    }
    if (bind(g_ListenerFd, reinterpret_cast<const struct sockaddr*>(&addr), sizeof addr) != 0) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: Socket Binding Failed with error: %d. Exiting...", fn,
                     errno);
        return false;
    }
    // The mode must not depend on the umask of whoever started the daemon.
    if (chmod(GNSS_SERVER_SOCKET_PATH, 0660) != 0) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: Socket mode change failed with error: %d. Exiting...",
                     fn, errno);
        return false;
    }
    if (listen(g_ListenerFd, GNSS_SERVER_LISTEN_BACKLOG) != 0) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: Listening failed on fd: %d", fn, int(g_ListenerFd));
        return false;
    }
    SERVER_TRACE(LBS_OSA_SEV_INFO, "Server Socket: Listening started on fd: %d", int(g_ListenerFd));

    EpollFd = epoll_create(int(GNSS_SERVER_MAX_CLIENTS));
    if (EpollFd < 0) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: epoll_create Failed. Exiting...", fn);
        return false;
    }
    SERVER_TRACE(LBS_OSA_SEV_DEBUG, "gnssServer02_00InitSock: Epoll Created EpollFd: %d",
                 int(EpollFd));
    memset(&EpollEvent, 0, sizeof EpollEvent);
    EpollEvent.events = EPOLLIN | EPOLLERR | EPOLLHUP;
    EpollEvent.data.fd = g_ListenerFd;
    if (epoll_ctl(EpollFd, EPOLL_CTL_ADD, g_ListenerFd, &EpollEvent) != 0) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: epoll_ctl, adding Failed for Listener Fd!. Exiting...",
                     fn);
        return false;
    }
    SERVER_TRACE(LBS_OSA_SEV_INFO, "%s: epoll_ctl added for Listener Fd", fn);
    return true;
}

void* ServerThreadEntry(void*) {
    return reinterpret_cast<void*>(intptr_t(gnssServer02_00InitSock()));
}

void AcceptClient() {
    static const char* const fn = "FdHandler";
    uint8_t index = 0;
    if (!GnssServer03_10FindFreeClientIndex(&index)) {
        // Left queued: the level-triggered listener reports it again on the next pass.
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "***** MAX CLIENT reached *****");
        return;
    }
    SERVER_TRACE(LBS_OSA_SEV_INFO, "%s: Connection Event occurred on Listen Socket", fn);
    const int fd = accept4(g_ListenerFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: Invalid client connection", fn);
        return;
    }
    GnssServer03_17AddClient(index, fd);
    SERVER_TRACE(LBS_OSA_SEV_INFO, "%s: Connection Accepted, childFd = %d", fn, fd);
    FdSetNonBlock(fd);
    memset(&EpollEvent, 0, sizeof EpollEvent);
    EpollEvent.events = EPOLLIN | EPOLLET;
    EpollEvent.data.fd = fd;
    if (epoll_ctl(EpollFd, EPOLL_CTL_ADD, fd, &EpollEvent) != 0) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%d: epoll_ctl ADD returned negative value", fd);
        GnssServer03_02RemoveClientFromDB(fd);
        close(fd);
    }
}

enum class FrameRead { None, Dispatched, EndClient };

// Reads one frame of the client and dispatches it. None: no byte was waiting.
FrameRead ReadFrame(int32_t fd) {
    static const char* const fn = "gnssServer02_02ClientEvent";
    uint8_t header[SOCKET_FRAME_HEADER_SIZE];
    ssize_t got;
    do {
        got = recv(fd, header, sizeof header, MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return FrameRead::None;
    if (got <= 0) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: Socket Error [%d]. Client[%d] Disconnected!", fn,
                     errno, int(fd));
        return FrameRead::EndClient;
    }
    const uint32_t deadline = AgpsLinuxGetClockTicks() + GNSS_SERVER_FRAME_TIMEOUT_MS;
    if (size_t(got) < sizeof header &&
        !GnssServer03_01RecvData(fd, header + got, uint32_t(sizeof header - size_t(got)),
                                 deadline)) {
        return FrameRead::EndClient;
    }
    // A stream whose frame boundary is lost cannot be framed again.
    if (!agpscodec_IsHeaderPresent(header)) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: Frame header missing. Client[%d] Disconnected!", fn,
                     int(fd));
        return FrameRead::EndClient;
    }
    const uint32_t length = Hal_LoadLe32(header + 12);
    if (length > GNSS_SERVER_RECV_LIMIT) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: Payload length %u above %u. Client[%d] Disconnected!",
                     fn, unsigned(length), unsigned(GNSS_SERVER_RECV_LIMIT), int(fd));
        return FrameRead::EndClient;
    }
    const uint32_t size = SOCKET_FRAME_OVERHEAD + length;
    uint8_t* frame = static_cast<uint8_t*>(PORTICO_CALLOC(1, size));
    if (frame == nullptr) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: Malloc Error! Line = %d", fn, __LINE__);
        return FrameRead::EndClient;
    }
    memcpy(frame, header, sizeof header);
    usleep(5000);
    if (!GnssServer03_01RecvData(fd, frame + sizeof header, length + 1u, deadline)) {
        free(frame);
        return FrameRead::EndClient;
    }
    SERVER_TRACE(LBS_OSA_SEV_INFO, "Bytes Read on Socket: %d", int(size));
    gnssServer04_00ProcessData(frame, fd, size);
    SERVER_TRACE(LBS_OSA_SEV_INFO, "Command processed.");
    free(frame);
    return FrameRead::Dispatched;
}

}  // namespace

bool FdSetNonBlock(int32_t fd) {
    static const char* const fn = "FdSetNonBlock";
    int flags;
    do {
        flags = fcntl(fd, F_GETFL);
    } while (flags < 0 && errno == EINTR);
    if (flags < 0) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: get flags for fd[%d] failed. Error : %s", fn, int(fd),
                     strerror(errno));
        return false;
    }
    int rc;
    do {
        rc = fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: Error setting fd [%d] to non-blocking: %s", fn,
                     int(fd), strerror(errno));
        return false;
    }
    return true;
}

bool GnssServer03_01RecvData(int32_t socket, uint8_t* buffer, uint32_t n, uint32_t deadline) {
    static const char* const fn = "GnssServer03_01RecvData";
    uint32_t got = 0;
    while (got < n) {
        const ssize_t r = recv(socket, buffer + got, n - got, MSG_DONTWAIT);
        if (r > 0) {
            got += uint32_t(r);
            if (got < n) {
                SERVER_TRACE(LBS_OSA_SEV_INFO,
                             "%s: Byte read : %d, Expected : %d. Going to read left bytes!", fn,
                             int(r), int(n - got + uint32_t(r)));
            }
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The rest of a frame is awaited, but not for ever: a client that stops half-way
            // would hold every other client.
            const int32_t left = TicksLeft(deadline);
            if (left <= 0) {
                SERVER_TRACE(LBS_OSA_SEV_ERROR,
                             "%s: Frame not complete within %u ms. Client[%d] Disconnected!", fn,
                             unsigned(GNSS_SERVER_FRAME_TIMEOUT_MS), int(socket));
                return false;
            }
            struct pollfd p = {socket, POLLIN, 0};
            poll(&p, 1, left);
            continue;
        }
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: Socket Error [%d]. Client[%d] Disconnected!", fn,
                     errno, int(socket));
        return false;
    }
    return true;
}

void gnssServer02_03EndClient(int32_t fd) {
    epoll_ctl(EpollFd, EPOLL_CTL_DEL, fd, nullptr);
    GnssServer03_09RemoveAllRequest(fd);
    GnssServer03_02RemoveClientFromDB(fd);
    // Closed only after the entry is free: the transmitter checks the entry under the table's
    // lock before each send, so it never writes to a number already handed to a new client.
    close(fd);
}

void gnssServer02_02ClientEvent(int32_t fd, uint32_t events) {
    static const char* const fn = "gnssServer02_02ClientEvent";
    if (GnssServer03_07FindClientIndex(fd) < 0) return;
    SERVER_TRACE(LBS_OSA_SEV_INFO, "%s: Events on handle %d - <0x%X>", fn, int(fd),
                 unsigned(events));
    if ((events & EPOLLERR) != 0) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: EPOLLERR on handle %d", fn, int(fd));
    }
    // Frames that arrived before a hang-up are still answered (or at least dispatched).
    if ((events & EPOLLIN) != 0) {
        for (;;) {
            const FrameRead r = ReadFrame(fd);
            if (r == FrameRead::None) break;
            if (r == FrameRead::EndClient) {
                gnssServer02_03EndClient(fd);
                return;
            }
        }
    }
    if ((events & EPOLLHUP) != 0) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: EPOLLHUP on handle %d", fn, int(fd));
        gnssServer02_03EndClient(fd);
    }
}

void FdHandler(void) {
    GnssServer03_00InitClientDB();
    do {
        usleep(1000);
        const int n = epoll_wait(EpollFd, Events, int(GNSS_SERVER_MAX_CLIENTS), -1);
        for (int i = 0; i < n; ++i) {
            if (Events[i].data.fd == g_ListenerFd) {
                AcceptClient();
            } else {
                gnssServer02_02ClientEvent(Events[i].data.fd, Events[i].events);
            }
        }
    } while (g_ExitSocketServer.load() == 0);
}

int32_t gnssServer02_00InitSock(void) {
    static const char* const fn = "gnssServer02_00InitSock";
    SERVER_TRACE(LBS_OSA_SEV_FLOW, "+%s", fn);
    if (!SetUpListener()) {
        ReportSetup(1);
        return 1;
    }
    // Only once the socket file exists and listens: the switch is process-wide and would keep
    // root's work (replacing a stale file, binding) from succeeding.
    SERVER_TRACE(LBS_OSA_SEV_INFO, "%s: Changing to restrictive uid in socket server thread", fn);
    if (!DropPrivileges()) {
        ReportSetup(1);
        return 1;
    }
    ReportSetup(0);
    SERVER_TRACE(LBS_OSA_SEV_INFO, "%s: Calling FdHandler for looping", fn);
    FdHandler();
    SERVER_TRACE(LBS_OSA_SEV_INFO, "gnssServer01_00InitSock-");
    return 0;
}

void gnssServer02_01DeInitSock(void) {
    static const char* const fn = "gnssServer02_01DeInitSock";
    for (uint32_t i = 0; i < GNSS_SERVER_MAX_CLIENTS; ++i) {
        GnssServer03_21LockDB();
        const int32_t fd = sClientDB[i].fd;
        GnssServer03_22UnlockDB();
        if (fd == -1) continue;
        GnssServer03_02RemoveClientFromDB(fd);
        if (close(fd) == 0) {
            SERVER_TRACE(LBS_OSA_SEV_INFO, "Client [%d] Socket Handle Removed!", int(fd));
        } else {
            SERVER_TRACE(LBS_OSA_SEV_ERROR, "Client [%d] Socket Handle Not Removed : Error(%d)",
                         int(fd), errno);
        }
    }
    GnssServer03_00InitClientDB();
    SERVER_TRACE(LBS_OSA_SEV_INFO, "%s: All Connected Clients Closed!!", fn);
    if (g_ListenerFd >= 0) close(g_ListenerFd);
    g_ListenerFd = -1;
}

void gnssServer_Start(void) {
    static const char* const fn = "gnssServer_Start";
    SERVER_TRACE(LBS_OSA_SEV_FLOW, "+%s", fn);
    g_ExitSocketServer.store(0);
    sem_init(&v_SetupDone, 0, 0);
    if (portico_CreateThread(fn, __LINE__, &g_SocketServerThread, 0, ServerThreadEntry, nullptr, 0,
                             0, 0) == 0) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR,
                     "gnssServer_Start: SocketServer pthread_create Failed, exiting");
        exit(1);
    }
    // The server thread switches the whole process to the daemon's user once its socket is set
    // up; nothing may serve, or go on as root, when either failed.
    while (sem_wait(&v_SetupDone) != 0 && errno == EINTR) {
    }
    if (v_SetupResult.load() != 0) {
        pthread_join(g_SocketServerThread, nullptr);  // it ends right after reporting
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: Socket server set-up failed, exiting", fn);
        LbsOsaTrace_FlushLogFiles();
        exit(1);
    }
    if (pthread_join(g_SocketServerThread, nullptr) == 0) {
        SERVER_TRACE(LBS_OSA_SEV_INFO, "gnssServer_Start : OSA_WaitForThreadExit called");
    }
    SERVER_TRACE(LBS_OSA_SEV_FLOW, "-%s", fn);
    exit(0);
}

void gnssServer_Stop(void) {
    g_ExitSocketServer.store(1);
    gnssServer02_01DeInitSock();
    SERVER_TRACE(LBS_OSA_SEV_FLOW, "-%s", "gnssServer_Stop");
    exit(0);
}
