#include "CommandLineConfiguration.h"

#include <cctype>
#include <cstdio>
#include <iostream>

bool ParseEepromOffset(const std::string& text, unsigned& offset) {
    if (text.empty() || text.size() > 10) return false;
    unsigned long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + unsigned(c - '0');
    }
    if (value > kMaxEepromOffset) return false;
    offset = unsigned(value);
    return true;
}

CommandLineConfiguration::CommandLineConfiguration(int argc, const char* const* argv) {
    for (int i = 1; i < argc && valid; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        // An argument too short to carry an option letter is no option at all.
        const char letter =
            arg.size() >= 2 ? char(std::tolower(static_cast<unsigned char>(arg[1]))) : '\0';
        switch (letter) {
            case 'a':
                asynchronousRead = true;
                break;
            case 'b':
                blockingRead = true;
                break;
            case 'd':
                if (i + 1 >= argc) {
                    valid = false;
                    break;
                }
                devname = argv[++i];
                std::cout << "device node = " << devname << "\n";
                break;
            case 'e': {
                if (i + 2 >= argc) {
                    std::cout << "Not enough parameters , i = " << i << " argc = " << argc << "\n";
                    valid = false;
                    break;
                }
                const std::string direction = argv[i + 1];
                const char d = direction.empty()
                                   ? '\0'
                                   : char(std::tolower(static_cast<unsigned char>(direction[0])));
                if (d != 'g' && d != 's') {
                    std::cout << "Invalid eeprom direction " << direction << "\n";
                    valid = false;
                    break;
                }
                if (d == 's' && i + 3 >= argc) {
                    // Reported at the offset, the last argument that was there.
                    std::cout << "Not enough parameters , i = " << i + 2 << " argc = " << argc
                              << "\n";
                    valid = false;
                    break;
                }
                unsigned offset = 0;
                if (!ParseEepromOffset(argv[i + 2], offset)) {
                    std::cout << "Invalid eeprom offset " << argv[i + 2] << "\n";
                    valid = false;
                    break;
                }
                eepromAccess = d == 'g' ? Read : Write;
                eepromOffset = offset;
                i += 2;
                if (d == 's') {
                    EEpromImageFileName = argv[++i];
                    std::cout << "EEprom image file = " << EEpromImageFileName << "\n";
                }
                const EEpromAccessDirection access = eepromAccess.Get();
                printf("EEprom access = %s\n", access == Write  ? "Write"
                                               : access == Read ? "Read"
                                                                : "Disabled");
                printf("Offset = %d\n", int(eepromOffset.Get()));
                break;
            }
            case 'h':
                help = true;
                break;
            case 'o':
                automaticallyOpen = true;
                break;
            case 'r':
                readWithDefaults = true;
                automaticallyOpen = true;
                break;
            case 'u':
                if (i + 1 >= argc) {
                    valid = false;
                    break;
                }
                firmwareUpdate = true;
                firmwareImageFileName = argv[++i];
                std::cout << "Firmware image file = " << firmwareImageFileName << "\n";
                break;
            default:
                std::cout << "Unsupported option " << arg << "\n";
                PrintOptions();
                break;
        }
    }
}

bool CommandLineConfiguration::IsValid() const {
    if (automaticallyOpen.Get() && firmwareUpdate.Get()) return false;
    return valid;
}

void CommandLineConfiguration::PrintOptions() {
    const std::string rule(75, '=');
    std::cout << rule << "\n"
              << "STM32L051 Control Application Command Line Options\n"
              << "-h: Help\n"
              << "-o: Automatically Open\n"
              << "-r: Automatically run with endless read\n"
              << "-a: Asynchronous read (applies with -o, -r)\n"
              << "-b: Blocking mode (applies with -o, -r)\n"
              << "-u: Firmware update (will exit at end of update)\n"
              << "-e g <offset>: get eeprom from offset (252 bytes)\n"
              << "-e s <offset> <file>: set eeprom from file to offset (252 bytes)\n"
              << rule << "\n";
}

void CommandLineConfiguration::Print() const {
    auto onOff = [](bool b) { return b ? "Enabled" : "Disabled"; };
    printf("STM32L051 Control Application Command Line Configuration\n");
    printf("Open with defaults: %s\n", onOff(automaticallyOpen.Get()));
    printf("Read with defaults: %s\n", onOff(readWithDefaults.Get()));
    printf("Asynchronous read: %s\n", onOff(asynchronousRead.Get()));
    printf("Blocking read: %s\n", onOff(blockingRead.Get()));
    printf("Firmware update: %s\n", onOff(firmwareUpdate.Get()));
}
