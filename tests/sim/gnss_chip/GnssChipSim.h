#pragma once
// Simulated GNSS chip on the master side of a pseudo-terminal. The chip link opens the slave as
// its serial device; the simulator parses the host's Zx frames and answers as a chip of the
// chosen family would, padding every frame it sends to a multiple of 4 bytes. Replies can be
// scripted per command letter: silence, a late answer, garbage in front, a bad header checksum,
// a truncated frame, or a refusing status. A settings file ('f') is taken only when the bytes
// received are the whole file that its header describes; the block ending any other settings
// download is refused with status 'L'. Navigation starts and stops ('N' 's', 'N' 't') are
// decoded and answered with their responses ('N' 'S', 'N' 'T') for the same session, coded with
// the Zx codec in chip mode and scriptable in the same way; a Refuse script puts its status into
// the response's result byte (0 is accepted). After an accepted start the chip reports one
// epoch per interval for the session: navigation data, satellite status and assistance status
// ('N' 'N', 'N' 'V', 'N' 'A') of one time tag, from the fix the test sets, with status 0 until
// the stop or the next start of the chip (its baud change), which forgets every session; a
// single fix sends one epoch with status 1 and ends. Epochs can be scripted to go wrong. A start
// asking for a GAD solution (position output 2, MS-based) is reported the same way, each epoch
// being one GAD solution report ('N' 'G') of the fix; scripted faults are not applied to these.
// A start asking for measurements (position output 8, MS-assisted) is reported with one
// measurement report ('N' 'M') an epoch: kMeasGps GPS and kMeasGlonass GLONASS satellites.
// Restores of non-volatile data and XO calibration ('X' 'c', 'v', 't', 'm') are answered with
// status ' ' and the restore's sequence ('X' 'C', 'V', 'T', 'M'); a script of kind Refuse answers
// its status ('C', 'G') instead, Silent nothing. The position cache's frames ('P' 's', 't', 'l',
// 'r') are answered from the positions the test puts into the chip's cache. An
// assistance-status poll ('A' 's') is answered with the scripted assistance status ('A' 'A'), or
// not at all while none is scripted. Reference frequency aiding ('A' 'f') is answered with the
// chip's frequency-aiding answer ('A' 'F') naming the request's mode with status 0, or with the
// status of a Refuse script (the chip's answer carries 0 or 1); a Silent script answers nothing.
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gnsssim {

enum class ChipFamily {
    TesselPG1,   // product 5, P major 1, Tessel layout (35-byte replies)
    TesselPG2,   // product 5, P major 2, Tessel layout (60-byte replies)
    Brindle,     // product 256, short layout (62 bytes)
    Cobblerun,   // product 512, short layout
    BrindleES2,  // product 256, long layout (107 bytes)
    Vanta88,     // product 3431, long layout
};

struct ChipModel {
    ChipFamily family;
    uint16_t productId;
    uint8_t pMajor, pMinor, mMajor, mMinor;
    uint8_t extProductId;  // Tessel PG2: bit 0 of byte 11
    uint8_t pFlags12;      // long layout 'P' byte 12 high bits (secure-boot key, OTP)
    uint8_t mFlags12;      // long layout 'M' byte 12 high bits (LNA, XO, removable, OTP)
    std::string fw, patch, date, time;  // 7, 7, 9 and 9 characters
    // Sends the calibration-complete status ('B' 'T' 'A') where the family calibrates during its
    // bring-up: a Tessel PG2 chip after each 'P' reset with code ' ', a Brindle or Cobblerun B0
    // and a Vanta88 chip after the first 'M' reset with code ' ' of each start.
    bool calibEvent = true;
};

ChipModel DefaultModel(ChipFamily family);

// How the chip answers one command.
struct Reply {
    enum Kind { Answer, Silent, Late, Garbage, BadHeaderSum, Truncated, Refuse } kind = Answer;
    uint32_t delayMs = 0;     // Late: wait before answering
    uint16_t truncateTo = 0;  // Truncated: frame length (without line feed) to send
    uint8_t status = 'E';     // Refuse: status byte sent instead of ' '
    bool once = true;         // applies to the next command only
    int32_t onlyBlock = -1;   // patch blocks: applies to this block id only
    uint8_t onlyCpu = 0;      // applies to commands for this CPU letter only (0: any)
    int32_t onlyArg = -1;     // resets: applies to this reset letter only
};

// Satellites in each measurement report.
constexpr uint8_t kMeasGps = 6;
constexpr uint8_t kMeasGlonass = 2;

// A positioning start ('N' 's') as the chip decoded it.
struct NavStart {
    uint16_t session;
    uint8_t mode;
    uint32_t startTime, stopTime;  // s
    uint16_t repetitions;
    uint32_t interval, responseTime, ageLimit;  // ms
    uint16_t horAcc, verAcc;
    uint8_t output;
    uint16_t constellations;
};

// The position the chip reports. The uncertainty is coded only into GAD solution reports.
struct SimFix {
    double latitude = 48.1173;    // degrees
    double longitude = 11.51667;  // degrees
    double altitude = 545.4;      // m above the ellipsoid
    double semiMajor = 12.0;      // m, uncertainty ellipse
    double semiMinor = 8.0;       // m
    double orientation = 30.0;    // degrees, of the semi-major axis (0 to 179)
    double altitudeUnc = 15.0;    // m
    uint8_t confidence = 68;      // per cent
};

// How one epoch goes wrong.
enum class EpochFault {
    None,
    InvalidStatus,   // the three reports carry status 2 (3 for a single fix)
    TimeTagZero,     // navigation data and satellite status with time tag 0
    NoAssistance,    // no 'N' 'A'
    OtherTagAssist,  // 'N' 'A' of the previous time tag
    InvalidFinal,    // the three reports carry status 3 and the session reports no more
};

// An epoch as it was sent.
struct SentEpoch {
    uint16_t session;
    uint32_t timeTag;  // of the navigation data, the GAD solution or the measurements
    uint8_t status;
    EpochFault fault;
    SimFix fix;
    std::chrono::steady_clock::time_point lastWrite;  // when its last report was written
    double lineSeconds;  // the line time of the epoch's three reports at the rate in effect
};

struct HostFrame {
    uint8_t mc, mid, midex;
    std::vector<uint8_t> bytes;                                                   // the whole frame
    std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();  // when parsed
};

class GnssChipSim {
public:
    explicit GnssChipSim(const ChipModel& model);
    ~GnssChipSim();
    GnssChipSim(const GnssChipSim&) = delete;
    GnssChipSim& operator=(const GnssChipSim&) = delete;

    bool ok() const { return m_master >= 0; }
    const std::string& slaveName() const { return m_slaveName; }

    // Scripts the reply to host commands of class 'B' with this (lower-case) message letter.
    void script(uint8_t mid, const Reply& reply);
    // Scripts the reply to host frames of this class and message letter ('N', 's' say).
    void script(uint8_t mc, uint8_t mid, const Reply& reply);

    // Sends one frame (header, payload, line feed) padded to a multiple of 4.
    void sendFrame(uint8_t mc, uint8_t mid, uint8_t midex, const std::vector<uint8_t>& payload);
    void sendRaw(const std::vector<uint8_t>& bytes);
    // Encodes a chip-to-host record of (mc, mid) as the chip would and sends it padded; false,
    // with nothing sent, when the codec refuses the record.
    bool sendRecord(uint8_t mc, uint8_t mid, uint8_t midex, const void* record);
    static std::vector<uint8_t> buildFrame(uint8_t mc, uint8_t mid, uint8_t midex,
                                           const std::vector<uint8_t>& payload, bool pad);

    // Class 'X' from the chip, coded as the chip codes them; false when the codec refuses the
    // values. A GNC sector backup ('X' 'N', content 1):
    bool sendNvSector(uint8_t seq, uint32_t version, uint16_t totalSize, uint8_t count, uint8_t id,
                      const std::vector<uint8_t>& data);
    // Its time backup ('X' 'N', content 0).
    struct ChipTime {
        uint16_t year;
        uint8_t month, day, hour, minute, second;
        uint16_t millisecond;
    };
    bool sendRtcBackup(uint8_t seq, const ChipTime& time, uint32_t rmsMs);
    // A piece of its ME variable data ('X' 'E').
    bool sendMeBackup(uint8_t seq, uint16_t offset, const std::vector<uint8_t>& data);
    // Its restore request ('X' 'Q').
    bool sendRestoreRequest(uint8_t flags);
    // The host record of a frame the host sent (decoded as the chip decodes it); empty when it
    // does not decode.
    static std::vector<uint8_t> hostRecord(const HostFrame& f);

    std::vector<HostFrame> received() const;
    // Host frames that are not class 'B' commands (what the manager sent through ring 1).
    std::vector<uint8_t> dataBytes() const;
    // The positioning starts received so far, in order; a frame the codec refuses is left out.
    std::vector<NavStart> navStarts() const;
    // Decodes one 'N' 's' frame; false when it is none or the codec refuses it.
    static bool DecodeNavStart(const HostFrame& f, NavStart* out);
    // Waits until at least count frames were received.
    bool waitFrames(size_t count, uint32_t timeoutMs) const;
    uint32_t baud() const { return m_baud.load(); }

    // Sends every reply to a class 'B' command that goes out at once a second time, right after
    // the first, as a chip that repeats itself would.
    void setRepeatReplies(bool on) { m_repeatReplies.store(on); }
    // Receive buffers reported to the chip-buffers query.
    void setBuffers(uint8_t buffers) { m_buffers.store(buffers); }
    // Takes host bytes no faster than a line at the current baud rate would carry them.
    void setThrottle(bool on) { m_throttle.store(on); }
    // Keeps the line busy with bytes that are no frame, from a thread of its own, until switched
    // off; they are written whenever the line has room and never wait for the host to read.
    void setNoise(bool on);
    // Time a serial line at the rate in effect would take for every byte exchanged in either
    // direction (ten bits a byte), since the start or the last reset.
    double lineSeconds() const { return double(m_lineNs.load()) / 1e9; }
    void resetLineTime() { m_lineNs.store(0); }
    // The file reassembled from the patch blocks of (cpu, letter): blocks in id order, the last
    // transfer of each block winning.
    std::vector<uint8_t> patchFile(uint8_t cpu, uint8_t letter) const;
    // Blocks received for (cpu, letter), retries included.
    size_t patchBlocks(uint8_t cpu, uint8_t letter) const;
    void clearPatches();

    // The next n starts fail: the first revision request of each (for the P CPU) is refused.
    void failStarts(unsigned n) { m_failStarts.store(n); }
    // A chip status event ('B' 'T' with this status letter: 'G', 'W', 'T', 'M', ' ' ...).
    void sendStatus(uint8_t letter) { sendFrame('B', 'T', ' ', {letter, 0}); }

    // The assistance status (its 1872-byte host record) that answers every later poll; an empty
    // record makes the chip silent again.
    void setAssistStatus(const std::vector<uint8_t>& record);
    // Assistance-status polls received so far.
    size_t assistPolls() const;

    // The fix of the following epochs.
    void setFix(const SimFix& fix);
    // The next epochs (of any session) go wrong in this order; later ones are fine again.
    void scriptEpochs(const std::vector<EpochFault>& faults);
    // Epochs sent so far, in order.
    std::vector<SentEpoch> epochs() const;
    // Waits until at least count epochs were sent.
    bool waitEpochs(size_t count, uint32_t timeoutMs) const;
    // Sessions reporting now.
    size_t activeSessions() const;
    // Puts the epochs of the sessions started from now on a grid of their interval, counted
    // from the simulator's start, as a receiver computes one fix per epoch for all its sessions:
    // sessions of the same interval then report together.
    void setEpochGrid(bool on) { m_epochGrid.store(on); }

    // Positions the chip holds in its position cache, as 32-byte records of its 'P' 'R' messages.
    // A retrieval ('P' 'r') sends them, at most 69 a message and the last one marked final (an
    // empty final message when it holds none), and empties the cache, as does a clear ('P' 'l').
    // Starts and stops of the cache ('P' 's', 't') are answered 'P' 'S', 'T' with status 0.
    void setCachedPositions(const std::vector<std::vector<uint8_t>>& records);
    size_t cachedPositions() const;

    // The reply frame the simulator would send for a revision request of this CPU.
    std::vector<uint8_t> revisionReply(uint8_t cpu) const;

private:
    static void* ThreadEntry(void* self);
    void run();
    void handle(const HostFrame& f);
    // The kind of reply that was given (Answer when no script applied).
    Reply::Kind answer(uint8_t mid, const std::vector<uint8_t>& frame, int32_t block = -1,
                       uint8_t cpu = 0, int32_t arg = -1, uint8_t mc = 'B');
    void handleNavigation(const HostFrame& f);
    void handleNvRestore(const HostFrame& f);
    void handlePosCache(const HostFrame& f);
    void handleRefFreq(const HostFrame& f);
    bool calibratesAfterReset(uint8_t cpu, uint8_t letter) const;
    void handlePatch(const HostFrame& f);
    void writeAll(const uint8_t* p, size_t n);
    void startReporting(const std::vector<uint8_t>& startRecord);
    void stopReporting(uint16_t session);
    void reportLoop();
    void sendEpoch(uint16_t session, bool single);
    void sendGadReport(uint16_t session, bool single);
    void sendMeasReport(uint16_t session, bool single);

    ChipModel m_model;
    int m_master = -1;
    int m_slaveKeep = -1;  // keeps the line open while the chip link closes and reopens it
    int m_stopPipe[2] = {-1, -1};
    std::string m_slaveName;
    pthread_t m_thread;
    bool m_threadStarted = false;
    std::atomic<uint32_t> m_baud{115200};
    std::atomic<uint8_t> m_buffers{9};
    std::atomic<bool> m_throttle{false};
    std::atomic<bool> m_closing{false};  // set when the simulator is taken down
    std::atomic<bool> m_repeatReplies{false};
    std::atomic<unsigned> m_failStarts{0};
    std::atomic<uint64_t> m_lineNs{0};
    bool m_calibrated = false;  // reader thread only; cleared by each baud change
    struct PatchRecord {
        std::map<uint16_t, std::vector<uint8_t>> blocks;
        size_t received = 0;
    };
    std::map<uint16_t, PatchRecord> m_patches;  // by cpu << 8 | letter

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::vector<HostFrame> m_frames;
    std::map<uint16_t, Reply> m_script;  // by class << 8 | message letter
    std::mutex m_writeMutex;

    struct Reporting {
        uint32_t intervalMs;
        bool single;
        bool gad;   // reports GAD solutions
        bool meas;  // reports measurements
        std::chrono::steady_clock::time_point due;
    };
    std::map<uint16_t, Reporting> m_reporting;   // by session, under m_mutex
    std::vector<std::vector<uint8_t>> m_cached;  // positions in the chip's cache, under m_mutex
    std::vector<EpochFault> m_faults;            // under m_mutex
    std::vector<SentEpoch> m_epochs;             // under m_mutex
    SimFix m_fix;                                // under m_mutex
    uint32_t m_timeTag = 100000;                 // reporting thread only
    bool m_stopReporting = false;                // under m_mutex
    std::vector<uint8_t> m_assistStatus;         // under m_mutex; empty: silent
    size_t m_assistPolls = 0;                    // under m_mutex
    std::thread m_reporter;
    std::atomic<bool> m_noise{false};
    std::atomic<bool> m_epochGrid{false};
    const std::chrono::steady_clock::time_point m_gridOrigin = std::chrono::steady_clock::now();
    std::thread m_noiser;
};

}  // namespace gnsssim
