#include "QXLogging.h"

#include <log4cxx/helpers/properties.h>
#include <log4cxx/helpers/transcoder.h>
#include <log4cxx/logger.h>
#include <log4cxx/propertyconfigurator.h>

namespace {
log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("QX");

const char* qxLoggerValue(uint32_t level) {
    switch (level) {
        case 1:
            return "fatal, A";
        case 2:
            return "error, A";
        case 3:
            return "warn, A";
        case 4:
            return "info, A";
        case 5:
            return "debug, A";
        case 6:
            return "trace, A";
        default:
            return "off, A";
    }
}
}  // namespace

void configureLogging(uint32_t level, const char* path) {
    // An empty path names no file. log4cxx 1.0 would turn it into the rolling file ".1" in the
    // working directory, so no appender is set up and there is nothing to log to.
    if (level == 0 || (path != nullptr && path[0] == '\0')) {
        logger->setLevel(log4cxx::Level::getOff());
        return;
    }
    log4cxx::helpers::Properties props;
    auto set = [&props](const char* key, const char* value) {
        LOG4CXX_DECODE_CHAR(k, key);
        LOG4CXX_DECODE_CHAR(v, value);
        props.setProperty(k, v);
    };
    set("log4j.appender.A", "org.apache.log4j.RollingFileAppender");
    set("log4j.appender.A.File", path ? path : "Log/QX.log");
    set("log4j.appender.A.MaxFileSize", "10000KB");
    set("log4j.appender.A.MaxBackupIndex", "10");
    set("log4j.appender.A.layout", "org.apache.log4j.PatternLayout");
    set("log4j.appender.A.layout.ConversionPattern", "%d{dd/MM/yy HH:mm:ss.SSS} %p %c - %m%n");
    set("log4j.logger.QX", qxLoggerValue(level));
    set("log4j.rootLogger", "off");
    log4cxx::PropertyConfigurator::configure(props);
}
