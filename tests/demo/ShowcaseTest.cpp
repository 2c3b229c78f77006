#include <gtest/gtest.h>

#include "demo/Registration.h"
#include "platform/Registration.h"
#include "platform/core/Engine.h"

// The showcase scene needs the engine and the demonstration components, nothing of the game.
TEST(Showcase, TheSceneLoadsWithTheEngineAndTheDemos) {
    platform::EngineConfig cfg;
    cfg.assetsDir = BADGETRAIL_ASSETS;
    platform::Engine e(cfg);
    e.log().SetEcho(false);
    platform::RegisterComponents(e.registry());
    demo::RegisterComponents(e.registry());
    platform::AddSystems(e);
    auto load = e.LoadSceneAdditive("Showcase");
    e.Frame(1 / 60.f);
    ASSERT_TRUE(load->done());
    EXPECT_FALSE(load->failed()) << load->error();
}
