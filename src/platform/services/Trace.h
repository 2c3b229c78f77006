#pragma once
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace platform {

// One JSON object per line: "t", "frame", "kind" and the kind's own fields.
class Trace {
public:
    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // "-" is standard output. Returns false with a message when the file cannot be opened.
    bool Open(const std::string& path, std::string* error);
    bool enabled() const { return out_ != nullptr; }
    void SetClock(double t, long frame) { t_ = t; frame_ = frame; }
    void Write(const std::string& kind, nlohmann::json fields = nlohmann::json::object());

private:
    FILE* out_ = nullptr;
    bool owned_ = false;
    double t_ = 0;
    long frame_ = 0;
};

}  // namespace platform
