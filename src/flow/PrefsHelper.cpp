/*
 * Maps typed reads and writes onto the string and integer calls of the platform's settings store.
 * Nothing is cached here, so each read asks the store again.
 */
#include "flow/PrefsHelper.h"

#include <charconv>

#include "platform/services/Services.h"
#include "platform/services/Settings.h"

namespace flow {

namespace {
platform::Settings& Store() { return platform::Services::settings(); }
}  // namespace

bool PrefsHelper::HasKey(const std::string& key) { return Store().HasKey(key); }

void PrefsHelper::SetString(const std::string& key, const std::string& value) { Store().SetString(key, value); }

void PrefsHelper::SetBool(const std::string& key, bool value) { Store().SetInt(key, value ? 1 : 0); }

void PrefsHelper::SetInt(const std::string& key, int32_t value) { Store().SetInt(key, value); }

// Kept as text because an int64 may not fit the integer entry that SetInt uses for 32-bit values.
void PrefsHelper::SetLong(const std::string& key, int64_t value) { Store().SetString(key, std::to_string(value)); }

std::string PrefsHelper::GetString(const std::string& key, const std::string& defaultValue) {
    return Store().HasKey(key) ? Store().GetString(key) : defaultValue;
}

bool PrefsHelper::GetBool(const std::string& key, bool defaultValue) {
    return Store().HasKey(key) ? Store().GetInt(key) == 1 : defaultValue;
}

int32_t PrefsHelper::GetInt(const std::string& key, int32_t defaultValue) {
    return Store().HasKey(key) ? Store().GetInt(key) : defaultValue;
}

int64_t PrefsHelper::GetLong(const std::string& key, int64_t defaultValue) {
    if (!Store().HasKey(key)) return defaultValue;
    const std::string text = Store().GetString(key);
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Parsing must use up the whole text: "12abc" yields 12 but stops at the "a", so the answer is
    // 0. The default is not used here, because the key exists.
    if (ec != std::errc{} || ptr != end) return 0;
    return value;
}

void PrefsHelper::DeleteKey(const std::string& key) { Store().DeleteKey(key); }

}  // namespace flow
