// The capture example run as a process against the simulated camera.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ExampleRun {
    int status = -1;
    std::vector<std::string> lines;
};

ExampleRun RunExample(const std::string& arguments) {
    ExampleRun run;
    const std::string command = std::string(CAPTURE_EXAMPLE) + " " + arguments + " 2>&1";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return run;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, n);
    const int status = pclose(out);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

TEST(CaptureExample, GrabsSynchronisedFrameSetsFromTheSimulatedCamera) {
    const ExampleRun run = RunExample("12");
    ASSERT_EQ(run.status, 0) << (run.lines.empty() ? "" : run.lines.back());
    ASSERT_EQ(run.lines.size(), 16u);
    EXPECT_EQ(run.lines[0], "camera 10597059 firmware 5.8.14.0");
    EXPECT_EQ(run.lines[1],
              "calibration version 2: left fx 600.0 fy 600.0, right fx 602.0, baseline -58.8");
    EXPECT_EQ(run.lines[2].rfind("capture started:", 0), 0u) << run.lines[2];
    EXPECT_EQ(run.lines[15], "capture stopped");

    unsigned previous = 0, previousThird = 0;
    double previousTime = 0;
    for (size_t i = 3; i < 15; ++i) {
        SCOPED_TRACE(run.lines[i]);
        unsigned frame = 0, third = 0;
        double time = 0, monotonic = 0, thirdTime = 0;
        ASSERT_EQ(std::sscanf(run.lines[i].c_str(),
                              "frame %u third %u time %lf monotonic %lf third time %lf", &frame,
                              &third, &time, &monotonic, &thirdTime),
                  5);
        EXPECT_GT(frame, previous) << "frame numbers rise";
        // Third frames come with odd numbers, never ahead of their Z/Left-Right frame.
        EXPECT_EQ(third % 2, 1u);
        EXPECT_LE(third, frame);
        EXPECT_GE(third, previousThird);
        EXPECT_LE(frame - third, 1u + (frame - previous)) << "the Third frame keeps up";
        EXPECT_GT(time, previousTime) << "camera times rise";
        EXPECT_GT(monotonic, 0.0);
        EXPECT_GT(thirdTime, 0.0);
        previous = frame;
        previousThird = third;
        previousTime = time;
    }
}

TEST(CaptureExample, HelpPrintsTheUsage) {
    for (const char* help : {"-h", "--help"}) {
        const ExampleRun run = RunExample(help);
        EXPECT_EQ(run.status, 0) << help;
        ASSERT_FALSE(run.lines.empty()) << help;
        EXPECT_EQ(run.lines[0], std::string("usage: ") + CAPTURE_EXAMPLE + " [grabs]");
    }
}

TEST(CaptureExample, RefusesABadCount) {
    for (const char* bad : {"0", "x", "1001", "1 2"}) {
        const ExampleRun run = RunExample(bad);
        EXPECT_EQ(run.status, 2) << bad;
    }
}

}  // namespace
