#include "platform/ui/InterfaceSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/FontFace.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiPainter.h"

namespace platform {

namespace {

// What an element inherits from the canvas groups above it.
struct Inherited {
    float alpha = 1;
    bool blocks = true;
};

// Depth first over the active part of a canvas, parents first, siblings in order. Branches
// under a group that draws on top are put aside and walked after the rest, in the order met.
template <class F>
void WalkBranch(SceneObject* o, Inherited s, F& f, std::vector<std::pair<SceneObject*, Inherited>>& onTop, bool root) {
    if (!o->activeInHierarchy()) return;
    Inherited here = s;
    for (auto& c : o->components())
        if (auto* g = ComponentCast<CanvasGroup>(c.get()); g && g->enabled()) {
            if (g->drawOnTop && !root) {
                onTop.push_back({o, s});
                return;
            }
            here.alpha *= std::clamp(g->alpha, 0.f, 1.f);
            here.blocks = here.blocks && g->blocksRaycasts;
        }
    f(o, here);
    for (size_t i = 0; i < o->childCount(); ++i) WalkBranch(o->child(i), here, f, onTop, false);
}

template <class F>
void Walk(SceneObject* o, Inherited s, F& f) {
    std::vector<std::pair<SceneObject*, Inherited>> onTop;
    WalkBranch(o, s, f, onTop, true);
    // A branch on top may hold more of them; each comes after the one that held it.
    for (size_t i = 0; i < onTop.size(); ++i) {
        auto [branch, inherited] = onTop[i];
        WalkBranch(branch, inherited, f, onTop, true);
    }
}

// The layout in the same order as Walk, each element handed its parent's rectangle, so that no
// element measures its parents again. A branch root (the canvas, a branch on top) is measured
// as anywhere else.
void LayoutBranch(SceneObject* o, const UiRect& parentRect, std::vector<SceneObject*>& onTop, bool root,
                  Canvas* canvas = nullptr) {
    if (!o->activeInHierarchy()) return;
    RectTransform* r = nullptr;
    for (auto& c : o->components()) {
        Component* comp = c.get();
        if (!root)
            if (auto* g = ComponentCast<CanvasGroup>(comp); g && g->enabled() && g->drawOnTop) {
                onTop.push_back(o);
                return;
            }
        if (!r) r = ComponentCast<RectTransform>(comp);
    }
    UiRect rect;
    if (canvas && o->GetComponent<Canvas>() == canvas) {
        // The canvas's own object, as Sync and RectOf would find it, without looking again. It
        // was just placed: without a parent, placing it again would find it where it is.
        if (r) r->SyncAsCanvas(*canvas, !o->parent());
        rect = canvas->LocalRect();
    } else if (root) {
        if (r) r->Sync();
        rect = RectTransform::RectOf(o);
    } else if (r) {
        // Below a root canvas, so no root canvas of its own.
        r->SyncWithin(parentRect);
        rect = r->LocalRectWithin(parentRect);
    }
    for (size_t i = 0; i < o->childCount(); ++i) LayoutBranch(o->child(i), rect, onTop, false);
}

}  // namespace

InterfaceSystem::InterfaceSystem(Engine& engine)
    : engine_(engine), pointer_([this](Vec2 p) { return Raycast(p); }) {}

InterfaceSystem::~InterfaceSystem() = default;

const GlyphAtlas& InterfaceSystem::atlas() const {
    if (!atlas_) atlas_ = std::make_unique<GlyphAtlas>();
    return *atlas_;
}

void InterfaceSystem::ComponentAdded(Component* c) {
    if (auto* cv = ComponentCast<Canvas>(c)) canvases_.push_back(cv);
    if (auto* b = ComponentCast<Button>(c)) buttons_.push_back(b);
}

void InterfaceSystem::ComponentRemoved(Component* c) {
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end());
    buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), c), buttons_.end());
}

std::vector<Canvas*> InterfaceSystem::SortedCanvases() const {
    std::vector<Canvas*> out;
    SortCanvases(out);
    return out;
}

void InterfaceSystem::SortCanvases(std::vector<Canvas*>& out) const {
    out.clear();
    for (Canvas* c : canvases_)
        if (c->objectPtr() && c->isRoot()) out.push_back(c);
    // A stable insertion sort: a handful of canvases, nearly in order, and no buffer to allocate.
    for (size_t i = 1; i < out.size(); ++i) {
        Canvas* c = out[i];
        size_t j = i;
        for (; j > 0 && c->sortOrder < out[j - 1]->sortOrder; --j) out[j] = out[j - 1];
        out[j] = c;
    }
}

float InterfaceSystem::dragThreshold() const {
    float w = static_cast<float>(std::max(1, engine_.screen().width));
    float h = static_cast<float>(std::max(1, engine_.screen().height));
    return std::max(4.f, 10.f * std::sqrt(w * h / (1920.f * 1080.f)));
}

void InterfaceSystem::Layout() {
    std::vector<SceneObject*> onTop;
    SortCanvases(sorted_);
    for (Canvas* c : sorted_) {
        c->ApplyLayoutAsRoot();
        // Inactive branches are laid out when they are shown and their positions read.
        onTop.clear();
        LayoutBranch(&c->object(), UiRect{}, onTop, true, c);
        for (size_t i = 0; i < onTop.size(); ++i) LayoutBranch(onTop[i], UiRect{}, onTop, true);
    }
}

void InterfaceSystem::LayOutIfDue() {
    if (!layoutDue_) return;
    Layout();
    layoutDue_ = false;
}

SceneObject* InterfaceSystem::Raycast(Vec2 p) {
    SceneObject* top = nullptr;
    for (Canvas* c : SortedCanvases()) {
        auto test = [&](SceneObject* o, Inherited s) {
            if (!s.blocks) return;
            auto* r = o->GetComponent<RectTransform>();
            if (!r) return;
            bool catches = false;
            for (auto& comp : o->components())
                if (auto* g = ComponentCast<Graphic>(comp.get()); g && g->enabled() && g->raycastTarget) catches = true;
            if (catches && r->ContainsScreenPointAsLaidOut(p)) top = o;
        };
        Walk(&c->object(), Inherited{}, test);
    }
    return top;
}

void InterfaceSystem::BeforeUpdate() {
    Layout();
    layoutDue_ = false;
    pointer_.Update(engine_.input(), dragThreshold());
}

void InterfaceSystem::AfterFrame() {
    // Laying out is settling each element with where it was last placed: a second time with
    // nothing changed in between changes nothing. A run that draws nothing has no use for
    // this one, which the next frame's start would only repeat.
    if (engine_.config().drawn) Layout();
    else layoutDue_ = true;
    SceneObject* pressed = pointer_.pressedObject();
    for (Button* b : buttons_)
        if (b->objectPtr()) b->ShowState(pressed && b->objectPtr() == pressed);
    listStale_ = true;
}

void InterfaceSystem::BuildDrawList() {
    listStale_ = false;
    atlas();
    UiPainter painter(list_, *atlas_, FontFace::Interface());
    // A frame that needs more glyphs than the atlas holds paints again on a cleared atlas.
    for (int attempt = 0; attempt < 2; ++attempt) {
        painter.Begin();
        for (Canvas* c : SortedCanvases()) {
            float scale = c->scaleFactor();
            auto paint = [&](SceneObject* o, Inherited s) {
                if (s.alpha <= 0) return;
                auto* r = o->GetComponent<RectTransform>();
                if (!r) return;
                bool set = false;
                for (auto& comp : o->components()) {
                    auto* g = ComponentCast<Graphic>(comp.get());
                    if (!g || !g->enabled()) continue;
                    if (!set) {
                        painter.SetElement(o->localToWorld(), r->LocalRect(), s.alpha, scale);
                        set = true;
                    }
                    g->Paint(painter);
                }
            };
            Walk(&c->object(), Inherited{}, paint);
        }
        painter.End();
        if (!painter.atlasFull() || attempt == 1) break;
        engine_.log().Warning("interface: the glyph atlas is full; clearing it");
        atlas_->Clear();
    }
}

}  // namespace platform
