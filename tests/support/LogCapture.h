#pragma once

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

#include <mutex>
#include <string>
#include <vector>

namespace qxtest {

// Collects what is logged to the "QX" logger while it is alive, at the level chosen, so tests can
// assert on the exact messages. The logger's previous level is restored afterwards.
class LogCapture {
public:
    struct Line {
        std::string level;
        std::string message;
    };

    explicit LogCapture(const log4cxx::LevelPtr& level = log4cxx::Level::getTrace())
        : m_logger(log4cxx::Logger::getLogger("QX")),
          m_previous(m_logger->getLevel()),
          m_appender(std::make_shared<Appender>(this)) {
        m_logger->setLevel(level);
        m_logger->addAppender(m_appender);
    }
    ~LogCapture() {
        m_logger->removeAppender(m_appender);
        m_logger->setLevel(m_previous);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const Line& l : lines()) out.push_back(l.message);
        return out;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    class Appender : public log4cxx::AppenderSkeleton {
    public:
        explicit Appender(LogCapture* owner) : m_owner(owner) {}
        void close() override {}
        bool requiresLayout() const override { return false; }

    protected:
        void append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool&) override {
            std::string level;
            log4cxx::helpers::Transcoder::encode(event->getLevel()->toString(), level);
            std::string message;
            log4cxx::helpers::Transcoder::encode(event->getMessage(), message);
            std::lock_guard<std::mutex> lock(m_owner->m_mutex);
            m_owner->m_lines.push_back({level, message});
        }

    private:
        LogCapture* m_owner;
    };

    log4cxx::LoggerPtr m_logger;
    log4cxx::LevelPtr m_previous;
    std::shared_ptr<Appender> m_appender;
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
};

}  // namespace qxtest
