// LSIM's test-log messages with arbitrary contents (texts filling their fields without a
// terminator among them), at arbitrary or unavailable times, and network position reports with
// arbitrary records: every line stays within its 499 characters after the prefix, and an
// assistance line carries each text up to its terminator or the end of its field, nothing more.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "GnmChipNavRecords.h"
#include "GnmHandlers.h"
#include "GnmLsimInterface.h"
#include "GnmStateTables.h"
#include "LbsOsaTrace.h"
#include "gnm24TestLog.h"

namespace {

std::string g_Line;
int g_Lines = 0;

void Hook(void*, uint8_t module, uint8_t, const char* text, uint32_t length) {
    if (module != GNM_CMCC_TRACE_MODULE) return;
    g_Line.assign(text, length);
    ++g_Lines;
}

char g_Dir[] = "/tmp/gnmtestlogfuzz.XXXXXX";

// The trace files go with the run.
void RemoveTraceDir() {
    LbsOsaTrace_DeInit();
    std::error_code ec;
    std::filesystem::remove_all(g_Dir, ec);
}

void StartTrace() {
    static bool started = false;
    if (started) return;
    started = true;
    if (mkdtemp(g_Dir) == nullptr) abort();
    atexit(RemoveTraceDir);
    LbsOsaTrace_UpdateTraceDir(g_Dir);
    const LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 1, LBS_OSA_SEV_INFO};
    LbsOsaTrace_UpdateModuleConfig(GNM_CMCC_TRACE_MODULE, &cfg);
    LbsOsaTrace_UpdateAllowedInfo(1);
    LbsOsaTrace_SetHook(&Hook, nullptr);
    LbsOsaTrace_Init();
}

// The lines' UTC clock gives the record of the current input, or fails without one.
AgpsLinuxUtcTime g_Utc;
bool g_UtcAvailable = false;
bool FuzzUtcClock(AgpsLinuxUtcTime* out) {
    if (!g_UtcAvailable) return false;
    *out = g_Utc;
    return true;
}

std::string Field(const char* p, size_t size) {
    size_t n = 0;
    while (n < size && p[n] != '\0') ++n;
    return std::string(p, n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartTrace();
    g_GnmCmccUtcClock.store(FuzzUtcClock);
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    memset(&g_Utc, 0, sizeof g_Utc);
    memcpy(&g_Utc, data, size < sizeof g_Utc ? size : sizeof g_Utc);
    g_UtcAvailable = (mode & 1) != 0;
    const size_t skip = size < sizeof g_Utc ? size : sizeof g_Utc;
    data += skip;
    size -= skip;

    if ((mode & 2) == 0) {
        // Exactly the message's bytes, on the heap, so that a read past it is caught.
        LsimGnmCmccLogInd* msg = static_cast<LsimGnmCmccLogInd*>(malloc(sizeof *msg));
        memset(msg, (mode & 4) != 0 ? 'z' : 0, sizeof *msg);
        const size_t body = sizeof *msg - sizeof msg->hdr;
        memcpy(reinterpret_cast<uint8_t*>(msg) + sizeof msg->hdr, data, size < body ? size : body);
        const std::string text = Field(msg->a_Text, sizeof msg->a_Text);
        const std::string description = Field(msg->a_Description, sizeof msg->a_Description);
        const int before = g_Lines;
        AgpsFsmObject obj{GNM_MODULE_ID, LSIM_GNM_CMCC_LOG_IND, msg};
        Gnm24_02CmccHandleAgnssLog(&obj);
        if (g_Lines != before + 1) abort();
        if (g_Line.size() > 5 + 499 || g_Line.compare(0, 5, "AGPS:") != 0) abort();
        // The texts follow the code field's ": "; what fits of them is exactly theirs.
        const size_t at = g_Line.find(": ");
        if (at == std::string::npos) abort();
        const std::string expected = text + " # " + description;
        const std::string got = g_Line.substr(at + 2);
        if (got != expected.substr(0, got.size())) abort();
        if (g_Line.size() < 5 + 499 && got.size() != expected.size()) abort();
        free(msg);
        return 0;
    }

    // A network position report of any contents for a network position session.
    GnmAssistRecord assist;
    memset(&assist, 0, sizeof assist);
    assist.u8_RequestType = 0x14;
    GnmInstance instn;
    memset(&instn, 0, sizeof instn);
    instn.u32_Kind = GNM_INSTN_KIND_ASSIST;
    instn.p_Record = &assist;
    GnmGadDataRec* rec = static_cast<GnmGadDataRec*>(calloc(1, sizeof(GnmGadDataRec)));
    memcpy(rec, data, size < sizeof *rec ? size : sizeof *rec);
    const int before = g_Lines;
    Gnm24_05CmccLogGadPosition(&instn, GNM_CMCC_KIND_ASSIST, rec);
    if (g_Lines != before + 1 || g_Line.size() > 5 + 499 || g_Line.compare(0, 5, "GPS :") != 0)
        abort();
    free(rec);
    return 0;
}
