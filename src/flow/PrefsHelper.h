#pragma once
#include <cstdint>
#include <string>

namespace flow {

// Typed reading and writing of the settings store. A default is answered only for a missing
// key, never for a value stored under the other type. Booleans are stored as 1 and 0 and read
// as true only for 1; 64-bit integers are stored as decimal text.
class PrefsHelper final {
public:
    PrefsHelper() = delete;

    static bool HasKey(const std::string& key);
    static void SetString(const std::string& key, const std::string& value);
    static void SetBool(const std::string& key, bool value);
    static void SetInt(const std::string& key, int32_t value);
    static void SetLong(const std::string& key, int64_t value);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    static bool GetBool(const std::string& key, bool defaultValue);
    static int32_t GetInt(const std::string& key, int32_t defaultValue);
    // A present key whose text is not a whole decimal int64 (empty, junk, a sign other than a
    // leading '-', out of range) answers 0. A key holding an integer answers that integer.
    static int64_t GetLong(const std::string& key, int64_t defaultValue);
    static void DeleteKey(const std::string& key);
};

}  // namespace flow
