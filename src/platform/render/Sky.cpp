/*
 * Exposes the sky's fields to scene data and finds the sky in use. Current asks the engine's live
 * list for its skies and takes the front one; with no engine or no sky it answers null, so callers
 * must test the result.
 */
#include "platform/render/Sky.h"

#include "platform/render/Light.h"

namespace platform {

void Sky::Describe(TypeBuilder<Sky>& t) {
    t.Field("topColor", &Sky::topColor);
    t.Field("horizonColor", &Sky::horizonColor);
    t.Field("bottomColor", &Sky::bottomColor);
    t.Field("cloudRotation", &Sky::cloudRotation);
    t.Field("cloudCover", &Sky::cloudCover).Range(0, 1);
    t.Field("cloudScale", &Sky::cloudScale).Positive();
    t.Field("cloudColor", &Sky::cloudColor);
    t.Field("sun", &Sky::sun);
    t.Field("sunColor", &Sky::sunColor);
    t.Field("fog", &Sky::fog);
    t.Field("fogColor", &Sky::fogColor);
    t.Field("fogStart", &Sky::fogStart).Min(0);
    t.Field("fogEnd", &Sky::fogEnd).Positive();
}

// Null covers both a sky with no sun object and a sun without a Light.
Light* Sky::sunLight() const { return sun ? sun->GetComponent<Light>() : nullptr; }

Sky* Sky::Current(const Engine& engine) {
    auto skies = LiveList<Sky>::InWorld(engine);
    return skies.empty() ? nullptr : skies.front();
}

Sky* Sky::Current() {
    Engine* e = Engine::CurrentOrNull();
    return e ? Current(*e) : nullptr;
}

}  // namespace platform
