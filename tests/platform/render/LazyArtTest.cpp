#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/render/Material.h"
#include "platform/render/ParallelRows.h"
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
    {"type": "circle", "center": [10, 10], "radius": 8, "fill": "#ffcc00", "stroke": "#203040", "strokeWidth": 1.5},
    {"type": "rect", "min": [22, 4], "max": [38, 16], "radius": 3, "fill": "#3366cc"}]})";
const char* kRecipe = R"({"kind": "wood", "size": 32, "colors": ["#8a5a32", "#c58b52"], "scale": 3, "seed": 4})";

// A tiny asset folder: one drawing, one recipe, a material using the recipe.
class ArtOnFirstUse : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("bt-lazyart-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<AssetLibrary> lib;
    void SetUp() override {
        fs::create_directories(dir / "pictures");
        fs::create_directories(dir / "recipes");
        fs::create_directories(dir / "materials");
        std::ofstream(dir / "pictures" / "badge.json") << kDrawing;
        std::ofstream(dir / "recipes" / "plank.json") << kRecipe;
        std::ofstream(dir / "materials" / "deck.json") << R"({"texture": "plank"})";
        lib = std::make_unique<AssetLibrary>(dir);
        InstallRenderAssets(*lib);
    }
    void TearDown() override {
        lib.reset();
        fs::remove_all(dir);
    }
    static CpuTexture Direct(const char* json) { return test::DirectDrawing(json); }
};

}  // namespace

// Loading checks the file but makes no pixels; the first use makes exactly what an eager
// rasterise would, once.
TEST_F(ArtOnFirstUse, PicturesAndRecipesAreMadeOnFirstUseAndMatchAnEagerBuild) {
    std::string error;
    Picture* pic = lib->Get<Picture>("badge", &error);
    ASSERT_TRUE(pic) << error;
    const Material* mat = lib->Get<Material>("deck", &error);
    ASSERT_TRUE(mat && mat->texture) << error;
    EXPECT_FALSE(pic->prepared());
    EXPECT_FALSE(mat->texture->generated());
    EXPECT_FLOAT_EQ(pic->aspect(), 2.f);  // known from the file alone

    CpuTexture direct = Direct(kDrawing);
    const CpuTexture* t = pic->texture();
    EXPECT_TRUE(pic->prepared());
    EXPECT_EQ(t->width, direct.width);
    EXPECT_EQ(t->height, direct.height);
    EXPECT_EQ(t->rgba, direct.rgba);
    EXPECT_EQ(t->version, 1u);
    EXPECT_EQ(pic->texture(), t);  // the same texture, not made again
    EXPECT_EQ(t->version, 1u);

    TextureRecipe eager;
    ASSERT_TRUE(eager.Read(nlohmann::json::parse(kRecipe), "eager", error)) << error;
    eager.Generate();
    EXPECT_EQ(mat->texture->texture().rgba, eager.texture().rgba);
    EXPECT_TRUE(mat->texture->generated());
}

// Many threads asking at once (the renderer and the preparing thread) get one set of pixels.
TEST_F(ArtOnFirstUse, FirstUseFromSeveralThreadsMakesThePixelsOnce) {
    std::string error;
    Picture* pic = lib->Get<Picture>("badge", &error);
    TextureRecipe* rec = lib->Get<TextureRecipe>("plank", &error);
    ASSERT_TRUE(pic && rec) << error;
    std::vector<std::thread> askers;
    for (int i = 0; i < 4; ++i)
        askers.emplace_back([&] {
            (void)pic->pixels();
            (void)rec->texture();
        });
    for (auto& a : askers) a.join();
    EXPECT_EQ(pic->texture()->version, 1u);
    EXPECT_EQ(rec->texture().version, 1u);
    EXPECT_EQ(pic->texture()->rgba, Direct(kDrawing).rgba);
}

// Spare-time preparation makes what was offered and not made yet, stops when asked, and never
// visits a piece that is gone.
TEST_F(ArtOnFirstUse, PrepareAllMakesOfferedPiecesStopsWhenAskedAndSkipsDestroyedOnes) {
    std::string error;
    Picture* pic = lib->Get<Picture>("badge", &error);
    TextureRecipe* rec = lib->Get<TextureRecipe>("plank", &error);
    ASSERT_TRUE(pic && rec) << error;
    {
        auto gone = std::make_unique<TextureRecipe>();
        gone->Offer();
    }
    TextureRecipe notOffered;  // made in code and never offered: left alone

    std::atomic<bool> stop{true};
    EXPECT_EQ(platform::LazyArt::PrepareAll(stop), 0);
    EXPECT_FALSE(pic->prepared());

    stop = false;
    (void)rec->texture();  // already made by a draw
    EXPECT_EQ(platform::LazyArt::PrepareAll(stop), 1);
    EXPECT_TRUE(pic->prepared());
    EXPECT_FALSE(notOffered.generated());
    EXPECT_EQ(platform::LazyArt::PrepareAll(stop), 0);
}

// Several preparing threads at once share the pieces out: each is made once, and all are made.
TEST_F(ArtOnFirstUse, PrepareAllOnSeveralThreadsMakesEachPieceOnce) {
    std::vector<std::unique_ptr<TextureRecipe>> recipes;
    for (int i = 0; i < 12; ++i) {
        recipes.push_back(std::make_unique<TextureRecipe>());
        recipes.back()->size = 16;
        recipes.back()->seed = i;
        recipes.back()->Offer();
    }
    std::atomic<bool> stop{false};
    std::atomic<int> made{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) threads.emplace_back([&] { made += platform::LazyArt::PrepareAll(stop); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(made.load(), 12);
    for (auto& r : recipes) {
        EXPECT_TRUE(r->generated());
        EXPECT_EQ(r->texture().version, 1u);
    }
}

// A preparing thread that found nothing sleeps until a piece is offered, and a stop with Wake
// ends its wait; a piece made on a thread that keeps its rows to itself is the same picture.
TEST_F(ArtOnFirstUse, AWaitingThreadWakesForAnOfferOrAStopAndMakesTheSamePixelsAlone) {
    std::atomic<bool> stop{false};
    EXPECT_EQ(platform::LazyArt::PrepareAll(stop), 0);  // looked: nothing new since
    std::string error;
    Picture* pic = nullptr;
    std::thread offerer([&] { pic = lib->Get<Picture>("badge", &error); });
    const bool woke = platform::LazyArt::WaitForOffer(stop, std::chrono::seconds(60));
    offerer.join();
    ASSERT_TRUE(pic) << error;
    EXPECT_TRUE(woke);
    std::thread maker([&] {
        ParallelRows::OneThreadHere alone;
        int bands = 0;
        ParallelRows::Run(4096, 1, [&](int, int) { ++bands; });
        EXPECT_EQ(bands, 1);
        EXPECT_EQ(platform::LazyArt::PrepareAll(stop), 1);
    });
    maker.join();
    EXPECT_EQ(pic->texture()->rgba, Direct(kDrawing).rgba);

    EXPECT_EQ(platform::LazyArt::PrepareAll(stop), 0);  // this thread has seen the offer now
    std::thread stopper([&] {
        stop = true;
        platform::LazyArt::Wake();
    });
    EXPECT_FALSE(platform::LazyArt::WaitForOffer(stop, std::chrono::seconds(60)));
    stopper.join();
}

// The dearest piece is made first, whatever order the pieces were offered in: the last one to
// finish is then a small one.
TEST_F(ArtOnFirstUse, PrepareNextMakesTheDearestPieceFirst) {
    std::vector<std::unique_ptr<TextureRecipe>> recipes;
    for (int size : {16, 64, 32}) {
        recipes.push_back(std::make_unique<TextureRecipe>());
        recipes.back()->size = size;
        recipes.back()->Offer();
    }
    auto made = [&] {
        std::string s;
        for (auto& r : recipes) s += r->generated() ? '+' : '.';
        return s;
    };
    ASSERT_TRUE(platform::LazyArt::PrepareNext());
    EXPECT_EQ(made(), ".+.");
    ASSERT_TRUE(platform::LazyArt::PrepareNext());
    EXPECT_EQ(made(), ".++");
    ASSERT_TRUE(platform::LazyArt::PrepareNext());
    EXPECT_EQ(made(), "+++");
    EXPECT_FALSE(platform::LazyArt::PrepareNext());
}
