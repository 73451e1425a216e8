#include "SimRequestLog.h"

#include <linux/uvcvideo.h>

namespace qxsim {

namespace {
constexpr uint8_t kSetCur = 0x01;
constexpr uint8_t kCommandSelector = 1;
}  // namespace

bool SimRequest::IsXU(uint8_t sel, uint8_t q) const {
    return kind == Ioctl && request == UVCIOC_CTRL_QUERY && selector == sel &&
           (q == 0 || query == q);
}

std::vector<SimRequest> SimRequestLog::Where(
    const std::function<bool(const SimRequest&)>& match) const {
    std::vector<SimRequest> out;
    for (const SimRequest& r : All()) {
        if (match(r)) out.push_back(r);
    }
    return out;
}

size_t SimRequestLog::Count(const std::function<bool(const SimRequest&)>& match) const {
    size_t n = 0;
    for (const SimRequest& r : All()) n += match(r) ? 1 : 0;
    return n;
}

std::vector<SimRequest> SimRequestLog::Ioctls(unsigned long request) const {
    return Where([request](const SimRequest& r) {
        return r.kind == SimRequest::Ioctl && r.request == request;
    });
}

std::vector<SimRequest> SimRequestLog::XU(uint8_t selector, uint8_t query) const {
    return Where([=](const SimRequest& r) { return r.IsXU(selector, query); });
}

std::vector<std::vector<uint8_t>> SimRequestLog::CommandsSent() const {
    std::vector<std::vector<uint8_t>> out;
    for (const SimRequest& r : XU(kCommandSelector, kSetCur)) {
        if (r.isCommand) out.push_back(r.payload);
    }
    return out;
}

int SimRequestLog::TotalSleepMs() const {
    int total = 0;
    for (const SimRequest& r : All()) {
        if (r.kind == SimRequest::Sleep) total += r.sleepMs;
    }
    return total;
}

}  // namespace qxsim
