#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ui/CpuTexture.h"

namespace platform {

// Rasterised pictures and recipe textures kept on disk between runs, so that a window's first
// frame reads its art instead of making it. Each piece is one file named by its key: a hash of
// everything the pixels come from (the picture file's bytes, or a recipe's fields) and of the
// version of the code that makes them, so a changed drawing or rasteriser never gets old
// pixels. A file that is short, foreign or damaged is ignored, and the piece is made and kept
// again. Off until Use names a folder; pieces made while on are written by WritePending, off
// the path to the first frame. Safe from any thread.
class ArtCache {
public:
    // Turns the cache on in `folder` (made when first written), or off with an empty one.
    // Pieces kept but not written yet are dropped.
    static void Use(const std::string& folder);
    static bool on();
    // The user's cache folder for art: $XDG_CACHE_HOME/badgetrail/art or
    // ~/.cache/badgetrail/art; empty when neither is known.
    static std::string DefaultFolder();

    // Fills `out` from the file kept for `key`, of `width` by `height`, and moves its version on
    // so that it is uploaded again; false, with `out` untouched, when the cache is off or has no
    // whole, matching file of that size.
    static bool Read(uint64_t key, int width, int height, CpuTexture& out);
    // Copies `pixels` to be written under `key` by the next WritePending.
    static void Keep(uint64_t key, const CpuTexture& pixels);
    // Writes what Keep gathered; answers how many files were written. A folder that cannot be
    // made or written turns the cache off for the rest of the run. Pieces no longer drawn
    // (a drawing edited, the game updated) stay until the folder holds more than
    // kFolderLimit bytes: the oldest files then go.
    static int WritePending();
    static constexpr uintmax_t kFolderLimit = 64u << 20;
    static size_t pending();

    // A 64-bit hash of bytes, chained through `seed`; the same on every machine.
    static uint64_t Hash(const void* data, size_t size, uint64_t seed = 0);
    // The file a key is kept in, inside the folder in use.
    static std::string FileFor(uint64_t key);
};

}  // namespace platform
