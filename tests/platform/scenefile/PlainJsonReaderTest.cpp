/*
 * Checks a quick JSON reader against nlohmann::json, which serves as the reference for what a
 * document means. Texts the reader accepts are parsed a second time through Library, and Same
 * walks both results together, stopping at the first difference with its path. Texts it should
 * decline must return false and leave the caller's value alone. The last test runs the same
 * comparison over the JSON files below the assets directory and bounds how many may be declined.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/scenefile/PlainJsonReader.h"
#include "platform/services/TextFile.h"

using namespace platform;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The same document: same kinds (unsigned, signed, double), same bits, same keys in order.
::testing::AssertionResult Same(const json& a, const json& b, const std::string& at = "$") {
    // The kind is compared first because the library's == converts between number kinds: an
    // unsigned 1 equals a double 1.0 there, so a reader that chose the wrong kind would pass the
    // final comparison.
    if (a.type() != b.type()) return ::testing::AssertionFailure() << at << ": " << a.type_name() << " vs " << b.type_name();
    if (a.is_object()) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": sizes differ";
        // One loop condition serves both iterators because the sizes already match. The library's
        // default object sorts its keys, so {"zebra", "apple", "Mango"} is walked as Mango, apple,
        // zebra whatever the order in the text.
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            if (i.key() != j.key()) return ::testing::AssertionFailure() << at << ": key " << i.key() << " vs " << j.key();
            if (auto r = Same(*i, *j, at + "." + i.key()); !r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": sizes differ";
        for (size_t i = 0; i < a.size(); ++i)
            if (auto r = Same(a[i], b[i], at + "[" + std::to_string(i) + "]"); !r) return r;
        return ::testing::AssertionSuccess();
    }
    if (a.is_number_float()) {
        double x = a.get<double>(), y = b.get<double>();
        // Bits are compared since == calls -0.0 and 0.0 equal and would hide a lost sign.
        if (std::memcmp(&x, &y, sizeof x) != 0) return ::testing::AssertionFailure() << at << ": " << x << " vs " << y;
        return ::testing::AssertionSuccess();
    }
    if (a != b) return ::testing::AssertionFailure() << at << ": " << a.dump() << " vs " << b.dump();
    return ::testing::AssertionSuccess();
}

// Exceptions stay on, so a text the library refuses throws and fails the test instead of giving a
// discarded value.
json Library(const std::string& text) { return json::parse(text, nullptr, true, /*ignore_comments=*/true); }

}  // namespace

// Whatever the quick reader takes, it reads as the library does.
TEST(PlainJsonReader, ReadsWhatItTakesAsTheLibraryDoes) {
    // The second text sits on the integer limits: 18446744073709551615 is still unsigned, one more
    // becomes a double, and -9223372036854775809 likewise falls out of the signed range into a
    // double.
    const char* cases[] = {
        R"({"a": 1, "b": -2, "c": 2.5, "d": -0, "e": 0.1, "f": 1e3, "g": -1.5E-7, "h": 123456789012345678})",
        R"([18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809])",
        R"([0.30000000000000004, 3.4028234663852886e38, 4.9406564584124654e-324, 2.2250738585072014e-308])",
        R"([0.1234567890123, -123.456789012345, 1234567890.12345, 0.0000000000001, 99999999999999.9, 0.7, -0.0])",
        R"([1234567890.123456, 0.12345678901234567, 9007199254740993.5, 0.1e1, 12.5E-1])",
        R"({"s": "tab\there \"quoted\" back\\slash \/ \b\f\n\r", "empty": "", "t": true, "f": false, "n": null})",
        "// a comment first\n{\"x\": [1, /* inside */ 2], /* between */ \"y\": {}} // and last",
        "/* only block */[[], {}, [[[]]], {\"k\": {\"k\": {}}}]\r\n\t ",
        "\"just text\"", "42", "  -0.0  ",
        R"({"zebra": 1, "apple": 2, "Mango": 3})",
    };
    for (const char* text : cases) {
        json quick;
        ASSERT_TRUE(PlainJsonReader::Read(text, 64, quick)) << text;
        EXPECT_TRUE(Same(quick, Library(text))) << text;
    }
}

// Declined: everything the library refuses, what it reads another way, and what the checks
// after it refuse (a key twice, nesting too deep). The document given is left as it was.
TEST(PlainJsonReader, DeclinesAllElse) {
    const char* cases[] = {
        "", "   ", "// nothing", "{", "[1,]", "{\"a\":1,}", "[1 2]", "{\"a\" 1}", "{a: 1}", "01", "1.", ".5", "+1",
        "-", "1e", "1e+", "tru", "nul", "[1] x", "{} {}", "/x", "[1] /", "/* open", "\"open", "\"a\nb\"", "\"\\x\"",
        "\"\\u0041\"", "\"caf\xc3\xa9\"", "\xef\xbb\xbf{}", "1e400", "-1e400", "1e-400", "{\"a\": 1, \"a\": 2}",
        "[[[[1]]]]",
    };
    for (const char* text : cases) {
        // A fresh marker for each text, so a partial result left by a declined read shows up in
        // the check below.
        json keep = "untouched";
        EXPECT_FALSE(PlainJsonReader::Read(text, 3, keep)) << text;
        EXPECT_EQ(keep, "untouched") << text;
    }
    json ok;
    // The limit itself is allowed: three nested arrays pass with 3, while the four in the list
    // above do not. Even an empty object counts as one level, so 0 declines it.
    EXPECT_TRUE(PlainJsonReader::Read("[[[1]]]", 3, ok));
    EXPECT_FALSE(PlainJsonReader::Read("{}", 0, ok));
}

// Every shipped file the quick reader takes gives the library's document; nearly all are taken.
TEST(PlainJsonReader, ShippedFilesReadAsTheLibraryReadsThem) {
    size_t files = 0, taken = 0;
    for (const auto& e : fs::recursive_directory_iterator(BADGETRAIL_ASSETS)) {
        if (e.path().extension() != ".json") continue;
        std::string text;
        ASSERT_TRUE(ReadTextFile(e.path(), text)) << e.path();
        ++files;
        json quick;
        // Declining a shipped file is no failure in itself; it only leaves the file out of the
        // taken count.
        if (!PlainJsonReader::Read(text, 64, quick)) continue;
        ++taken;
        EXPECT_TRUE(Same(quick, Library(text))) << e.path();
    }
    // Without a floor on the number of files, a wrong or nearly empty directory would pass with
    // nothing compared.
    EXPECT_GT(files, 50u);
    // At most two files may be declined: with 60 found, 58 must be taken. The 2 is added to the
    // left side because these are unsigned counts and a subtraction could wrap.
    EXPECT_GE(taken + 2, files);
}
