/*
 * Keeps the state of two analytics services, each of which starts at most once, notes the wall
 * time of its start and appends lines to its own log. The core service starts unconditionally,
 * while the reporting service first checks the project key and stays stopped if it is malformed.
 * Log lines and status text carry only the masked key. The describe methods build a one-line
 * status from the current fields and can be called before or after starting.
 */
#include "engine/analytics/Analytics.h"

#include <algorithm>

namespace eng::analytics {

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Verbose:
            return "verbose";
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::None:
            return "none";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "?";
}

namespace {
const char* onOff(bool on) {
    return on ? "on" : "off";
}
}  // namespace

// ---- CoreService ----

void CoreService::initialize() {
    // Repeat calls change nothing, so the start count and start time belong to the first call.
    if (started_) return;
    started_ = true;
    ++startCount_;
    startedAtWallMs_ = engine_.time().wallMs;
    log_.push_back("core: session started (" + settings_.environment + ")");
}

std::string CoreService::describe() const {
    return std::string("analytics core: ") + (started_ ? "started" : "not started") +
           ", environment " + settings_.environment + ", usage " + onOff(settings_.collectUsage) +
           ", device info " + onOff(settings_.collectDeviceInfo) + ", session timeout " +
           std::to_string(settings_.sessionTimeoutSeconds) + " s";
}

// ---- ReportingService ----

bool ReportingService::validKey(std::string_view key) {
    // Length is tested first, then plain ASCII ranges, so the result does not depend on the
    // locale. Lower-case letters fail.
    return key.size() == kKeyLength && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

std::string ReportingService::mask(std::string_view key) {
    // A ten-character key keeps 4 characters and gets 6 stars. The min keeps the subtraction below
    // from wrapping on keys shorter than 4.
    const size_t shown = std::min<size_t>(4, key.size());
    return std::string(key.substr(0, shown)) + std::string(key.size() - shown, '*');
}

void ReportingService::note(LogLevel level, std::string line) {
    // The comparison relies on LogLevel values rising with severity. Dropped lines are not kept
    // for later.
    if (logging_ && level >= logLevel_) log_.push_back(std::move(line));
}

void ReportingService::start(const std::string& projectKey) {
    if (started_) return;
    // A rejected key leaves started_ false, so a later call with a good key can still start the
    // service.
    if (!validKey(projectKey)) {
        // Say what is wrong with the key without showing any of it.
        lastError_ = "analytics reporting: project key must be " + std::to_string(kKeyLength) +
                     " upper-case letters or digits (got " + std::to_string(projectKey.size()) +
                     " characters)";
        // lastError_ is set whatever the log settings are; this line may be filtered out.
        note(LogLevel::Error, lastError_);
        return;
    }
    key_ = projectKey;
    maskedKey_ = mask(key_);
    lastError_.clear();
    started_ = true;
    ++startCount_;
    startedAtWallMs_ = engine_.time().wallMs;
    note(LogLevel::Info, "reporting: started for project " + maskedKey_);
    note(LogLevel::Verbose, std::string("reporting: crash reports ") + onOff(crashReporting_) +
                                ", push messages " + onOff(pushMessaging_) + ", log level " +
                                logLevelName(logLevel_));
}

std::string ReportingService::describe() const {
    // The dash stands for no accepted key yet, since maskedKey_ is filled only by a successful
    // start.
    return std::string("analytics reporting: ") + (started_ ? "started" : "not started") +
           ", project " + (maskedKey_.empty() ? "-" : maskedKey_) + ", crash reports " +
           onOff(crashReporting_) + ", logging " + onOff(logging_) + " (" +
           logLevelName(logLevel_) + "), push messages " + onOff(pushMessaging_);
}

}  // namespace eng::analytics
