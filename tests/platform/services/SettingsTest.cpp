/*
 * Checks the settings store in memory and on disk: typed values, loading, saving, batches, the two
 * hooks and what is left after each kind of failure. Most tests open a store on a folder of their
 * own, change it and then read settings.json directly or through a second store, so that memory
 * cannot hide a save that went missing. Damaged files and failing saves run as parameterized cases
 * on the same folder fixture. The last test kills a writing process again and again to show that a
 * save is replaced as a whole.
 */
#include "platform/services/Settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "platform/services/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Opened in binary so that contents compare byte for byte. A file that is missing reads as an
// empty string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any earlier contents. The folder must exist already, since a stream does not create it;
// the file is closed on return, so the next statement can read it.
void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// Sorted because a directory is listed in no fixed order, which lets tests compare against a
// literal list. Subfolders are listed as well as files.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test a new temporary root. The save folder below it is only named, not created, so
// tests that need files there before opening have to create it first.
class SettingsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the real name over the six X's in place, so the string must be writable
        // and holds the created path afterwards.
        std::string pattern = (fs::temp_directory_path() / "bt-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        folder = root / "save";
        log.SetEcho(false);
    }
    void TearDown() override {
        // With an error code the removal does not throw when the file system refuses, so cleaning
        // up cannot fail a test.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path File() const { return folder / "settings.json"; }

    fs::path root, folder;
    // A member of the fixture, so it outlives the stores that test bodies make as locals and hand
    // its address to.
    Log log;
};

TEST(Settings, ValuesOfTheOtherTypeAndMissingKeys) {
    Settings s;
    s.SetInt("n", -42);
    s.SetString("t", "7");
    s.SetInt("zero", 0);

    EXPECT_EQ(s.GetInt("n", 9), -42);
    // A number read as text comes back in decimal, while the reverse, a text read as a number,
    // gives 0 even for "7".
    EXPECT_EQ(s.GetString("n", "x"), "-42");
    EXPECT_EQ(s.GetInt("t", 9), 0) << "a text never reads as its number, nor as the fallback";
    EXPECT_EQ(s.GetString("t", "x"), "7");
    EXPECT_EQ(s.GetInt("zero", 9), 0);
    EXPECT_EQ(s.GetInt("missing", 9), 9);
    EXPECT_EQ(s.GetString("missing", "x"), "x");
    // Get tells a missing key from a stored one, which the getters with a fallback cannot: 9 could
    // be either.
    EXPECT_FALSE(s.Get("missing").has_value());

    s.SetString("n", "now text");
    EXPECT_EQ(s.Get("n"), Settings::Value(std::string("now text"))) << "a write replaces the type too";
    s.DeleteKey("n");
    EXPECT_FALSE(s.HasKey("n"));
    s.DeleteAll();
    EXPECT_TRUE(s.values().empty());
    EXPECT_TRUE(s.file().empty()) << "without a folder nothing is saved";
}

TEST_F(SettingsFolder, ValuesSurviveReopeningWithTheirTypes) {
    // Quote, backslash, newline and tab have to be escaped in JSON, and the last two letters are
    // outside ASCII, so a slip in either writing or reading changes the text.
    const std::string awkward = "quote \" backslash \\ newline \n tab \t ü \u00e9";
    {
        Settings s;
        s.OpenFolder(folder, &log);
        EXPECT_TRUE(fs::is_directory(folder)) << "the folder is created";
        EXPECT_FALSE(fs::exists(File())) << "opening alone writes nothing";
        s.SetInt("max", std::numeric_limits<int32_t>::max());
        s.SetInt("min", std::numeric_limits<int32_t>::min());
        s.SetString("digits", "12");
        s.SetString("awkward", awkward);
        s.SetString("empty", "");
        // Set and deleted again while the folder is open: the key must be missing from the file
        // too, not just from memory.
        s.SetInt("gone", 3);
        s.DeleteKey("gone");
    }
    // A second store knows only what the first one left in the file.
    Settings again;
    LogCapture capture(log);
    again.OpenFolder(folder, &log);
    EXPECT_TRUE(capture.lines().empty()) << capture.Joined();
    std::map<std::string, Settings::Value> expected{
        {"max", std::numeric_limits<int32_t>::max()},
        {"min", std::numeric_limits<int32_t>::min()},
        {"digits", std::string("12")},
        {"awkward", awkward},
        {"empty", std::string()},
    };
    // Comparing the whole map checks types along with values: "12" held as a text is not equal to
    // the number 12, and an extra key would show too.
    EXPECT_EQ(again.values(), expected);

    // The file is plain JSON: numbers as numbers, texts as strings.
    auto doc = nlohmann::json::parse(ReadFile(File()));
    EXPECT_TRUE(doc["max"].is_number_integer());
    EXPECT_TRUE(doc["digits"].is_string());
    EXPECT_EQ(Names(folder), std::vector<std::string>{"settings.json"}) << "no temporary file is left behind";
}

TEST_F(SettingsFolder, OpeningReplacesWhatWasInMemory) {
    fs::create_directories(folder);
    WriteFile(File(), R"({"a": 1})");
    Settings s;
    // Set before opening and absent from the file. Loading does not merge, so this key is gone
    // afterwards.
    s.SetInt("before", 5);
    s.OpenFolder(folder, &log);
    EXPECT_EQ(s.values(), (std::map<std::string, Settings::Value>{{"a", 1}}));
}

TEST_F(SettingsFolder, DeleteAllLeavesAnEmptyObject) {
    Settings s;
    s.OpenFolder(folder, &log);
    s.SetInt("a", 1);
    s.DeleteAll();
    EXPECT_EQ(nlohmann::json::parse(ReadFile(File())), nlohmann::json::object());
}

// The hook reads the file itself, which proves the order: by the time it runs, both memory and
// disk hold the change. A null value stands for a deletion.
TEST_F(SettingsFolder, OnWriteComesAfterTheValueIsSaved) {
    Settings s;
    s.OpenFolder(folder, &log);
    std::vector<std::string> seen;
    s.onWrite = [&](const std::string& key, const Settings::Value* value) {
        auto onDisk = nlohmann::json::parse(ReadFile(File()));
        if (value) {
            EXPECT_EQ(s.Get(key), *value);
            EXPECT_TRUE(onDisk.contains(key)) << key;
            seen.push_back(key + "=" + s.GetString(key));
        } else {
            EXPECT_FALSE(onDisk.contains(key)) << key;
            seen.push_back(key + " deleted");
        }
    };
    s.SetInt("a", 1);
    s.SetString("b", "x");
    s.DeleteKey("a");
    s.DeleteAll();
    // DeleteAll reports one call with an empty key and no value, whatever the number of keys it
    // removed, hence the last entry with nothing before " deleted".
    EXPECT_EQ(seen, (std::vector<std::string>{"a=1", "b=x", "a deleted", " deleted"}));
}

struct CorruptCase {
    const char* name;
    std::string bytes;
};
// GoogleTest finds this by argument type and prints the case name in place of the raw bytes.
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

class SettingsCorruptFile : public SettingsFolder, public ::testing::WithParamInterface<CorruptCase> {};

// A file that cannot be used as settings is moved aside under a numbered name, with one log line
// giving both paths, and the store starts empty. The bytes are compared afterwards because the
// backup is the only copy left.
TEST_P(SettingsCorruptFile, IsLoggedKeptAsideAndReadAsEmpty) {
    fs::create_directories(folder);
    const std::string bytes = GetParam().bytes;
    WriteFile(File(), bytes);

    Settings s;
    {
        LogCapture capture(log);
        s.OpenFolder(folder, &log);
        ASSERT_EQ(capture.lines().size(), 1u) << capture.Joined();
        EXPECT_NE(capture.lines()[0].find(File().string()), std::string::npos) << capture.lines()[0];
        EXPECT_NE(capture.lines()[0].find("settings.json.corrupt-1"), std::string::npos) << capture.lines()[0];
    }
    EXPECT_TRUE(s.values().empty());
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_EQ(ReadFile(folder / "settings.json.corrupt-1"), bytes) << "the backup holds the original bytes";

    // The next write makes a new settings.json, and reopening it must not bring back anything from
    // the damaged one.
    s.SetInt("fresh", 1);
    Settings again;
    again.OpenFolder(folder, &log);
    EXPECT_EQ(again.values(), (std::map<std::string, Settings::Value>{{"fresh", 1}}));
}

// Covers text that is not JSON at all, JSON whose top level is not an object, and objects with a
// value that is neither a text nor a 32-bit integer. 2147483648 and -2147483649 lie one step
// outside the range. The garbage case passes its length, 4, since its first byte is zero and would
// otherwise end the string at once. The case names become part of the test names, so they use
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsCorruptFile,
    ::testing::Values(CorruptCase{"Empty", ""}, CorruptCase{"Truncated", R"({"a": 1, "b)"},
                      CorruptCase{"TrailingJunk", R"({"a": 1} x)"}, CorruptCase{"Array", "[1, 2]"},
                      CorruptCase{"Number", "7"}, CorruptCase{"Float", R"({"a": 1.5})"},
                      CorruptCase{"Bool", R"({"a": true})"}, CorruptCase{"Null", R"({"a": null})"},
                      CorruptCase{"Nested", R"({"a": {"b": 1}})"}, CorruptCase{"AboveInt32", R"({"a": 2147483648})"},
                      CorruptCase{"BelowInt32", R"({"a": -2147483649})"},
                      CorruptCase{"BinaryGarbage", std::string("\x00\xff\xfe{", 4)}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the two out-of-range cases above: the limits themselves belong to the range
// and load without a log line.
TEST_F(SettingsFolder, Int32LimitsInTheFileAreAccepted) {
    fs::create_directories(folder);
    WriteFile(File(), R"({"hi": 2147483647, "lo": -2147483648})");
    Settings s;
    LogCapture capture(log);
    s.OpenFolder(folder, &log);
    EXPECT_TRUE(capture.lines().empty()) << capture.Joined();
    EXPECT_EQ(s.GetInt("hi"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(s.GetInt("lo"), std::numeric_limits<int32_t>::min());
}

// The backup number goes up until a free name is found: corrupt-1 is taken, so the second file
// becomes corrupt-2.
TEST_F(SettingsFolder, AnOlderBackupIsNeverOverwritten) {
    fs::create_directories(folder);
    WriteFile(folder / "settings.json.corrupt-1", "first");
    WriteFile(File(), "second");
    Settings s;
    s.OpenFolder(folder, &log);
    EXPECT_EQ(ReadFile(folder / "settings.json.corrupt-1"), "first");
    EXPECT_EQ(ReadFile(folder / "settings.json.corrupt-2"), "second");
}

TEST_F(SettingsFolder, AnUnreadableFileIsSetAside) {
    // A directory in the file's place cannot be read, even by root.
    fs::create_directories(File());
    Settings s;
    LogCapture capture(log);
    s.OpenFolder(folder, &log);
    EXPECT_EQ(capture.lines().size(), 1u) << capture.Joined();
    EXPECT_TRUE(fs::is_directory(folder / "settings.json.corrupt-1"));
    // Saving works again only because the directory was moved away and its name is free for a
    // file.
    s.SetInt("a", 1);
    EXPECT_EQ(nlohmann::json::parse(ReadFile(File())), nlohmann::json({{"a", 1}}));
}

// Ways to make a save fail that hold even for root.
struct SaveFailure {
    const char* name;
    std::function<void(const fs::path& folder)> before;  // sets the trap just before the write
    std::function<void()> after;                        // undoes what must not outlive the write
    // False when the trap destroys the folder, which leaves no old file to compare and nowhere to
    // save again.
    bool folderRemains;
};
void PrintTo(const SaveFailure& c, std::ostream* os) { *os << c.name; }

// The process's file size limit makes the temporary file's write fail with EFBIG, as a full disk would.
rlimit savedLimit;
// Kept outside the cases because setting the trap and undoing it are two separate functions that
// must share the old limit and handler.
void (*savedHandler)(int) = nullptr;

class SettingsSaveFailure : public SettingsFolder, public ::testing::WithParamInterface<SaveFailure> {};

// A save that fails must cost nothing but the save: the old file stays whole, the new value stays
// in memory, and one line is logged.
TEST_P(SettingsSaveFailure, KeepsTheOldFileAndTheValueInMemory) {
    Settings s;
    s.OpenFolder(folder, &log);
    s.SetInt("kept", 1);
    const std::string before = ReadFile(File());

    std::vector<std::string> writes;
    s.onWrite = [&](const std::string& key, const Settings::Value*) { writes.push_back(key); };
    // Far larger than the 64 bytes the size limit case allows, so the write cannot fit however the
    // rest is laid out.
    const std::string big(4096, 'x');
    {
        LogCapture capture(log);
        GetParam().before(folder);
        s.SetString("new", big);
        // Undone before the assertion below, which leaves the test when it fails and would keep
        // the lowered limit for every later test in this process.
        GetParam().after();
        ASSERT_EQ(capture.lines().size(), 1u) << capture.Joined();
        EXPECT_NE(capture.lines()[0].find(File().string()), std::string::npos) << capture.lines()[0];
    }
    EXPECT_EQ(s.GetString("new"), big);
    EXPECT_EQ(writes, std::vector<std::string>{"new"}) << "a failed save is still reported as a write";

    if (GetParam().folderRemains) {
        EXPECT_EQ(ReadFile(File()), before) << "the previous file is whole";
        for (auto& name : Names(folder)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        // Once the trouble is gone the next write saves everything.
        s.SetInt("later", 2);
        // The text whose save failed was never written on its own. Finding it here shows that a
        // save writes all values, not just the key that changed.
        Settings again;
        again.OpenFolder(folder, &log);
        EXPECT_EQ(again.GetString("new"), big);
        EXPECT_EQ(again.GetInt("later"), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsSaveFailure,
    ::testing::Values(
        SaveFailure{"FileSizeLimit",
                    [](const fs::path&) {
                        // By default this signal ends the process. Ignored, the oversized write
                        // returns an error that the store can handle.
                        savedHandler = std::signal(SIGXFSZ, SIG_IGN);
                        getrlimit(RLIMIT_FSIZE, &savedLimit);
                        rlimit small = savedLimit;
                        // Only the soft limit is lowered. The hard one stays, so the process may
                        // raise the soft limit again without special rights.
                        small.rlim_cur = 64;
                        setrlimit(RLIMIT_FSIZE, &small);
                    },
                    [] {
                        // The limit goes back before the handler, so there is no moment when the
                        // low limit meets the default, fatal signal.
                        setrlimit(RLIMIT_FSIZE, &savedLimit);
                        std::signal(SIGXFSZ, savedHandler);
                    },
                    true},
        SaveFailure{"FolderRemoved", [](const fs::path& folder) { fs::remove_all(folder); }, [] {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The rename is the last step that can fail; by then the temporary file exists and must go.
TEST_F(SettingsFolder, ABlockedRenameLeavesNoTemporaryFile) {
    Settings s;
    s.OpenFolder(folder, &log);
    // Made after opening, or it would be set aside as unreadable. A file cannot be renamed onto a
    // directory, so the save gets as far as its last step and fails there.
    fs::create_directories(File() / "inside");
    LogCapture capture(log);
    s.SetInt("a", 1);
    EXPECT_EQ(capture.lines().size(), 1u) << capture.Joined();
    // The one name left is the directory itself, with its contents untouched.
    EXPECT_EQ(Names(folder), std::vector<std::string>{"settings.json"});
    EXPECT_TRUE(fs::exists(File() / "inside"));
}

TEST_F(SettingsFolder, ABatchIsSavedOnceWhenItEnds) {
    Settings s;
    s.OpenFolder(folder, &log);
    s.SetInt("a", 1);
    {
        // Writes change memory at once, but the save waits for the end of this scope. The file
        // therefore goes from a = 1 straight to a = 2 with b, and the state with a = 2 alone is
        // never on disk.
        Settings::Batch batch(s);
        s.SetInt("a", 2);
        s.SetString("b", "two");
        EXPECT_EQ(nlohmann::json::parse(ReadFile(File())), nlohmann::json({{"a", 1}})) << "nothing saved inside the batch";
        EXPECT_EQ(s.GetInt("a"), 2) << "memory has the new value at once";
    }
    EXPECT_EQ(nlohmann::json::parse(ReadFile(File())), nlohmann::json({{"a", 2}, {"b", "two"}}));
}

// The browser flushes its files to lasting storage on this hook: once per save that reached
// the file, with the file already holding the save, and never for a save that failed.
TEST_F(SettingsFolder, OnSavedFollowsEachSaveThatReachedTheFile) {
    Settings s;
    s.OpenFolder(folder, &log);
    std::vector<nlohmann::json> seen;
    // Each call records what the file holds at that moment, so the list shows both how often the
    // hook ran and that it ran after the save.
    s.onSaved = [&] { seen.push_back(nlohmann::json::parse(ReadFile(File()))); };
    s.SetInt("a", 1);
    s.DeleteKey("a");
    {
        Settings::Batch batch(s);
        s.SetInt("b", 2);
        s.SetString("c", "three");
        EXPECT_EQ(seen.size(), 2u) << "nothing saved inside a batch";
    }
    // One call for the set, one for the delete and one for the whole batch of two writes: 1 + 1 +
    // 1 = 3.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], nlohmann::json({{"a", 1}}));
    EXPECT_EQ(seen[1], nlohmann::json::object());
    EXPECT_EQ(seen[2], nlohmann::json({{"b", 2}, {"c", "three"}}));

    // Without its folder the next save fails, and the count must stay at 3.
    fs::remove_all(folder);
    {
        LogCapture capture(log);
        s.SetInt("lost", 1);
    }
    EXPECT_EQ(seen.size(), 3u) << "a failed save is not flushed";

    // A store that never opened a folder saves nothing, so the hook has nothing to report.
    Settings memoryOnly;
    int calls = 0;
    memoryOnly.onSaved = [&] { ++calls; };
    memoryOnly.SetInt("a", 1);
    EXPECT_EQ(calls, 0);
}

TEST_F(SettingsFolder, OpeningRemovesTemporaryFilesOfUnfinishedSaves) {
    fs::create_directories(folder);
    WriteFile(File(), R"({"a": 1})");
    // Stands for a save cut off halfway: its JSON is incomplete. Opening deletes it by its name,
    // while the unrelated notes.txt stays.
    WriteFile(folder / "settings.json.tmp-4242-0", R"({"a": )");
    WriteFile(folder / "notes.txt", "kept");
    Settings s;
    s.OpenFolder(folder, &log);
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"notes.txt", "settings.json"}));
    EXPECT_EQ(s.GetInt("a"), 1);
}

// A writer killed at any moment leaves the complete old or the complete new save, never a mix.
TEST_F(SettingsFolder, AKilledWriterLeavesOneWholeSave) {
    const std::vector<std::string> keys = {"playMusic", "playSound", "gemCount", "currentLevel", "gamesPlayed", "extraInstruc", "shownDouble"};
    // The fixed seed gives the same delays on every run, though where the child stands when it is
    // killed still varies.
    std::mt19937 random(7);
    int torn = 0, checked = 0;
    for (int round = 0; round < 300; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Settings s;
            s.OpenFolder(folder, nullptr);
            // The loop has no end, so the child never returns into the test framework; only the
            // kill stops it.
            for (int32_t v = 1;; ++v) {
                // The batch ends with each pass, so one save carries the same v in all seven keys.
                // Two different numbers in one file would mean a mix of two saves.
                Settings::Batch one(s);
                for (const auto& k : keys) s.SetInt(k, v);
            }
        }
        ::usleep(std::uniform_int_distribution<int>(0, 3000)(random));
        ::kill(child, SIGKILL);
        // Waiting makes sure the child is gone before the file is read and before the next round
        // starts another writer.
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child may be killed before its first save, in which case there is nothing to check
        // this round.
        if (!fs::exists(File())) continue;
        // With exceptions off, broken JSON comes back as a discarded value, so the failure can
        // print the round and the text.
        auto doc = nlohmann::json::parse(ReadFile(File()), nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << "round " << round << ": " << ReadFile(File());
        ++checked;
        for (const auto& k : keys)
            if (!doc.contains(k) || doc[k] != doc[keys[0]]) ++torn;
    }
    EXPECT_EQ(torn, 0);
    // Guards against passing on nothing: more than a third of the 300 rounds must have found a
    // file.
    EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace platform
