#include <gtest/gtest.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/rolling/rollingfileappender.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "QXLogging.h"

namespace fs = std::filesystem;

namespace {

class ConfigureLoggingTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qxlogXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_oldCwd = fs::current_path();
    }
    void TearDown() override {
        log4cxx::LogManager::resetConfiguration();
        fs::current_path(m_oldCwd);
        fs::remove_all(m_dir);
    }
    static log4cxx::LoggerPtr qx() { return log4cxx::Logger::getLogger("QX"); }
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path m_dir;
    fs::path m_oldCwd;
};

TEST_F(ConfigureLoggingTest, InfoLevelWritesRollingFileWithFixedLineLayout) {
    const fs::path file = m_dir / "x.log";
    configureLogging(4, file.c_str());

    LOG4CXX_DEBUG(qx(), "not written");
    LOG4CXX_INFO(qx(), "camera found");
    LOG4CXX_ERROR(qx(), "flash write failed");
    LOG4CXX_INFO(log4cxx::Logger::getLogger("other"), "root is off");

    const std::string text = read(file);
    // log4cxx prints the "yy" year field with all its digits, so both widths are accepted.
    const std::regex line(
        R"(\d{2}/\d{2}/(\d{2}|\d{4}) \d{2}:\d{2}:\d{2}\.\d{3} (INFO|ERROR) QX - [a-z ]+\n)");
    std::sregex_iterator it(text.begin(), text.end(), line), end;
    int count = 0;
    for (; it != end; ++it) ++count;
    EXPECT_EQ(count, 2) << text;
    EXPECT_NE(text.find(" INFO QX - camera found\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" ERROR QX - flash write failed\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("not written"), std::string::npos);
    EXPECT_EQ(text.find("root is off"), std::string::npos);

    auto appender =
        log4cxx::cast<log4cxx::rolling::RollingFileAppender>(qx()->getAppender(LOG4CXX_STR("A")));
    ASSERT_TRUE(appender);
    EXPECT_EQ(appender->getMaximumFileSize(), 10000u * 1024u);
    EXPECT_EQ(appender->getMaxBackupIndex(), 10);
}

TEST_F(ConfigureLoggingTest, LevelsMapToLoggerThresholds) {
    struct Case {
        uint32_t level;
        log4cxx::LevelPtr expected;
    };
    const Case cases[] = {
        {1, log4cxx::Level::getFatal()}, {2, log4cxx::Level::getError()},
        {3, log4cxx::Level::getWarn()},  {4, log4cxx::Level::getInfo()},
        {5, log4cxx::Level::getDebug()}, {6, log4cxx::Level::getTrace()},
        {7, log4cxx::Level::getOff()},   {9, log4cxx::Level::getOff()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const fs::path file = m_dir / ("level" + std::to_string(c.level) + ".log");
        configureLogging(c.level, file.c_str());
        ASSERT_TRUE(qx()->getLevel());
        EXPECT_TRUE(qx()->getLevel()->equals(c.expected));
        // Every level other than 0 configures the file, even when the logger stays off.
        EXPECT_TRUE(qx()->getAppender(LOG4CXX_STR("A")));
        EXPECT_TRUE(fs::exists(file));
        log4cxx::LogManager::resetConfiguration();
    }
}

TEST_F(ConfigureLoggingTest, LevelZeroTurnsLoggerOffWithoutFile) {
    fs::current_path(m_dir);
    configureLogging(0, "never.log");
    EXPECT_TRUE(qx()->getLevel()->equals(log4cxx::Level::getOff()));
    EXPECT_FALSE(qx()->getAppender(LOG4CXX_STR("A")));
    LOG4CXX_FATAL(qx(), "dropped");
    EXPECT_FALSE(fs::exists(m_dir / "never.log"));
    EXPECT_FALSE(fs::exists(m_dir / "Log"));
}

TEST_F(ConfigureLoggingTest, NullPathFallsBackToLogDirectory) {
    fs::current_path(m_dir);
    configureLogging(4, nullptr);
    LOG4CXX_INFO(qx(), "fallback");
    EXPECT_NE(read(m_dir / "Log" / "QX.log").find(" INFO QX - fallback\n"), std::string::npos);
}

TEST_F(ConfigureLoggingTest, EmptyPathWritesNoFileAnywhere) {
    fs::current_path(m_dir);
    configureLogging(4, "");
    LOG4CXX_INFO(qx(), "nowhere");
    LOG4CXX_ERROR(qx(), "nowhere either");
    EXPECT_FALSE(qx()->getAppender(LOG4CXX_STR("A")));
    // Neither the fallback "Log/QX.log" nor a rolling file such as ".1".
    EXPECT_TRUE(fs::is_empty(m_dir));
}

}  // namespace
