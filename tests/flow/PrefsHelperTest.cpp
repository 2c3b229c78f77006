/*
 * Checks how PrefsHelper maps bools, ints, longs and strings onto a store whose values are
 * integers or text. The tests write through the helper or straight into Settings, then read back
 * with a default that differs from the expected answer, so a default returned by mistake shows up.
 */
#include "flow/PrefsHelper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/services/Log.h"
#include "platform/services/Services.h"
#include "platform/services/Settings.h"

namespace flow {
namespace {

class Prefs : public ::testing::Test {
protected:
    void SetUp() override {
        log.SetEcho(false);
        platform::Services::Bind(&log, &settings, nullptr, nullptr, nullptr);
    }
    void TearDown() override { platform::Services::Unbind(); }

    platform::Log log;
    platform::Settings settings;
};

// Both defaults are tried for each stored number, proving that 2 and -1 read as false and do not
// fall back.
TEST_F(Prefs, ABoolIsTrueOnlyForOne) {
    struct Row {
        int32_t stored;
        bool expected;
    };
    for (Row row : {Row{1, true}, Row{0, false}, Row{2, false}, Row{-1, false}}) {
        settings.SetInt("b", row.stored);
        for (bool fallback : {false, true}) {
            EXPECT_EQ(PrefsHelper::GetBool("b", fallback), row.expected) << row.stored << " with default " << fallback;
        }
    }
    PrefsHelper::SetBool("t", true);
    PrefsHelper::SetBool("f", false);
    EXPECT_EQ(settings.Get("t"), platform::Settings::Value(1));
    EXPECT_EQ(settings.Get("f"), platform::Settings::Value(0));
}

// A default stands in only for an absent key, so a stored 0 or empty string wins over it.
TEST_F(Prefs, AStoredZeroIsNotMissing) {
    PrefsHelper::SetInt("n", 0);
    PrefsHelper::SetString("s", "");
    EXPECT_EQ(PrefsHelper::GetInt("n", 9), 0);
    EXPECT_FALSE(PrefsHelper::GetBool("n", true));
    EXPECT_EQ(PrefsHelper::GetString("s", "default"), "");
}

// Values such as 1 << 40 do not fit an int32_t, so the text must carry them unchanged up to both
// limits.
TEST_F(Prefs, LongsAreStoredAsDecimalText) {
    for (int64_t value : {int64_t{0}, int64_t{-5}, int64_t{1} << 40, std::numeric_limits<int64_t>::max(),
                          std::numeric_limits<int64_t>::min()}) {
        PrefsHelper::SetLong("l", value);
        EXPECT_EQ(settings.Get("l"), platform::Settings::Value(std::to_string(value)));
        EXPECT_EQ(PrefsHelper::GetString("l", "default"), std::to_string(value));
        EXPECT_EQ(PrefsHelper::GetLong("l", 77), value);
    }
}

// The whole text must parse, without spaces or a plus sign. One past either limit also gives 0,
// not the default 77.
TEST_F(Prefs, ATextThatIsNotADecimalLongReadsAsZero) {
    for (const char* text : {"", "abc", "12x", " 12", "12 ", "+12", "0x10", "1.5", "-", "9223372036854775808",
                             "-9223372036854775809", "99999999999999999999999"}) {
        PrefsHelper::SetString("l", text);
        EXPECT_EQ(PrefsHelper::GetLong("l", 77), 0) << '"' << text << '"';
    }
}

// Integers convert to text and long, but text "1" read as an int gives 0, and so false as a bool.
TEST_F(Prefs, ValuesOfTheOtherStoreType) {
    PrefsHelper::SetInt("i", 42);
    PrefsHelper::SetString("s", "1");
    EXPECT_EQ(PrefsHelper::GetLong("i", 77), 42);
    EXPECT_EQ(PrefsHelper::GetString("i", "default"), "42");
    EXPECT_EQ(PrefsHelper::GetInt("s", 9), 0);
    EXPECT_FALSE(PrefsHelper::GetBool("s", true));
}

TEST_F(Prefs, AfterDeleteKeyEveryGetterAnswersItsDefault) {
    PrefsHelper::SetInt("k", 1);
    ASSERT_TRUE(PrefsHelper::HasKey("k"));
    PrefsHelper::DeleteKey("k");
    EXPECT_FALSE(PrefsHelper::HasKey("k"));
    EXPECT_EQ(PrefsHelper::GetString("k", "default"), "default");
    EXPECT_TRUE(PrefsHelper::GetBool("k", true));
    EXPECT_EQ(PrefsHelper::GetInt("k", 9), 9);
    EXPECT_EQ(PrefsHelper::GetLong("k", -77), -77);
}

}  // namespace
}  // namespace flow
