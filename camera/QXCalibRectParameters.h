#pragma once

#include <cstddef>
#include <cstdint>

// Factory calibration of the camera as held in memory, and its big-endian block form as stored in
// the first 2048 bytes of calibration region 0 or 7 of the SPI flash.

// Model of one raw (distorted) camera image.
struct QXCalibIntrinsicsNonRectified {
    float fx;  // focal lengths in pixels
    float fy;
    float px;  // principal point in pixels
    float py;
    float k[5];  // k[0], k[1], k[4] radial; k[2], k[3] tangential
    uint32_t w;  // image size in pixels
    uint32_t h;
};

// One rectified output mode.
struct QXCalibIntrinsicsRectified {
    float rfx;
    float rfy;
    float rpx;
    float rpy;
    uint32_t rw;
    uint32_t rh;
};

// Current calibration record (version 2). The first index of every [2] array is the intrinsics set
// of the left-right pair; matrices are 3x3 row-major.
struct QXCalibRectParameters {
    uint32_t versionNumber;
    uint16_t numIntrinsicsRight;
    uint16_t numIntrinsicsThird;
    uint16_t numIntrinsicsPlatform;
    uint16_t numRectifiedModesLR;
    uint16_t numRectifiedModesThird;
    uint16_t numRectifiedModesPlatform;
    QXCalibIntrinsicsNonRectified intrinsicsLeft;
    QXCalibIntrinsicsNonRectified intrinsicsRight[2];
    QXCalibIntrinsicsNonRectified intrinsicsThird[3];
    QXCalibIntrinsicsNonRectified intrinsicsPlatform[4];
    QXCalibIntrinsicsRectified modesLR[2][4];
    QXCalibIntrinsicsRectified modesThird[2][3][3];
    QXCalibIntrinsicsRectified modesPlatform[2][4][1];
    float Rleft[2][9];
    float Rright[2][9];
    float Rthird[2][9];
    float Rplatform[2][9];
    float B[2];
    float T[2][3];
    float Tplatform[2][3];
    float Rworld[9];
    float Tworld[3];
};

// Raw intrinsics of a version-0 block: distortion kept in double precision.
struct QXCalibIntrinsicsNonRectifiedV0 {
    float fx;
    float fy;
    float px;
    float py;
    double k[5];
    uint32_t w;
    uint32_t h;
};

// Version-0 record, read only. Its world transform is read but never carried into the current
// record.
struct QXCalibRectParametersV0 {
    uint32_t versionNumber;
    uint16_t numIntrinsicsRight;
    uint16_t numIntrinsicsThird;
    uint16_t numRectifiedModesLR;
    uint16_t numRectifiedModesThird;
    QXCalibIntrinsicsNonRectifiedV0 intrinsicsLeft;
    QXCalibIntrinsicsNonRectifiedV0 intrinsicsRight[2];
    QXCalibIntrinsicsNonRectifiedV0 intrinsicsThird[3];
    QXCalibIntrinsicsRectified modesLR[2][4];
    QXCalibIntrinsicsRectified modesThird[2][3][4];
    double Rleft[2][9];
    double Rright[2][9];
    double Rthird[2][9];
    float B[2];
    float T[2][3];
    double Rworld[9];
    float Tworld[3];
};

// Bytes of a version-1/2 block and of a version-0 block.
constexpr size_t kCalibBlockSize = 1664;
constexpr size_t kCalibBlockSizeV0 = 1712;
// Bytes of a calibration region that belong to the block; the rest of the region (serial number,
// extra data) is not the block's.
constexpr size_t kCalibRegionBlockSize = 2048;

// Copies length bytes from origin to result in reverse order. Both pointers must be non-null and
// different.
void myNtoh(void* result, const void* origin, int32_t length);

// Parses a block of any version into a version-2 record. The first form reads only the first
// length bytes of block; the second expects the 2048 bytes of a region. Prints its problems on
// standard output and returns false for them.
bool loadCalibRectParametersMem(QXCalibRectParameters& out, const uint8_t* block, size_t length);
bool loadCalibRectParametersMem(QXCalibRectParameters& out, const uint8_t* block);

// Parses a version-1 or version-2 block without converting it.
bool loadCalibRectParametersMemV1(QXCalibRectParameters& out, const uint8_t* block, size_t length);
bool loadCalibRectParametersMemV1(QXCalibRectParameters& out, const uint8_t* block);

// Parses a version-0 block without converting it.
bool loadCalibRectParametersMemV0(QXCalibRectParametersV0& out, const uint8_t* block,
                                  size_t length);
bool loadCalibRectParametersMemV0(QXCalibRectParametersV0& out, const uint8_t* block);

// Writes the current layout (whatever versionNumber holds) into block, which must hold
// kCalibBlockSize bytes, and sets length to the bytes written (1664; 0 for a null block).
bool serializeCalibRectParameters(const QXCalibRectParameters& params, uint8_t* block,
                                  int32_t& length);

// Prepares the block part of a calibration region read from flash for writing back: bytes 0 to
// 2047 become 0xFF and the block is serialised into their start; bytes from 2048 on stay as read.
// False when the region is shorter than 2048 bytes (nothing changed) or the serialiser failed.
bool serializeCalibRectParametersToRegion(const QXCalibRectParameters& params, uint8_t* region,
                                          size_t regionSize);

// True when every count of the record fits its array. Otherwise prints
// "<who>(): <count> is <n>, at most <capacity> fit\n" for the first one that does not.
bool calibRectCountsFit(const QXCalibRectParameters& params, const char* who);
