/*
 * Holds settings in a map and mirrors the whole map to one JSON file. OpenFolder parses the file
 * into a separate map, which becomes current only if every value is acceptable; otherwise the file
 * is renamed aside. Each change goes to the map first, then to Persist, then to onWrite. Persist
 * writes and syncs a temporary file and renames it over the old one, or only marks the map dirty
 * while a Batch is open. Failures come back as texts and end as log lines.
 */
#include "platform/services/Settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/services/Log.h"

namespace platform {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

void Report(Log* log, const std::string& line) {
    if (log) log->Error(line);
}

std::string ErrnoText(int err) { return std::strerror(err); }

// Missing is kept apart from Failed because an absent file is a normal first run, while one that
// exists but cannot be read is set aside and reported.
enum class ReadResult { Missing, Read, Failed };

ReadResult ReadAll(const fs::path& file, std::string& text, std::string& problem) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        int err = errno;
        if (err == ENOENT) return ReadResult::Missing;
        problem = "cannot open it: " + ErrnoText(err);
        return ReadResult::Failed;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    // Copied before fclose, which may set errno itself. fread returns 0 both at the end and on an
    // error, so ferror decides which it was.
    int err = errno;
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        problem = "cannot read it: " + ErrnoText(err);
        return ReadResult::Failed;
    }
    return ReadResult::Read;
}

bool Parse(const std::string& text, std::map<std::string, Settings::Value>& out, std::string& problem) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        problem = std::string("it is not valid JSON: ") + e.what();
        return false;
    }
    if (!doc.is_object()) {
        problem = std::string("it holds a JSON ") + doc.type_name() + ", not an object";
        return false;
    }
    for (auto& [key, v] : doc.items()) {
        if (v.is_string()) {
            out[key] = v.get<std::string>();
            continue;
        }
        bool fits = false;
        // Tested first because is_number_integer is also true for unsigned numbers:
        // 18446744073709551615 read as int64_t would become -1 and pass. 2147483647 fits,
        // 2147483648 does not; fractions, booleans, null and nested values leave fits false.
        if (v.is_number_unsigned()) {
            fits = v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
        } else if (v.is_number_integer()) {
            int64_t i = v.get<int64_t>();
            fits = i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max();
        }
        if (!fits) {
            problem = "the value of \"" + key + "\" is " + v.dump() + ", neither a 32-bit integer nor a text";
            return false;
        }
        out[key] = static_cast<int32_t>(v.get<int64_t>());
    }
    return true;
}

// Moves a bad file to the first free settings.json.corrupt-N, so an older backup survives.
bool SetAside(const fs::path& file, fs::path& backup, std::string& problem) {
    for (int n = 1; n < 100000; ++n) {
        backup = file;
        backup += ".corrupt-" + std::to_string(n);
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link also counts as a taken name;
        // rename would otherwise replace it.
        auto st = fs::symlink_status(backup, ec);
        if (fs::exists(st)) continue;
        if (std::rename(file.c_str(), backup.c_str()) != 0) {
            problem = "cannot rename it to " + backup.string() + ": " + ErrnoText(errno);
            return false;
        }
        return true;
    }
    problem = "no free name for a backup";
    return false;
}

// Empty on success, otherwise what went wrong; `replaced` tells whether the new file is in place.
// The destination is only ever replaced by a complete, synced file, so a failure at any step
// before the rename leaves the previous one whole.
std::string WriteAtomically(const fs::path& file, const std::string& text, bool& replaced) {
    replaced = false;
    static std::atomic<unsigned> counter{0};
    fs::path tmp;
    std::FILE* f = nullptr;
    // Exclusive creation: never write into something that is already there.
    for (int attempt = 0; attempt < 16 && !f; ++attempt) {
        // The process id keeps the names of different processes apart, the counter those of one
        // process. A name already taken gives EEXIST and the next number is tried; other errors
        // end the save at once.
        tmp = file;
        tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        f = std::fopen(tmp.c_str(), "wbx");
        if (!f && errno != EEXIST) return "cannot create " + tmp.string() + ": " + ErrnoText(errno);
    }
    if (!f) return "cannot create a temporary file beside it";

    auto fail = [&](const std::string& what) {
        // Saved first, since fclose and unlink may overwrite errno before the message is built.
        int err = errno;
        if (f) std::fclose(f);
        ::unlink(tmp.c_str());
        return what + " " + tmp.string() + ": " + ErrnoText(err);
    };
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) return fail("cannot write");
    // fflush hands the stream's buffer to the kernel and fsync sends the kernel's copy to the
    // disk; without the flush, fsync would miss bytes still buffered here.
    if (std::fflush(f) != 0) return fail("cannot write");
    if (::fsync(::fileno(f)) != 0) return fail("cannot sync");
    int closed = std::fclose(f);
    // fclose ends the stream even when it reports an error, so fail must not close it again.
    f = nullptr;
    if (closed != 0) return fail("cannot close");
    if (std::rename(tmp.c_str(), file.c_str()) != 0) return fail("cannot rename over " + file.string() + " from");
    // From here on an error return means the new file is in place but may not be durable; Persist
    // words its report by this flag.
    replaced = true;

    // Without this the rename itself may not survive a power cut.
    fs::path dir = file.parent_path();
    // A bare file name has an empty parent path, which open would reject.
    if (dir.empty()) dir = ".";
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return "cannot open the folder to sync it: " + ErrnoText(errno);
    int synced = ::fsync(fd);
    int err = errno;
    ::close(fd);
    if (synced != 0) return "cannot sync the folder: " + ErrnoText(err);
    return {};
}

}  // namespace

void Settings::OpenFolder(const fs::path& folder, Log* log) {
    log_ = log;
    // Set before anything can fail, so later writes still try to save here even if the folder
    // cannot be created now.
    file_ = folder / "settings.json";
    values_.clear();

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        Report(log_, "settings: cannot create the folder " + folder.string() + ": " + ec.message());
        return;
    }

    // Temporary files of saves that a killed process never finished; the file itself is whole.
    const std::string stale = file_.filename().string() + ".tmp-";
    // A prefix test: settings.json.tmp-12-0 goes, settings.json.corrupt-1 stays.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().rfind(stale, 0) == 0) fs::remove(entry.path(), ec);

    std::string text, problem;
    ReadResult read = ReadAll(file_, text, problem);
    if (read == ReadResult::Missing) return;  // a first run
    // Parse may store some keys before it meets a bad one: {"a":1,"b":2.5} fails at b with a
    // already in. A separate map keeps such halves out of values_.
    std::map<std::string, Value> loaded;
    if (read == ReadResult::Read && Parse(text, loaded, problem)) {
        values_ = std::move(loaded);
        return;
    }

    fs::path backup;
    std::string asideProblem;
    if (SetAside(file_, backup, asideProblem)) {
        Report(log_, "settings: " + file_.string() + " is unusable (" + problem + "); moved it to " + backup.string() +
                         " and starting with empty settings");
    } else {
        Report(log_, "settings: " + file_.string() + " is unusable (" + problem + ") and could not be set aside (" +
                         asideProblem + "); starting with empty settings");
    }
}

bool Settings::HasKey(const std::string& key) const { return values_.count(key) != 0; }

int32_t Settings::GetInt(const std::string& key, int32_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* i = std::get_if<int32_t>(&it->second)) return *i;
    // The key exists, so the fallback does not apply, and the text is not parsed: "12" also gives
    // 0.
    return 0;
}

std::string Settings::GetString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* i = std::get_if<int32_t>(&it->second)) return std::to_string(*i);
    return std::get<std::string>(it->second);
}

std::optional<Settings::Value> Settings::Get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void Settings::SetInt(const std::string& key, int32_t value) {
    Value& stored = values_[key] = value;
    Persist();
    if (onWrite) onWrite(key, &stored);
}

void Settings::SetString(const std::string& key, const std::string& value) {
    Value& stored = values_[key] = value;
    Persist();
    if (onWrite) onWrite(key, &stored);
}

void Settings::DeleteKey(const std::string& key) {
    values_.erase(key);
    Persist();
    if (onWrite) onWrite(key, nullptr);
}

void Settings::DeleteAll() {
    values_.clear();
    Persist();
    if (onWrite) onWrite("", nullptr);
}

void Settings::Persist() {
    if (file_.empty()) return;
    if (batchDepth_ > 0) {
        batchDirty_ = true;
        return;
    }
    // Cleared before the attempt: a Batch does not repeat a failed save, but the next change
    // writes the whole map again.
    batchDirty_ = false;
    json doc = json::object();
    for (const auto& [key, value] : values_) {
        std::visit([&, &k = key](const auto& v) { doc[k] = v; }, value);
    }
    // A text that is not UTF-8 is saved with replacement characters rather than losing the whole save.
    std::string text = doc.dump(2, ' ', false, json::error_handler_t::replace);
    text += '\n';
    bool replaced = false;
    std::string problem = WriteAtomically(file_, text, replaced);
    if (replaced && onSaved) onSaved();
    if (problem.empty()) return;
    if (replaced) {
        Report(log_, "settings: saved " + file_.string() + " but it may not survive a power cut (" + problem + ")");
    } else {
        Report(log_, "settings: could not save " + file_.string() + " (" + problem + "); the previous file is kept");
    }
}

}  // namespace platform
