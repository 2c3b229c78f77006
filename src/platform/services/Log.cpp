/*
 * Each line goes to standard error, if echo is on, and then to the sinks in the order they were
 * added. LogCapture is one such sink, registered for its own lifetime.
 */
#include "platform/services/Log.h"

#include <algorithm>
#include <cstdio>

namespace platform {

void Log::Line(std::string_view text) {
    if (echo_) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    // A sink may add or remove sinks; iterate over a copy.
    auto sinks = sinks_;
    // A sink removed during this loop still gets the current line; one added starts with the next.
    for (auto& [id, sink] : sinks) sink(text);
}

int Log::AddSink(Sink sink) {
    sinks_.emplace_back(nextId_, std::move(sink));
    return nextId_++;
}

void Log::RemoveSink(int id) {
    sinks_.erase(std::remove_if(sinks_.begin(), sinks_.end(), [id](auto& p) { return p.first == id; }), sinks_.end());
}

LogCapture::LogCapture(Log& log) : log_(log) {
    // The sink keeps a pointer to this object, so the log must outlive it.
    id_ = log_.AddSink([this](std::string_view l) { lines_.emplace_back(l); });
}
LogCapture::~LogCapture() { log_.RemoveSink(id_); }

bool LogCapture::Contains(std::string_view part) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

std::string LogCapture::Joined() const {
    std::string s;
    for (auto& l : lines_) s += l + "\n";
    return s;
}

}  // namespace platform
