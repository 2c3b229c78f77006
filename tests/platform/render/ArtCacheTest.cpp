#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/render/ArtCache.h"
#include "platform/render/Picture.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/TextureRecipe.h"
#include "platform/render/VectorDrawing.h"
#include "platform/scenefile/AssetLibrary.h"
#include "platform/render/DirectDrawing.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

const char* kDrawing = R"({"size": [40, 20], "pixels": 48, "shapes": [
    {"type": "circle", "center": [10, 10], "radius": 8, "fill": "#ffcc00", "stroke": "#203040", "strokeWidth": 1.5}]})";
const char* kRecipe = R"({"kind": "noise", "size": 64, "colors": ["#203040", "#c0d0e0"], "scale": 3, "seed": 4})";

// An asset folder with one drawing and one recipe, and a cache folder beside it.
class ArtCacheTest : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("bt-artcache-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path cache = dir / "cache";
    void SetUp() override {
        fs::create_directories(dir / "pictures");
        fs::create_directories(dir / "recipes");
        std::ofstream(dir / "pictures" / "badge.json") << kDrawing;
        std::ofstream(dir / "recipes" / "sky.json") << kRecipe;
        ArtCache::Use(cache.string());
    }
    void TearDown() override {
        ArtCache::Use("");
        fs::remove_all(dir);
    }
    // The picture's pixels from a library of its own, as a fresh run would load it.
    CpuTexture Load(const std::string& name) {
        AssetLibrary lib(dir);
        InstallRenderAssets(lib);
        std::string error;
        Picture* p = lib.Get<Picture>(name, &error);
        EXPECT_TRUE(p) << error;
        return p ? p->pixels() : CpuTexture{};
    }
    static CpuTexture Direct(const char* json) { return test::DirectDrawing(json); }
    std::vector<fs::path> Files() {
        std::vector<fs::path> out;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(cache, ec)) out.push_back(e.path());
        return out;
    }
};

}  // namespace

// A second run reads what the first made and kept: the same bytes, nothing made again. An
// edited drawing is another piece.
TEST_F(ArtCacheTest, KeptArtIsReadBackIdenticalAndAnEditedFileIsMadeAfresh) {
    const CpuTexture direct = Direct(kDrawing);
    EXPECT_EQ(Load("badge").rgba, direct.rgba);
    EXPECT_TRUE(Files().empty());  // nothing touches the disk before WritePending
    ASSERT_EQ(ArtCache::pending(), 1u);
    EXPECT_EQ(ArtCache::WritePending(), 1);
    ASSERT_EQ(Files().size(), 1u);

    const CpuTexture again = Load("badge");
    EXPECT_EQ(ArtCache::pending(), 0u);  // read, not made
    EXPECT_EQ(again.rgba, direct.rgba);
    EXPECT_EQ(again.width, direct.width);
    EXPECT_EQ(again.height, direct.height);
    EXPECT_EQ(again.version, 1u);

    const std::string edited = std::string(kDrawing).replace(std::string(kDrawing).find("#ffcc00"), 7, "#00ccff");
    std::ofstream(dir / "pictures" / "badge.json") << edited;
    EXPECT_EQ(Load("badge").rgba, Direct(edited.c_str()).rgba);
    EXPECT_EQ(ArtCache::pending(), 1u);
}

// Whatever is wrong with a kept file, the piece is made as if there were none, and kept whole
// again.
TEST_F(ArtCacheTest, ADamagedOrForeignFileIsIgnoredAndMadeAgain) {
    const CpuTexture direct = Direct(kDrawing);
    struct Damage {
        const char* what;
        std::function<void(std::string&)> apply;
    };
    const Damage damages[] = {
        {"empty", [](std::string& b) { b.clear(); }},
        {"header only", [](std::string& b) { b.resize(32); }},
        {"cut short", [](std::string& b) { b.resize(b.size() - 7); }},
        {"a byte more", [](std::string& b) { b.push_back('x'); }},
        {"a pixel changed", [](std::string& b) { b[b.size() / 2] ^= 0x10; }},
        {"another format", [](std::string& b) { b[0] = 'P'; }},
        {"another key inside", [](std::string& b) { b[8] ^= 1; }},
        {"a size too large", [](std::string& b) { b[16] = b[17] = b[18] = char(0x7f); }},
        {"text", [](std::string& b) { b = "not art at all\n"; }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        ArtCache::Use(cache.string());
        fs::remove_all(cache);
        (void)Load("badge");
        ASSERT_EQ(ArtCache::WritePending(), 1);
        ASSERT_EQ(Files().size(), 1u);
        const fs::path file = Files()[0];
        std::string bytes(fs::file_size(file), '\0');
        {
            std::ifstream in(file, std::ios::binary);
            in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        d.apply(bytes);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

        EXPECT_EQ(Load("badge").rgba, direct.rgba);
        EXPECT_EQ(ArtCache::pending(), 1u);  // made, and kept anew
        EXPECT_EQ(ArtCache::WritePending(), 1);
        EXPECT_EQ(Load("badge").rgba, direct.rgba);
        EXPECT_EQ(ArtCache::pending(), 0u);
    }
}

// No folder to keep art in: the run makes its art as always and stops trying the disk. With
// the cache off nothing is kept at all.
TEST_F(ArtCacheTest, AnUnwritableFolderOrNoCacheStillMakesEveryPiece) {
    std::ofstream(dir / "a-file") << "in the way";
    ArtCache::Use((dir / "a-file" / "art").string());
    EXPECT_EQ(Load("badge").rgba, Direct(kDrawing).rgba);
    EXPECT_EQ(ArtCache::WritePending(), 0);
    EXPECT_FALSE(ArtCache::on());

    ArtCache::Use("");
    EXPECT_EQ(Load("badge").rgba, Direct(kDrawing).rgba);
    EXPECT_EQ(ArtCache::pending(), 0u);
    EXPECT_FALSE(fs::exists(cache));
}

// A recipe is kept by its fields: each field changes the key, and a recipe read back is the
// one its fields make, whether asked through texture() or Generate().
TEST_F(ArtCacheTest, RecipesAreKeptByEveryFieldAndReadBackIdentical) {
    std::string error;
    TextureRecipe base;
    ASSERT_TRUE(base.Read(nlohmann::json::parse(kRecipe), "base", error)) << error;
    const std::function<void(TextureRecipe&)> changes[] = {
        [](TextureRecipe& r) { r.kind = TextureRecipe::Kind::Wood; },
        [](TextureRecipe& r) { r.size = 128; },
        [](TextureRecipe& r) { r.colors[1].g += 0.01f; },
        [](TextureRecipe& r) { r.colors.push_back(Color(1, 0, 0)); },
        [](TextureRecipe& r) { r.scale = 3.5f; },
        [](TextureRecipe& r) { r.seed = 5; },
        [](TextureRecipe& r) { r.octaves = 5; },
        [](TextureRecipe& r) { r.contrast = 1.5f; },
        [](TextureRecipe& r) { r.angle = 10; },
    };
    for (const auto& change : changes) {
        TextureRecipe other;
        ASSERT_TRUE(other.Read(nlohmann::json::parse(kRecipe), "other", error)) << error;
        change(other);
        EXPECT_NE(other.ContentKey(), base.ContentKey());
    }

    ArtCache::Use("");
    TextureRecipe plain;
    ASSERT_TRUE(plain.Read(nlohmann::json::parse(kRecipe), "plain", error)) << error;
    const std::vector<uint8_t> made = plain.texture().rgba;

    ArtCache::Use(cache.string());
    (void)Load("sky");
    EXPECT_EQ(ArtCache::WritePending(), 1);
    EXPECT_EQ(Load("sky").rgba, made);
    EXPECT_EQ(ArtCache::pending(), 0u);
    TextureRecipe generated;
    ASSERT_TRUE(generated.Read(nlohmann::json::parse(kRecipe), "generated", error)) << error;
    generated.Generate();
    EXPECT_EQ(ArtCache::pending(), 0u);
    EXPECT_EQ(generated.texture().rgba, made);
    EXPECT_EQ(generated.texture().version, 1u);
}

// Files no run reads any more are let go, oldest first, once the folder is over its limit;
// what was just written stays.
TEST_F(ArtCacheTest, AFolderOverItsLimitLosesItsOldestFiles) {
    fs::create_directories(cache);
    const auto now = fs::file_time_type::clock::now();
    const char* names[] = {"00000000000000a1.art", "00000000000000a2.art", "00000000000000a3.art"};
    for (int i = 0; i < 3; ++i) {
        const fs::path f = cache / names[i];
        std::ofstream(f) << "old";
        fs::resize_file(f, 30u << 20);  // sparse: large by its size, not on the disk
        fs::last_write_time(f, now - std::chrono::hours(24 * (10 - i)));
    }
    std::ofstream(cache / "notes.txt") << "not art: left alone";
    (void)Load("badge");
    ASSERT_EQ(ArtCache::WritePending(), 1);
    EXPECT_FALSE(fs::exists(cache / names[0]));
    EXPECT_TRUE(fs::exists(cache / names[1]));
    EXPECT_TRUE(fs::exists(cache / names[2]));
    EXPECT_TRUE(fs::exists(cache / "notes.txt"));
    EXPECT_EQ(Files().size(), 4u);  // two old, the new piece, the notes
    (void)Load("badge");
    EXPECT_EQ(ArtCache::pending(), 0u);
}
