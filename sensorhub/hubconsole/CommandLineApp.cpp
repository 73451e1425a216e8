#include "CommandLineApp.h"

#include <fcntl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <thread>
#include <vector>

#include "FileDescriptor.h"
#include "FirmwareFile.h"
#include "OutputFailure.h"
#include "OutputFile.h"
#include "ReadFully.h"
#include "StopSignals.h"
#include "StoppedOutput.h"

namespace {

const char kBanner[] =
    "\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\\m/\n";

const char kFileNamePrompt[] = "Please enter file name (including path): ";

// Longest file name the dialogs accept (one word).
constexpr size_t kMaxFileName = 255;

// Sleeps up to milliseconds in short slices, returning early once running is cleared.
void sleepWhileRunning(int milliseconds, const std::atomic<bool>& running) {
    for (int slept = 0; slept < milliseconds && running.load(); slept += 10) Sleep(10);
}

}  // namespace

void Sleep(int milliseconds) {
    if (milliseconds <= 0) return;
    struct timespec t {};
    t.tv_sec = milliseconds / 1000;
    t.tv_nsec = long(milliseconds % 1000) * 1000000L;
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

bool kbhit() {
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(STDIN_FILENO, &fds);
    struct timeval tv {};
    const int ready = select(STDIN_FILENO + 1, &fds, nullptr, nullptr, &tv);
    if (ready < 0) {
        if (errno != EINTR) printf("Error \n");  // a stop signal is no error
        return false;
    }
    return ready > 0;
}

CommandLineApp::CommandLineApp(const CommandLineConfiguration& configuration)
    : uctlControl(configuration.devname) {}

void CommandLineApp::EndIfStopped() {
    errno = 0;
    if (fflush(stdout) != 0) OutputFailure::Note();
    const int error = OutputFailure::Take();
    if (stopSignals) {
        if (const int signal = stopSignals->take()) ExitApplication(128 + signal);
    }
    // A write that a stop signal cut short is the stop's, not a failure of the output.
    if (error != 0 && error != EINTR) EndForOutputFailure(error);
}

void CommandLineApp::EndForOutputFailure(int error) {
    fprintf(stderr, "Failed to write to standard output: %s\n", std::strerror(error));
    ExitApplication(1);
}

template <typename T>
bool CommandLineApp::Extract(T& value) {
    EndIfStopped();
    const bool got = bool(std::cin >> value);
    EndIfStopped();
    return got;
}

std::optional<char> CommandLineApp::ReadCharacter() {
    char c = 0;
    if (Extract(c)) return c;
    return std::nullopt;
}

char CommandLineApp::ReadChoice() {
    const std::optional<char> c = ReadCharacter();
    if (!c) ExitApplication();
    return *c;
}

bool CommandLineApp::ReadYes() {
    const std::optional<char> answer = ReadCharacter();
    return answer && *answer != 'n' && *answer != 'N';
}

std::optional<long long> CommandLineApp::ReadAnyNumber(const char* prompt) {
    for (;;) {
        std::cout << prompt;
        long long value = 0;
        if (Extract(value)) return value;
        if (std::cin.eof() || std::cin.bad()) return std::nullopt;
        std::cin.clear();
        std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        std::cout << "Invalid input, please enter a number\n";
    }
}

std::optional<long long> CommandLineApp::ReadNumber(const char* prompt, long long min,
                                                    long long max) {
    for (;;) {
        const std::optional<long long> value = ReadAnyNumber(prompt);
        if (!value || (*value >= min && *value <= max)) return value;
        std::cout << "Value must be between " << min << " and " << max << "\n";
    }
}

std::optional<long long> CommandLineApp::ReadOneOf(const char* prompt,
                                                   std::initializer_list<long long> allowed) {
    for (;;) {
        const std::optional<long long> value = ReadAnyNumber(prompt);
        if (!value) return value;
        for (long long a : allowed)
            if (*value == a) return value;
        std::cout << "Value must be one of";
        const char* separator = " ";
        for (long long a : allowed) {
            std::cout << separator << a;
            separator = ", ";
        }
        std::cout << "\n";
    }
}

std::optional<std::string> CommandLineApp::ReadFileName(const char* prompt) {
    for (;;) {
        std::cout << prompt;
        std::string name;
        if (!Extract(name)) return std::nullopt;
        if (name.size() <= kMaxFileName) return name;
        std::cout << "File name longer than " << kMaxFileName << " characters\n";
    }
}

std::optional<unsigned> CommandLineApp::ReadEepromOffset() {
    const std::optional<long long> offset =
        ReadNumber("Please enter offset: ", 0, kMaxEepromOffset);
    if (!offset) return std::nullopt;
    return unsigned(*offset);
}

int CommandLineApp::Run(const CommandLineConfiguration& configuration) {
    if (configuration.firmwareUpdate.Get()) {
        printf("Opening device for FW update\n");
        const int opened = uctlControl.OpenDevice(false);
        if (opened != 0) {
            printf("Failed to open device for FW update\n");
            return opened;
        }
        printf("Starting FW update\n");
        const int result = WriteFwImage(configuration.firmwareImageFileName);
        if (result == 0) printf("FW update completed, closing device\n");
        uctlControl.CloseDevice();
        return result;
    }
    const unsigned offset = configuration.eepromOffset.Get();
    if (configuration.eepromAccess.Get() == CommandLineConfiguration::Read) {
        const int opened = uctlControl.OpenDevice(false);
        if (opened != 0) {
            printf("Failed to open device to read EEprom\n");
            return opened;
        }
        stm32l051_eeprom_access_cmd cmd{};
        cmd.address = __u16(offset);
        const int result = uctlControl.ReadEeprom(cmd);
        if (result == 0) {
            PrintMemoryBlock(cmd.buffer, STM32L051_EEPROM_BLOCK_LENGTH,
                             STM32L051_EEPROM_BLOCK_LENGTH);
            printf("\n\n");
        } else {
            printf("Read EEprom failed with status %d\n", result);
        }
        uctlControl.CloseDevice();
        return result;
    }
    if (configuration.eepromAccess.Get() == CommandLineConfiguration::Write) {
        const int opened = uctlControl.OpenDevice(false);
        if (opened != 0) return opened;
        const int result = WriteEEprom(offset, configuration.EEpromImageFileName);
        uctlControl.CloseDevice();
        return result;
    }

    printf("EEprom access is neither read nor write\n");
    // From here on the console takes the stop signals wherever it is, also while it waits for
    // input or for the hub's records; a write into a pipe whose reader has gone fails rather than
    // ending the program.
    stopSignals.emplace({SIGINT, SIGTERM, SIGHUP}, true);
    stopSignals->Open();
    input.emplace(stopSignals->fd());
    uctlControl.Proxy().WatchStop(stopSignals->fd());
    int opened;
    if (configuration.automaticallyOpen.Get())
        opened = uctlControl.OpenDevice(configuration.blockingRead.Get());
    else
        opened = OpenMenu();
    if (opened != 0) {
        printf("Failed to open, Sadly exiting application\n");
        return opened;
    }
    int status = InitDevice();
    if (status != 0) return status;
    synchronousReadMode = !configuration.asynchronousRead.Get();
    if (configuration.readWithDefaults.Get()) {
        StartStreaming();
        if (streaming) {
            EndlessRead(20);
            ReadMenu();
        }
    }
    for (;;) {
        MainMenu();
        opened = OpenMenu();
        if (opened != 0) {
            printf("Failed to open, Sadly exiting application\n");
            return opened;
        }
        status = InitDevice();
        if (status != 0) return status;
    }
}

int CommandLineApp::OpenMenu() {
    for (;;) {
        printf("\n===== Open Menu =====\n");
        printf("q: Quit\n");
        printf("n: Open in NON BLOCKING mode\n");
        printf("b: Open in BLOCKING mode\n");
        printf("Enter Option: ");
        const char c = ReadChoice();
        switch (c) {
            case 'b':
            case 'B':
                return uctlControl.OpenDevice(true);
            case 'n':
            case 'N':
                return uctlControl.OpenDevice(false);
            case 'q':
            case 'Q':
                ExitApplication();
            default:
                std::cout << "Invalid option " << c << "\n";
        }
    }
}

void CommandLineApp::FollowDeviceState() {
    streaming = uctlControl.GetDeviceState() == STM32L051_START;
}

void CommandLineApp::MainMenu() {
    for (;;) {
        // A failed update or a refused resume leaves the hub stopped or paused: the menu offers
        // what the hub is in, not what was asked last.
        FollowDeviceState();
        printf("\n===== Main Menu ===== \n");
        printf("q: Quit\n");
        printf("c: Close device\n");
        printf("d: Print device Info\n");
        printf("s: Print Sensors Info\n");
        printf("a: Config Accelerometer\n");
        printf("g: Config Gyroscope\n");
        printf("e: Config External Sensor\n");
        printf("h: Config HW sync\n");
        printf("l: Config Latency Tolerance\n");
        printf("t: Config timestamp\n");
        printf(streaming ? "b: Stop Streaming\n" : "r: Start Streaming\n");
        printf("u: Update Firmware\n");
        printf("x: Read menu\n");
        printf("p: EEprom Menu\n");
        printf("z: Get driver error\n");
        printf("f: Sensor filter menu\n");
        printf("\n");
        printf("No need to stop for configuration, application will pause if streaming\n");
        printf("Enter Option: ");
        const char c = ReadChoice();
        switch (c) {
            case 'a':
            case 'A':
                ConfigAccelerometer();
                break;
            case 'b':
            case 'B':
                StopStreaming();
                break;
            case 'c':
            case 'C':
                CloseDevice();
                return;
            case 'd':
            case 'D':
                uctlControl.PrintDeviceInfo();
                break;
            case 'e':
            case 'E':
                ConfigExternalSensor();
                break;
            case 'f':
            case 'F':
                ConfigPrintFiltersMenu();
                break;
            case 'g':
            case 'G':
                ConfigGyro();
                break;
            case 'h':
            case 'H':
                ConfigHwSync();
                break;
            case 'l':
            case 'L':
                ConfigLatencyTolerance();
                break;
            case 'p':
            case 'P':
                EEpromMenu();
                break;
            case 'q':
            case 'Q':
                ExitApplication();
            case 'r':
            case 'R':
                StartStreaming();
                break;
            case 's':
            case 'S':
                uctlControl.PrintSensorsList();
                break;
            case 't':
            case 'T':
                ConfigTimestamp();
                break;
            case 'u':
            case 'U':
                UpdateFirmware();
                break;
            case 'x':
            case 'X':
                ReadMenu();
                break;
            case 'z':
            case 'Z':
                PrintDriverError();
                break;
            default:
                std::cout << "Invalid option " << c << "\n";
        }
    }
}

void CommandLineApp::ReadMenu() {
    for (;;) {
        printf("\n===== Read Menu ======\n");
        printf(synchronousReadMode ? "    (Synchronous Mode)\n" : "    (Asynchronous Mode)\n");
        printf("q: Quit\n");
        printf("m: Return to main menu\n");
        printf("1: Read single entry\n");
        printf("2: Read multiple entries\n");
        printf("3: Endless Read\n");
        printf(synchronousReadMode ? "s: Switch to asynchronous mode\n"
                                   : "s: Switch to synchronous mode\n");
        printf("4: Config print filters\n");
        printf("Enter Option: ");
        const char c = ReadChoice();
        switch (c) {
            case '1':
                if (!Read(1)) printf("Nothing to read\n");
                break;
            case '2':
                ReadMultipleEntries();
                break;
            case '3':
                EndlessRead(0);
                break;
            case '4':
                ConfigPrintFiltersMenu();
                break;
            case 'm':
            case 'M':
                return;
            case 'q':
            case 'Q':
                ExitApplication();
            case 's':
            case 'S':
                synchronousReadMode = !synchronousReadMode;
                printf(synchronousReadMode ? "Switched to synchronous mode\n"
                                           : "Switched to Asynchronous mode\n");
                break;
            default:
                std::cout << "Invalid option " << c << "\n";
        }
    }
}

void CommandLineApp::EEpromMenu() {
    for (;;) {
        printf("\n===== EEprom Menu =====\n");
        printf("m: Main menu\n");
        printf("q: Quit\n");
        printf("w: Write to EEprom from file\n");
        printf("r: Read from EEprom to file (overwrite existing data)\n");
        printf("c: Read from EEprom to console\n");
        printf("Enter Option: ");
        const char c = ReadChoice();
        switch (c) {
            case 'c':
            case 'C':
                ReadEEpromToConsole();
                break;
            case 'm':
            case 'M':
                return;
            case 'q':
            case 'Q':
                ExitApplication();
            case 'r':
            case 'R':
                ReadEEpromToFile();
                break;
            case 'w':
            case 'W':
                WriteEEpromFromFile();
                break;
            default:
                std::cout << "Invalid option " << c << "\n";
        }
    }
}

int CommandLineApp::InitDevice() {
    for (;;) {
        switch (uctlControl.InitDevice()) {
            case UctlControl::Success:
                printf("Successfully initialized device\n");
                return 0;
            case UctlControl::FwCorrupted:
                printf("FW corrupted, please update FW\n");
                if (UpdateFirmware() != 0) return -1;
                // The new firmware is brought up as after a normal open, so the sensors list
                // and its handles are read before anything is configured.
                break;
            default:
                return -1;
        }
    }
}

int CommandLineApp::UpdateFirmware() {
    for (;;) {
        const std::optional<std::string> path = ReadFileName(kFileNamePrompt);
        if (!path) return -1;
        if (WriteFwImage(*path) == 0) return 0;
        printf("Failed to update FW image, do you want to update again? (y / n)");
        if (!ReadYes()) return -1;
    }
}

int CommandLineApp::WriteFwImage(const std::string& path) {
    FirmwareFile file;
    switch (file.Open(path)) {
        case FirmwareFile::CannotOpen:
            std::cout << "Failed to open image @ path " << path << "\n";
            return -1;
        case FirmwareFile::NotRegular:
            std::cout << "Firmware image @ path " << path << " is not a regular file\n";
            return -1;
        default:
            break;
    }
    std::cout << "Firmware size = " << file.Size() << " bytes\n";
    std::vector<unsigned char> image;
    switch (file.Read(image)) {
        case FirmwareFile::BadSize:
            std::cout << "Firmware size must be between 1 and " << FirmwareFile::kMaxSize
                      << " bytes\n";
            return -1;
        case FirmwareFile::ReadFailed:
            std::cout << "Failed to read image @ path " << path << "\n";
            return -1;
        default:
            break;
    }
    const int result = uctlControl.UpdateFirmware(image.data(), image.size());
    if (result != 0)
        std::cout << "Failed to update FW image with status " << result << "\n";
    else
        std::cout << "FW updated successfully\n";
    return result;
}

void CommandLineApp::StartStreaming() {
    FollowDeviceState();
    if (streaming) {
        printf("Already streaming\n");
        return;
    }
    const int result = uctlControl.StartStreaming();
    if (result != 0) {
        std::cout << "Failed to start streaming with status " << result << "\n";
        return;
    }
    printf("Successfully started streaming\n");
    streaming = true;
}

void CommandLineApp::StopStreaming() {
    FollowDeviceState();
    if (!streaming) return;
    const int result = uctlControl.StopStreaming();
    if (result != 0) {
        std::cout << "Failed to stop streaming with status " << result << "\n";
        return;
    }
    printf("Successfully stopped streaming\n");
    streaming = false;
}

void CommandLineApp::CloseDevice() {
    StopStreaming();
    uctlControl.CloseDevice();
    streaming = false;
    printf("Device is closed\n");
}

void CommandLineApp::ExitApplication(int status) {
    CloseDevice();
    printf("\n%s", kBanner);
    printf("                     Thank you and have a fantastic day\n");
    printf("%s\n", kBanner);
    fflush(stdout);
    // What was written since a stop signal, sent on here: exit runs no destructor.
    StoppedOutput::Deliver();
    std::exit(status);
}

void CommandLineApp::ConfigAccelerometer() {
    // Each entry is taken only as one of the values its prompt offers.
    const auto range = ReadOneOf("Insert range (4, 8, 16): ", {4, 8, 16});
    if (!range) return;
    const auto bandwidth =
        ReadOneOf("Insert bandwidth (125, 250, 500, 1000): ", {125, 250, 500, 1000});
    if (!bandwidth) return;
    const auto enabled = ReadOneOf("Insert enabled (0, 1): ", {0, 1});
    if (!enabled) return;
    if (uctlControl.ConfigAccelerometer(stm32l051_acc_range(*range), stm32l051_acc_bw(*bandwidth),
                                        *enabled != 0) == 0)
        printf("Accelerometer configured successfully\n");
    else
        printf("Failed to config accelerometer\n");
}

void CommandLineApp::ConfigGyro() {
    const auto range = ReadOneOf("Insert range (1000, 2000): ", {1000, 2000});
    if (!range) return;
    printf("No choise for bandwidth (always 200):\n");
    const auto enabled = ReadOneOf("Insert enabled (0, 1): ", {0, 1});
    if (!enabled) return;
    if (uctlControl.ConfigGyro(stm32l051_gyro_range(*range), STM32L051_GYRO_BW_200_HZ,
                               *enabled != 0) == 0)
        printf("Gyroscope configured successfully\n");
    else
        printf("Failed to config gyroscope\n");
}

void CommandLineApp::ConfigExternalSensor() {
    const auto index = ReadOneOf("Select sensor (0, 1): ", {0, 1});
    if (!index) return;
    const auto enabled = ReadOneOf("Insert enabled (0, 1): ", {0, 1});
    if (!enabled) return;
    const auto falling = ReadOneOf("Insert falling edge (0, 1): ", {0, 1});
    if (!falling) return;
    const auto master = ReadOneOf("Insert master mode (0, 1): ", {0, 1});
    if (!master) return;
    if (uctlControl.ConfigExternalSensor(int(*index), *enabled != 0, *falling != 0, *master != 0) ==
        0)
        printf("External sensor configured successfully\n");
    else
        std::cout << "Failed to config sensor " << *index << "\n";
}

void CommandLineApp::ConfigHwSync() {
    const auto enabled = ReadOneOf("Insert enabled (0, 1): ", {0, 1});
    if (!enabled) return;
    if (uctlControl.ConfigHwSync(*enabled != 0) == 0)
        printf("HW sync configured successfully\n");
    else
        printf("Failed to config HW sync\n");
}

void CommandLineApp::ConfigLatencyTolerance() {
    // A length beyond the FIFO's is refused here; cutting it to 8 bits would configure
    // something else.
    const auto ts = ReadNumber("Insert TS FIFO length (0 - 127): ", 0, MAX_LTR_FIFO_LEN);
    if (!ts) return;
    const auto imu = ReadNumber("Insert IMU FIRO length (0 - 127): ", 0, MAX_LTR_FIFO_LEN);
    if (!imu) return;
    if (uctlControl.ConfigLatencyTolerance(static_cast<unsigned char>(*ts),
                                           static_cast<unsigned char>(*imu)) == 0)
        printf("Latency tolerance configured successfully\n");
    else
        printf("Failed to config Latency tolerance \n");
}

void CommandLineApp::ConfigTimestamp() {
    const auto reset = ReadNumber("Insert reset value: ", 0, UINT32_MAX);
    if (!reset) return;
    // The hub takes prescalers of 1 to 65536, 2^0 to 2^16 as the prompt puts it.
    const auto prescaler =
        ReadNumber("Insert prescaler (0::16): ", MIN_TIMESTAMP_PRESCALER, MAX_TIMESTAMP_PRESCALER);
    if (!prescaler) return;
    if (uctlControl.ConfigTimestamp((unsigned long)*reset, (unsigned long)*prescaler) == 0)
        printf("Timestamp configured successfully\n");
    else
        printf("Failed to config timestamp\n");
}

int CommandLineApp::ReadAndPrint(unsigned n) {
    if (n == 0 || n > kMaxEntriesPerRead) return -1;
    std::vector<stm32l051_sensor_data> records(n);
    errno = 0;
    const int result = synchronousReadMode ? uctlControl.SynchronousRead(records.data(), int(n))
                                           : uctlControl.AsynchronousRead(records.data(), int(n));
    const int error = errno;
    if (result <= 0 || unsigned(result) > n) {
        // An empty FIFO, or a wait that a stop signal cut short, is nothing to read yet, not a
        // failure.
        if (result <= 0 && (error == EAGAIN || error == EINTR)) return 0;
        std::cout << "Failed to read with status " << result << "\n";
        return -1;
    }
    for (int i = 0; i < result; ++i) {
        const auto data = uctlControl.ConvertSensorData(records[size_t(i)]);
        if (data) data->Print();
    }
    return result;
}

bool CommandLineApp::Read(unsigned n) {
    return ReadAndPrint(n) > 0;
}

void CommandLineApp::ReadMultipleEntries() {
    const auto n = ReadNumber("Please insert number of entries to read: ", 0, kMaxEntriesPerRead);
    if (!n) return;
    if (*n == 0) {
        printf("0 is invalid number of entries to read\n");
        return;
    }
    if (!Read(unsigned(*n))) printf("Nothing to read\n");
}

void CommandLineApp::ReaderThread(unsigned n, EndlessReadState& state, StopSignals& stopSignals) {
    // This thread writes the records: a stop signal reaches it, so that a write that standard
    // output does not take is cut short.
    stopSignals.Open();
    // A write that failed ends the read as a key does; its error is noted for the run's end. One
    // that a stop signal cut short only drops what it held: the stop follows.
    const auto outputFailed = [&state] {
        const int error = OutputFailure::Take();
        if (error == 0 || error == EINTR) return false;
        state.outputError.store(error);
        return true;
    };
    std::cout << "Entering the thread, num entries = " << n << "\n";
    // Each read waits for records at most as long as the pause after an empty read, so a
    // streaming hub is read as its records come and the stop flag is seen within that time.
    uctlControl.Proxy().SetReadWait(kEmptyReadPauseMs);
    int empty = 0;
    for (;;) {
        if (!state.running.load() || outputFailed()) break;
        printf("Thread iteration, press enter break\n");
        if (outputFailed()) break;
        const int read = ReadAndPrint(n);
        if (read > 0) {
            empty = 0;
            continue;
        }
        printf("FIFO is empty\n");
        if (++empty > 20) break;
        // A read that waited has paused already; a failed one pauses here.
        if (read < 0) sleepWhileRunning(kEmptyReadPauseMs, state.running);
    }
    uctlControl.Proxy().SetReadWait(-1);
    printf("==========================================\n");
    printf("Endless read stopped\n");
    printf("==========================================\n");
    state.ended.store(true);
}

void CommandLineApp::EndlessRead(unsigned n) {
    if (n == 0) {
        const auto asked = ReadNumber("Please insert number of entries to read per iteration: ", 0,
                                      kMaxEntriesPerRead);
        if (!asked) return;
        n = unsigned(*asked);
        if (n == 0) {
            printf("Error, num entries = 0\n");
            return;
        }
    }
    // Held back here before the reader starts; the reader, which writes the records, then lets
    // them reach it alone, and this loop sees them: a stop signal ends the read as a key does,
    // and then the run as the quit choice does. A write into a pipe whose reader has gone ends
    // the run the same way.
    stopSignals->Hold();
    OutputFailure::Take();
    EndlessReadState state;
    std::thread reader(&CommandLineApp::ReaderThread, this, n, std::ref(state),
                       std::ref(*stopSignals));
    int signal = 0;
    bool opened = false;
    while (!kbhit() && (signal = stopSignals->take()) == 0 && state.outputError.load() == 0) {
        // A reader that has stopped by itself takes no signal any more: this thread does.
        if (!opened && state.ended.load()) {
            stopSignals->Open();
            opened = true;
        }
        Sleep(10);
    }
    printf("Thread will be stopped\n");
    state.running.store(false);
    reader.join();
    // This thread takes them again; one that came meanwhile, or that the reader left when it
    // ended, is taken here.
    stopSignals->Open();
    printf("Thread has stopped\n");
    if (signal == 0) signal = stopSignals->take();
    if (signal != 0) ExitApplication(128 + signal);
    if (const int error = state.outputError.load()) EndForOutputFailure(error);
}

void CommandLineApp::ConfigPrintFiltersMenu() {
    for (;;) {
        printf("Current Configuration\n");
        for (const auto& sensor : uctlControl.GetSensorsList()) sensor->PrintConfiguration();
        const auto handle =
            ReadNumber("Select handle: (-1 to return to prev menu) ", INT64_MIN, UINT32_MAX);
        if (!handle || *handle < 0) return;
        for (const auto& sensor : uctlControl.GetSensorsList()) {
            if (sensor->GetHandle() == (unsigned long long)*handle) {
                sensor->EnablePrintData(!sensor->IsPrintDataEnabled());
                break;
            }
        }
    }
}

void CommandLineApp::PrintDriverError() {
    stm32l051_get_device_error_cmd cmd{};
    if (uctlControl.GetDriverError(cmd) != 0) cmd.drv_error_mask = 0;
    printf("Driver error = 0x%X\n", cmd.drv_error_mask);
}

void CommandLineApp::PrintMemoryBlock(const unsigned char* bytes, size_t length, size_t line_feed) {
    for (size_t i = 0; i < length; ++i) {
        printf("0x%02X ", bytes[i]);
        if ((i + 1) % (line_feed + 1) == 0) printf("\n");
    }
}

void CommandLineApp::ReadEEpromToConsole() {
    const std::optional<unsigned> offset = ReadEepromOffset();
    if (!offset) return;
    stm32l051_eeprom_access_cmd cmd{};
    cmd.address = __u16(*offset);
    const int result = uctlControl.ReadEeprom(cmd);
    if (result == 0)
        PrintMemoryBlock(cmd.buffer, STM32L051_EEPROM_BLOCK_LENGTH, 24);
    else
        std::cout << "Read EEprom failed with status " << result << "\n";
}

void CommandLineApp::ReadEEpromToFile() {
    const std::optional<std::string> path = ReadFileName(kFileNamePrompt);
    if (!path) return;
    const std::optional<unsigned> offset = ReadEepromOffset();
    if (!offset) return;
    ReadEEprom(*offset, *path);
}

void CommandLineApp::WriteEEpromFromFile() {
    const std::optional<std::string> path = ReadFileName(kFileNamePrompt);
    if (!path) return;
    const std::optional<unsigned> offset = ReadEepromOffset();
    if (!offset) return;
    WriteEEprom(*offset, *path);
}

int CommandLineApp::ReadEEprom(unsigned offset, const std::string& path) {
    if (offset > kMaxEepromOffset) return -1;
    stm32l051_eeprom_access_cmd cmd{};
    cmd.address = __u16(offset);
    const int result = uctlControl.ReadEeprom(cmd);
    if (result != 0) return result;
    // Written where it is named, as the operator expects of an output file.
    OutputFile out;
    int error = out.Open(path, 0666);
    if (error != 0) {
        std::cout << "Failed to open eeprom data @ path " << path << "\n"
                  << path << ": " << std::strerror(error) << "\n";
        return -1;
    }
    error = out.Write(cmd.buffer, STM32L051_EEPROM_BLOCK_LENGTH);
    const int blocks = error == 0 ? 1 : 0;
    if (error == 0) error = out.Close();
    if (error != 0) {
        std::cout << "Failed to write eeprom data to file, blocks written = " << blocks << "\n"
                  << path << ": " << std::strerror(error) << "\n";
        return -1;
    }
    return 0;
}

int CommandLineApp::WriteEEprom(unsigned offset, const std::string& path) {
    if (offset > kMaxEepromOffset) return -1;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::cout << "Failed to open eeprom data @ path " << path << "\n";
        return -1;
    }
    std::cout << "EEProm data size = " << st.st_size << " bytes\n";
    if (st.st_size != STM32L051_EEPROM_BLOCK_LENGTH) {
        std::cout << "Size must be " << STM32L051_EEPROM_BLOCK_LENGTH << "\n";
        return -1;
    }
    stm32l051_eeprom_access_cmd cmd{};
    cmd.address = __u16(offset);
    const ssize_t got = ReadFully(fd.get(), cmd.buffer, STM32L051_EEPROM_BLOCK_LENGTH);
    if (got != STM32L051_EEPROM_BLOCK_LENGTH) {
        std::cout << " Failed to read " << STM32L051_EEPROM_BLOCK_LENGTH << "bytes from file (read "
                  << got << " from file\n";
        return -1;
    }
    const int result = uctlControl.WriteEeprom(cmd);
    if (result != 0) std::cout << "Write EEprom failed with status " << result << "\n";
    return result;
}

void CommandLineApp::PrintSensorData(const stm32l051_sensor_data& record) {
    printf(
        "Handle: %d, Hw Frame Id: %d, hw_time_stamp: %lld, system_time_stamp: %lld, "
        "sequence_num: %d\n",
        int(record.handle), int(record.hw_frame_id), static_cast<long long>(record.hw_time_stamp),
        static_cast<long long>(record.system_time_stamp), int(record.sequence_num));
}

int HubConsoleMain(int argc, const char* const* argv) {
    printf("\n\n%s", kBanner);
    printf("             STM32L051 Control Application\n");
    printf("%s", kBanner);
    const CommandLineConfiguration configuration(argc, argv);
    if (configuration.help.Get()) {
        CommandLineConfiguration::PrintOptions();
        return 0;
    }
    if (!configuration.IsValid()) {
        printf("Invalid Configuration\n");
        configuration.Print();
        return -1;
    }
    CommandLineApp app(configuration);
    return app.Run(configuration);
}
