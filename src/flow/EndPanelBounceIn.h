#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Vec3.h"
#include "platform/ui/UiPicture.h"

namespace platform {
template <class C>
class TypeBuilder;
class SceneObject;
class Image;
class Text;
class UiPicture;
}  // namespace platform

namespace flow {

class SceneControllerParent;

// The result panel that closes every level: the bounce-in of the won or lost panel, the retry
// button, and the slide away after a win.
class EndPanelBounceIn : public platform::Component {
public:
    // Scene data (sp, tBadgeLocation and tTextLocation are set by code).
    SceneControllerParent* sp = nullptr;
    platform::Image* imgFullFadeBackground = nullptr;
    platform::SceneObject* goPanel = nullptr;
    platform::SceneObject* goTextPanel = nullptr;
    platform::SceneObject* goBadgePanel = nullptr;
    platform::SceneObject* goWonLostPanel = nullptr;
    platform::Text* tmpMessage = nullptr;
    platform::Image* imgBackgroundBadge = nullptr;
    platform::Image* imgWonLost = nullptr;
    std::vector<platform::SceneObject*> particles;
    std::string successText;
    std::string failText;
    const platform::UiPicture* failImage = nullptr;
    const platform::UiPicture* successImage = nullptr;
    bool hasRetry = true;
    platform::SceneObject* goRetryButton = nullptr;
    platform::Vec3 tBadgeLocation;
    platform::Vec3 tTextLocation;
    // Optional: on a loss the badge picture takes lostBadgeColor and goNotYet shows, so that a
    // lost panel never reads as a badge earned; a win brings the picture's own colour back.
    platform::Image* imgBadge = nullptr;
    platform::Color lostBadgeColor{0.55f, 0.57f, 0.6f, 0.55f};
    platform::SceneObject* goNotYet = nullptr;

    void Start() override;
    void LevelComplete();
    void LevelFailed();
    void LevelLoad();
    void RetryLevelClicked();
    platform::Routine AnimatePanel();
    platform::Routine AnimateRemovePanel(platform::SceneObject* panel);

    static void Describe(platform::TypeBuilder<EndPanelBounceIn>& t);

private:
    platform::Routine OfferRestartAfterSlide();
    platform::Color badgeColor_{1, 1, 1, 1};
    bool won_ = false;  // which jingle the panel brings
};

}  // namespace flow
