#pragma once
#include <charconv>
#include <cmath>
#include <string>

namespace platform {

// The whole text as one finite decimal number; false for anything else ("1x", "nan", "").
inline bool ParseNumber(const std::string& s, double& v) {
    try {
        size_t n = 0;
        v = std::stod(s, &n);
        return n == s.size() && std::isfinite(v);
    } catch (...) {
        return false;
    }
}

inline bool ParseWholeNumber(const std::string& s, long long& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace platform
