// Arbitrary client wire records through the configuration conversions: to GNM's requests (with
// the checks GNM's interface makes on them and the white-list join), and GNM's replies back to
// wire records. The first byte picks the record.
#include <string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gnssServer09Config.h"

namespace {

// The bytes of a record of size n, zero-padded when the input is shorter.
std::vector<uint8_t> Record(const uint8_t* data, size_t size, size_t n) {
    std::vector<uint8_t> r(n, 0);
    memcpy(r.data(), data, size < n ? size : n);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t pick = data[0] % 8;
    ++data;
    --size;
    std::vector<uint8_t> wire;
    switch (pick) {
        case 0: {
            wire = Record(data, size, GNSS_WIRE_USER_CFG_SIZE);
            GnmUserCfgReq req;
            if (gnssServer09_20UserWireToReq(wire.data(), &req) != 0) break;
            char text[GNM_USR_ESLP_TEXT_LEN];
            for (const GnmEslpAddrList& l : req.a_SimEslp) Gnm31_02JoinWhiteList(&l, text);
            Gnm31_02JoinWhiteList(&req.wlanEslp, text);
            std::vector<uint8_t> back(GNSS_WIRE_USER_CFG_SIZE);
            gnssServer09_30UserReplyToWire(&req, back.data());
            gnssServer09_21ReleaseUserCfgReq(&req);
            break;
        }
        case 1: {
            wire = Record(data, size, GNSS_WIRE_PLTFM_CFG_SIZE);
            GnmPltfmConfigReq req;
            gnssServer09_22PltfmWireToReq(wire.data(), &req);
            (void)Gnm32_03IsAllowedDir(req.a_NvDir);
            (void)Gnm32_03IsAllowedDir(req.a_CalibDir);
            (void)Gnm32_03IsAllowedDir(req.a_LogDir);
            (void)Gnm32_04IsAllowedDevice(req.a_DeviceName);
            // A reply holds whatever the record held, unterminated texts included.
            GnmPltfmConfigReq reply;
            memcpy(&reply, wire.data(), sizeof reply);
            std::vector<uint8_t> back(GNSS_WIRE_PLTFM_CFG_SIZE);
            gnssServer09_31PltfmReplyToWire(&reply, back.data());
            break;
        }
        case 2: {
            wire = Record(data, size, GNSS_WIRE_MOD_TRACE_SIZE);
            GnmTraceModuleCfg setting;
            gnssServer09_23ModTraceWireToReq(wire.data(), &setting);
            break;
        }
        case 3: {
            wire = Record(data, size, GNSS_WIRE_TRACE_CFG_SIZE);
            GnmTraceCfgReq req;
            gnssServer09_24TraceWireToReq(wire.data(), &req);
            GnmTraceCfgReply reply;
            memset(&reply, 0, sizeof reply);
            memcpy(&reply, data, size < sizeof reply ? size : sizeof reply);
            std::vector<uint8_t> back(GNSS_WIRE_TRACE_CFG_SIZE);
            gnssServer09_32TraceReplyToWire(&req, back.data());
            gnssServer09_32TraceReplyToWire(&reply, back.data());
            break;
        }
        case 4: {
            wire = Record(data, size, GNSS_WIRE_TA_TRACE_CFG_SIZE);
            GnmTaTraceCfgReq req;
            gnssServer09_25TaWireToReq(wire.data(), &req);
            std::vector<uint8_t> back(GNSS_WIRE_TA_TRACE_CFG_SIZE);
            gnssServer09_33TaReplyToWire(&req, back.data());
            break;
        }
        case 5: {
            wire = Record(data, size, GNSS_WIRE_SLP_SIZE);
            GnmSlpAddrEntry slp;
            gnssServer09_26SlpWireToReq(wire.data(), &slp);
            break;
        }
        default: {
            wire = Record(data, size, GNSS_WIRE_ME_TRACE_SIZE);
            GnmMeTraceCfg me;
            gnssServer09_27MeWireToReq(wire.data(), &me);
            break;
        }
    }
    return 0;
}
