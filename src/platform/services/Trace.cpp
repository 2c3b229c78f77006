/*
 * Writes each event as one JSON line stamped with the time and frame last given to SetClock. Until
 * Open succeeds, Write does nothing.
 */
#include "platform/services/Trace.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace platform {

Trace::~Trace() {
    // Standard output belongs to the process, so it is flushed but left open; only a file opened
    // here is closed.
    if (out_ && owned_) std::fclose(out_);
    else if (out_) std::fflush(out_);
}

bool Trace::Open(const std::string& path, std::string* error) {
    if (path == "-") { out_ = stdout; owned_ = false; return true; }
    out_ = std::fopen(path.c_str(), "w");
    if (!out_) {
        if (error) *error = "cannot write the trace file " + path + ": " + std::strerror(errno);
        return false;
    }
    owned_ = true;
    return true;
}

void Trace::Write(const std::string& kind, nlohmann::json fields) {
    if (!out_) return;
    nlohmann::json line = nlohmann::json::object();
    // Microsecond rounding keeps the text of the time stable across compilers.
    line["t"] = std::round(t_ * 1e6) / 1e6;
    line["frame"] = frame_;
    line["kind"] = kind;
    // Copied last, so a field named "t", "frame" or "kind" replaces the common one.
    for (auto& [k, v] : fields.items()) line[k] = v;
    std::string s = line.dump();
    s += '\n';
    std::fwrite(s.data(), 1, s.size(), out_);
}

}  // namespace platform
