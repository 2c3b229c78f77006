/*
 * Loads the archery level, fires one arrow through the simulated finger and checks the two string
 * pieces at rest, drawn and just after release. Each stage depends on the game time spent by the
 * one before, so their order matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "levels/archery/ArcheryRig.h"
#include "levels/archery/BowString.h"

using levels::archery::BowString;
using platform::SceneObject;
using platform::Vec3;

namespace {

// The two ends of a string piece (unit length along its local y, scaled), in the bow's space.
void Ends(const SceneObject& piece, Vec3& a, Vec3& b) {
    Vec3 half = piece.localRotation() * Vec3{0, piece.localScale().y * 0.5f, 0};
    a = piece.localPosition() + half;
    b = piece.localPosition() - half;
}

// Which end of a piece meets the tip is left open, so both pairings are tried and the smaller
// summed error counts.
void ExpectStrungThrough(const BowString& s, Vec3 nock) {
    Vec3 top = s.goTopTip->localPosition(), bottom = s.goBottomTip->localPosition();
    Vec3 a, b;
    Ends(*s.goTopString, a, b);
    EXPECT_LT(std::min(Vec3::Distance(a, top) + Vec3::Distance(b, nock), Vec3::Distance(b, top) + Vec3::Distance(a, nock)), 1e-4);
    Ends(*s.goBottomString, a, b);
    EXPECT_LT(std::min(Vec3::Distance(a, bottom) + Vec3::Distance(b, nock), Vec3::Distance(b, bottom) + Vec3::Distance(a, nock)), 1e-4);
}

TEST(BowString, TheStringRunsThroughTheNockOfTheArrowOnTheBowAndStraightWhenTheBowIsEmpty) {
    ArcheryRig rig;
    ASSERT_FALSE(rig.load->failed()) << rig.load->error();
    auto& s = *rig.Obj("BowString")->GetComponent<BowString>();
    // Holds only while the arrow is the bow's child, as its local position is then in the bow's
    // space.
    auto nockOf = [&](const SceneObject* arrow) { return arrow->localPosition() + Vec3{s.nockOffset, 0, 0}; };
    SceneObject* first = rig.ctl().arrows[0];
    {
        SCOPED_TRACE("at rest");
        ExpectStrungThrough(s, nockOf(first));
    }
    rig.Pull(150, 10);
    rig.Up();
    rig.Run(0.7);  // pulled back (0.6 s), not yet released (0.9 s)
    {
        SCOPED_TRACE("drawn");
        // The bound is 0.76; without it, an arrow that never moved could still pass the string
        // check.
        EXPECT_GT(nockOf(first).x, 1.15f - 0.89f + 0.5f);
        rig.Frame();
        ExpectStrungThrough(s, nockOf(first));
    }
    rig.RunUntil([&] { return first->parent() == rig.ctl().goTarget; }, 1);
    rig.Frame();
    {
        SCOPED_TRACE("released, the next arrow not yet on the bow");
        // Meeting at the midpoint of the tips makes the two pieces one straight line.
        ExpectStrungThrough(s, (s.goTopTip->localPosition() + s.goBottomTip->localPosition()) * 0.5f);
    }
}

}  // namespace
