#pragma once
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform {

enum class NumberRead { Ok, NotANumber, Bad };

// Reads a decimal number: an optional minus sign, digits with an optional fraction, and an
// optional exponent ("12", "-0.5", ".25", "2e3"). A text that starts like a number but is not
// one of these ("0x10", "1e400", "3s") is Bad, with the reason in `why`; a text that does not
// start like a number ("Raft", "over") is NotANumber.
inline NumberRead ReadDecimal(const std::string& s, double& v, std::string* why = nullptr) {
    auto digit = [&](size_t i) { return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); };
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (!digit(i) && !(i < s.size() && s[i] == '.' && digit(i + 1))) return NumberRead::NotANumber;
    auto bad = [&](const std::string& reason) {
        if (why) *why = "\"" + s + "\" " + reason;
        return NumberRead::Bad;
    };
    size_t start = s[0] == '+' ? 1 : 0;
    while (digit(i)) ++i;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (digit(i)) ++i;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
        if (digit(j)) {
            i = j;
            while (digit(i)) ++i;
        }
    }
    if (i != s.size()) return bad("is not a decimal number");
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    auto r = std::from_chars(s.data() + start, s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range || (r.ec == std::errc() && !std::isfinite(v))) return bad("is out of range");
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return bad("is not a decimal number");
#else
    // Standard libraries without floating-point from_chars (the browser's): the syntax is
    // checked above, so strtod only converts.
    errno = 0;
    char* end = nullptr;
    v = std::strtod(s.c_str() + start, &end);
    if (errno == ERANGE || !std::isfinite(v)) return bad("is out of range");
    if (end != s.c_str() + s.size()) return bad("is not a decimal number");
#endif
    return NumberRead::Ok;
}

// The whole text as one finite decimal number; false for anything else ("1x", "0x10", "nan", "").
inline bool ParseNumber(const std::string& s, double& v) { return ReadDecimal(s, v) == NumberRead::Ok; }

// The shortest decimal text that reads back as the same float: "2", "1.5", "0.4".
inline std::string ShortestText(float v) {
    char text[32];
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    auto written = std::to_chars(text, text + sizeof text, v);
    return std::string(text, written.ptr);
#else
    // Standard libraries without floating-point to_chars: the fewest digits that read back.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(v));
        if (std::strtof(text, nullptr) == v) return text;
    }
    return text;
#endif
}

inline bool ParseWholeNumber(const std::string& s, long long& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace platform
