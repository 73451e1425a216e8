// Client capabilities: which roles a registering client is granted, and the callbacks that route
// each role's messages. Runs on the socket server thread; the client table is locked per lookup
// or change, never across a GNS_* or Gnm_* call.
#include "gnssServer11Capability.h"

#include "gnm00ApiHandler.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer03Status.h"
#include "gnssServer08Callbacks.h"
#include "gnssServerTrace.h"
#include "lsim01gnsapi.h"
#include "lsim17siminfo.h"

namespace {

#define CAP_TRACE(...) SERVER_TRACE(LBS_OSA_SEV_INFO, __VA_ARGS__)

// A role with one holder: granted unless another client holds it. True when granted.
bool SingleHolder(int32_t fd, uint32_t mask, uint32_t bit, const char* rejected,
                  const char* accepted, uint32_t* p_Granted) {
    if ((mask & bit) == 0) return false;
    if (GnssServer03_11FindClientCapDuplicate(fd, bit)) {
        *p_Granted &= ~bit;
        CAP_TRACE("%s", rejected);
        return false;
    }
    CAP_TRACE("%s", accepted);
    return true;
}

// A role this system never grants.
void AlwaysRemoved(int32_t fd, uint32_t mask, uint32_t bit, const char* held, const char* why,
                   uint32_t* p_Granted) {
    if ((mask & bit) == 0) return;
    const bool duplicate = GnssServer03_11FindClientCapDuplicate(fd, bit);
    *p_Granted &= ~bit;
    CAP_TRACE("%s", duplicate ? held : why);
}

void RegisterSimInfo() {
    GNS_SimsInfoInitialize(gnssServer08_05NafSimInfoCb);
}
void RegisterNotification() {
    gnssServer08_42RegisterNotifCb(gnssServer08_03NotificationCb);
}
void RegisterNiClient() {
    // GNM takes no such callback in this system; the result says nothing the client can use.
    Gnm_EventNotifRegisterReq(gnssServer08_04EventNotifCb);
}
void RegisterRefSource() {
    GNS_AsstOsSrcInitialize(gnssServer08_02OsAsstCb);
}

}  // namespace

uint32_t GnssServer11_11HandleCapability(uint8_t index, uint32_t mask, uint32_t services) {
    static const char* const fn = "GnssServer11_11HandleCapability";
    int32_t fd = -1;
    if (!GnssServer03_25GetClientCapability(index, &fd, nullptr))
        return GNSS_STATUS_NO_AVAILABLE_HANDLE;
    CAP_TRACE("+%s", fn);
    CAP_TRACE("Capability Handling For Client FD[%d] :: Mask Provided - %04X", int(fd),
              unsigned(mask));

    if ((mask & GNSS_SERVER_CAP_TEST_MODE) != 0) {
        // The test client takes no other role: its other bits would route those roles' messages
        // to it and keep their rightful holders out.
        if (GnssServer03_11FindClientCapDuplicate(fd, GNSS_SERVER_CAP_TEST_MODE)) {
            GnssServer03_24SetClientMasks(fd, 0u, services);
            CAP_TRACE("TM functionalities - Rejected. Only One TM client allowed");
            return GNSS_STATUS_NO_AVAILABLE_HANDLE;
        }
        GnssServer03_24SetClientMasks(fd, GNSS_SERVER_CAP_TEST_MODE, services);
        CAP_TRACE("TM functionalities - Accepted");
        return GNSS_STATUS_SUCCESS;
    }

    // Every bit is decided from the mask as sent before anything is stored, so that the roles'
    // messages are never routed on a bit about to be removed.
    uint32_t granted = mask;
    const bool simInfo =
        SingleHolder(fd, mask, GNSS_CAP_SIM_SELECTION, "Sim Selection functionalities - Rejected",
                     "Sim Selection functionalities - Accepted", &granted);
    SingleHolder(fd, mask, GNSS_CAP_BEARER, "Bearer Services - Rejected",
                 "Bearer Services - Accepted", &granted);
    AlwaysRemoved(fd, mask, GNSS_CAP_DATA_CONNECTION, "Data Connection Services - Rejected",
                  "Data Connection Services - Rejected. UP is disabled. Data Connection Not "
                  "required.",
                  &granted);
    const bool notification =
        SingleHolder(fd, mask, GNSS_CAP_NOTIFICATION, "Notifications Services - Rejected",
                     "Notifications Services - Accepted", &granted);
    AlwaysRemoved(fd, mask, GNSS_CAP_MOBILE_INFO, "Mobile Info Services - Rejected",
                  "Mobile Info Services - Rejected. Modem is connected, It will provide the Cell "
                  "info.",
                  &granted);
    AlwaysRemoved(fd, mask, GNSS_CAP_WIRELESS, "Wireless Client Services - Rejected",
                  "Wireless Client Services - Rejected. UP/Wireless is disabled. Wireless Client "
                  "Not required.",
                  &granted);
    const bool niClient = SingleHolder(fd, mask, GNSS_CAP_NI_CLIENT, "NI Client - Rejected",
                                       "NI Client - Accepted", &granted);
    const bool refPos = SingleHolder(fd, mask, GNSS_CAP_REF_POS, "REF POS Client - Rejected",
                                     "REF POS Client - Accepted", &granted);
    const bool refTime = SingleHolder(fd, mask, GNSS_CAP_REF_TIME, "REF TIME Client - Rejected",
                                      "REF TIME Client - Accepted", &granted);
    if ((mask & GNSS_CAP_CONFIG) != 0) CAP_TRACE("Configuration functionalities - Accepted.");

    // Stored once, before any registration: location services asks a new SIM holder at once,
    // and the answer must find it.
    GnssServer03_24SetClientMasks(fd, granted, services);
    if (simInfo) RegisterSimInfo();
    if (notification) RegisterNotification();
    if (niClient) RegisterNiClient();
    if (refPos || refTime) RegisterRefSource();
    CAP_TRACE("-%s", fn);
    return GNSS_STATUS_SUCCESS;
}

void GnssServer11_13RemoveCapability(uint8_t index) {
    static const char* const fn = "GnssServer11_13RemoveCapability";
    int32_t fd = -1;
    uint32_t mask = 0;
    if (!GnssServer03_25GetClientCapability(index, &fd, &mask)) return;
    CAP_TRACE("+%s", fn);
    CAP_TRACE("Capability Removing For Client FD[%d] :: Mask - %04X", int(fd), unsigned(mask));
    if ((mask & GNSS_CAP_SIM_SELECTION) != 0) GNS_SimsInfoInitialize(nullptr);
    if ((mask & GNSS_CAP_NOTIFICATION) != 0) gnssServer08_42RegisterNotifCb(nullptr);
    if ((mask & GNSS_CAP_NI_CLIENT) != 0) Gnm_EventNotifRegisterReq(nullptr);
    if ((mask & (GNSS_CAP_REF_POS | GNSS_CAP_REF_TIME)) != 0) GNS_AsstOsSrcInitialize(nullptr);
    CAP_TRACE("-%s", fn);
}
