#pragma once

#include <cstdint>
#include <memory>

#include "DeviceList.h"
#include "SerialNumberReader.h"

// The cameras attached to the machine: their nodes, grouped by camera, and the serial number of
// each, read lazily from the cameras themselves.
class QXDeviceMgr {
public:
    static constexpr int kSerialRetries = 30;
    static constexpr int kSerialRetryDelayMs = 100;

    QXDeviceMgr();
    ~QXDeviceMgr();
    QXDeviceMgr(const QXDeviceMgr&) = delete;
    QXDeviceMgr& operator=(const QXDeviceMgr&) = delete;

    int32_t getCameraCount();
    // Reads the serial number of every camera among the first count nodes; true when each of
    // them gave a valid one.
    bool readSerialNumbers(int32_t count);
    bool readSerialNumbersWithRetry();
    int32_t getSerialNumber(uint32_t n);
    // The node numbers of the camera with the serial number, -1 for each not found; true when
    // all three were found. 0 and 0xFFFFFFFF are no camera's serial number.
    bool findCamera(int32_t serial, int32_t* depthNode, int32_t* lrNode, int32_t* thirdNode);
    bool refresh();

    // Where serial numbers come from; null restores the camera's flash file system.
    void setSerialNumberReader(SerialNumberReader* reader);
    CDeviceList& list() { return *m_list; }

private:
    std::unique_ptr<CDeviceList> m_list;
    SerialNumberReader* m_reader;
};

// The process's camera manager, created before main without scanning.
extern std::shared_ptr<QXDeviceMgr> g_deviceMgr;
