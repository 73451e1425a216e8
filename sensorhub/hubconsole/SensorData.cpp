#include <cstdio>

#include "UctlControl.h"

void SensorData::Print() const {
    // One line however it is printed: the endless read prints records while the main thread
    // may print too.
    flockfile(stdout);
    printf("%s: Handle=%d, Frame ID=%d, HW Timestamp=%lld ", name, int(myData.handle),
           int(myData.hw_frame_id), static_cast<long long>(myData.hw_time_stamp));
    PrintInfo();
    printf("\n");
    funlockfile(stdout);
}

void VectorialSensorData::PrintInfo() const {
    printf(" X=%d, Y=%d, Z=%d", myData.acc_data.x, myData.acc_data.y, myData.acc_data.z);
}
