// Command dispatcher, called by the socket server thread for each received buffer: one command
// table, one size check and one status answer per command.
#include "gnssServer04ProcessCmd.h"

#include <cstdio>
#include <cstdlib>

#include "PorticoClock.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer03CmdNames.h"
#include "gnssServer03Status.h"
#include "gnssServer05SendToClient.h"
#include "gnssServer06TestMode.h"
#include "gnssServer07GeoFence.h"
#include "gnssServer07PosCache.h"
#include "gnssServerTrace.h"

namespace {

// Commands with a row; every other id is answered as not handled.
const gnssServer04CmdRow v_CmdTable[] = {
    {GNSS_SOCKET_SERVICE_START, gnssServer04_10ServiceStart},
    {GNSS_SOCKET_APPLICATIONID_START, gnssServer04_11ApplicationIdStart},
    {GNSS_SOCKET_SERVICE_STOP, gnssServer04_12ServiceStop},
    {GNSS_SOCKET_PERIODIC_FIX, gnssServer04_13PeriodicFix},
    {GNSS_SOCKET_PERIODIC_FIX_2, gnssServer04_14PeriodicFix2},
    {GNSS_SOCKET_SINGLE_SHOT_FIX, gnssServer04_15SingleShotFix},
    {GNSS_SOCKET_SS_PERIODIC_UPDATE, gnssServer04_16SsPeriodicUpdate},
    {GNSS_SOCKET_PERIODIC_UPDATE, gnssServer04_17PeriodicUpdate},
    {GNSS_SOCKET_SET_USER_CONFIG, gnssServer04_20ConfigSet},
    {GNSS_SOCKET_SET_PLTFM_CONFIG, gnssServer04_20ConfigSet},
    {GNSS_SOCKET_SET_LOG_CONFIG, gnssServer04_20ConfigSet},
    {GNSS_SOCKET_SET_TALOG_CONFIG, gnssServer04_20ConfigSet},
    {GNSS_SOCKET_SET_SYS_LOG_CONFIG, gnssServer04_20ConfigSet},
    {GNSS_SOCKET_SET_SYS_TALOG_CONFIG, gnssServer04_20ConfigSet},
    {GNSS_SOCKET_SET_MELOG_CONFIG, gnssServer04_20ConfigSet},
    {GNSS_SOCKET_SET_SLP_INFO, gnssServer04_21SetSlpInfo},
    {GNSS_SOCKET_GET_CONFIG, gnssServer04_22GetConfig},
    {GNSS_SOCKET_DATACONN_IND, gnssServer04_03Refused},
    {GNSS_SOCKET_SUPL_DATA_PDU_IN, gnssServer04_03Refused},
    {GNSS_SOCKET_SUPL_SMS_PUSH_IND, gnssServer04_03Refused},
    {GNSS_SOCKET_NOTIFICATION_USER_RESPONSE, gnssServer04_03Refused},
    {GNSS_SOCKET_LOCATION_FORWARD, gnssServer04_03Refused},
    {GNSS_SOCKET_LOCATION_RETRIEVAL, gnssServer04_03Refused},
    {GNSS_SOCKET_CELLULAR_INFO_IND, gnssServer04_03Refused},
    {GNSS_SOCKET_SUPL_MOBILE_INFO_IND, gnssServer08_21CellInfoInd},
    {GNSS_SOCKET_WIRELESS_NETWORK_INFO_IND, gnssServer08_22WlNwInfoInd},
    {GNSS_SOCKET_ACTIVE_SIM_INFO, gnssServer08_23ActiveSimInfoInd},
    {GNSS_SOCKET_SET_REFERENCE_TIME_IND, gnssServer08_27SetRefTime},
    {GNSS_SOCKET_SET_REFERENCE_LOCATION_IND, gnssServer08_28SetRefPosition},
    {GNSS_SOCKET_DELETE_AIDING_DATA, gnssServer04_30DeleteAidingData},
    {GNSS_SOCKET_REGISTER_CLIENT, gnssServer04_18RegisterClient},
    {GNSS_SOCKET_DISABLE_GNSS, gnssServer04_31DisableGnss},
    {GNSS_SOCKET_ENABLE_GNSS, gnssServer04_32EnableGnss},
    {GNSS_SOCKET_HW_STATUS_CMD, gnssServer04_33HwStatus},
    {GNSS_SOCKET_HOST_PWR_STATUS_IND, GnssServer11_12HandleHostPwrStatus},
    {GNSS_SOCKET_BATTERY_STATUS_IND, gnssServer11_12HandleBatteryStatus},
    {GNSS_SOCKET_SEND_ZX_CMD, gnssServer06_12SendZxCmd},
    {GNSS_SOCKET_TM_HW_STATUS_CMD, gnssServer06_13TmHwStatus},
    {GNSS_SOCKET_STORE_XO_CALIB, gnssServer06_10StoreXoCalib},
    {GNSS_SOCKET_READ_XO_CALIB, gnssServer06_11ReadXoCalib},
    {GNSS_SOCKET_ADD_FENCE_GEOGRAPHICAL_AREA, gnssServer07_11RegisterGeofence},
    {GNSS_SOCKET_REMOVE_FENCE_GEOGRAPHICAL_AREA, gnssServer07_14RemoveGeofence},
    {GNSS_SOCKET_UPDATE_FENCE_GEOGRAPHICAL_AREA, gnssServer07_12UpdateGeofence},
    {GNSS_SOCKET_REG_POS_CACHE, gnssServer07_20RegisterPosCache},
    {GNSS_SOCKET_GET_POS_CACHE_RECORDS, gnssServer07_21GetCachedRecords},
    {GNSS_SOCKET_GET_POS_CACHE_SIZE, gnssServer07_22GetPosCacheSize},
    {GNSS_SOCKET_DEREG_POS_CACHE, gnssServer07_23DeregisterPosCache},
    {GNSS_SOCKET_CLEAR_POS_CACHE, gnssServer07_24ClearPosCache},
};

const gnssServer04CmdRow* FindRow(uint32_t command) {
    for (const gnssServer04CmdRow& row : v_CmdTable) {
        if (row.command == command) return &row;
    }
    return nullptr;
}

}  // namespace

uint32_t gnssServer04_03Refused(const SocketCommand*, int32_t) {
    return GNSS_STATUS_UNSUPPORTED_SERVICE;
}

void gnssServer04_02ReleaseCommand(SocketCommand* command) {
    if (command == nullptr || command->payload == nullptr) return;
    SocketPayload* payload = command->payload;
    const int32_t rule = agpscodec_PayloadRule(command->command);
    if ((rule == SOCKET_LEN_NESTED12 || rule == SOCKET_LEN_NESTED20) && payload->data != nullptr) {
        free(static_cast<SocketNestedPayload*>(payload->data)->data);
    }
    free(payload->data);
    free(payload);
    command->payload = nullptr;
}

void gnssServer04_01ProcessCmd(const SocketCommand* command, int32_t socket) {
    const char* name = GnssServer03_CommandName(command->command);
    printf("Client FD[%d] -> Server :: %s @ OSTick [%u]\n", int(socket), name,
           AgpsLinuxGetClockTicks());
    SERVER_TRACE(LBS_OSA_SEV_INFO, "Client FD[%d] -> Server :: %s @ OSTick [%u]", int(socket), name,
                 AgpsLinuxGetClockTicks());

    uint32_t status;
    const int32_t size = agpscodec_PayloadRule(command->command);
    const uint32_t length = command->payload != nullptr ? command->payload->length : 0u;
    const gnssServer04CmdRow* row = FindRow(command->command);
    if (size >= 0 && length < uint32_t(size)) {
        // Too short for its fixed size: no handler reads it.
        status = GNSS_STATUS_INVALID_PARAMETER;
    } else if (row != nullptr) {
        status = row->handler(command, socket);
    } else {
        printf("Client FD[%d] -> Server ::UNKNOWN Command   %s \n", int(socket), name);
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "***** NOT Handled Command[%d - %s] *****",
                     int(command->command), name);
        status = GNSS_STATUS_UNSUPPORTED_SERVICE;
    }
    status = gnssServer03_15ConvertGnmToAppError(status);

    printf("Client FD[%d] <- Server :: Response Status[%s] @ OSTick [%u]\n", int(socket),
           g_StatusString[status], AgpsLinuxGetClockTicks());
    SERVER_TRACE(LBS_OSA_SEV_INFO, "Client FD[%d] <- Server :: Response Status[%s] @ OSTick [%u]",
                 int(socket), g_StatusString[status], AgpsLinuxGetClockTicks());
    // On this thread the socket's entry cannot change hands, so its current connection is the
    // one that sent the command.
    gnssServer05_01SendToClient(GNSS_SOCKET_STATUS, &status, sizeof status, socket,
                                GnssServer03_18FindClientConnection(socket), command->requestId);
}

void gnssServer04_00ProcessData(const uint8_t* buffer, int32_t socket, uint32_t size) {
    uint32_t offset = 0;
    while (buffer != nullptr && offset < size) {
        SocketCommand command = {0u, 0u, nullptr};
        const uint32_t used = agpscodec_DecodeCommand(&command, buffer + offset, size - offset);
        if (used == 0) {
            SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: Decode Command failed",
                         "gnssServer04_00ProcessData");
            break;
        }
        gnssServer04_01ProcessCmd(&command, socket);
        gnssServer04_02ReleaseCommand(&command);
        offset += used;
    }
}
