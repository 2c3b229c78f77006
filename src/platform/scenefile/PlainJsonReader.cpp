/*
 * Reads a text in one pass of recursive descent straight into a json tree, and gives up at the
 * first thing it does not handle, without saying what. Document starts it, Skip passes blanks and
 * comments, Value branches on the next character, and Object and Array call Value again one level
 * deeper. They share one cursor, which is not put back after a failure, so a false has to travel
 * all the way up to PlainJsonReader::Read, where the half-built tree is dropped.
 */
#include "platform/scenefile/PlainJsonReader.h"

#include <charconv>
#include <cmath>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

using nlohmann::json;

namespace {

// Good for one Document call. It points into the caller's text, which must outlive it and need not
// end in a zero byte, so a look at *p_ comes after a test against end_.
class Reader {
public:
    Reader(std::string_view text, size_t maxDepth) : p_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth) {}

    // Exactly one value, with blanks and comments around it: an empty text, or "{} 1", is
    // declined.
    bool Document(json& out) {
        if (!Skip() || p_ == end_) return false;
        if (!Value(out, 0)) return false;
        return Skip() && p_ == end_;
    }

private:
    // Whitespace and comments, as the library takes them: "//" to the end of the line, "/* */".
    bool Skip() {
        // Goes round again after a comment, since more blanks or another comment may follow.
        for (;;) {
            while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
            if (p_ == end_ || *p_ != '/') return true;
            if (end_ - p_ < 2) return false;
            if (p_[1] == '/') {
                p_ += 2;
                while (p_ != end_ && *p_ != '\n' && *p_ != '\r') ++p_;
            } else if (p_[1] == '*') {
                p_ += 2;
                for (;;) {
                    if (end_ - p_ < 2) return false;
                    if (p_[0] == '*' && p_[1] == '/') break;
                    ++p_;
                }
                p_ += 2;
            } else {
                return false;
            }
        }
    }

    // Expects blanks to be skipped already. `depth` is the number of lists and objects open around
    // this value.
    bool Value(json& out, size_t depth) {
        if (p_ == end_) return false;
        switch (*p_) {
        case '{': return Object(out, depth);
        case '[': return Array(out, depth);
        case '"': {
            std::string s;
            if (!String(s)) return false;
            out = std::move(s);
            return true;
        }
        // The comma assigns and then yields true; when Word fails, the assignment does not run.
        case 't': return Word("true", 4) && (out = true, true);
        case 'f': return Word("false", 5) && (out = false, true);
        case 'n': return Word("null", 4) && (out = nullptr, true);
        // Number declines whatever does not start like a number, which is also how the "]" after
        // the comma in [1,] is refused.
        default: return Number(out);
        }
    }

    // What follows the word is left to the caller: in "truex" the word matches, and the x is
    // declined there.
    bool Word(const char* w, size_t n) {
        if (static_cast<size_t>(end_ - p_) < n || std::string_view(p_, n) != std::string_view(w, n)) return false;
        p_ += n;
        return true;
    }

    bool Object(json& out, size_t depth) {
        // Counts as CheckedDom does, so both readers draw the line at the same place: with a limit
        // of 2, [[1]] passes and [[[1]]] is declined.
        if (depth >= maxDepth_) return false;
        ++p_;
        json obj(json::value_t::object);
        auto& members = obj.get_ref<json::object_t&>();
        if (!Skip()) return false;
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            out = std::move(obj);
            return true;
        }
        for (;;) {
            std::string key;
            if (p_ == end_ || *p_ != '"' || !String(key) || !Skip() || p_ == end_ || *p_ != ':') return false;
            ++p_;
            if (!Skip()) return false;
            // The entry is made before its value is read. A repeated key shows at once, and the
            // value is built in its final place, which is sound because map entries do not move.
            auto [at, fresh] = members.emplace(std::move(key), json());
            if (!fresh || !Value(at->second, depth + 1) || !Skip() || p_ == end_) return false;
            if (*p_ == ',') {
                // The loop then demands another key, so {"a": 1,} is declined.
                ++p_;
                if (!Skip()) return false;
                continue;
            }
            if (*p_ != '}') return false;
            ++p_;
            out = std::move(obj);
            return true;
        }
    }

    bool Array(json& out, size_t depth) {
        if (depth >= maxDepth_) return false;
        ++p_;
        json arr(json::value_t::array);
        auto& items = arr.get_ref<json::array_t&>();
        if (!Skip()) return false;
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            out = std::move(arr);
            return true;
        }
        for (;;) {
            // A null is appended and then filled in place. The reference holds during the call,
            // because deeper levels do not append to this list.
            items.emplace_back();
            if (!Value(items.back(), depth + 1) || !Skip() || p_ == end_) return false;
            if (*p_ == ',') {
                ++p_;
                if (!Skip()) return false;
                continue;
            }
            if (*p_ != ']') return false;
            ++p_;
            out = std::move(arr);
            return true;
        }
    }

    bool String(std::string& s) {
        ++p_;
        // Start of the plain characters not copied yet. They go over in one append at an escape or
        // at the closing quote: ab\ncd is copied as "ab", a line feed, then "cd".
        const char* run = p_;
        for (;;) {
            if (p_ == end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                s.append(run, p_);
                ++p_;
                return true;
            }
            // Raw control characters are not valid in a JSON text, and bytes from 0x80 up would
            // need their UTF-8 checked.
            if (c < 0x20 || c >= 0x80) return false;
            if (c != '\\') {
                ++p_;
                continue;
            }
            s.append(run, p_);
            if (end_ - p_ < 2) return false;
            char e;
            switch (p_[1]) {
            case '"': e = '"'; break;
            case '\\': e = '\\'; break;
            case '/': e = '/'; break;
            case 'b': e = '\b'; break;
            case 'f': e = '\f'; break;
            case 'n': e = '\n'; break;
            case 'r': e = '\r'; break;
            case 't': e = '\t'; break;
            default: return false;
            }
            s.push_back(e);
            p_ += 2;
            run = p_;
        }
    }

    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    // The library's kinds: a whole number without a sign is unsigned, with one signed, and one
    // too large for either, or with a fraction or an exponent, a double.
    bool Number(json& out) {
        // First walks the number by the JSON grammar, then converts what lies between start and q.
        const char* start = p_;
        const char* q = p_;
        const bool negative = q != end_ && *q == '-';
        if (negative) ++q;
        if (q == end_ || !Digit(*q)) return false;
        // Nothing may follow a leading zero but a point or an exponent: 012 ends after the 0, and
        // the caller declines on the 1.
        if (*q == '0') ++q;
        else while (q != end_ && Digit(*q)) ++q;
        bool whole = true;
        if (q != end_ && *q == '.') {
            whole = false;
            ++q;
            if (q == end_ || !Digit(*q)) return false;
            while (q != end_ && Digit(*q)) ++q;
        }
        if (q != end_ && (*q == 'e' || *q == 'E')) {
            whole = false;
            ++q;
            if (q != end_ && (*q == '+' || *q == '-')) ++q;
            if (q == end_ || !Digit(*q)) return false;
            while (q != end_ && Digit(*q)) ++q;
        }
        p_ = q;
        if (whole) {
            if (negative) {
                int64_t v;
                // Fails past 64 bits, as for -9223372036854775809, which then goes on to be read
                // as a double.
                if (auto r = std::from_chars(start, q, v); r.ec == std::errc() && r.ptr == q) return out = v, true;
            } else {
                uint64_t v;
                if (auto r = std::from_chars(start, q, v); r.ec == std::errc() && r.ptr == q) return out = v, true;
            }
        }
        // Short gets the digits without the sign and puts it back afterwards, so -0.0 keeps its
        // minus.
        if (Short(negative ? start + 1 : start, q, negative, out)) return true;
        // strtod, as the library reads: floating-point from_chars is missing from the browser
        // build's standard library. It wants a terminated copy and a '.' for the decimal point.
        char text[64];
        const auto length = static_cast<size_t>(q - start);
        // Up to 63 characters fit beside the closing zero; a longer number is declined.
        if (length >= sizeof text || *std::localeconv()->decimal_point != '.') return false;
        std::memcpy(text, start, length);
        text[length] = '\0';
        char* stop = nullptr;
        const double d = std::strtod(text, &stop);
        // Out of a double's range either way: the checking reader decides what that is.
        if (stop != text + length || !std::isfinite(d) || (d == 0 && !Zero(start, q))) return false;
        out = d;
        return true;
    }

    // A fraction of at most 15 digits in all and no exponent: the digits as a whole number and a
    // power of ten are both exact doubles, so one division rounds as reading the text does.
    static bool Short(const char* a, const char* b, bool negative, json& out) {
        static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        uint64_t digits = 0;
        int count = 0, fraction = -1;
        for (const char* c = a; c != b; ++c) {
            if (*c == '.') {
                fraction = 0;
                continue;
            }
            if (*c < '0' || *c > '9') return false;
            // Leading zeros count too: 0.001 has four digits. At most 15 digits keep the whole
            // number below 2^53, where doubles are exact.
            if (++count > 15) return false;
            digits = digits * 10 + static_cast<uint64_t>(*c - '0');
            if (fraction >= 0) ++fraction;
        }
        if (fraction < 0) return false;
        // 12.34 gives digits 1234 and fraction 2, so 1234 / 100.
        const double d = static_cast<double>(digits) / kTens[fraction];
        out = negative ? -d : d;
        return true;
    }

    // Whether the digits of a number are all zero, so that a zero read is not an underflow.
    static bool Zero(const char* a, const char* b) {
        // Stops at the exponent, whose digits do not matter: 0e5 is a true zero, while 1e-400 has
        // a 1 in front and is an underflow.
        for (; a != b && *a != 'e' && *a != 'E'; ++a)
            if (*a >= '1' && *a <= '9') return false;
        return true;
    }

    const char* p_;
    const char* end_;
    size_t maxDepth_;
};

}  // namespace

bool PlainJsonReader::Read(std::string_view text, size_t maxDepth, json& out) {
    // Built apart from `out`, which a declined text must leave as it was.
    json doc;
    if (!Reader(text, maxDepth).Document(doc)) return false;
    out = std::move(doc);
    return true;
}

}  // namespace platform
