// Debug-log manager thread, started with locatord's modules: prints the chip's debug texts from
// ring 2, and the chip exception report for the chip-event handler.
#include "GnssDbgMgr.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "HalLittleEndian.h"
#include "LbsOsaTrace.h"
#include "PorticoThread.h"

sem_t g_SemLog;
std::atomic<uint8_t> g_ContinueLog{0};
pthread_t g_LogThrd;

namespace {

// Set once the semaphore exists and the thread runs; DeInit does nothing otherwise.
bool v_Started;

// Trace module of the chip component that wrote a debug text, by message letter.
int TraceModuleOf(uint8_t mid) {
    switch (mid) {
        case 'G':
            return 0;  // GNB, printed again on ME
        case 'N':
            return 2;
        case 'E':
            return 3;
        case 'B':
            return 4;
        case 'P':
            return 5;
        case 'H':
            return 6;
        case 'Z':
            return 7;
        case 'A':
            return 8;
        case 'S':
            return 9;
        case 'C':
            return 10;
        case 'F':
            return 11;
        default:
            return -1;
    }
}

const char* ReasonText(uint32_t reason) {
    switch (reason) {
        case 0xF002:
            return "Reason[0x%08X]: Hard Fault Exception";
        case 0xF003:
            return "Reason[0x%08X]: Memory Management Exception";
        case 0xF004:
            return "Reason[0x%08X]: Usage Fault Exception";
        case 0xF005:
            return "Reason[0x%08X]: Bus Fault Exception";
        case 0xF006:
            return "Reason[0x%08X]: Floating Point Exception - Invalid Exception";
        case 0xF007:
            return "Reason[0x%08X]: Floating Point Exception - Divide by 0";
        case 0xF008:
            return "Reason[0x%08X]: Floating Point Exception - Overflow Exception";
        case 0xF009:
            return "Reason[0x%08X]: Floating Point Exception - qNaN i/p";
        case 0xF010:
            return "Reason[0x%08X]: Stack Overflow Exception";
        default:
            return "Reason[0x%08X]: Invalid Exception";
    }
}

void Report(const char* text) {
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_EXCEPTION, LBS_OSA_SEV_INFO, 0, "%s", text);
}

}  // namespace

void GnssDbgMgr_ReadNtf(uint8_t, uint16_t, uint16_t, tmBufMgtStruct*) {
    sem_post(&g_SemLog);
}

void* GnssDbgMgr_ThreadStart(void*) {
    uint8_t frame[GNSSDBGMGR_HEADER_LEN + GNSSDBGMGR_BODY_MAX];
    for (;;) {
        while (sem_wait(&g_SemLog) != 0 && errno == EINTR) {
        }
        if (!g_ContinueLog.load()) break;
        if (tmBufMgt_ReadAndUpdate(TMBUF_CHIP_TO_DBG, frame, GNSSDBGMGR_HEADER_LEN) != 0) {
            printf("%s: Reading header to get length of packet failed\n", "GnssDbgMgr_ThreadStart");
            break;
        }
        uint16_t len = Hal_LoadLe16(frame + 5);
        if (len >= GNSSDBGMGR_BODY_MAX) {
            printf("GnssDbgMgr_ThreadStart: Corrupted packet %02X %02X %02X %02X\n", frame[0],
                   frame[1], frame[2], frame[3]);
            continue;
        }
        if (tmBufMgt_ReadAndUpdate(TMBUF_CHIP_TO_DBG, frame + GNSSDBGMGR_HEADER_LEN,
                                   static_cast<uint16_t>(len + 1)) != 0) {
            printf("%s: Reading payload failed\n", "GnssDbgMgr_ThreadStart");
            break;
        }
        GnssDbgMgr_HandleDebugClass(frame, static_cast<uint16_t>(len + 9));
    }
    return nullptr;
}

void GnssDbgMgr_HandleDebugClass(uint8_t* frame, uint16_t frameLength) {
    if (frame == nullptr || frameLength < 9 ||
        frameLength > GNSSDBGMGR_HEADER_LEN + GNSSDBGMGR_BODY_MAX) {
        return;
    }
    frame[frameLength - 1] = '\0';
    uint16_t textLen = static_cast<uint16_t>(frameLength - 9);
    int module = TraceModuleOf(frame[3]);
    if (module < 0) {
        printf("Invalid Message ID (%c) to log in Debug Manager\n", frame[3]);
        return;
    }
    const char* text = reinterpret_cast<const char*>(frame + GNSSDBGMGR_HEADER_LEN);
    LbsOsaTrace_PrintString(static_cast<uint8_t>(module), 0, text, textLen);
    if (frame[3] == 'G') LbsOsaTrace_PrintString(4, 0, text, textLen);
}

void GnssDbgMgr_HandleExceptionEvent(uint16_t frameLength, const uint8_t* frame) {
    if (frame == nullptr || frameLength == 0) return;
    char line[256];
    time_t now = time(nullptr);
    tm local;
    if (localtime_r(&now, &local) != nullptr) {
        snprintf(line, sizeof(line), "TimeStamp: %d.%02d.%02d %02d:%02d:%02d", local.tm_year + 1900,
                 local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        Report(line);
    }
    Report("================================================================");
    Report("Raw ZX Dump of Exception Message:");
    Report("======================================");
    // Every byte but the footer, 80 to a line.
    char hex[80 * 3 + 1];
    size_t used = 0;
    uint16_t shown = static_cast<uint16_t>(frameLength - 1);
    for (uint16_t i = 0; i < shown; ++i) {
        used += static_cast<size_t>(snprintf(hex + used, sizeof(hex) - used, "%02X ", frame[i]));
        if ((i + 1) % 80 == 0 || i + 1 == shown) {
            LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_EXCEPTION, LBS_OSA_SEV_INFO, 0, "%s", hex);
            used = 0;
            hex[0] = '\0';
        }
    }
    Report("======================================");
    Report("Brief Analysis of Exception ::");
    Report("======================================");
    if (frameLength > 4) {
        if (frame[4] == 'P') Report("Exception occurred in: PE CPU");
        if (frame[4] == 'M') Report("Exception occurred in: ME CPU");
    }
    // The id and the reason are read only where the frame holds them.
    uint32_t payloadLen = frameLength >= 9 ? frameLength - 9u : 0u;
    const uint8_t* payload = frame + GNSSDBGMGR_HEADER_LEN;
    if (payloadLen >= 2) {
        uint16_t where = Hal_LoadLe16(payload);
        if (where == 2) {
            Report("Exception Occurred at : Chip");
        } else if (where == 3) {
            Report("Exception Occurred at : Last boot");
        } else {
            LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_EXCEPTION, LBS_OSA_SEV_INFO, 0,
                              "Exception Occurred at Unknown Message ID[0x%X]", where);
        }
    }
    if (payloadLen >= 8) {
        uint32_t reason = Hal_LoadLe32(payload + 4);
        snprintf(line, sizeof(line), ReasonText(reason), reason);
        Report(line);
    } else {
        LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_EXCEPTION, LBS_OSA_SEV_INFO, 0,
                          "Exception payload of %u bytes holds no reason", payloadLen);
    }
    Report("================================================================\n\n\n");
}

void GnssDbgMgr_Init(void) {
    if (v_Started) return;
    if (sem_init(&g_SemLog, 0, 0) != 0) {
        printf("GnssDbgMgr_Init : SEM_INIT( g_SemLog) failed %ld\n", static_cast<long>(errno));
        return;
    }
    tmBufMgt_RegCb(TMBUF_CHIP_TO_DBG, GnssDbgMgr_ReadNtf);
    g_ContinueLog.store(1);
    if (!portico_CreateThread("GnssDbgMgr_Init", __LINE__, &g_LogThrd, 0, GnssDbgMgr_ThreadStart,
                              nullptr, 0, 0, 99)) {
        g_ContinueLog.store(0);
        // No post may reach a semaphore that is about to go.
        tmBufMgt_RegCb(TMBUF_CHIP_TO_DBG, nullptr);
        if (sem_destroy(&g_SemLog) != 0) {
            printf("%s:De-Init Counting Sem for g_SemLog failed!\n", "GnssDbgMgr_Init");
        }
        return;
    }
    v_Started = true;
}

void GnssDbgMgr_DeInit(void) {
    if (!v_Started) return;
    g_ContinueLog.store(0);
    // The callback goes first, so no ring-2 write posts the semaphore once it is destroyed.
    tmBufMgt_RegCb(TMBUF_CHIP_TO_DBG, nullptr);
    sem_post(&g_SemLog);
    // Joined rather than given a fixed time: the semaphore is destroyed only once the thread no
    // longer waits on it.
    pthread_join(g_LogThrd, nullptr);
    if (sem_destroy(&g_SemLog) != 0) {
        printf("%s:De-Init Counting Sem for g_SemLog failed!\n", "GnssDbgMgr_DeInit");
    }
    v_Started = false;
}
