/*
 * Computes interface rectangles from anchors, pivot and size, and keeps anchoredPosition and the
 * object's local position in step. Rectangles are measured on demand from the parent's rectangle,
 * up to a root canvas, which supplies its own. SyncWithin compares the present state with what the
 * previous sync recorded to find out which side changed, then updates the other. Screen queries
 * bring the chain of parents up to date first, except ContainsScreenPointAsLaidOut, which relies
 * on the caller for that.
 */
#include "platform/ui/RectTransform.h"

#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/ui/Canvas.h"

namespace platform {

namespace {

Vec2 Lerp(Vec2 a, Vec2 b, Vec2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }
Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

// A canvas that lays out its own object.
Canvas* RootCanvasOn(const SceneObject& o) {
    Canvas* c = o.GetComponent<Canvas>();
    return c && c->isRoot() ? c : nullptr;
}

}  // namespace

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("pivot", &RectTransform::pivot);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition);
    t.Field("sizeDelta", &RectTransform::sizeDelta);
}

// A root canvas takes precedence over a RectTransform on the same object. With neither, the
// rectangle is empty and the children's anchors all fall on one point.
UiRect RectTransform::RectOf(const SceneObject* o) {
    if (!o) return {};
    if (Canvas* c = RootCanvasOn(*o)) return c->LocalRect();
    if (auto* r = o->GetComponent<RectTransform>()) return r->LocalRect();
    return {};
}

Vec2 RectTransform::size() const {
    if (objectPtr())
        if (Canvas* c = RootCanvasOn(object())) return c->size();
    UiRect parent = objectPtr() ? RectOf(object().parent()) : UiRect{};
    // With a parent 800 wide, anchors 0 to 1 and a sizeDelta of -20 give a width of 780. With
    // equal anchors the parent's size drops out and sizeDelta is the size.
    return Mul(parent.size(), anchorMax - anchorMin) + sizeDelta;
}

UiRect RectTransform::LocalRect() const {
    if (objectPtr())
        if (Canvas* c = RootCanvasOn(object())) return c->LocalRect();
    return LocalRectWithin(objectPtr() ? RectOf(object().parent()) : UiRect{});
}

UiRect RectTransform::LocalRectWithin(const UiRect& parent) const {
    Vec2 s = Mul(parent.size(), anchorMax - anchorMin) + sizeDelta;
    // Puts the pivot at the local origin: a size of 100 by 40 with pivot (0.5, 0) spans (-50, 0)
    // to (50, 40).
    Vec2 min = -Mul(pivot, s);
    return {min, min + s};
}

// The pivot also chooses the point within the anchor box. In a parent spanning -400 to 400,
// anchors 0.25 and 0.75 lie at -200 and 200, so pivot 0 refers to -200 and pivot 0.5 to 0.
Vec2 RectTransform::ReferencePointWithin(const UiRect& parent) const {
    Vec2 lo = parent.min + Mul(parent.size(), anchorMin);
    Vec2 hi = parent.min + Mul(parent.size(), anchorMax);
    return Lerp(lo, hi, pivot);
}

void RectTransform::Apply(Vec2 ref) {
    Vec3 lp = object().localPosition();
    Vec3 want{ref.x + anchoredPosition.x, ref.y + anchoredPosition.y, lp.z};
    // Writes only on a real difference, so an element already in place leaves its transform alone.
    if (!(want == lp)) object().SetLocalPosition(want);
}

void RectTransform::Sync() {
    if (!objectPtr()) return;
    if (Canvas* c = RootCanvasOn(object())) {
        SyncAsCanvas(*c);
        return;
    }
    SyncWithin(RectOf(object().parent()));
}

void RectTransform::SyncAsCanvas(Canvas& root, bool placed) {
    // The canvas places its own object; its anchored position is always zero.
    if (!placed) root.ApplyLayout();
    anchoredPosition = {};
    placed_ = true;
    lastAnchored_ = anchoredPosition;
    lastLocal_ = {object().localPosition().x, object().localPosition().y};
}

// The order of the tests is the order of precedence when several things changed at once. With the
// reference at 100 and an anchored position of 20 the object sits at 120; moved to 150, its
// anchored position becomes 50; when the reference then goes to 200, it is placed at 250.
void RectTransform::SyncWithin(const UiRect& parentRect) {
    Vec2 ref = ReferencePointWithin(parentRect);
    Vec3 lp3 = object().localPosition();
    Vec2 lp{lp3.x, lp3.y};
    if (!placed_ || !(anchoredPosition == lastAnchored_)) {
        // First layout, or the field was written directly: it wins.
        Apply(ref);
    } else if (!(lp == lastLocal_)) {
        // The object was moved: the anchored position follows it.
        anchoredPosition = lp - ref;
    } else if (!(ref == lastReference_)) {
        // The parent's rectangle changed: stay at the same place from the anchors.
        Apply(ref);
    }
    placed_ = true;
    lastAnchored_ = anchoredPosition;
    // Read back from the object after a possible Apply, so that the next sync does not take this
    // method's own write for a move from outside.
    Vec3 now = object().localPosition();
    lastLocal_ = {now.x, now.y};
    lastReference_ = ref;
}

void RectTransform::SyncUpwards() {
    if (!objectPtr()) return;
    std::vector<SceneObject*> chain;
    for (SceneObject* o = &object(); o; o = o->parent()) chain.push_back(o);
    // The chain was collected from the object upwards, so walking it backwards lays out the
    // outermost parent first and lets each element measure against parents already in place.
    for (size_t i = chain.size(); i-- > 0;) {
        SceneObject* o = chain[i];
        if (Canvas* c = RootCanvasOn(*o)) c->ApplyLayout();
        if (auto* r = o->GetComponent<RectTransform>()) r->Sync();
    }
}

Vec2 RectTransform::GetAnchoredPosition() {
    // Picks up a move of the object made since the last sync before the field is read.
    Sync();
    return anchoredPosition;
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
    anchoredPosition = p;
    if (!objectPtr()) return;
    Sync();
}

void RectTransform::ScreenCorners(Vec2 out[4]) {
    SyncUpwards();
    UiRect r = LocalRect();
    const Mat4& m = object().localToWorld();
    const Vec2 local[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
    for (int i = 0; i < 4; ++i) {
        Vec3 w = m.MultiplyPoint3x4({local[i].x, local[i].y, 0});
        out[i] = {w.x, w.y};
    }
}

UiRect RectTransform::ScreenRect() {
    Vec2 c[4];
    ScreenCorners(c);
    // For a turned element this box is larger than the element: a 100 by 100 square turned by 45
    // degrees gives about 141 by 141.
    UiRect r{c[0], c[0]};
    for (int i = 1; i < 4; ++i) {
        r.min = {std::min(r.min.x, c[i].x), std::min(r.min.y, c[i].y)};
        r.max = {std::max(r.max.x, c[i].x), std::max(r.max.y, c[i].y)};
    }
    return r;
}

bool RectTransform::ContainsScreenPoint(Vec2 p) {
    SyncUpwards();
    return ContainsScreenPointAsLaidOut(p);
}

bool RectTransform::ContainsScreenPointAsLaidOut(Vec2 p) const {
    const Mat4& m = object().localToWorld();
    // A flattened element (scale 0 on an axis) catches nothing.
    float det = m.at(0, 0) * m.at(1, 1) - m.at(0, 1) * m.at(1, 0);
    if (std::abs(det) < 1e-9f) return false;
    // Invert the 2D part of the transform: interface objects turn and scale in the screen plane.
    float ix = p.x - m.at(0, 3), iy = p.y - m.at(1, 3);
    // Takes the translation off and applies the inverse 2 by 2 matrix. With a scale of 2 and an
    // offset of 100, screen x 140 leaves 40 and becomes local x 20.
    float lx = (m.at(1, 1) * ix - m.at(0, 1) * iy) / det;
    float ly = (-m.at(1, 0) * ix + m.at(0, 0) * iy) / det;
    return LocalRect().Contains({lx, ly});
}

Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    // The loop does not stop at the first canvas, so of nested canvases the topmost is returned.
    for (SceneObject* o = objectPtr(); o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>()) found = c;
    return found;
}

// Parents are synced as well, so the element has a valid place from the start whatever the order
// in which objects wake.
void RectTransform::Awake() { SyncUpwards(); }

}  // namespace platform
