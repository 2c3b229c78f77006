/*
 * Counts presses and rewrites the label from a format string, then runs a two-stage scale tween in
 * which the second stage starts from the first one's completion.
 */
#include "demo/DemoPressCounter.h"

#include "platform/core/Engine.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/Text.h"

namespace demo {

using namespace platform;

void DemoPressCounter::Describe(TypeBuilder<DemoPressCounter>& t) {
    t.Field("label", &DemoPressCounter::label).Required();
    t.Field("bounce", &DemoPressCounter::bounce);
    t.Field("format", &DemoPressCounter::format);
    t.Operation("Pressed", &DemoPressCounter::Pressed);
}

void DemoPressCounter::Show() {
    if (!label) return;
    std::string s = format;
    auto at = s.find("{}");
    // The first "{}" is replaced, so "Pressed {} times" gives "Pressed 3 times"; a format without
    // it is shown unchanged.
    if (at != std::string::npos) s.replace(at, 2, std::to_string(presses_));
    label->text = s;
}

void DemoPressCounter::Pressed() {
    ++presses_;
    Show();
    if (bounce) {
        TweenEngine& tw = engine().tweens();
        TweenId up = tw.ScaleTo(*bounce, {1.12f, 1.12f, 1}, 0.08f, Ease::EaseOutCubic);
        SceneObject* b = bounce;
        std::weak_ptr<void> life = b->lifeToken();
        // The callback runs after the 0.08 s tween, when the object may be gone, so the token is
        // checked before b is dereferenced.
        tw.OnComplete(up, [&tw, b, life] {
            if (!life.expired()) tw.ScaleTo(*b, {1, 1, 1}, 0.25f, Ease::EaseOutBounce);
        });
    }
}

}  // namespace demo
