#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLineConfiguration.h"

namespace {

using Dir = CommandLineConfiguration::EEpromAccessDirection;

struct Parsed {
    std::string output;
    bool valid;
    bool isValid;
    bool open, update, help, readDefaults, async, blocking;
    Dir access;
    unsigned offset;
    std::string firmware, eepromFile, devname;
};

Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "hubconsole");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    testing::internal::CaptureStdout();
    CommandLineConfiguration c(int(argv.size()), argv.data());
    fflush(stdout);
    Parsed p;
    p.output = testing::internal::GetCapturedStdout();
    p.valid = c.valid;
    p.isValid = c.IsValid();
    p.open = c.automaticallyOpen.Get();
    p.update = c.firmwareUpdate.Get();
    p.help = c.help.Get();
    p.readDefaults = c.readWithDefaults.Get();
    p.async = c.asynchronousRead.Get();
    p.blocking = c.blockingRead.Get();
    p.access = c.eepromAccess.Get();
    p.offset = c.eepromOffset.Get();
    p.firmware = c.firmwareImageFileName;
    p.eepromFile = c.EEpromImageFileName;
    p.devname = c.devname;
    return p;
}

std::string optionList() {
    testing::internal::CaptureStdout();
    CommandLineConfiguration::PrintOptions();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(HubConsoleCommandLine, FlagsInEitherCase) {
    struct Case {
        std::vector<std::string> args;
        bool open, readDefaults, async, blocking, help;
    };
    const Case cases[] = {
        {{}, false, false, false, false, false},
        {{"-o"}, true, false, false, false, false},
        {{"-r"}, true, true, false, false, false},
        {{"-A", "-b"}, false, false, true, true, false},
        {{"-a", "-B", "-O"}, true, false, true, true, false},
        {{"-H"}, false, false, false, false, true},
        // Only the second character classifies an argument.
        {{"/o"}, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(p.output, "");
        EXPECT_TRUE(p.isValid);
        EXPECT_EQ(p.open, c.open);
        EXPECT_EQ(p.readDefaults, c.readDefaults);
        EXPECT_EQ(p.async, c.async);
        EXPECT_EQ(p.blocking, c.blocking);
        EXPECT_EQ(p.help, c.help);
        EXPECT_EQ(p.access, CommandLineConfiguration::Disabled);
    }
}

TEST(HubConsoleCommandLine, DeviceNodeAndFirmware) {
    Parsed p = parse({"-d", "/dev/stm32l051-1", "-o"});
    EXPECT_EQ(p.output, "device node = /dev/stm32l051-1\n");
    EXPECT_EQ(p.devname, "/dev/stm32l051-1");
    EXPECT_TRUE(p.open);
    EXPECT_TRUE(p.isValid);

    p = parse({"-o", "-u", "fw.bin"});
    EXPECT_EQ(p.output, "Firmware image file = fw.bin\n");
    EXPECT_TRUE(p.valid);
    EXPECT_FALSE(p.isValid);  // open and update exclude each other
    EXPECT_TRUE(p.update);
    EXPECT_EQ(p.firmware, "fw.bin");

    EXPECT_FALSE(parse({"-d"}).isValid);
    EXPECT_FALSE(parse({"-U"}).isValid);
}

TEST(HubConsoleCommandLine, EepromAccess) {
    Parsed p = parse({"-e", "g", "16"});
    EXPECT_EQ(p.output, "EEprom access = Read\nOffset = 16\n");
    EXPECT_EQ(p.access, CommandLineConfiguration::Read);
    EXPECT_EQ(p.offset, 16u);
    EXPECT_TRUE(p.isValid);

    p = parse({"-E", "G", "16"});
    EXPECT_EQ(p.access, CommandLineConfiguration::Read);

    p = parse({"-e", "s", "300", "block.bin"});
    EXPECT_EQ(p.output, "EEprom image file = block.bin\nEEprom access = Write\nOffset = 300\n");
    EXPECT_EQ(p.access, CommandLineConfiguration::Write);
    EXPECT_EQ(p.eepromFile, "block.bin");
    EXPECT_TRUE(p.isValid);
}

TEST(HubConsoleCommandLine, BadEepromArgumentsEndTheScan) {
    struct Case {
        std::vector<std::string> args;
        std::string output;
    };
    const Case cases[] = {
        {{"-e", "s", "16"}, "Not enough parameters , i = 3 argc = 4\n"},
        {{"-e", "g"}, "Not enough parameters , i = 1 argc = 3\n"},
        {{"-e", "x", "16"}, "Invalid eeprom direction x\n"},
        {{"-e", "", "16"}, "Invalid eeprom direction \n"},
        // Offsets are checked: no sign, no letters, and a whole block must fit 16 bits.
        {{"-e", "g", "-4"}, "Invalid eeprom offset -4\n"},
        {{"-e", "g", "12ab"}, "Invalid eeprom offset 12ab\n"},
        {{"-e", "g", "65285"}, "Invalid eeprom offset 65285\n"},
        {{"-e", "g", "99999999999"}, "Invalid eeprom offset 99999999999\n"},
        {{"-e", "g", "x", "-o"}, "Invalid eeprom offset x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.output, c.output);
        EXPECT_FALSE(p.isValid);
        EXPECT_FALSE(p.open);
        EXPECT_EQ(p.access, CommandLineConfiguration::Disabled);
    }
    const Parsed edge = parse({"-e", "g", "65284"});
    EXPECT_TRUE(edge.isValid);
    EXPECT_EQ(edge.offset, 65284u);
}

TEST(HubConsoleCommandLine, UnsupportedArgumentsAreReportedAndSkipped) {
    const std::string options = optionList();
    for (const std::string arg : {"-x", "", "-", "o"}) {
        SCOPED_TRACE("[" + arg + "]");
        const Parsed p = parse({arg, "-o"});
        EXPECT_EQ(p.output, "Unsupported option " + arg + "\n" + options);
        EXPECT_TRUE(p.isValid);
        EXPECT_TRUE(p.open);
    }
}

TEST(HubConsoleCommandLine, OptionListAndConfigurationPrint) {
    const std::string rule(75, '=');
    EXPECT_EQ(optionList(),
              rule +
                  "\nSTM32L051 Control Application Command Line Options\n"
                  "-h: Help\n-o: Automatically Open\n"
                  "-r: Automatically run with endless read\n"
                  "-a: Asynchronous read (applies with -o, -r)\n"
                  "-b: Blocking mode (applies with -o, -r)\n"
                  "-u: Firmware update (will exit at end of update)\n"
                  "-e g <offset>: get eeprom from offset (252 bytes)\n"
                  "-e s <offset> <file>: set eeprom from file to offset (252 bytes)\n" +
                  rule + "\n");
    const char* argv[] = {"hubconsole", "-r", "-b"};
    CommandLineConfiguration c(3, argv);
    testing::internal::CaptureStdout();
    c.Print();
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "STM32L051 Control Application Command Line Configuration\n"
              "Open with defaults: Enabled\nRead with defaults: Enabled\n"
              "Asynchronous read: Disabled\nBlocking read: Enabled\nFirmware update: Disabled\n");
}

}  // namespace
