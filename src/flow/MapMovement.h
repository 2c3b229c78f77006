#pragma once
#include <vector>

#include "flow/BadgeData.h"
#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace platform {
template <class C>
class TypeBuilder;
class SceneObject;
class Camera;
class ParticleEffect;
class Image;
class Text;
}  // namespace platform

namespace flow {

class EarnBadge;

// The badge map: the camera travels from post to post, the play panel drops in with the next
// badge's picture, name and instruction, and a won badge is awarded on its post.
class MapMovement : public platform::Component {
public:
    // Scene data, then state.
    platform::SceneObject* goPlayPanel = nullptr;
    platform::Camera* mainCamera = nullptr;
    EarnBadge* earnBadge = nullptr;
    std::vector<platform::ParticleEffect*> BadgeParticles;
    std::vector<platform::SceneObject*> BadgePosts;
    std::vector<BadgeData> badgeDatas;
    platform::Image* imgBadge = nullptr;
    platform::Text* tmpBadgeName = nullptr;
    platform::Text* tmpBadgeInstructions = nullptr;
    int lastBadge = 0;
    platform::Vec3 cameraDelta;
    platform::Vec3 playPanelStart;
    // The finale after the last badge (optional in scene data).
    platform::SceneObject* goFinale = nullptr;
    std::vector<platform::ParticleEffect*> finaleParticles;
    // The card that tells the player a badge's level cannot be opened (optional in scene data).
    platform::SceneObject* goCannotOpen = nullptr;
    static constexpr float kCannotOpenSeconds = 3.5f;

    void Start() override;
    void LoadBadgeData();
    void LoadBadgePanel(int badgeId);
    void GetReadyToPlay();
    void GetReadyToEarnBadge();
    platform::Routine MoveToBadge(int badgeId);
    platform::Routine MoveToBadgeOnCompletion(int badgeId);
    void TestMoveWon();

    // After the last badge: the finale, and starting the trail again from badge 0.
    void ShowFinale();
    void PlayAgain();
    bool finaleShown() const { return finaleShown_; }
    // Drops the play panel of the badge shown last back in, after a level could not be opened.
    void BringBackPlayPanel();
    // Shows the cannot-open card for a few seconds; the map stays playable under it.
    void ShowCannotOpen();
    // Travels straight to a badge (development runs), the posts before it in colour.
    void JumpToBadge(int badgeId);

    static void Describe(platform::TypeBuilder<MapMovement>& t);
    static constexpr float kParkHeight = 800;

private:
    void DropPanelIn(int badgeId);
    void TravelTo(int badgeId);
    platform::Routine CannotOpenCard();
    int cannotOpenShows_ = 0;
    bool finaleShown_ = false;
};

}  // namespace flow
