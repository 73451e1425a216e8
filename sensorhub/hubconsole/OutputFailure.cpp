#include "OutputFailure.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace {
std::atomic<int> noted{0};
}

void OutputFailure::Note() {
    if (!std::ferror(stdout)) return;
    int none = 0;
    noted.compare_exchange_strong(none, errno != 0 ? errno : EIO);
}

int OutputFailure::Take() {
    Note();
    const int reason = noted.exchange(0);
    std::clearerr(stdout);
    return reason;
}
