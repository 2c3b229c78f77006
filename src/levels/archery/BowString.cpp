/*
 * Lays the two string pieces afresh each frame between the limb tips and the nock, keeping no
 * state between frames. It mixes local positions of tips and arrow, so the tips and string pieces
 * have to share the bow's space with the arrow.
 */
#include "levels/archery/BowString.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace levels::archery {

using namespace platform;

void BowString::Describe(TypeBuilder<BowString>& t) {
    t.Field("goBow", &BowString::goBow).Required();
    t.Field("goTopTip", &BowString::goTopTip).Required();
    t.Field("goBottomTip", &BowString::goBottomTip).Required();
    t.Field("goTopString", &BowString::goTopString).Required();
    t.Field("goBottomString", &BowString::goBottomString).Required();
    t.Field("arrows", &BowString::arrows).Required();
    t.Field("nockOffset", &BowString::nockOffset);
}

namespace {
// Stretches a piece of unit length along its local y between two points of its parent.
void Span(SceneObject& piece, Vec3 a, Vec3 b) {
    Vec3 d = b - a;
    float len = d.Length();
    piece.SetLocalPosition((a + b) * 0.5f);
    // This is the turn about z that brings local +y onto d: d = (1, 0) gives -90 degrees. Only x
    // and y enter it.
    float degrees = std::atan2(-d.x, d.y) * 57.2957795f;
    piece.SetLocalRotation(Quat::AngleAxis(degrees, {0, 0, 1}));
    piece.SetLocalScale({1, len, 1});
}
}  // namespace

void BowString::Update() {
    Vec3 top = goTopTip->localPosition(), bottom = goBottomTip->localPosition();
    Vec3 nock = (top + bottom) * 0.5f;
    for (SceneObject* a : arrows)
        if (a && a->activeSelf() && a->parent() == goBow) {
            Vec3 p = a->localPosition();
            // The first active arrow on the bow wins. Its nock takes the tip's z, not its own, to
            // keep the string in the tips' plane.
            nock = {p.x + nockOffset, p.y, top.z};
            break;
        }
    Span(*goTopString, top, nock);
    Span(*goBottomString, nock, bottom);
}

}  // namespace levels::archery
