#pragma once
// Our local analytics layer: two engine services, started once per launch by the
// start-up scene. Nothing here opens a connection or writes a file; the services keep
// their state and their own log lines in memory, where the debug overlay and tests can
// read them. The project key is never shown: anything the services expose shows it
// masked.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"

namespace eng::analytics {

enum class LogLevel { Verbose, Debug, Info, Warning, Error, None };
const char* logLevelName(LogLevel level);

// The first service: session bookkeeping with its own stored settings.
struct CoreSettings {
    std::string environment = "production";
    bool collectUsage = true;
    bool collectDeviceInfo = true;
    int sessionTimeoutSeconds = 30;
};

class CoreService : public EngineService {
public:
    explicit CoreService(Engine& engine) : engine_(engine) {}

    // Starts the service with its stored settings. Once per launch: later calls change
    // nothing.
    void initialize();
    bool started() const { return started_; }
    int startCount() const { return startCount_; }
    const CoreSettings& settings() const { return settings_; }
    double startedAtWallMs() const { return startedAtWallMs_; }
    const std::vector<std::string>& log() const { return log_; }
    std::string describe() const;

private:
    Engine& engine_;
    CoreSettings settings_;
    bool started_ = false;
    int startCount_ = 0;
    double startedAtWallMs_ = 0;
    std::vector<std::string> log_;
};

// The second service: crash reports, logs and push messages for one project key.
class ReportingService : public EngineService {
public:
    static constexpr size_t kKeyLength = 20;

    explicit ReportingService(Engine& engine) : engine_(engine) {}

    void setCrashReporting(bool on) { crashReporting_ = on; }
    void setLogging(bool on) { logging_ = on; }
    void setLogLevel(LogLevel level) { logLevel_ = level; }
    void setPushMessaging(bool on) { pushMessaging_ = on; }

    // Starts the service for `projectKey` (20 upper-case letters or digits). A malformed
    // key leaves the service not started; `lastError()` says why (without the key).
    // Once started, later calls change nothing.
    void start(const std::string& projectKey);

    bool started() const { return started_; }
    int startCount() const { return startCount_; }
    bool crashReporting() const { return crashReporting_; }
    bool logging() const { return logging_; }
    LogLevel logLevel() const { return logLevel_; }
    bool pushMessaging() const { return pushMessaging_; }
    // The key as shown anywhere: its first four characters, the rest as '*'.
    const std::string& maskedKey() const { return maskedKey_; }
    const std::string& lastError() const { return lastError_; }
    double startedAtWallMs() const { return startedAtWallMs_; }
    const std::vector<std::string>& log() const { return log_; }
    std::string describe() const;

    static bool validKey(std::string_view key);
    static std::string mask(std::string_view key);

private:
    void note(LogLevel level, std::string line);

    Engine& engine_;
    bool crashReporting_ = false;
    bool logging_ = false;
    LogLevel logLevel_ = LogLevel::Warning;
    bool pushMessaging_ = false;
    bool started_ = false;
    int startCount_ = 0;
    double startedAtWallMs_ = 0;
    std::string key_;  // kept for the service's own use; never exposed
    std::string maskedKey_;
    std::string lastError_;
    std::vector<std::string> log_;
};

}  // namespace eng::analytics
