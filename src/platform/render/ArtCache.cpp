/*
 * Keeps finished pixels on disk between runs, with a folder name and a queue shared under one
 * lock. Keep only queues a copy; WritePending takes the whole queue, writes each piece through
 * WriteOne and then lets Trim cut the folder down. Read goes straight to the disk, so a piece
 * still in the queue is not found by it. An empty folder name means the cache is off, which is
 * also how a failed write ends.
 */
#include "platform/render/ArtCache.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

// A file: this header, then width * height RGBA pixels, row 0 first.
struct Header {
    char magic[8];
    uint64_t key;
    uint32_t width, height;
    uint64_t checksum;  // of the pixels
};
// The header is written and read as raw memory, so its layout is the file format. The fields add
// up to 8 + 8 + 4 + 4 + 8 = 32 bytes, which leaves no room for padding.
static_assert(sizeof(Header) == 32);
constexpr char kMagic[8] = {'B', 'T', 'A', 'R', 'T', '0', '1', '\n'};
// Bounds what Read allocates before the pixels are checked: 8192 * 8192 * 4 bytes is 256 MiB.
constexpr uint32_t kLargestSide = 8192;

// The lock guards every other field here. Code that touches the disk copies what it needs first
// and lets go of the lock.
struct State {
    std::mutex lock;
    std::string folder;
    std::vector<std::pair<uint64_t, CpuTexture>> pending;
    unsigned written = 0;  // names the temporary files of this process apart
};
State& Shared() {
    static State s;
    return s;
}

std::string Folder() {
    State& s = Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.folder;
}

std::string FileIn(const std::string& folder, uint64_t key) {
    char name[32];
    // Sixteen digits with leading zeros give names of equal length: key 255 becomes
    // 00000000000000ff.art.
    std::snprintf(name, sizeof name, "%016llx.art", static_cast<unsigned long long>(key));
    return (fs::path(folder) / name).string();
}

// Written whole under a name of its own, then renamed: another run reading at the same time
// sees the old file or the new one, never half of one.
bool WriteOne(const std::string& folder, uint64_t key, const CpuTexture& t, unsigned serial) {
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.key = key;
    h.width = static_cast<uint32_t>(t.width);
    h.height = static_cast<uint32_t>(t.height);
    h.checksum = ArtCache::Hash(t.rgba.data(), t.rgba.size());
    const std::string file = FileIn(folder, key);
    // Process id and serial together keep two writers of the same key, in this process or another,
    // out of each other's part file.
    const std::string part = file + "." + std::to_string(::getpid()) + "-" + std::to_string(serial) + ".part";
    std::FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(&h, sizeof h, 1, f) == 1 && std::fwrite(t.rgba.data(), 1, t.rgba.size(), f) == t.rgba.size();
    // fclose comes first in the expression so that the file is closed even after a failed write.
    // Its result counts too, since buffered bytes may only reach the disk here.
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(part, file, ec);
    if (!ok || ec) {
        fs::remove(part, ec);
        return false;
    }
    return true;
}

// Removes the oldest art files until those left fit in `limit` bytes.
void Trim(const std::string& folder, uintmax_t limit) {
    struct Entry {
        fs::file_time_type when;
        uintmax_t size;
        fs::path path;
    };
    std::vector<Entry> files;
    uintmax_t total = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        // Part files end in .part, so another run's unfinished write is neither counted nor
        // removed.
        if (e.path().extension() != ".art") continue;
        std::error_code fec;
        const uintmax_t size = e.file_size(fec);
        const auto when = e.last_write_time(fec);
        if (fec) continue;
        files.push_back({when, size, e.path()});
        total += size;
    }
    if (total <= limit) return;
    std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) { return a.when < b.when; });
    for (const Entry& f : files) {
        if (total <= limit) break;
        // The size is taken off only when the file was really removed; otherwise the loop goes on
        // to newer files to make the room.
        if (fs::remove(f.path, ec)) total -= f.size;
    }
}

}  // namespace

void ArtCache::Use(const std::string& folder) {
    State& s = Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    s.folder = folder;
    s.pending.clear();
}

bool ArtCache::on() { return !Folder().empty(); }

std::string ArtCache::DefaultFolder() {
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return (fs::path(x) / "badgetrail" / "art").string();
    if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".cache" / "badgetrail" / "art").string();
    return {};
}

std::string ArtCache::FileFor(uint64_t key) { return FileIn(Folder(), key); }

uint64_t ArtCache::Hash(const void* data, size_t size, uint64_t seed) {
    // Eight bytes a step, each step mixed: quick enough to check a texture as it is read.
    const auto* p = static_cast<const unsigned char*>(data);
    // The size is part of the start value because the tail is padded with zeros: three bytes and
    // the same three followed by a zero byte give equal tails but start from 3 and 4.
    uint64_t h = seed ^ (0x9e3779b97f4a7c15ull + size);
    auto mix = [](uint64_t x) {
        x ^= x >> 31;
        x *= 0xbf58476d1ce4e5b9ull;
        x ^= x >> 29;
        return x;
    };
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ mix(w)) * 0x94d049bb133111ebull;
    }
    uint64_t tail = 0;
    // The last 0 to 7 bytes, lowest first. Of 11 bytes, 8 go through the loop above and 3 land
    // here at shifts 0, 8 and 16.
    for (size_t k = 0; i + k < size; ++k) tail |= static_cast<uint64_t>(p[i + k]) << (8 * k);
    h = (h ^ mix(tail ^ 0xff)) * 0x94d049bb133111ebull;
    return mix(h ^ (h >> 32));
}

bool ArtCache::Read(uint64_t key, int width, int height, CpuTexture& out) {
    const std::string folder = Folder();
    if (folder.empty()) return false;
    std::FILE* f = std::fopen(FileIn(folder, key).c_str(), "rb");
    if (!f) return false;
    Header h{};
    // The size is compared with the caller's before any pixel memory is reserved, so a damaged
    // header cannot choose the amount.
    bool ok = std::fread(&h, sizeof h, 1, f) == 1 && std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.key == key &&
              width > 0 && height > 0 && h.width == static_cast<uint32_t>(width) &&
              h.height == static_cast<uint32_t>(height) && h.width <= kLargestSide && h.height <= kLargestSide;
    std::vector<uint8_t> px;
    if (ok) {
        px.resize(static_cast<size_t>(h.width) * h.height * 4);
        char extra;
        // The read of one more byte has to fail: a file longer than its header says is refused
        // like a short one.
        ok = std::fread(px.data(), 1, px.size(), f) == px.size() && std::fread(&extra, 1, 1, f) == 0 &&
             Hash(px.data(), px.size()) == h.checksum;
    }
    std::fclose(f);
    if (!ok) return false;
    // `out` is first touched here, after every check has passed, so a failed read leaves the
    // caller's texture as it was.
    out.width = width;
    out.height = height;
    out.rgba = std::move(px);
    ++out.version;
    return true;
}

void ArtCache::Keep(uint64_t key, const CpuTexture& pixels) {
    State& s = Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    if (s.folder.empty() || pixels.rgba.empty()) return;
    // The same key may be queued twice. Both are written in order, and the later rename replaces
    // the earlier file.
    s.pending.emplace_back(key, pixels);
}

size_t ArtCache::pending() {
    State& s = Shared();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.pending.size();
}

int ArtCache::WritePending() {
    State& s = Shared();
    std::string folder;
    std::vector<std::pair<uint64_t, CpuTexture>> work;
    unsigned serial = 0;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        if (s.folder.empty() || s.pending.empty()) return 0;
        folder = s.folder;
        // Taking the queue by swap keeps the lock short: Keep and Read in other threads need not
        // wait for the disk writes below.
        work.swap(s.pending);
        serial = s.written;
        // Reserves a serial for each piece while the lock is held. With 5 used and 3 pieces
        // queued, this call takes 5, 6 and 7, and a call running beside it starts at 8.
        s.written += static_cast<unsigned>(work.size());
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    int written = 0;
    bool failed = static_cast<bool>(ec);
    for (auto& [key, t] : work) {
        // One failure ends the batch, and the pieces after it are dropped, as they have already
        // left the queue.
        if (failed) break;
        if (WriteOne(folder, key, t, serial++)) ++written;
        else failed = true;
    }
    if (written > 0) Trim(folder, kFolderLimit);
    if (failed) {
        // Nowhere to keep art: the run goes on making it, without trying the disk again.
        std::lock_guard<std::mutex> lock(s.lock);
        // Use may have named another folder during the writing; a failure in the old one must not
        // turn the new one off.
        if (s.folder == folder) {
            s.folder.clear();
            s.pending.clear();
        }
    }
    return written;
}

}  // namespace platform
