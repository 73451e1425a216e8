#include "GnssChipSim.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

#include "GnmChipNavRecords.h"
#include "plc00_Codec.h"

namespace gnsssim {

namespace {
void PutText(std::vector<uint8_t>& f, size_t at, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) f[at + i] = i < text.size() ? uint8_t(text[i]) : ' ';
}

uint16_t Sum16(const uint8_t* p, size_t n) {
    uint16_t s = 0;
    for (size_t i = 0; i < n; ++i) s = uint16_t(s + p[i]);
    return s;
}

// Download length that a settings file's header gives, counted from byte 0: a plain header
// (byte 0 at most 2, byte 1 zero, byte 2 two) holds it at bytes 3-4, any other header the file
// size in 32-bit words at bytes 24-27. 0 while too few bytes are there to tell.
size_t SettingsLength(const std::vector<uint8_t>& file) {
    if (file.size() >= 5 && file[0] <= 2 && file[1] == 0 && file[2] == 2)
        return size_t(file[3]) | size_t(file[4]) << 8;
    if (file.size() < 28) return 0;
    const uint32_t words = uint32_t(file[24]) | uint32_t(file[25]) << 8 | uint32_t(file[26]) << 16 |
                           uint32_t(file[27]) << 24;
    return size_t(words) * 4;
}

// A settings download is taken only whole: the block that ends it (a short block, or one that
// reaches the length its header gives) is refused unless blocks 0 to that one are exactly that
// many bytes.
bool SettingsBlockOk(const std::map<uint16_t, std::vector<uint8_t>>& blocks, uint16_t id,
                     size_t fullBlock) {
    std::vector<uint8_t> file;
    for (uint32_t i = 0; i <= id; ++i) {
        auto it = blocks.find(uint16_t(i));
        if (it == blocks.end()) return false;
        file.insert(file.end(), it->second.begin(), it->second.end());
    }
    const size_t declared = SettingsLength(file);
    const bool ends =
        blocks.at(id).size() < fullBlock || (declared != 0 && file.size() >= declared);
    return !ends || (declared != 0 && file.size() == declared);
}

// Pending late replies, joined when the simulator goes away.
std::mutex g_lateMutex;
std::vector<std::thread> g_late;
}  // namespace

ChipModel DefaultModel(ChipFamily family) {
    ChipModel m{family, 5, 1, 0, 1, 0, 0, 0, 0, "FW1.2.3", "PT0.0.7", "Jan012026", "12:34:56"};
    switch (family) {
        case ChipFamily::TesselPG1:
            break;
        case ChipFamily::TesselPG2:
            m.pMajor = m.mMajor = 2;
            m.pMinor = 1;
            m.extProductId = 1;
            break;
        case ChipFamily::Brindle:
            m.productId = 256;
            m.pMajor = m.mMajor = 2;
            break;
        case ChipFamily::Cobblerun:
            m.productId = 512;
            break;
        case ChipFamily::BrindleES2:
            m.productId = 256;
            m.pMajor = m.mMajor = 2;
            m.mFlags12 = 0x20;  // TCXO
            break;
        case ChipFamily::Vanta88:
            m.productId = 3431;
            m.pFlags12 = 0x90;  // production key, OTP programmed
            m.mFlags12 = 0x40;  // removable module
            break;
    }
    return m;
}

std::vector<uint8_t> GnssChipSim::buildFrame(uint8_t mc, uint8_t mid, uint8_t midex,
                                             const std::vector<uint8_t>& payload, bool pad) {
    const size_t len = payload.size();
    size_t size = len + 9;
    if (pad) size = (size + 3) / 4 * 4;
    // The chip fills with bytes of any value; use ones that look like a frame start.
    std::vector<uint8_t> f(size, 'z');
    const uint8_t head[8] = {'z', 'x', mc, mid, midex, uint8_t(len), uint8_t(len >> 8), 0};
    memcpy(f.data(), head, sizeof head);
    f[7] = uint8_t(f[2] + f[3] + f[4] + f[5] + f[6]);
    if (len != 0) memcpy(f.data() + 8, payload.data(), len);
    f[8 + len] = '\n';
    return f;
}

std::vector<uint8_t> GnssChipSim::revisionReply(uint8_t cpu) const {
    size_t frameLen = 107;
    switch (m_model.family) {
        case ChipFamily::TesselPG1:
            frameLen = 35;
            break;
        case ChipFamily::TesselPG2:
            frameLen = 60;
            break;
        case ChipFamily::Brindle:
        case ChipFamily::Cobblerun:
            frameLen = 62;
            break;
        default:
            break;
    }
    std::vector<uint8_t> f(frameLen, 0);
    const bool isP = cpu == 'P';
    const uint8_t major = isP ? m_model.pMajor : m_model.mMajor;
    const uint8_t minor = isP ? m_model.pMinor : m_model.mMinor;
    f[8] = ' ';
    f[9] = uint8_t(major << 2 | (minor & 3));
    const bool tessel =
        m_model.family == ChipFamily::TesselPG1 || m_model.family == ChipFamily::TesselPG2;
    if (tessel) {
        if (isP) {
            f[10] = uint8_t(5 << 3);
            f[11] = uint8_t((m_model.extProductId & 1) | 3 << 2 | 2 << 5);
        } else {
            f[10] = 0x21;  // BB 2.1
            f[11] = 0x13;  // RF PG 1, variant 3
        }
        if (major == 1) {
            PutText(f, 12, m_model.patch.substr(0, 5), 5);
            PutText(f, 17, m_model.date + m_model.time, 17);
        } else {
            PutText(f, 12, m_model.fw, 7);
            PutText(f, 19, m_model.patch, 7);
            PutText(f, 26, m_model.date, 9);
            PutText(f, 35, m_model.time, 9);
        }
    } else {
        if (isP) {
            f[11] = uint8_t(m_model.productId);
            f[12] = uint8_t(((m_model.productId >> 8) & 0xF) | m_model.pFlags12);
        } else {
            f[10] = 0x32;
            f[11] = 0x5A;
            f[12] = m_model.mFlags12;
        }
        f[13] = 0x21;
        PutText(f, 14, m_model.fw, 7);
        PutText(f, 21, m_model.patch, 7);
        PutText(f, 28, m_model.date, 9);
        PutText(f, 37, m_model.time, 9);
    }
    const size_t len = frameLen - 9;
    f[0] = 'z';
    f[1] = 'x';
    f[2] = 'B';
    f[3] = 'V';
    f[4] = cpu;
    f[5] = uint8_t(len);
    f[6] = uint8_t(len >> 8);
    f[7] = uint8_t(f[2] + f[3] + f[4] + f[5] + f[6]);
    f[frameLen - 1] = '\n';
    return f;
}

GnssChipSim::GnssChipSim(const ChipModel& model) : m_model(model) {
    // Non-blocking: a chip's line does not wait for a host that has stopped reading.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (m_master < 0) return;
    char name[128];
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0 ||
        ptsname_r(m_master, name, sizeof name) != 0 || pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        close(m_master);
        m_master = -1;
        return;
    }
    m_slaveName = name;
    m_slaveKeep = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct termios tio;
    if (m_slaveKeep >= 0 && tcgetattr(m_slaveKeep, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(m_slaveKeep, TCSANOW, &tio);
    }
    m_threadStarted = pthread_create(&m_thread, nullptr, ThreadEntry, this) == 0;
    m_reporter = std::thread([this] { reportLoop(); });
    // Named so that measurements of the host side can leave the chip's own work out.
    if (m_threadStarted) pthread_setname_np(m_thread, "chipsim-read");
    pthread_setname_np(m_reporter.native_handle(), "chipsim-report");
}

GnssChipSim::~GnssChipSim() {
    m_closing.store(true);
    setNoise(false);
    if (m_reporter.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopReporting = true;
        }
        m_cv.notify_all();
        m_reporter.join();
    }
    if (m_threadStarted) {
        const uint8_t b = 0;
        if (write(m_stopPipe[1], &b, 1) != 1) {
        }
        pthread_join(m_thread, nullptr);
    }
    {
        std::lock_guard<std::mutex> lock(g_lateMutex);
        for (std::thread& t : g_late) t.join();
        g_late.clear();
    }
    for (int fd : {m_master, m_slaveKeep, m_stopPipe[0], m_stopPipe[1]})
        if (fd >= 0) close(fd);
}

void GnssChipSim::script(uint8_t mid, const Reply& reply) {
    script('B', mid, reply);
}

void GnssChipSim::script(uint8_t mc, uint8_t mid, const Reply& reply) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script[uint16_t(mc << 8 | mid)] = reply;
}

void GnssChipSim::writeAll(const uint8_t* p, size_t n) {
    std::lock_guard<std::mutex> lock(m_writeMutex);
    m_lineNs.fetch_add(uint64_t(n) * 10u * 1000000000u / m_baud.load());
    while (n > 0) {
        const ssize_t w = write(m_master, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            // The line is full until the host reads; once the simulator goes away, what is left
            // is lost, as a host that stopped reading loses it.
            if (errno == EAGAIN && !m_closing.load()) {
                struct pollfd out = {m_master, POLLOUT, 0};
                poll(&out, 1, 10);
                continue;
            }
            return;
        }
        p += w;
        n -= size_t(w);
    }
}

void GnssChipSim::setNoise(bool on) {
    if (!on) {
        m_noise.store(false);
        if (m_noiser.joinable()) m_noiser.join();
        return;
    }
    if (m_noise.exchange(true) || m_master < 0) return;
    m_noiser = std::thread([this] {
        const std::vector<uint8_t> noise(256, 0x55);
        while (m_noise.load()) {
            // Never waits for a frame's writer, which may itself wait for room on the line.
            ssize_t w = -1;
            {
                std::unique_lock<std::mutex> lock(m_writeMutex, std::try_to_lock);
                if (lock.owns_lock()) w = write(m_master, noise.data(), noise.size());
            }
            if (w < 0) {
                struct pollfd out = {m_master, POLLOUT, 0};
                poll(&out, 1, 5);
            }
        }
    });
}

void GnssChipSim::sendRaw(const std::vector<uint8_t>& bytes) {
    writeAll(bytes.data(), bytes.size());
}

bool GnssChipSim::sendRecord(uint8_t mc, uint8_t mid, uint8_t midex, const void* record) {
    const uint8_t hdr[3] = {mc, mid, midex};
    std::vector<uint8_t> f(PLC_ZX_MAX_FRAME_LEN);
    uint16_t len = 0;
    PlcResult res;
    if (plc00_05EncodeMsg(PLC_CODEC_MODE_CHIP, hdr, record, f.data(), uint16_t(f.size()), &len,
                          &res) != E_PLC_NO_ERR)
        return false;
    f.resize(len);
    while (f.size() % 4 != 0) f.push_back(0);
    sendRaw(f);
    return true;
}

void GnssChipSim::sendFrame(uint8_t mc, uint8_t mid, uint8_t midex,
                            const std::vector<uint8_t>& payload) {
    sendRaw(buildFrame(mc, mid, midex, payload, true));
}

std::vector<HostFrame> GnssChipSim::received() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

std::vector<uint8_t> GnssChipSim::dataBytes() const {
    std::vector<uint8_t> out;
    for (const HostFrame& f : received())
        if (f.mc != 'B') out.insert(out.end(), f.bytes.begin(), f.bytes.end());
    return out;
}

bool GnssChipSim::DecodeNavStart(const HostFrame& f, NavStart* out) {
    if (f.mc != 'N' || f.mid != 's') return false;
    std::vector<uint8_t> rec(PLC_HOST_REC_MAX);
    uint16_t pos = 0;
    PlcResult res;
    uint8_t hdr[3];
    if (plc00_03DecodeMsg(PLC_CODEC_MODE_CHIP, f.bytes.data(), uint16_t(f.bytes.size()), rec.data(),
                          &pos, &res, hdr) != E_PLC_NO_ERR)
        return false;
    auto u16 = [&](size_t at) { return uint16_t(rec[at] | rec[at + 1] << 8); };
    auto u32 = [&](size_t at) {
        return uint32_t(rec[at]) | uint32_t(rec[at + 1]) << 8 | uint32_t(rec[at + 2]) << 16 |
               uint32_t(rec[at + 3]) << 24;
    };
    out->session = u16(0);
    out->mode = rec[2];
    out->startTime = u32(4);
    out->stopTime = u32(8);
    out->repetitions = u16(12);
    out->interval = u32(16);
    out->responseTime = u32(20);
    out->ageLimit = u32(24);
    out->horAcc = u16(28);
    out->verAcc = u16(30);
    out->output = rec[32];
    out->constellations = u16(34);
    return true;
}

std::vector<NavStart> GnssChipSim::navStarts() const {
    std::vector<NavStart> out;
    for (const HostFrame& f : received()) {
        NavStart n;
        if (DecodeNavStart(f, &n)) out.push_back(n);
    }
    return out;
}

bool GnssChipSim::waitFrames(size_t count, uint32_t timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [&] { return m_frames.size() >= count; });
}

void* GnssChipSim::ThreadEntry(void* self) {
    static_cast<GnssChipSim*>(self)->run();
    return nullptr;
}

void GnssChipSim::run() {
    std::vector<uint8_t> buf;
    uint8_t chunk[4096];
    for (;;) {
        struct pollfd fds[2] = {{m_master, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        const int n = poll(fds, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || (fds[1].revents & POLLIN) != 0) return;
        if ((fds[0].revents & POLLIN) == 0) {
            // No slave open for a moment (POLLHUP): wait for the link to come back.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        const ssize_t r = read(m_master, chunk, sizeof chunk);
        if (r <= 0) continue;
        m_lineNs.fetch_add(uint64_t(r) * 10u * 1000000000u / m_baud.load());
        if (m_throttle.load()) {
            // Ten bits per byte on the line.
            const uint64_t us = uint64_t(r) * 10u * 1000000u / m_baud.load();
            std::this_thread::sleep_for(std::chrono::microseconds(us));
        }
        buf.insert(buf.end(), chunk, chunk + r);
        size_t pos = 0;
        while (buf.size() - pos >= 8) {
            const uint8_t* p = buf.data() + pos;
            if (p[0] != 'z' || p[1] != 'x' || uint8_t(p[2] + p[3] + p[4] + p[5] + p[6]) != p[7]) {
                ++pos;
                continue;
            }
            const size_t len = size_t(p[5]) | size_t(p[6]) << 8;
            if (len > 2039) {
                ++pos;
                continue;
            }
            if (buf.size() - pos < len + 9) break;
            if (p[8 + len] != '\n') {
                ++pos;
                continue;
            }
            HostFrame f{p[2], p[3], p[4], std::vector<uint8_t>(p, p + len + 9)};
            pos += len + 9;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_frames.push_back(f);
            }
            m_cv.notify_all();
            handle(f);
        }
        buf.erase(buf.begin(), buf.begin() + long(pos));
    }
}

std::vector<uint8_t> GnssChipSim::patchFile(uint8_t cpu, uint8_t letter) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<uint8_t> out;
    auto it = m_patches.find(uint16_t(cpu << 8 | letter));
    if (it == m_patches.end()) return out;
    for (const auto& b : it->second.blocks) out.insert(out.end(), b.second.begin(), b.second.end());
    return out;
}

size_t GnssChipSim::patchBlocks(uint8_t cpu, uint8_t letter) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_patches.find(uint16_t(cpu << 8 | letter));
    return it == m_patches.end() ? 0 : it->second.received;
}

void GnssChipSim::clearPatches() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_patches.clear();
}

void GnssChipSim::handlePatch(const HostFrame& f) {
    const std::vector<uint8_t>& b = f.bytes;
    const size_t len = b.size() - 9;
    // The Tessel PG1 chip speaks stop-and-wait (u8 block id); the others the windowed download
    // (u16 block id and a zero byte).
    const bool saw = m_model.family == ChipFamily::TesselPG1;
    const size_t head = saw ? 1 : 3;
    if (len < head + 2) return;
    const size_t n = len - head - 2;
    const uint16_t id = saw ? b[8] : uint16_t(b[8] | b[9] << 8);
    const uint16_t sum = Sum16(b.data() + 8, head + n);
    const bool sumOk = b[8 + head + n] == uint8_t(sum) && b[9 + head + n] == uint8_t(sum >> 8);
    uint8_t status = sumOk ? ' ' : 'C';
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        PatchRecord& rec = m_patches[uint16_t(f.midex << 8 | f.mid)];
        ++rec.received;
        if (sumOk) {
            rec.blocks[id] =
                std::vector<uint8_t>(b.begin() + long(8 + head), b.begin() + long(8 + head + n));
            if (f.mid == 'f' && !SettingsBlockOk(rec.blocks, id, saw ? 2036 : 2034)) status = 'L';
        }
    }
    const uint8_t upper = uint8_t(f.mid - 'a' + 'A');
    std::vector<uint8_t> pl;
    if (saw)
        pl = {status, uint8_t(id)};
    else
        pl = {status, 0, uint8_t(id), uint8_t(id >> 8)};
    answer(f.mid, buildFrame('B', upper, f.midex, pl, false), id, f.midex);
}

void GnssChipSim::handleNavigation(const HostFrame& f) {
    if (f.mid != 's' && f.mid != 't') return;
    // Both requests start with the session id; the response carries it with result 0, or with
    // the status of a Refuse script.
    std::vector<uint8_t> rec(PLC_HOST_REC_MAX);
    uint16_t pos = 0;
    PlcResult res;
    uint8_t hdr[3];
    if (plc00_03DecodeMsg(PLC_CODEC_MODE_CHIP, f.bytes.data(), uint16_t(f.bytes.size()), rec.data(),
                          &pos, &res, hdr) != E_PLC_NO_ERR)
        return;
    uint8_t result = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_script.find(uint16_t('N' << 8 | f.mid));
        if (it != m_script.end() && it->second.kind == Reply::Refuse) result = it->second.status;
    }
    const uint8_t resp[4] = {rec[0], rec[1], result, 0};
    const uint8_t out[3] = {'N', uint8_t(f.mid - 'a' + 'A'), f.midex};
    std::vector<uint8_t> frame(PLC_ZX_MAX_FRAME_LEN);
    uint16_t len = 0;
    if (plc00_05EncodeMsg(PLC_CODEC_MODE_CHIP, out, resp, frame.data(), uint16_t(frame.size()),
                          &len, &res) != E_PLC_NO_ERR)
        return;
    frame.resize(len);
    const Reply::Kind kind = answer(f.mid, frame, -1, 0, -1, 'N');
    if (f.mid == 't')
        stopReporting(uint16_t(rec[0] | rec[1] << 8));
    else if (kind == Reply::Answer && result == 0)
        startReporting(rec);
}

namespace {

constexpr uint32_t kDefaultIntervalMs = 1000;
// A single fix comes this long after its start.
constexpr uint32_t kSingleFixDelayMs = 100;
// Position output of a start that asks for GAD solutions (MS-based).
constexpr uint8_t kOutputGad = 2;
// Position output of a start that asks for measurements (MS-assisted).
constexpr uint8_t kOutputMeas = 8;

std::vector<uint8_t> EncodeChipRecord(uint8_t mid, const void* record) {
    const uint8_t hdr[3] = {'N', mid, 0};
    std::vector<uint8_t> f(PLC_ZX_MAX_FRAME_LEN);
    uint16_t len = 0;
    PlcResult res;
    if (plc00_05EncodeMsg(PLC_CODEC_MODE_CHIP, hdr, record, f.data(), uint16_t(f.size()), &len,
                          &res) != E_PLC_NO_ERR)
        return {};
    f.resize(len);
    while (f.size() % 4 != 0) f.push_back(0);
    return f;
}

// The UTC date and time of now into a record with the chip's date fields.
template <typename Rec>
void FillUtcNow(Rec& x) {
    const time_t now = time(nullptr);
    struct tm utc;
    gmtime_r(&now, &utc);
    x.v_Year = uint16_t(utc.tm_year + 1900);
    x.v_Month = uint8_t(utc.tm_mon + 1);
    x.v_Day = uint8_t(utc.tm_mday);
    x.v_Hour = uint8_t(utc.tm_hour);
    x.v_Minute = uint8_t(utc.tm_min);
    x.v_Second = uint8_t(utc.tm_sec % 60);
}

void FillNav(GnmNavDataRec& r, const SimFix& fix, uint32_t tag) {
    GnmNavFix& x = r.fix;
    x.v_BBTick = tag * 2;
    x.v_TimeTag = tag;
    x.v_LocalTime = tag;
    x.v_TimeValid = 1;
    x.v_DateValid = 1;
    FillUtcNow(x);
    x.v_Millisecond = uint16_t(tag % 1000);
    x.v_GpsWeek = 2000;
    x.v_TowMs = tag % 604800000u;
    x.v_UtcCorr = 18;
    x.v_Latitude = int32_t(std::lround(fix.latitude / 90.0 * 2147483647.0));
    const double lon = std::lround(fix.longitude / 180.0 * 2147483648.0);
    x.v_Longitude = lon >= 2147483647.0 ? INT32_MAX : int32_t(lon);
    x.v_AltEllipsoid = int32_t(std::lround(fix.altitude * 10));
    x.v_AltMsl = x.v_AltEllipsoid - 470;
    x.v_HorAccMajor = 12;
    x.v_HorAccMinor = 8;
    x.v_LatAcc = 9;
    x.v_LonAcc = 10;
    x.v_AltAcc = 15;
    x.v_Hdop = 9;
    x.v_Vdop = 12;
    x.v_Pdop = 15;
    x.v_FixType = 3;
    x.v_FixValid = 1;
    x.v_PosValid = 1;
    x.v_ManualMode = 2;
}

void FillSv(GnmSvStatusRec& r, uint32_t tag) {
    r.list.v_TimeTag = tag;
    r.list.v_NumSv = 8;
    r.list.v_NumUsed = 6;
    for (uint8_t i = 0; i < 8; ++i) {
        GnmSvEntry& e = r.list.a_Sv[i];
        e.v_GnssId = 'G';
        e.v_Signal = 1;
        e.v_SvId = uint8_t(2 + 3 * i);
        e.v_Cn0 = uint8_t(28 + 2 * i);
        e.v_Azimuth = int16_t(45 * i);
        e.v_Elevation = int8_t(10 + 9 * i);
        e.v_Used = i < 6;
    }
}

void FillAsst(GnmAsstStatusRec& r, uint32_t tag) {
    r.status.v_TimeTag = tag;
    r.status.v_NumGnss = 1;
    GnmAsstGnss& g = r.status.a_Gnss[0];
    g.v_GnssId = 'G';
    g.v_NumNav = 8;
    g.v_AlmModel = 1;
    g.v_NavModel = 1;
    g.v_ClockModel = 1;
}

// Measurements of one epoch: kMeasGps GPS satellites in the receiver's own list and
// kMeasGlonass GLONASS satellites in the list of every constellation, each told apart by its
// number.
void FillMeas(GnmMeasRec& r, uint32_t tag) {
    r.v_Quality = 1;
    GnmGpsMeas& g = r.gps;
    g.v_TowMs = tag % 604800000u;
    g.v_TowUnc = 10;
    g.v_NumMeas = kMeasGps;
    for (uint8_t i = 0; i < kMeasGps; ++i) {
        GnmGpsMeasEntry& e = g.a_Meas[i];
        e.v_SvId = uint8_t(2 + 3 * i);
        e.v_Snr = uint8_t(30 + i);
        e.v_Doppler = int16_t(-500 + 100 * i);
        e.v_WholeChips = uint16_t(100 + i);
        e.v_FracChips = uint16_t(200 + i);
        e.v_MpathInd = 1;
        e.v_PsRmsErr = 5;
    }
    GnmGnssMeas& n = r.gnss;
    n.v_GnssId = 'G';
    n.v_TodMs = tag % 86400000u;
    n.v_TodUnc = 10;
    n.v_NumMeas = kMeasGlonass;
    for (uint8_t i = 0; i < kMeasGlonass; ++i) {
        GnmGnssMeasEntry& e = n.a_Meas[i];
        e.v_GnssId = 'R';
        e.v_SignalId = 1;
        e.v_SvId = uint8_t(1 + i);
        e.v_Snr = uint8_t(35 + i);
        e.v_MpathInd = 1;
        e.v_IntCodePhase = 3;
        e.v_CpRmsErr = 4;
        e.v_CodePhase = 1000u + i;
        e.v_Doppler = int16_t(200 - 50 * i);
        e.v_CarrLock = 2000;
        e.v_Adr = 12345;
    }
}

// Uncertainty codes K: the largest whose radius, r = 10 x (1.1^K - 1) m (horizontal) or
// h = 45 x (1.025^K - 1) m (vertical), does not exceed the metres.
uint8_t HorCode(double m) {
    return uint8_t(std::min(127.0, std::log(m / 10.0 + 1.0) / std::log(1.1)));
}
uint8_t VerCode(double m) {
    return uint8_t(std::min(127.0, std::log(m / 45.0 + 1.0) / std::log(1.025)));
}

// The fix as the chip codes a GAD solution: latitude sign and magnitude in steps of 90 / 2^23
// degree, longitude as a 24-bit two's complement value in steps of 360 / 2^24 degree (both
// rounded), altitude in metres with its direction, uncertainty codes, orientation in 2-degree
// units; GPS used, no velocity.
void FillGad(GnmGadFix& g, const SimFix& fix, uint32_t tag) {
    g.v_LocalTime = tag;
    g.v_TimeTag = tag;
    g.v_GnssId = 'G';
    g.v_TodMs = tag % 86400000u;
    g.v_TodUnc = 10;
    g.v_TowMs = tag % 604800000u;
    g.v_TowUnc = 10;
    g.v_LatSign = fix.latitude < 0 ? 1 : 0;
    const double lat = std::floor(std::fabs(fix.latitude) / 90.0 * 8388608.0 + 0.5);
    g.v_Latitude = uint32_t(std::min(lat, 8388607.0));
    const double lon = std::floor(fix.longitude / 360.0 * 16777216.0 + 0.5);
    g.v_Longitude = int32_t(std::max(-8388608.0, std::min(lon, 8388607.0)));
    g.v_AltDir = fix.altitude < 0 ? 1 : 0;
    g.v_Altitude = uint16_t(std::min(std::lround(std::fabs(fix.altitude)), 32767L));
    g.v_HorAccMajor = HorCode(fix.semiMajor);
    g.v_HorAccMinor = HorCode(fix.semiMinor);
    g.v_HorAccBearing = uint8_t(int(fix.orientation) / 2 % 90);
    g.v_AltUnc = VerCode(fix.altitudeUnc);
    g.v_Confidence = fix.confidence;
    g.v_VerDir = -1;
    g.v_Bearing = -1;
    g.v_HorSpeed = -1;
    g.v_VerSpeed = -1;
    g.v_HorSpeedUnc = 255;
    g.v_VerSpeedUnc = 255;
    g.v_GnssUsed = 1;
    FillUtcNow(g);
    g.v_Millisecond = uint16_t(tag % 1000);
    g.v_GpsWeek = 2000;
}

}  // namespace

void GnssChipSim::startReporting(const std::vector<uint8_t>& rec) {
    const uint16_t session = uint16_t(rec[0] | rec[1] << 8);
    const bool single = rec[2] == 1;
    const bool gad = rec[32] == kOutputGad;
    const bool meas = rec[32] == kOutputMeas;
    uint32_t interval = uint32_t(rec[16]) | uint32_t(rec[17]) << 8 | uint32_t(rec[18]) << 16 |
                        uint32_t(rec[19]) << 24;
    if (interval == 0) interval = kDefaultIntervalMs;
    auto first = std::chrono::steady_clock::now() +
                 std::chrono::milliseconds(single ? kSingleFixDelayMs : interval);
    if (m_epochGrid.load() && !single) {
        const std::chrono::milliseconds step(interval);
        const auto since = first - m_gridOrigin;
        first = m_gridOrigin + (since + step - std::chrono::nanoseconds(1)) / step * step;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reporting[session] = {interval, single, gad, meas, first};
    }
    m_cv.notify_all();
}

void GnssChipSim::stopReporting(uint16_t session) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reporting.erase(session);
}

void GnssChipSim::reportLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopReporting) {
        if (m_reporting.empty()) {
            m_cv.wait(lock);
            continue;
        }
        auto next = m_reporting.begin();
        for (auto it = m_reporting.begin(); it != m_reporting.end(); ++it)
            if (it->second.due < next->second.due) next = it;
        const auto now = std::chrono::steady_clock::now();
        if (now < next->second.due) {
            // A copy: the session may end while the lock is released.
            const auto due = next->second.due;
            m_cv.wait_until(lock, due);
            continue;
        }
        const uint16_t session = next->first;
        const bool single = next->second.single;
        const bool gad = next->second.gad;
        const bool meas = next->second.meas;
        next->second.due += std::chrono::milliseconds(next->second.intervalMs);
        if (next->second.due < now) next->second.due = now;
        lock.unlock();
        if (gad)
            sendGadReport(session, single);
        else if (meas)
            sendMeasReport(session, single);
        else
            sendEpoch(session, single);
        lock.lock();
    }
}

void GnssChipSim::sendEpoch(uint16_t session, bool single) {
    EpochFault fault = EpochFault::None;
    SimFix fix;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_faults.empty()) {
            fault = m_faults.front();
            m_faults.erase(m_faults.begin());
        }
        fix = m_fix;
        // A single fix has its one epoch; a final one is the last of any session.
        if (single || fault == EpochFault::InvalidFinal) m_reporting.erase(session);
    }
    m_timeTag += 1000;
    const uint32_t tag = fault == EpochFault::TimeTagZero ? 0 : m_timeTag;
    uint8_t status = single ? 1 : 0;
    if (fault == EpochFault::InvalidStatus) status |= 2;
    if (fault == EpochFault::InvalidFinal) status = 3;

    GnmNavDataRec nav{};
    nav.v_SessionId = session;
    nav.v_RespStat = status;
    FillNav(nav, fix, tag);
    GnmSvStatusRec sv{};
    sv.v_SessionId = session;
    sv.v_RespStat = status;
    FillSv(sv, tag);
    GnmAsstStatusRec asst{};
    asst.v_SessionId = session;
    asst.v_RespStat = status;
    FillAsst(asst, fault == EpochFault::OtherTagAssist ? m_timeTag - 1000 : tag);

    std::vector<std::vector<uint8_t>> frames{EncodeChipRecord('N', &nav),
                                             EncodeChipRecord('V', &sv)};
    if (fault != EpochFault::NoAssistance) frames.push_back(EncodeChipRecord('A', &asst));
    size_t bytes = 0;
    for (const auto& f : frames) {
        writeAll(f.data(), f.size());
        bytes += f.size();
    }
    const auto written = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_epochs.push_back({session, tag, status, fault, fix, written,
                            double(bytes) * 10.0 / double(m_baud.load())});
    }
    m_cv.notify_all();
}

void GnssChipSim::sendGadReport(uint16_t session, bool single) {
    SimFix fix;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        fix = m_fix;
        if (single) m_reporting.erase(session);
    }
    m_timeTag += 1000;
    const uint8_t status = single ? 1 : 0;
    GnmGadDataRec gad{};
    gad.v_SessionId = session;
    gad.v_RespStat = status;
    FillGad(gad.gad, fix, m_timeTag);
    const std::vector<uint8_t> frame = EncodeChipRecord('G', &gad);
    writeAll(frame.data(), frame.size());
    const auto written = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_epochs.push_back({session, m_timeTag, status, EpochFault::None, fix, written,
                            double(frame.size()) * 10.0 / double(m_baud.load())});
    }
    m_cv.notify_all();
}

void GnssChipSim::sendMeasReport(uint16_t session, bool single) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (single) m_reporting.erase(session);
    }
    m_timeTag += 1000;
    const uint8_t status = single ? 1 : 0;
    GnmMeasRec r{};
    r.v_SessionId = session;
    r.v_RespStat = status;
    r.v_TimeTag = m_timeTag;
    FillMeas(r, m_timeTag);
    const std::vector<uint8_t> frame = EncodeChipRecord('M', &r);
    writeAll(frame.data(), frame.size());
    const auto written = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_epochs.push_back({session, m_timeTag, status, EpochFault::None, m_fix, written,
                            double(frame.size()) * 10.0 / double(m_baud.load())});
    }
    m_cv.notify_all();
}

void GnssChipSim::setFix(const SimFix& fix) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fix = fix;
}

void GnssChipSim::scriptEpochs(const std::vector<EpochFault>& faults) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults = faults;
}

std::vector<SentEpoch> GnssChipSim::epochs() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_epochs;
}

bool GnssChipSim::waitEpochs(size_t count, uint32_t timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [&] { return m_epochs.size() >= count; });
}

size_t GnssChipSim::activeSessions() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reporting.size();
}

bool GnssChipSim::sendNvSector(uint8_t seq, uint32_t version, uint16_t totalSize, uint8_t count,
                               uint8_t id, const std::vector<uint8_t>& data) {
    // {u8 seq, u8 continuation, u8 0, pad 4, u8 content, sector record of 1036 bytes}
    std::vector<uint8_t> rec(1044, 0);
    rec[0] = seq;
    rec[1] = 0xFF;
    rec[7] = 1;
    for (int i = 0; i < 4; ++i) rec[8 + size_t(i)] = uint8_t(version >> (8 * i));
    rec[12] = uint8_t(totalSize);
    rec[13] = uint8_t(totalSize >> 8);
    rec[16] = count;
    rec[17] = id;
    const size_t n = data.size() < 1024 ? data.size() : 1024;
    rec[18] = uint8_t(data.size());
    rec[19] = uint8_t(data.size() >> 8);
    if (n != 0) memcpy(rec.data() + 20, data.data(), n);
    return sendRecord('X', 'N', 'P', rec.data());
}

bool GnssChipSim::sendRtcBackup(uint8_t seq, const ChipTime& t, uint32_t rmsMs) {
    std::vector<uint8_t> rec(1044, 0);
    rec[0] = seq;
    rec[1] = 0xFF;
    rec[7] = 0;
    uint8_t* r = rec.data() + 8;
    r[0] = t.day;
    r[1] = t.month;
    r[2] = uint8_t(t.year);
    r[3] = uint8_t(t.year >> 8);
    r[4] = t.hour;
    r[5] = t.minute;
    r[6] = t.second;
    r[8] = uint8_t(t.millisecond);
    r[9] = uint8_t(t.millisecond >> 8);
    for (int i = 0; i < 4; ++i) r[12 + i] = uint8_t(rmsMs >> (8 * i));
    return sendRecord('X', 'N', 'P', rec.data());
}

bool GnssChipSim::sendMeBackup(uint8_t seq, uint16_t offset, const std::vector<uint8_t>& data) {
    // {u8 seq, u8, u8 0, pad 1, u16 offset, pad 2, u32 length, 2032 bytes}
    std::vector<uint8_t> rec(2044, 0);
    rec[0] = seq;
    rec[4] = uint8_t(offset);
    rec[5] = uint8_t(offset >> 8);
    const size_t n = data.size() < 2032 ? data.size() : 2032;
    for (int i = 0; i < 4; ++i) rec[8 + size_t(i)] = uint8_t(data.size() >> (8 * i));
    if (n != 0) memcpy(rec.data() + 12, data.data(), n);
    return sendRecord('X', 'E', 'M', rec.data());
}

bool GnssChipSim::sendRestoreRequest(uint8_t flags) {
    const uint8_t rec[4] = {flags, 0, 0, 0};
    return sendRecord('X', 'Q', ' ', rec);
}

std::vector<uint8_t> GnssChipSim::hostRecord(const HostFrame& f) {
    std::vector<uint8_t> rec(PLC_HOST_REC_MAX);
    uint16_t pos = 0;
    PlcResult res;
    uint8_t hdr[3];
    if (plc00_03DecodeMsg(PLC_CODEC_MODE_CHIP, f.bytes.data(), uint16_t(f.bytes.size()), rec.data(),
                          &pos, &res, hdr) != E_PLC_NO_ERR)
        rec.clear();
    return rec;
}

void GnssChipSim::handleNvRestore(const HostFrame& f) {
    if (f.mid != 'c' && f.mid != 'v' && f.mid != 't' && f.mid != 'm') return;
    if (f.bytes.size() < 10) return;
    const uint8_t resp[4] = {' ', f.bytes[8], 0, 0};  // the restore's sequence leads its payload
    const uint8_t out[3] = {'X', uint8_t(f.mid - 'a' + 'A'), f.midex};
    std::vector<uint8_t> frame(PLC_ZX_MAX_FRAME_LEN);
    uint16_t len = 0;
    PlcResult res;
    if (plc00_05EncodeMsg(PLC_CODEC_MODE_CHIP, out, resp, frame.data(), uint16_t(frame.size()),
                          &len, &res) != E_PLC_NO_ERR)
        return;
    frame.resize(len);
    answer(f.mid, frame, -1, 0, -1, 'X');
}

void GnssChipSim::handleRefFreq(const HostFrame& f) {
    // The answer names the mode of the request (byte 3 of its record); a frame that does not
    // decode gets none, as the chip would not take it.
    const std::vector<uint8_t> rec = hostRecord(f);
    if (rec.empty()) return;
    uint8_t status = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_script.find(uint16_t('A' << 8 | 'f'));
        if (it != m_script.end() && it->second.kind == Reply::Refuse) status = it->second.status;
    }
    const uint8_t resp[4] = {rec[3], status, 0, 0};
    const uint8_t out[3] = {'A', 'F', f.midex};
    std::vector<uint8_t> frame(PLC_ZX_MAX_FRAME_LEN);
    uint16_t len = 0;
    PlcResult res;
    if (plc00_05EncodeMsg(PLC_CODEC_MODE_CHIP, out, resp, frame.data(), uint16_t(frame.size()),
                          &len, &res) != E_PLC_NO_ERR)
        return;
    frame.resize(len);
    answer('f', frame, -1, 0, -1, 'A');
}

void GnssChipSim::setCachedPositions(const std::vector<std::vector<uint8_t>>& records) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cached = records;
}

size_t GnssChipSim::cachedPositions() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cached.size();
}

void GnssChipSim::handlePosCache(const HostFrame& f) {
    constexpr size_t kPerMessage = 69, kRecordSize = 32, kMessageSize = 2216;
    switch (f.mid) {
        case 's':
        case 't': {
            const uint8_t status[4] = {0, 0, 0, 0};
            sendRecord('P', uint8_t(f.mid - 'a' + 'A'), f.midex, status);
            break;
        }
        case 'l': {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_cached.clear();
            break;
        }
        case 'r': {
            std::vector<std::vector<uint8_t>> records;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                records.swap(m_cached);
            }
            size_t at = 0;
            do {
                const size_t n = std::min(kPerMessage, records.size() - at);
                std::vector<uint8_t> msg(kMessageSize, 0);
                msg[3] = at + n == records.size() ? 1 : 0;  // final
                msg[7] = uint8_t(n);
                for (size_t i = 0; i < n; ++i) {
                    const std::vector<uint8_t>& r = records[at + i];
                    memcpy(&msg[8 + kRecordSize * i], r.data(), std::min(r.size(), kRecordSize));
                }
                sendRecord('P', 'R', f.midex, msg.data());
                at += n;
            } while (at < records.size());
            break;
        }
        default:
            break;
    }
}

void GnssChipSim::setAssistStatus(const std::vector<uint8_t>& record) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_assistStatus = record;
    if (!m_assistStatus.empty()) m_assistStatus.resize(PLC_HOST_REC_MAX, 0);
}

size_t GnssChipSim::assistPolls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_assistPolls;
}

void GnssChipSim::handle(const HostFrame& f) {
    if (f.mc == 'A' && f.mid == 's') {
        std::vector<uint8_t> status;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_assistPolls;
            status = m_assistStatus;
        }
        if (!status.empty()) sendRecord('A', 'A', 0, status.data());
        return;
    }
    if (f.mc == 'A' && f.mid == 'f') {
        handleRefFreq(f);
        return;
    }
    if (f.mc == 'N') {
        handleNavigation(f);
        return;
    }
    if (f.mc == 'P') {
        handlePosCache(f);
        return;
    }
    if (f.mc == 'X') {
        handleNvRestore(f);
        return;
    }
    if (f.mc != 'B') return;
    const std::vector<uint8_t>& b = f.bytes;
    if (strchr("aefghimops", f.mid) != nullptr && f.mid != 0 &&
        (f.midex == 'P' || f.midex == 'M')) {
        handlePatch(f);
        return;
    }
    switch (f.mid) {
        case 'v': {
            unsigned left = m_failStarts.load();
            if (f.midex == 'P' && left > 0 &&
                m_failStarts.compare_exchange_strong(left, left - 1)) {
                std::vector<uint8_t> refused = revisionReply(f.midex);
                refused[8] = 'E';
                while (refused.size() % 4 != 0) refused.push_back(0);
                writeAll(refused.data(), refused.size());
                break;
            }
            answer('v', revisionReply(f.midex), -1, f.midex);
            break;
        }
        case 'u': {
            if (b.size() < 15) return;
            const uint32_t rate = uint32_t(b[8]) | uint32_t(b[9]) << 8 | uint32_t(b[10]) << 16 |
                                  uint32_t(b[11]) << 24;
            const uint32_t reported = rate == 0 ? m_baud.load() : rate;
            std::vector<uint8_t> pl{' ', uint8_t(reported), uint8_t(reported >> 8),
                                    uint8_t(reported >> 16), uint8_t(reported >> 24)};
            const uint16_t s = Sum16(pl.data(), pl.size());
            pl.push_back(uint8_t(s));
            pl.push_back(uint8_t(s >> 8));
            answer('u', buildFrame('B', 'U', ' ', pl, false));
            if (rate != 0) m_baud.store(rate);
            m_calibrated = false;  // every start changes the rate before its bring-up
            {
                // A start follows a power cycle: the chip has forgotten its sessions.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_reporting.clear();
            }
            break;
        }
        case 'r': {
            if (b.size() < 12) return;
            std::vector<uint8_t> pl{' ', b[8]};
            const uint16_t s = Sum16(pl.data(), pl.size());
            pl.push_back(uint8_t(s));
            pl.push_back(uint8_t(s >> 8));
            const Reply::Kind kind =
                answer('r', buildFrame('B', 'R', f.midex, pl, false), -1, f.midex, b[8]);
            if (kind == Reply::Answer && calibratesAfterReset(f.midex, b[8])) {
                m_calibrated = true;
                sendFrame('B', 'T', ' ', {'A', 0});
            }
            break;
        }
        case 'b':
            if (f.midex == ' ')
                answer('b', buildFrame('B', 'B', ' ', {' ', 0, 0}, false));
            else if (b.size() >= 13)
                answer('b', buildFrame('B', 'B', f.midex, {' ', b[8]}, false));  // unload
            break;
        case 'c':
            answer('c', buildFrame('B', 'C', ' ', {' ', m_buffers.load(), 0, 0}, false));
            break;
        case 'j':
        case 'n':
            answer(f.mid, buildFrame('B', uint8_t(f.mid - 'a' + 'A'), f.midex, {' ', 0}, false), -1,
                   f.midex);
            break;
        default:
            break;
    }
}

bool GnssChipSim::calibratesAfterReset(uint8_t cpu, uint8_t letter) const {
    if (!m_model.calibEvent || letter != ' ') return false;
    switch (m_model.family) {
        case ChipFamily::TesselPG2:
            return cpu == 'P';
        case ChipFamily::Vanta88:
            return cpu == 'M' && !m_calibrated;
        case ChipFamily::Brindle:
        case ChipFamily::Cobblerun:
        case ChipFamily::BrindleES2:
            return cpu == 'M' && !m_calibrated && m_model.pMajor == 2;
        default:
            return false;
    }
}

Reply::Kind GnssChipSim::answer(uint8_t mid, const std::vector<uint8_t>& frame, int32_t block,
                                uint8_t cpu, int32_t arg, uint8_t mc) {
    Reply r;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_script.find(uint16_t(mc << 8 | mid));
        if (it != m_script.end() && (it->second.onlyBlock < 0 || it->second.onlyBlock == block) &&
            (it->second.onlyCpu == 0 || it->second.onlyCpu == cpu) &&
            (it->second.onlyArg < 0 || it->second.onlyArg == arg)) {
            r = it->second;
            if (r.once) m_script.erase(it);
        }
    }
    std::vector<uint8_t> out = frame;
    switch (r.kind) {
        case Reply::Answer:
            break;
        case Reply::Silent:
            return r.kind;
        case Reply::Late: {
            std::lock_guard<std::mutex> lock(g_lateMutex);
            g_late.emplace_back([this, out, r] {
                std::this_thread::sleep_for(std::chrono::milliseconds(r.delayMs));
                std::vector<uint8_t> padded = out;
                while (padded.size() % 4 != 0) padded.push_back(0);
                writeAll(padded.data(), padded.size());
            });
            return r.kind;
        }
        case Reply::Garbage:
            out.insert(out.begin(), {0x00, 'z', 0x55});
            break;
        case Reply::BadHeaderSum:
            out[7] = uint8_t(out[7] + 1);
            break;
        case Reply::Truncated: {
            // A shorter frame that is still well formed: LEN and footer follow the new size.
            const size_t keep = r.truncateTo < out.size() - 1 ? r.truncateTo : out.size() - 1;
            out.resize(keep);
            const size_t len = keep - 8;
            out[5] = uint8_t(len);
            out[6] = uint8_t(len >> 8);
            out[7] = uint8_t(out[2] + out[3] + out[4] + out[5] + out[6]);
            out.push_back('\n');
            break;
        }
        case Reply::Refuse:
            // Class 'N' responses and the frequency-aiding answer carry the refusal in their
            // record (see handleNavigation, handleRefFreq).
            if (mc != 'N' && mc != 'A') out[8] = r.status;
            if (mc == 'X' && out.size() >= 12) {
                // Class 'X' payloads end in their sum: it follows the new status.
                const size_t len = size_t(out[5]) | size_t(out[6]) << 8;
                const uint16_t s = Sum16(out.data() + 8, len - 2);
                out[8 + len - 2] = uint8_t(s);
                out[8 + len - 1] = uint8_t(s >> 8);
            }
            break;
    }
    while (out.size() % 4 != 0) out.push_back(0);
    writeAll(out.data(), out.size());
    if (mc == 'B' && m_repeatReplies.load()) writeAll(out.data(), out.size());
    return r.kind;
}

}  // namespace gnsssim
