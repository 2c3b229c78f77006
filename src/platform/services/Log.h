#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The debug log: plain lines to standard error and to every added sink (the trace, tests).
class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    void Line(std::string_view text);
    void Error(std::string_view text) { Line("error: " + std::string(text)); }
    void Warning(std::string_view text) { Line("warning: " + std::string(text)); }

    int AddSink(Sink sink);
    void RemoveSink(int id);
    void SetEcho(bool toStderr) { echo_ = toStderr; }

private:
    std::vector<std::pair<int, Sink>> sinks_;
    int nextId_ = 1;
    bool echo_ = true;
};

// Collects log lines while it lives; for tests and checks.
class LogCapture {
public:
    explicit LogCapture(Log& log);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool Contains(std::string_view part) const;
    std::string Joined() const;

private:
    Log& log_;
    int id_;
    std::vector<std::string> lines_;
};

}  // namespace platform
