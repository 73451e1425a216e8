#pragma once

#include <string>

#include "EepromOffset.h"

// hubconsole's command line: which node to open and how, and the one-shot commands (firmware
// update, EEPROM read or write). It only parses and reports; it never touches the device.
class CommandLineConfiguration {
public:
    template <typename T>
    class Param {
    public:
        explicit Param(T initial) : value(initial) {}
        T Get() const { return value; }
        template <typename U>
        Param& operator=(const U& v) {
            value = static_cast<T>(v);
            return *this;
        }

    private:
        T value;
    };

    enum EEpromAccessDirection { Disabled = 0, Read = 1, Write = 2 };

    CommandLineConfiguration(int argc, const char* const* argv);

    bool IsValid() const;
    static void PrintOptions();
    void Print() const;

    Param<bool> automaticallyOpen{false};
    Param<bool> firmwareUpdate{false};
    Param<bool> help{false};
    Param<bool> readWithDefaults{false};
    Param<bool> asynchronousRead{false};
    Param<bool> blockingRead{false};
    Param<unsigned int> eepromOffset{0};
    Param<EEpromAccessDirection> eepromAccess{Disabled};
    std::string firmwareImageFileName;
    std::string EEpromImageFileName;
    std::string devname;
    bool valid = true;
};

// Parses an EEPROM offset: decimal digits only, at most kMaxEepromOffset. False otherwise.
bool ParseEepromOffset(const std::string& text, unsigned& offset);
