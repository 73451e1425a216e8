// locatord: turns itself into a daemon, then starts the modules and hands the main thread to the
// client socket server until a stop signal.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "GnssHswInit.h"
#include "gnssServer02LinuxSock.h"

namespace {

// Standard input, output and error on the null device, so that no serial port, trace file or
// client socket opened later gets the numbers 0 to 2 and with them the daemon's prints.
void DetachStdio() {
    fflush(stdout);
    fflush(stderr);
    const int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int i = 0; i <= 2; ++i) {
        if (fd < 0 || dup2(fd, i) < 0) close(i);
    }
    if (fd > 2) close(fd);
}

pid_t v_Daemon = -1;

void PassOnStopSignal(int sig) {
    kill(v_Daemon, sig);
    _exit(128 + sig);
}

// The started process's end once the daemon is forked. A stop signal meant for the daemon may
// have reached this process since main blocked them (while its lines were written into a full
// pipe, say): it is pending here, the child did not inherit it and it would go with this
// process. So it is passed to the child, which takes it as any stop while starting, and the
// exit status says the start was stopped (128 + the signal). The handler is in place before the
// signals are unblocked, so one that comes after the unblock, until the process is gone, is
// passed on too. _exit, not exit: its flush could block on the same full pipe.
[[noreturn]] void LeaveToDaemon(pid_t daemon) {
    v_Daemon = daemon;
    sigset_t stop;
    gnssServer_StopSignalSet(&stop);
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = PassOnStopSignal;
    sa.sa_mask = stop;  // one signal passed on, not two
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sigismember(&stop, sig) == 1) sigaction(sig, &sa, nullptr);
    }
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    _exit(0);
}

}  // namespace

int main() {
    // Before anything else: a stop signal from here on waits for the socket server, which then
    // stops the chip and the modules in order (every thread inherits the mask, the forked child
    // too; one pending before the fork is passed on to the child). A FIFO's reader that goes
    // away, or a client that hangs up, must not end the daemon.
    gnssServer_BlockStopSignals();
    signal(SIGPIPE, SIG_IGN);
    printf("Lbs_LinuxDaemon Setting restrictive umask\n");
    umask(0117);
    printf("Lbs_LinuxDaemon Parent pid is %d\n", int(getppid()));
    if (getppid() == 1) {
        printf("Lbs_LinuxDaemon : Parent is init, no fork\n");
    } else {
        fflush(stdout);
        const pid_t pid = fork();
        if (pid < 0) {
            printf("Lbs_LinuxDaemon : forking failed\n");
            exit(1);
        }
        if (pid > 0) {
            printf("Lbs_LinuxDaemon: Child created, exiting\n");
            fflush(stdout);
            LeaveToDaemon(pid);
        }
        printf("Lbs_LinuxDaemon : Child execution starts here\n");
        if (setsid() < 0) {
            printf("Lbs_LinuxDaemon : Creating of new SID failed\n");
            exit(1);
        }
    }
    if (chdir("/") != 0) {
        printf("Lbs_LinuxDaemon: Change directory failed\n");
        exit(1);
    }
    DetachStdio();
    usleep(100 * 1000);
    GNSS_HswInit();
    return 0;
}
