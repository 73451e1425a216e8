#pragma once

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>

#include "CommandLineConfiguration.h"
#include "ConsoleInput.h"
#include "StopSignals.h"
#include "UctlControl.h"

// Sleeps with nanosleep for the given milliseconds.
void Sleep(int milliseconds);
// Whether input waits on standard input (not consumed).
bool kbhit();

// The interactive console of hubconsole over one hub. Input is read from standard input with
// formatted extraction; input that does not convert is dropped and asked for again. End of input
// at a menu quits as "q" does; inside a dialog it answers "n": the dialog ends without touching
// the hub, and its caller goes on as after that answer. Wherever the console is, a stop signal, or
// a standard output that can no longer be written, ends the run as the quit choice does, with its
// own exit status; one that comes while the console waits for input ends the wait.
class CommandLineApp {
public:
    // Largest number of records one read asks for.
    static constexpr long long kMaxEntriesPerRead = 4096;
    // Pause of the endless read after a read that found no records.
    static constexpr int kEmptyReadPauseMs = 500;

    explicit CommandLineApp(const CommandLineConfiguration& configuration);

    int Run(const CommandLineConfiguration& configuration);

    int OpenMenu();
    void MainMenu();
    void ReadMenu();
    void EEpromMenu();
    int InitDevice();
    int UpdateFirmware();
    int WriteFwImage(const std::string& path);
    void StartStreaming();
    void StopStreaming();
    void CloseDevice();
    // Closes the device and ends the process: with status 0 for the quit choice, non-zero when
    // a stop signal ended the run.
    [[noreturn]] void ExitApplication(int status = 0);
    void ConfigAccelerometer();
    void ConfigGyro();
    void ConfigExternalSensor();
    void ConfigHwSync();
    void ConfigLatencyTolerance();
    void ConfigTimestamp();
    bool Read(unsigned n);
    void ReadMultipleEntries();
    void EndlessRead(unsigned n);
    void ConfigPrintFiltersMenu();
    void PrintDriverError();
    static void PrintMemoryBlock(const unsigned char* bytes, size_t length, size_t line_feed);
    void ReadEEpromToConsole();
    void ReadEEpromToFile();
    void WriteEEpromFromFile();
    int ReadEEprom(unsigned offset, const std::string& path);
    int WriteEEprom(unsigned offset, const std::string& path);
    static void PrintSensorData(const stm32l051_sensor_data& record);

    UctlControl& Control() { return uctlControl; }
    bool IsSynchronousReadMode() const { return synchronousReadMode; }
    bool IsStreaming() const { return streaming; }

private:
    // Ends the run once a stop signal came (128 + the signal) or standard output could not be
    // written (1, with a line on standard error); otherwise returns.
    void EndIfStopped();
    [[noreturn]] void EndForOutputFailure(int error);
    // One formatted extraction from std::cin, which ends the run instead when a stop comes
    // before or while it waits.
    template <typename T>
    bool Extract(T& value);
    // Input helpers of the dialogs return empty at end of input, which the dialog takes as "n";
    // only a menu's choice quits there.
    std::optional<char> ReadCharacter();
    char ReadChoice();
    // A yes/no answer: false for n, N and end of input.
    bool ReadYes();
    std::optional<long long> ReadAnyNumber(const char* prompt);
    std::optional<long long> ReadNumber(const char* prompt, long long min, long long max);
    // A number that is one of the allowed values; others are refused and asked for again.
    std::optional<long long> ReadOneOf(const char* prompt,
                                       std::initializer_list<long long> allowed);
    std::optional<std::string> ReadFileName(const char* prompt);
    std::optional<unsigned> ReadEepromOffset();
    // What the endless read's two threads share.
    struct EndlessReadState {
        std::atomic<bool> running{true};
        std::atomic<bool> ended{false};   // the reader has stopped by itself
        std::atomic<int> outputError{0};  // errno of a write to standard output that failed
    };
    void ReaderThread(unsigned n, EndlessReadState& state, StopSignals& stopSignals);
    // Reads up to n records and prints them: the count, 0 when none was there yet, -1 after a
    // failure (printed).
    int ReadAndPrint(unsigned n);
    // streaming follows the state the device model last set successfully.
    void FollowDeviceState();

    UctlControl uctlControl;
    bool synchronousReadMode = true;
    bool streaming = false;
    // Taken for the whole console, once the command line has chosen it.
    std::optional<StopSignals> stopSignals;
    std::optional<ConsoleInput> input;
};

// The whole program: banner, command line, console. Returns the exit status.
int HubConsoleMain(int argc, const char* const* argv);
