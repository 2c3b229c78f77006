/*
 * Folds the loaded scenes into one 64-bit number by feeding names, flags and transforms through a
 * single running value. Order counts: the same objects visited in another sequence will normally
 * give another hash.
 */
#include "app/StateHash.h"

#include <cmath>

#include "platform/core/Engine.h"

namespace app {

namespace {
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        // The product wraps modulo 2^64, which unsigned arithmetic defines, so long input needs no
        // overflow check.
        for (size_t i = 0; i < n; ++i) { h ^= b[i]; h *= 1099511628211ull; }
    }
    // Quantised, so that -0 and 0, and noise below a micro-unit, hash alike.
    void Float(float f) {
        // Four decimals are kept: 0.12344 becomes 1234.4 and then 1234, while -0.00003 rounds to
        // 0.
        int64_t q = static_cast<int64_t>(std::llround(static_cast<double>(f) * 1e4));
        Bytes(&q, sizeof q);
    }
};
}  // namespace

uint64_t StateHash(const platform::Engine& engine) {
    Fnv f;
    for (size_t s = 0; s < engine.sceneCount(); ++s) {
        const platform::Scene* scene = engine.sceneAt(s);
        f.Bytes(scene->name().data(), scene->name().size());
        scene->ForEachObject([&](platform::SceneObject* o) {
            f.Bytes(o->name().data(), o->name().size());
            unsigned char a = o->activeSelf() ? 1 : 0;
            f.Bytes(&a, 1);
            platform::Vec3 p = o->position();
            platform::Quat q = o->rotation();
            platform::Vec3 sc = o->lossyScale();
            for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, sc.x, sc.y, sc.z}) f.Float(v);
        });
    }
    return f.h;
}

}  // namespace app
