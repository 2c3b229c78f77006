#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace platform {

class Log;

// The persistent store of integers and texts by key. Every write replaces settings.json
// atomically, so a crash mid-write keeps the previous file whole.
class Settings {
public:
    using Value = std::variant<int32_t, std::string>;

    Settings() = default;  // in memory only
    // Replaces the values in memory with <folder>/settings.json (creating the folder); a missing
    // file is empty, a corrupt one is logged, moved to settings.json.corrupt-N and read as empty.
    void OpenFolder(const std::filesystem::path& folder, Log* log);

    bool HasKey(const std::string& key) const;
    // A key holding a text reads as 0; a key holding an integer reads as its decimal text.
    int32_t GetInt(const std::string& key, int32_t fallback = 0) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    std::optional<Value> Get(const std::string& key) const;
    void SetInt(const std::string& key, int32_t value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Holds back the saves of the writes made while it lives and saves them as one atomic
    // replace when it goes, so a crash never leaves some of the keys old and some new.
    class Batch {
    public:
        explicit Batch(Settings& s) : s_(s) { ++s_.batchDepth_; }
        ~Batch() {
            if (--s_.batchDepth_ == 0 && s_.batchDirty_) s_.Persist();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Settings& s_;
    };

    // Called after every write, saved or not, with the key and the new value (null when
    // deleted; DeleteAll reports an empty key). A failed save is logged; memory keeps the value.
    std::function<void(const std::string& key, const Value* value)> onWrite;
    // Called after each save that reached the file, for a platform whose files need flushing
    // to lasting storage (the browser's).
    std::function<void()> onSaved;
    const std::map<std::string, Value>& values() const { return values_; }
    const std::filesystem::path& file() const { return file_; }

private:
    void Persist();
    std::map<std::string, Value> values_;
    int batchDepth_ = 0;
    bool batchDirty_ = false;
    std::filesystem::path file_;
    Log* log_ = nullptr;
};

}  // namespace platform
