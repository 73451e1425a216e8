// The client socket server thread, started with locatord's modules: accepts clients and feeds
// their bytes to the command dispatcher.
#include "gnssServer02LinuxSock.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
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
// The stop signals, blocked in every thread, arrive here and end the loop.
int32_t v_SignalFd = -1;

// Set-up result handed from the server thread to the main thread.
sem_t v_SetupDone;
std::atomic<int32_t> v_SetupResult{1};

void StopSignals(sigset_t* set) {
    sigemptyset(set);
    sigaddset(set, SIGTERM);
    sigaddset(set, SIGINT);
    // Also the hang-up and quit signals: ended by them, the daemon would leave the chip running.
    sigaddset(set, SIGHUP);
    sigaddset(set, SIGQUIT);
}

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
    const gid_t gid = portico_GetDaemonGid();
    // No file is being made and handed over meanwhile (nothing is traced under the lock).
    portico_HandOverLock();
    int step = 0;
    if (setgroups(0, nullptr) != 0)
        step = 1;
    else if (setgid(gid) != 0)
        step = 2;
    else if (setuid(uid) != 0)
        step = 3;
    const int why = errno;
    portico_HandOverUnlock();
    if (step == 1) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: setgroups failed with error: %d. Exiting...", fn, why);
        return false;
    }
    if (step == 2) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: setgid(%u) failed with error: %d. Exiting...", fn,
                     unsigned(gid), why);
        return false;
    }
    if (step == 3) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: setuid(%u) failed with error: %d. Exiting...", fn,
                     unsigned(uid), why);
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

    // A stop signal blocked in every thread and taken by no one would be lost: the daemon does
    // not serve without this.
    sigset_t stop;
    StopSignals(&stop);
    v_SignalFd = signalfd(-1, &stop, SFD_NONBLOCK | SFD_CLOEXEC);
    memset(&EpollEvent, 0, sizeof EpollEvent);
    EpollEvent.events = EPOLLIN;
    EpollEvent.data.fd = v_SignalFd;
    if (v_SignalFd < 0 || epoll_ctl(EpollFd, EPOLL_CTL_ADD, v_SignalFd, &EpollEvent) != 0) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: Stop signal set-up failed with error: %d. Exiting...",
                     fn, errno);
        return false;
    }
    return true;
}

// A stop signal ends the loop after this pass.
void TakeStopSignal() {
    struct signalfd_siginfo info;
    while (read(v_SignalFd, &info, sizeof info) == ssize_t(sizeof info)) {
        SERVER_TRACE(LBS_OSA_SEV_INFO, "FdHandler: signal %u received, stopping",
                     unsigned(info.ssi_signo));
        g_ExitSocketServer.store(1);
    }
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

// What the loop knows of one client's stream between its turns. A frame is put together over as
// many passes as its bytes take to arrive, so a slow sender never holds the thread.
struct ClientReader {
    int32_t fd;
    uint32_t connection;  // 0: no client
    uint8_t header[SOCKET_FRAME_HEADER_SIZE];
    uint8_t* frame;     // the whole frame, allocated once its header is complete
    uint32_t size;      // 16 + L + 1 once the header is complete, else 0
    uint32_t got;       // bytes of the current frame received
    uint32_t deadline;  // clock ticks by which a started frame must be complete
    bool ready;         // bytes may be waiting that no new event will announce
    bool hungUp;
    bool served;  // had its turn in this pass
};

ClientReader v_Readers[GNSS_SERVER_MAX_CLIENTS];

void ResetReader(ClientReader* r) {
    free(r->frame);
    memset(r, 0, sizeof *r);
    r->fd = -1;
}

// The reader of the client in that table entry; a new connection starts with a clean one.
ClientReader* ReaderOf(int32_t index, int32_t fd) {
    ClientReader* r = &v_Readers[index];
    const uint32_t connection = GnssServer03_18FindClientConnection(fd);
    if (r->fd != fd || r->connection != connection) {
        ResetReader(r);
        r->fd = fd;
        r->connection = connection;
    }
    return r;
}

enum class FrameRead { None, Partial, Whole, EndClient };

// Receives what has arrived of the client's current frame. None: no byte of a new frame is
// waiting; Partial: the frame is not complete yet.
FrameRead ReceiveFrame(ClientReader* r) {
    static const char* const fn = "gnssServer02_02ClientEvent";
    if (r->size == 0) {
        const uint32_t before = r->got;
        if (!GnssServer03_01RecvData(r->fd, r->header, sizeof r->header, &r->got))
            return FrameRead::EndClient;
        if (r->got == 0) return FrameRead::None;
        if (before == 0) r->deadline = AgpsLinuxGetClockTicks() + GNSS_SERVER_FRAME_TIMEOUT_MS;
        if (r->got < sizeof r->header) return FrameRead::Partial;
        // A stream whose frame boundary is lost cannot be framed again.
        if (!agpscodec_IsHeaderPresent(r->header)) {
            SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: Frame header missing. Client[%d] Disconnected!",
                         fn, int(r->fd));
            return FrameRead::EndClient;
        }
        const uint32_t length = Hal_LoadLe32(r->header + 12);
        if (length > GNSS_SERVER_RECV_LIMIT) {
            SERVER_TRACE(LBS_OSA_SEV_ERROR,
                         "%s: Payload length %u above %u. Client[%d] Disconnected!", fn,
                         unsigned(length), unsigned(GNSS_SERVER_RECV_LIMIT), int(r->fd));
            return FrameRead::EndClient;
        }
        const uint32_t size = SOCKET_FRAME_OVERHEAD + length;
        r->frame = static_cast<uint8_t*>(PORTICO_CALLOC(1, size));
        if (r->frame == nullptr) {
            SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: Malloc Error! Line = %d", fn, __LINE__);
            return FrameRead::EndClient;
        }
        memcpy(r->frame, r->header, sizeof r->header);
        r->size = size;
        usleep(5000);
    }
    if (r->got < r->size && !GnssServer03_01RecvData(r->fd, r->frame, r->size, &r->got))
        return FrameRead::EndClient;
    return r->got < r->size ? FrameRead::Partial : FrameRead::Whole;
}

void DispatchFrame(ClientReader* r) {
    uint8_t* frame = r->frame;
    const uint32_t size = r->size;
    r->frame = nullptr;
    r->size = 0;
    r->got = 0;
    SERVER_TRACE(LBS_OSA_SEV_INFO, "Bytes Read on Socket: %d", int(size));
    gnssServer04_00ProcessData(frame, r->fd, size);
    SERVER_TRACE(LBS_OSA_SEV_INFO, "Command processed.");
    free(frame);
}

// One client's share of a pass: what has arrived is read, at most GNSS_SERVER_FRAMES_PER_PASS
// frames are dispatched, and a client with more left stays ready for the next pass.
void ClientTurn(ClientReader* r) {
    static const char* const fn = "gnssServer02_02ClientEvent";
    r->served = true;
    uint32_t frames = 0;
    while (r->ready && frames < GNSS_SERVER_FRAMES_PER_PASS) {
        switch (ReceiveFrame(r)) {
            case FrameRead::Whole:
                DispatchFrame(r);
                ++frames;
                break;
            case FrameRead::None:
            case FrameRead::Partial:
                r->ready = false;
                break;
            case FrameRead::EndClient:
                gnssServer02_03EndClient(r->fd);
                return;
        }
    }
    // Frames that arrived before a hang-up are still answered (or at least dispatched) first.
    if (r->hungUp && !r->ready) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: EPOLLHUP on handle %d", fn, int(r->fd));
        gnssServer02_03EndClient(r->fd);
    }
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

bool GnssServer03_01RecvData(int32_t socket, uint8_t* buffer, uint32_t n, uint32_t* received) {
    static const char* const fn = "GnssServer03_01RecvData";
    while (*received < n) {
        const ssize_t r = recv(socket, buffer + *received, n - *received, MSG_DONTWAIT);
        if (r > 0) {
            *received += uint32_t(r);
            if (*received < n) {
                SERVER_TRACE(LBS_OSA_SEV_INFO,
                             "%s: Byte read : %d, Expected : %d. Going to read left bytes!", fn,
                             int(r), int(n - *received + uint32_t(r)));
            }
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        // The rest is taken in a later pass, when it has arrived.
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: Socket Error [%d]. Client[%d] Disconnected!", fn,
                     errno, int(socket));
        return false;
    }
    return true;
}

void gnssServer02_03EndClient(int32_t fd) {
    for (ClientReader& r : v_Readers) {
        if (r.fd == fd) ResetReader(&r);
    }
    epoll_ctl(EpollFd, EPOLL_CTL_DEL, fd, nullptr);
    GnssServer03_09RemoveAllRequest(fd);
    GnssServer03_02RemoveClientFromDB(fd);
    // Closed only after the entry is free: the transmitter checks the entry under the table's
    // lock before each send, so it never writes to a number already handed to a new client.
    close(fd);
}

void gnssServer02_02ClientEvent(int32_t fd, uint32_t events) {
    static const char* const fn = "gnssServer02_02ClientEvent";
    const int32_t index = GnssServer03_07FindClientIndex(fd);
    if (index < 0) return;
    SERVER_TRACE(LBS_OSA_SEV_INFO, "%s: Events on handle %d - <0x%X>", fn, int(fd),
                 unsigned(events));
    if ((events & EPOLLERR) != 0) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: EPOLLERR on handle %d", fn, int(fd));
    }
    ClientReader* r = ReaderOf(index, fd);
    if ((events & EPOLLIN) != 0) r->ready = true;
    if ((events & EPOLLHUP) != 0) r->hungUp = true;
    ClientTurn(r);
}

bool gnssServer02_04ServeReadyClients(void) {
    for (ClientReader& r : v_Readers) {
        if (r.connection == 0 || !r.ready || r.served) continue;
        // An entry left without passing through this loop (a server stop) has no reader.
        if (GnssServer03_18FindClientConnection(r.fd) != r.connection) {
            ResetReader(&r);
            continue;
        }
        ClientTurn(&r);
    }
    bool ready = false;
    for (ClientReader& r : v_Readers) {
        r.served = false;
        ready = ready || (r.connection != 0 && r.ready);
    }
    return ready;
}

int32_t gnssServer02_05ExpireFrames(void) {
    static const char* const fn = "GnssServer03_01RecvData";
    int32_t wait = -1;
    for (ClientReader& r : v_Readers) {
        if (r.connection == 0) continue;
        if (r.ready) {
            wait = 0;
            continue;
        }
        if (r.got == 0) continue;
        const int32_t left = TicksLeft(r.deadline);
        if (left > 0) {
            if (wait < 0 || left < wait) wait = left;
            continue;
        }
        // Bytes that arrived in time but were not read yet still count.
        const FrameRead got = ReceiveFrame(&r);
        if (got == FrameRead::Whole) {
            r.ready = true;
            wait = 0;
            continue;
        }
        if (got != FrameRead::EndClient) {
            SERVER_TRACE(LBS_OSA_SEV_ERROR,
                         "%s: Frame not complete within %u ms. Client[%d] Disconnected!", fn,
                         unsigned(GNSS_SERVER_FRAME_TIMEOUT_MS), int(r.fd));
        }
        gnssServer02_03EndClient(r.fd);
    }
    return wait;
}

void FdHandler(void) {
    GnssServer03_00InitClientDB();
    for (ClientReader& r : v_Readers) ResetReader(&r);
    int32_t wait = -1;
    do {
        usleep(1000);
        const int n = epoll_wait(EpollFd, Events, int(GNSS_SERVER_MAX_CLIENTS), wait);
        for (int i = 0; i < n; ++i) {
            if (Events[i].data.fd == g_ListenerFd) {
                AcceptClient();
            } else if (Events[i].data.fd == v_SignalFd) {
                TakeStopSignal();
            } else {
                gnssServer02_02ClientEvent(Events[i].data.fd, Events[i].events);
            }
        }
        // Clients with frames left over get no new event: they are served before the next wait.
        gnssServer02_04ServeReadyClients();
        wait = gnssServer02_05ExpireFrames();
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

void gnssServer_BlockStopSignals(void) {
    sigset_t stop;
    StopSignals(&stop);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
}

void gnssServer_UnblockStopSignals(void) {
    sigset_t stop;
    StopSignals(&stop);
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
}

void gnssServer_StopSignalSet(sigset_t* set) {
    StopSignals(set);
}

int32_t gnssServer_Start(void) {
    static const char* const fn = "gnssServer_Start";
    SERVER_TRACE(LBS_OSA_SEV_FLOW, "+%s", fn);
    g_ExitSocketServer.store(0);
    sem_init(&v_SetupDone, 0, 0);
    if (portico_CreateThread(fn, __LINE__, &g_SocketServerThread, 0, ServerThreadEntry, nullptr, 0,
                             0, 0) == 0) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR,
                     "gnssServer_Start: SocketServer pthread_create Failed, exiting");
        return 1;
    }
    // The server thread switches the whole process to the daemon's user once its socket is set
    // up; nothing may serve, or go on as root, when either failed.
    while (sem_wait(&v_SetupDone) != 0 && errno == EINTR) {
    }
    if (v_SetupResult.load() != 0) {
        pthread_join(g_SocketServerThread, nullptr);  // it ends right after reporting
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: Socket server set-up failed, exiting", fn);
        return 1;
    }
    if (pthread_join(g_SocketServerThread, nullptr) == 0) {
        SERVER_TRACE(LBS_OSA_SEV_INFO, "gnssServer_Start : OSA_WaitForThreadExit called");
    }
    SERVER_TRACE(LBS_OSA_SEV_FLOW, "-%s", fn);
    return 0;
}

void gnssServer_Stop(void) {
    g_ExitSocketServer.store(1);
    gnssServer02_01DeInitSock();
    SERVER_TRACE(LBS_OSA_SEV_FLOW, "-%s", "gnssServer_Stop");
    exit(0);
}
