// flashkit as a process: options that never reach a camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FlashkitProcess.h"

namespace flashkit_test {
namespace {

const std::string kUsageHead = "flashkit:\n\tExample Usage:\n\t\tflashkit -p ../Data/QXFirmware \n";
const std::string kUsageTail =
    "\t\t[-a [filepath]]            -- File path of the complete firmware file. For example, "
    "../Data/QXFirmware/QX7_1_Firmware.bin\n";

struct Case {
    std::vector<std::string> args;
    int status;
    std::string before;  // what precedes the usage text ("" for nothing)
};

TEST(FlashkitCommandLine, ParameterErrorsAndHelpPrintTheUsageWithTheirCodes) {
    const Case cases[] = {
        {{}, 0, ""},
        {{"-h"}, 0, ""},
        {{"-help"}, 0, ""},
        {{"-force", "-confirmed"}, 0, ""},
        {{"-p"}, 255, "Use -p <custom firmware files path>\n"},
        {{"-sn"}, 255, "Use -sn <serial number>\n"},
        {{"-sn", "4294967295", "-p", "d"},
         255,
         "Error: the serial number provided is not valid. Please check the number and try "
         "again.\n\n"},
        {{"-sn", "123", "-p", "d"},
         255,
         "Error: the serial number provided is not valid. Please check the number and try "
         "again.\n\n"},
        {{"-sn", "12345678901", "-p", "d"},
         255,
         "Error: the serial number provided is not valid. Please check the number and try "
         "again.\n\n"},
        {{"-a", "fw.hex"}, 255, "Invalid firmware file!\n\n"},
        {{"-cx", "-p", "d"}, 255, "\nUnknown option '-cx'\n\n"},
        {{"-forced", "-p", "d"}, 255, "\nUnknown option '-forced'\n\n"},
        {{"-printVersion"}, 255, "\nUnknown option '-printVersion'\n\n"},
        {{"-xyz", "-p", "d"}, 255, ""},
        {{"-b", "-p", "d"}, 255, ""},
        {{"-lx", "-p", "d"}, 255, ""},
        {{"--help"}, 255, ""},
        {{"x"}, 255, ""},
        {{"-a", "fw.bin", "-p", "d"}, 255, ""},  // conflict: not the usage, see below
    };
    ScratchDirectory work;
    ASSERT_FALSE(work.path().empty());
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        const ProcessResult r = RunProcess(FLASHKIT, c.args, "", "", work.path());
        EXPECT_EQ(r.exitStatus, c.status);
        if (c.args.size() == 4 && c.args[0] == "-a") {
            EXPECT_EQ(r.output,
                      "-p option cannot be used with any one of the -f, -y, and -g "
                      "options.\n");
            continue;
        }
        EXPECT_EQ(r.output.substr(0, c.before.size()), c.before);
        EXPECT_EQ(r.output.substr(c.before.size(), kUsageHead.size()), kUsageHead);
        ASSERT_GE(r.output.size(), kUsageTail.size());
        EXPECT_EQ(r.output.substr(r.output.size() - kUsageTail.size()), kUsageTail);
        // Without "-log:" no log file is written.
        EXPECT_TRUE(Entries(work.path()).empty());
    }
}

TEST(FlashkitCommandLine, ARunWithoutLogOptionLeavesTheWorkingDirectoryAsItWas) {
    // No camera is attached here: the run sets up its log, gets as far as opening the camera
    // and ends with -3.
    ScratchDirectory work;
    ASSERT_FALSE(work.path().empty());
    const ProcessResult r = RunProcess(FLASHKIT, {"-p", "fw", "-confirmed"}, "", "", work.path());
    EXPECT_EQ(r.exitStatus, 253);
    EXPECT_EQ(r.output, "");  // the message is printed only in interactive mode
    EXPECT_TRUE(Entries(work.path()).empty());
}

TEST(FlashkitCommandLine, APathLongerThanItsBufferIsRefusedNotCut) {
    ScratchDirectory work;
    const std::string longDir(5000, 'd');
    const ProcessResult p = RunProcess(FLASHKIT, {"-p", longDir}, "", "", work.path());
    EXPECT_EQ(p.exitStatus, 255);
    EXPECT_EQ(p.output.find("\nThe path given with -p is too long.\n\n"), 0u);
    const ProcessResult a = RunProcess(FLASHKIT, {"-a", longDir + ".bin"}, "", "", work.path());
    EXPECT_EQ(a.exitStatus, 255);
    EXPECT_EQ(a.output.find("\nThe path given with -a is too long.\n\n"), 0u);
    // A directory that only fits without the file name is refused as well.
    const ProcessResult edge =
        RunProcess(FLASHKIT, {"-p", std::string(4080, 'e')}, "", "", work.path());
    EXPECT_EQ(edge.exitStatus, 255);
}

}  // namespace
}  // namespace flashkit_test
