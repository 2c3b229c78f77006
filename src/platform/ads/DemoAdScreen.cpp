/*
 * Draws the demo network's adverts as interface objects in a scene of their own. Nothing is built
 * until Sync first finds an advert to show; from then on each Sync copies the network's state into
 * the same objects, hiding what is not up, and lays them out. The two buttons only call back into
 * the network, so the picture changes at the next Sync. If the scene is unloaded, the pointers are
 * dropped and Sync builds again when an advert is up.
 */
#include "platform/ads/DemoAdScreen.h"

#include <cmath>
#include <memory>

#include "platform/ads/BannerView.h"
#include "platform/ads/DemoAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiPicture.h"
#include "platform/scenefile/AssetLibrary.h"

namespace platform {

namespace {
const Color kTrailGreen{0.16f, 0.50f, 0.32f, 1};
const Color kCream{0.99f, 0.96f, 0.86f, 1};
const Color kInk{0.13f, 0.22f, 0.17f, 1};
const Color kDim{0.04f, 0.09f, 0.07f, 0.88f};

// Where the two anchors differ on an axis, size is added to the span between them: a size of -32
// across a strip 720 wide gives 688. Where they are equal it is the size itself. The object must
// already have a RectTransform, as Element gives it.
void Place(SceneObject* o, Vec2 anchorMin, Vec2 anchorMax, Vec2 size, Vec2 at) {
    auto* r = o->GetComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = {0.5f, 0.5f};  // the object's position is its centre on screen
    r->sizeDelta = size;
    r->SetAnchoredPosition(at);
}

Text* Label(SceneObject* o, const std::string& text, float size, Color color) {
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    // Text takes no pointer hits, so a tap on a label reaches the button behind it.
    t->raycastTarget = false;
    return t;
}

void SetText(Text* t, const std::string& s) {
    if (t->text != s) t->text = s;
}

// Parents first, so that what was just shown stands where it will be drawn and tapped.
void LayOut(SceneObject* o) {
    if (!o->activeInHierarchy()) return;
    if (auto* r = o->GetComponent<RectTransform>()) r->Sync();
    for (size_t i = 0; i < o->childCount(); ++i) LayOut(o->child(i));
}
}  // namespace

DemoAdScreen::DemoAdScreen(DemoAdNetwork& network) : network_(network) {}

DemoAdScreen::~DemoAdScreen() {
    if (scene_) network_.engine().UnloadScene(scene_);
}

void DemoAdScreen::SceneUnloading(Scene* scene) {
    if (scene != scene_) return;
    scene_ = nullptr;
    // A null root_ is what makes a later Sync rebuild; the others would otherwise point into the
    // unloaded scene.
    root_ = banner_ = fullScreen_ = card_ = close_ = nullptr;
    canvas_ = nullptr;
    title_ = body_ = countdown_ = nullptr;
}

SceneObject* DemoAdScreen::Element(const std::string& name, SceneObject* parent) {
    SceneObject* o = network_.engine().CreateObject(name, parent);
    o->AddComponent<RectTransform>();
    return o;
}

void DemoAdScreen::Build() {
    Engine& e = network_.engine();
    scene_ = e.FindScene(kSceneName);
    if (!scene_) scene_ = e.CreateScene(kSceneName);
    root_ = scene_->AddRoot(std::make_unique<SceneObject>("Adverts"));
    root_->AddComponent<RectTransform>();
    canvas_ = root_->AddComponent<Canvas>();
    canvas_->sortOrder = kSortOrder;
    canvas_->referenceResolution = {static_cast<float>(e.screen().width), static_cast<float>(e.screen().height)};

    banner_ = Element("AdBanner", root_);
    auto* strip = banner_->AddComponent<Image>();
    strip->color = kTrailGreen;
    strip->borderWidth = 3;
    strip->borderColor = {1, 1, 1, 0.5f};
    // The listener holds a bare pointer to this object, so the button must not be pressed once the
    // object is gone.
    banner_->AddComponent<Button>()->AddListener([this] { network_.PressBanner(); });
    SceneObject* bannerText = Element("AdBannerText", banner_);
    Place(bannerText, {0, 0}, {1, 1}, {-32, 0}, {0, 0});  // a margin at each end
    Label(bannerText, "Badge Trail - earn all six scout badges!", 28, {1, 1, 1, 1});

    // The backdrop catches every pointer hit: no button of the game under the advert can be pressed.
    fullScreen_ = Element("AdFullScreen", root_);
    fullScreen_->AddComponent<Image>()->color = kDim;
    Place(fullScreen_, {0, 0}, {1, 1}, {0, 0}, {0, 0});

    card_ = Element("AdCard", fullScreen_);
    auto* card = card_->AddComponent<Image>();
    card->color = kCream;
    card->cornerRadius = 36;
    card->borderWidth = 6;
    card->borderColor = kTrailGreen;
    card->shadowColor = {0, 0, 0, 0.35f};
    // Our own house artwork across the top of the card, when the picture is there.
    std::string missing;
    // A missing picture leaves out just this object; the title, body and countdown keep their
    // places.
    if (const UiPicture* art = network_.engine().assets().Get<UiPicture>("house_ad", &missing)) {
        SceneObject* artObject = Element("AdArt", card_);
        Place(artObject, {0.04f, 0.40f}, {0.96f, 0.96f}, {0, 0}, {0, 0});
        auto* img = artObject->AddComponent<Image>();
        img->picture = art;
        img->preserveAspect = true;
        img->raycastTarget = false;
    }
    // The title sits on the artwork's ribbon.
    SceneObject* title = Element("AdTitle", card_);
    Place(title, {0.3f, 0.82f}, {0.7f, 0.94f}, {0, 0}, {0, 0});
    title_ = Label(title, "", 44, {1, 1, 1, 1});
    // The ribbon is narrow on an upright phone: one smaller line rather than two spilling off it.
    title_->wrap = false;
    title_->bestFit = true;
    title_->minFontSize = 18;
    SceneObject* body = Element("AdBody", card_);
    // Ends at 0.39 of the card's height, just under the artwork, which starts at 0.40.
    Place(body, {0, 0.2f}, {1, 0.39f}, {-64, 0}, {0, 0});
    body_ = Label(body, "", 30, kInk);
    SceneObject* countdown = Element("AdCountdown", card_);
    Place(countdown, {0, 0.03f}, {1, 0.2f}, {-48, 0}, {0, 0});
    countdown_ = Label(countdown, "", 40, kTrailGreen);

    close_ = Element("AdCloseButton", fullScreen_);
    // The centre lies 72 in from both edges and half the button is 48, which leaves a gap of 24.
    Place(close_, {1, 1}, {1, 1}, {96, 96}, {-72, -72});
    auto* button = close_->AddComponent<Image>();
    button->color = {1, 1, 1, 1};
    // Half of 96, which makes the square a circle.
    button->cornerRadius = 48;
    button->borderWidth = 4;
    button->borderColor = kInk;
    close_->AddComponent<Button>()->AddListener([this] { network_.PressClose(); });
    SceneObject* cross = Element("AdCloseLabel", close_);
    Place(cross, {0, 0}, {1, 1}, {0, 0}, {0, 2});
    Label(cross, "X", 52, kInk);
}

void DemoAdScreen::Sync() {
    std::shared_ptr<BannerView> banner = network_.VisibleBanner();
    const DemoAdNetwork::FullScreen* full = network_.fullScreen();
    if (!root_) {
        if (!banner && !full) return;
        Build();
    }
    const Screen& screen = network_.engine().screen();
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    // One canvas unit is one screen pixel: the network lays its adverts out for the device.
    Vec2 reference{w, h};
    if (!(canvas_->referenceResolution == reference)) canvas_->referenceResolution = reference;

    banner_->SetActive(banner != nullptr);
    if (banner) {
        AdSize size = banner->size();
        float bh = size.fullWidth ? static_cast<float>(network_.BannerHeight()) : static_cast<float>(size.height);
        float bw = size.fullWidth ? 0.f : static_cast<float>(size.width);
        // A full-width banner stretches between the screen's sides with no width of its own; a
        // fixed one of 320 by 50 has both anchors at the middle and is centred.
        float ax0 = size.fullWidth ? 0.f : 0.5f, ax1 = size.fullWidth ? 1.f : 0.5f;
        bool top = banner->placement() == AdPlacement::Top;
        float ay = top ? 1.f : 0.f;
        // The centre sits half a height in from the edge: 25 up for a bottom banner 50 high, 25
        // down for a top one, so the strip touches the edge.
        Place(banner_, {ax0, ay}, {ax1, ay}, {bw, bh}, {0, top ? -bh / 2 : bh / 2});
        Text* line = banner_->FindChild("AdBannerText")->GetComponent<Text>();
        line->fontSize = std::round(bh * 0.5f);
        // One line on every screen: a narrow one draws it smaller rather than cutting it off.
        line->wrap = false;
        line->bestFit = true;
        // A height of 50 gives a size of 25 and a minimum of 13, as 12.5 rounds up.
        line->minFontSize = std::round(bh * 0.25f);
    }

    fullScreen_->SetActive(full != nullptr);
    if (full) {
        // On 1920 by 1080 both caps apply and the card is 960 by 620; on 1080 by 1920 the width is
        // 864.
        Place(card_, {0.5f, 0.5f}, {0.5f, 0.5f}, {std::min(w * 0.8f, 960.f), std::min(h * 0.72f, 620.f)}, {0, 0});
        auto advert = full->advert.lock();
        if (advert && advert->format() == AdFormat::RewardVideo) {
            SetText(title_, "Star Break");
            SetText(body_, "Watch the campfire story to the end and earn a star.");
            double left = network_.VideoSecondsLeft();
            // Rounded up, so 4.2 seconds left reads 5 and the last second reads 1. The star
            // message waits for `rewarded`, not for the count to reach 0.
            SetText(countdown_, full->rewarded ? "You earned a star!" : std::to_string(static_cast<int>(std::ceil(left))));
        } else {
            SetText(title_, "Badge Trail");
            SetText(body_, "Six scout badges wait on the trail. Which one will you earn next?");
            SetText(countdown_, network_.CanClose() ? "Tap X to carry on" : "");
        }
        // The cross stays hidden until closeAfter has passed, for both formats.
        close_->SetActive(network_.CanClose());
    }
    // The canvas goes first, since the elements under it are placed within it.
    canvas_->ApplyLayout();
    LayOut(root_);
}

}  // namespace platform
