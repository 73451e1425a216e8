#pragma once

#include <cstddef>
#include <cstdint>

#include "QXCalibRectParameters.h"

class QXUVC;
class CFlashAccess;
class CFlashFileSystem;
class FrameGrabber;

// One opened depth camera: its transport, SPI-flash access and flash file system, the stream
// configuration, the resolution-mode lists, the capture state and the firmware feature flags.
// Operations report failures by standard exceptions whose texts name the operation; the
// members of each family live in their own source file (QXDevice*.cpp).
class QXDevice {
public:
    static constexpr uint32_t kMaxModes = 48;
    static constexpr size_t kFirmwareVersionSize = 1024;
    // The sensor selector of the Third (colour) camera.
    static constexpr int32_t kSensorThird = 16;
    // Calibration regions: the calibration block in the first half, extra data in the second.
    static constexpr int32_t kCalibRegionSize = 4096;
    static constexpr int32_t kCalibExtraOffset = 2048;
    static constexpr int32_t kCalibExtraSize = kCalibRegionSize - kCalibExtraOffset;

    struct LRZModeEntry {
        int32_t zWidth;
        int32_t zHeight;
        int32_t zFormat;
        int32_t lrWidth;
        int32_t lrHeight;
        int32_t lrFormat;
        int32_t frameRate;
    };
    struct ThirdModeEntry {
        int32_t width;
        int32_t height;
        int32_t frameRate;
        int32_t format;
    };

    // On a given transport (owned only when null was given and one is created here).
    QXDevice(QXUVC* transport, bool noSync, bool lrOnly);
    // On the camera with the serial number; everything is created and owned.
    QXDevice(int32_t serialNumber, bool noSync, bool withFlash, bool lrOnly);
    // On the caller's flash objects, which must outlive this object; only the grabber is owned.
    QXDevice(CFlashAccess* flashAccess, CFlashFileSystem* fileSystem, int32_t serialNumber,
             bool lrOnly);
    ~QXDevice();
    QXDevice(const QXDevice&) = delete;
    QXDevice& operator=(const QXDevice&) = delete;

    // Mode lists.
    uint32_t getLRZModeCount();
    uint32_t getThirdModeCount();

    // Stream configuration.
    bool enableZ(bool enable);
    bool enableLR(bool enable);
    bool enableThird(bool enable);
    bool setLRPixelFormat(uint32_t format);
    int32_t getLRPixelFormat() const { return m_lrFormat; }
    bool setThirdPixelFormat(uint32_t format);
    int32_t getThirdPixelFormat() const { return m_thirdFormat; }
    bool setLRZResolutionMode(int32_t zWidth, int32_t zHeight, int32_t frameRate);
    bool setThirdResolutionMode(int32_t width, int32_t height, int32_t frameRate);
    bool getLRZResolutionMode(int32_t index, int32_t& zWidth, int32_t& zHeight, int32_t& zFormat,
                              int32_t& lrWidth, int32_t& lrHeight, int32_t& lrFormat,
                              int32_t& frameRate) const;
    bool getThirdResolutionMode(int32_t index, int32_t& width, int32_t& height, int32_t& frameRate,
                                int32_t& format) const;
    const char* getFirmwareVersion();
    uint32_t getIspVersion();

    // Depth-processing controls.
    bool setLRRectification(bool on);
    bool getLRRectification(bool& on);
    bool setZUnits(uint32_t units);
    bool getZUnits(uint32_t& units);
    bool setDisparityOutputMode(bool on, double multiplier);
    bool getDisparityOutputMode(bool& on, double& multiplier);
    bool setMinMaxZ(uint16_t minimum, uint16_t maximum);
    bool getMinMaxZ(uint16_t& minimum, uint16_t& maximum);
    bool setTOLVARConstant(uint32_t id, uint32_t value);
    bool getTOLVARConstant(uint32_t id, uint32_t& value);
    bool setUseEmbeddedFrameCountsThird(bool on);
    bool getUseEmbeddedFrameCountsThird(bool& on);
    bool setDepth(const int32_t (&parameters)[10]);
    bool getDepth(int32_t (&parameters)[10]);
    bool Reset();
    bool setRecParameters(uint32_t first, const double (&groupB)[9], const double (&groupC)[5],
                          const double (&groupD)[2], const double (&groupE)[2], double groupF);
    bool getRecParameters(uint32_t& first, double (&groupB)[9], double (&groupC)[5],
                          double (&groupD)[2], double (&groupE)[2], double& groupF);
    bool setDisparityRT(uint8_t value);
    bool getDisparityRT(uint8_t& value);
    bool readCalibRectParameters(QXCalibRectParameters& parameters, bool second);
    bool readCalibExtraData(uint8_t* buffer, int32_t length, bool second);
    bool writeCalibExtraData(const uint8_t* buffer, int32_t length, bool second);

    // Status word, stream intent, emitter, disparity shift and module type (extension unit).
    bool GetStatus(uint32_t& status);
    bool setDisParityShift(uint32_t shift);
    bool getDisParityShift(uint32_t& shift);
    bool setEmitterControl(uint8_t value);
    bool getEmitterControl(bool& on);
    bool SetStreamIntent(uint8_t intent);
    bool GetStreamIntent(uint8_t& intent);
    // 0 also when the camera does not answer.
    uint8_t getModuleType();

    // Registers through the command channel. The Read* forms and the sensor command family
    // return the transfer's result and never throw; the others throw on a failed transfer.
    bool ReadRegister(uint32_t address, uint32_t& value);
    bool WriteRegister(uint32_t address, uint32_t value);
    // space: the register-space flag of the Third camera's commands.
    bool ReadRegisterThird(uint32_t address, uint8_t& value, bool space);
    bool ReadRegisterThird(uint32_t address, uint16_t& value, bool space);
    bool ReadRegisterThird(uint32_t address, uint32_t& value, bool space);
    bool WriteRegisterThird(uint32_t address, uint8_t value, bool space);
    bool WriteRegisterThird(uint32_t address, uint16_t value, bool space);
    bool WriteRegisterThird(uint32_t address, uint32_t value, bool space);
    // Sensor selectors: 1, 2 the Left-Right imagers, 3 both, 16 the Third camera, 17 all three.
    bool writeImagerReg(int32_t sensor, uint16_t reg, uint8_t value);
    bool writeImagerReg(int32_t sensor, uint16_t reg, uint16_t value);
    bool writeImagerReg(int32_t sensor, uint16_t reg, uint32_t value);
    bool readImagerReg(int32_t sensor, uint16_t reg, uint8_t& value);
    bool readImagerReg(int32_t sensor, uint16_t reg, uint16_t& value);
    bool readImagerReg(int32_t sensor, uint16_t reg, uint32_t& value);
    // Imagers 0 and 1; true when the camera reported the command done.
    bool readSensorRegister(uint16_t imager, uint16_t reg, uint16_t& value);
    bool writeSensorRegister(uint16_t imager, uint16_t reg, uint16_t value);
    bool sensorCommand2(uint16_t imager, uint16_t argument);
    bool sensorCommand3(uint16_t imager, uint16_t argument);
    bool sensorCommand5(uint8_t argument);
    bool sensorCommand6(uint8_t argument);

    // Data stored in the flash file system; none of these throws.
    // The calibration block into region 0 (then the rectification routines) or region 7.
    bool writeCalibRectParamters(const QXCalibRectParameters& parameters, bool second);
    bool setUpRectification(const QXCalibRectParameters& parameters, uint32_t value);
    // The sensor register text file as the APGA routine, flash file 204.
    bool setAptinaAPGA(const char* path);

    // Imaging controls of the Third camera: (value, sensor), (out value, sensor) and
    // (out minimum, maximum, step, default, sensor).
    bool setBrightness(int32_t value, int32_t sensor);
    bool getBrightness(int32_t& value, int32_t sensor);
    bool getMinMaxBrightness(int32_t& minimum, int32_t& maximum, int32_t& step,
                             int32_t& defaultValue, int32_t sensor);
    bool setContrast(int32_t value, int32_t sensor);
    bool getContrast(int32_t& value, int32_t sensor);
    bool getMinMaxContrast(int32_t& minimum, int32_t& maximum, int32_t& step, int32_t& defaultValue,
                           int32_t sensor);
    bool setSaturation(int32_t value, int32_t sensor);
    bool getSaturation(int32_t& value, int32_t sensor);
    bool getMinMaxSaturation(int32_t& minimum, int32_t& maximum, int32_t& step,
                             int32_t& defaultValue, int32_t sensor);
    bool setHue(int32_t value, int32_t sensor);
    bool getHue(int32_t& value, int32_t sensor);
    bool getMinMaxHue(int32_t& minimum, int32_t& maximum, int32_t& step, int32_t& defaultValue,
                      int32_t sensor);
    bool setGamma(int32_t value, int32_t sensor);
    bool getGamma(int32_t& value, int32_t sensor);
    bool getMinMaxGamma(int32_t& minimum, int32_t& maximum, int32_t& step, int32_t& defaultValue,
                        int32_t sensor);
    bool setWhiteBalance(int32_t value, int32_t sensor);
    bool getWhiteBalance(int32_t& value, int32_t sensor);
    bool getMinMaxWhiteBalance(int32_t& minimum, int32_t& maximum, int32_t& step,
                               int32_t& defaultValue, int32_t sensor);
    bool setSharpness(int32_t value, int32_t sensor);
    bool getSharpness(int32_t& value, int32_t sensor);
    bool getMinMaxSharpness(int32_t& minimum, int32_t& maximum, int32_t& step,
                            int32_t& defaultValue, int32_t sensor);
    bool setBacklightCompensation(int32_t value, int32_t sensor);
    bool getBacklightCompensation(int32_t& value, int32_t sensor);
    bool getMinMaxBacklightCompensation(int32_t& minimum, int32_t& maximum, int32_t& step,
                                        int32_t& defaultValue, int32_t sensor);
    bool setThirdPowerLineFrequency(int32_t frequency, int32_t sensor);
    int32_t getPowerLineFrequency(int32_t sensor);
    bool getDefaultPowerLineFrequency(int32_t& minimum, int32_t& maximum, int32_t& defaultValue,
                                      int32_t sensor);
    bool setUseAutoWhiteBalance(bool on, int32_t sensor);
    bool getUseAutoWhiteBalance(bool& on, int32_t sensor);
    bool setAutoExposureParameters(float p0, float p1, float p2, float p3, float p4, uint16_t top,
                                   uint16_t bottom, uint16_t left, uint16_t right);
    bool getAutoExposureParameters(float& p0, float& p1, float& p2, float& p3, float& p4,
                                   uint16_t& top, uint16_t& bottom, uint16_t& left,
                                   uint16_t& right);
    bool readTemperature(uint8_t& t0, uint8_t& t1, uint8_t& t2, uint8_t& t3);
    bool resetTemperatureMinMax();
    bool getLastError(uint8_t& code);

    // Capture, registers and commands, stream intent, flash-stored data, exposure and gain are
    // further members of this class, each family in its own source file.

    // --- Capture (QXDeviceCapture.cpp) and exposure and gain (QXDeviceExposure.cpp).
    // The sensor selector of the Left-Right pair for exposure and gain.
    static constexpr int32_t kSensorLeftRight = 3;

    // Opens the enabled streams, prepares the camera and starts streaming; throws on failure.
    bool startCapture();
    void initializeCamera();
    static int32_t bitsPerPixel(int32_t format);
    // True when the camera still reports a running stream after about one second of tries.
    bool isStillStreaming();
    // One matching set of frames of the enabled streams; throws when one is missing.
    bool grabFrames();
    uint8_t* getLRImage() const { return m_lrImage; }
    uint8_t* getZImage() const { return m_zImage; }
    uint8_t* getThirdImage() const { return m_thirdImage; }
    uint32_t getLRZFrameNumber() const { return m_lrzFrameNumber; }
    uint32_t getThirdFrameNumber() const { return m_thirdFrameNumber; }
    // Host times of the last grabbed Z frame (real-time and monotonic based) and the Z time at
    // the last grab that brought a new Third frame; -1.0 until a grab sets them.
    double getZTime() const { return m_zTime; }
    double getZTime2() const { return m_zTime2; }
    double getThirdSyncTime() const { return m_thirdSyncTime; }
    bool stopCapture();
    bool SetIoctlRetry(int32_t count, int32_t delayMs);
    bool GetIoctlRetry(int32_t* count, int32_t* delayMs);

    // Exposure in milliseconds and gain as a factor; sensor 3 the Left-Right pair, 16 the Third
    // camera. A frame rate of -1 stands for the configured Z/Left-Right rate while capturing.
    bool setAutoExposure(bool enable, int32_t sensor);
    bool getAutoExposure(bool& enable, int32_t sensor);
    bool setExposure(int32_t sensor, float ms, int32_t frameRate);
    bool getExposure(float& ms, int32_t sensor, int32_t frameRate);
    bool getExposureRange(float& minimum, float& maximum, float& defaultValue, float& step,
                          int32_t sensor, int32_t frameRate);
    bool setGain(int32_t sensor, float gain, int32_t frameRate);
    bool getGain(float& gain, int32_t sensor, int32_t frameRate);
    bool getGainRange(float& minimum, float& maximum, float& defaultValue, float& step,
                      int32_t sensor, int32_t frameRate);

    bool setThirdAutoExposure(bool enable);
    bool getThirdAutoExposure(bool& enable);
    bool getThirdExposure(float& ms);
    bool getThirdExposureRange(float& minimum, float& maximum, float& defaultValue, float& step);
    bool setThirdExposure(float ms);
    bool getThirdGain(int32_t& gain);
    bool getThirdGainRange(int32_t& minimum, int32_t& maximum, int32_t& step,
                           int32_t& defaultValue);
    bool setThirdGainMS(int32_t gain);

    bool setLRAutoExposure(uint8_t enable);
    bool getLRAutoExposure(bool& enable);
    bool setLRExposure(int32_t frameRate, float ms);
    bool getLRExposure(float& ms, int32_t& frameRate);
    bool setLRExposureDiscovery(int32_t frameRate);
    bool getLRExposureDiscovery(int32_t& frameRate, float& minimum, float& maximum,
                                float& defaultValue, float& step);
    bool setLRGain(int32_t frameRate, float gain);
    bool getLRGain(float& gain, int32_t& frameRate);
    bool setLRGainDiscovery(int32_t frameRate);
    bool getLRGainDiscovery(int32_t& frameRate, float& minimum, float& maximum, float& defaultValue,
                            float& step);

private:
    friend struct QXDeviceCaptureTestPeer;
    // Left-Right exposure and gain share one shape: selector, wire value, texts.
    struct LRValueTexts;
    static const LRValueTexts kLRExposure;
    static const LRValueTexts kLRGain;
    bool setLRValue(const LRValueTexts& texts, int32_t frameRate, uint32_t value);
    bool getLRValue(const LRValueTexts& texts, int32_t frameRate, uint32_t& value,
                    int32_t& reportedRate);
    bool setLRDiscovery(const LRValueTexts& texts, int32_t frameRate);
    bool getLRDiscovery(const LRValueTexts& texts, int32_t& frameRate, uint32_t (&words)[5]);
    // --- end of capture, exposure and gain.

    friend struct QXDeviceTestPeer;

    void lookUpVideoNodes();
    void parseFirmwareVersion();
    void buildLRZModeList();
    void buildThirdModeList();
    // Creates the flash access and file system on m_uvc and reads the versions.
    void setUpFlash();
    // Reads command 0x21 into the version caches; false leaves them as they were.
    bool readVersions();

    // Throws the before-capture std::logic_error of the named operation while capturing.
    void requireBeforeCapture(const char* operation) const;
    // Extension-unit transfers of exactly size bytes; a failure throws std::runtime_error with
    // the message. Without a transport every transfer fails.
    void xuWrite(uint32_t selector, const void* payload, int32_t size, const char* message);
    void xuRead(uint32_t selector, void* payload, int32_t size, const char* message);
    bool tryXURead(uint32_t selector, void* payload, int32_t size);
    // The calibration region (7 when second, else 0) into a 4096-byte buffer.
    bool readCalibRegion(uint8_t* region, bool second);

    // The V4L2 imaging family on the Third node; the sensor is checked by the caller.
    bool setThirdControl(int32_t type, int32_t value);
    bool getThirdControl(int32_t type, int32_t& value);
    bool queryThirdControl(int32_t type, int32_t& minimum, int32_t& maximum, int32_t& step,
                           int32_t& defaultValue);

    QXUVC* m_uvc = nullptr;
    bool m_ownsUvc = false;
    bool m_isOpen = false;
    char m_firmwareVersion[kFirmwareVersionSize] = {};
    bool m_beforeCapture = true;
    uint32_t m_streamMask = 0;
    int32_t m_lrFormat = 4;
    int32_t m_lrzWidth = 628;
    int32_t m_lrzHeight = 468;
    int32_t m_lrzFps = 30;
    int32_t m_thirdFormat = 21;
    int32_t m_thirdWidth = 640;
    int32_t m_thirdHeight = 480;
    int32_t m_thirdFps = 15;
    CFlashAccess* m_flashAccess = nullptr;
    CFlashFileSystem* m_fileSystem = nullptr;
    uint8_t* m_lrImage = nullptr;
    uint8_t* m_zImage = nullptr;
    uint8_t* m_thirdImage = nullptr;
    uint32_t m_lrzFrameNumber = 0;
    uint32_t m_thirdFrameNumber = 0;
    uint32_t m_lrzModeCount = 0;
    LRZModeEntry m_lrzModes[kMaxModes] = {};
    uint32_t m_thirdModeCount = 0;
    ThirdModeEntry m_thirdModes[kMaxModes] = {};
    FrameGrabber* m_frameGrabber = nullptr;
    bool m_syncFrames = true;
    bool m_noSync = false;
    bool m_ownsFlash = false;
    bool m_fwPackedRaw10 = false;
    bool m_fwDiscovery = false;
    bool m_fwPowerLine = false;
    int32_t m_serialNumber = -1;
    int32_t m_depthNode = -1;
    int32_t m_lrNode = -1;
    int32_t m_thirdNode = -1;
    double m_zTime = -1.0;
    double m_zTime2 = -1.0;
    double m_thirdSyncTime = -1.0;
    uint32_t m_ispVersion = 0;
};
