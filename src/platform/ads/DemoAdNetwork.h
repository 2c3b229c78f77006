#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdNetwork.h"
#include "platform/ads/DemoAdSettings.h"
#include "platform/services/Random.h"

namespace platform {

class DemoAdScreen;

// A local advert network that behaves like a real one, driven by game time: loads answer
// after a latency, some come back unfilled, and its own house adverts are drawn over the
// game. Random draws come from a generator of its own, seeded by the engine's seed, so that
// adverts do not change the game's random numbers and a run repeats exactly.
class DemoAdNetwork : public AdNetwork {
public:
    // The ad unit that no network knows.
    static constexpr const char* kInvalidUnit = "NA";
    static constexpr const char* kNetworkError = "Network error";
    static constexpr const char* kInvalidUnitError = "Invalid ad unit";
    static constexpr const char* kNoFillError = "No fill";

    explicit DemoAdNetwork(Engine& engine, DemoAdSettings settings = {});
    ~DemoAdNetwork() override;

    const DemoAdSettings& settings() const { return settings_; }
    void SetSettings(const DemoAdSettings& s) { settings_ = s; }

    // How one load will answer: after `latency` seconds, failing when `failure` is set.
    struct LoadOutcome {
        double latency = 0;
        std::string failure;
    };
    LoadOutcome DecideLoad(const std::string& unit);
    // Answers an advert's load as DecideLoad says: after the latency, loaded or failed.
    void AnswerLoad(Advert& advert, uint64_t load);
    // Runs `fn` on the first frame after this one at which `seconds` of game time have passed.
    void After(double seconds, std::function<void()> fn);
    double now() const;

    // The banner's height on this screen, in pixels.
    int BannerHeight() const;

    // The full-screen advert up now (an interstitial or the reward video), if any.
    struct FullScreen {
        std::weak_ptr<Advert> advert;
        double shownAt = 0;
        uint64_t showNumber = 0;
        bool rewarded = false;  // the reward video has been watched to the end
    };
    const FullScreen* fullScreen() const;
    uint64_t BeginFullScreen(const std::shared_ptr<Advert>& advert);
    void EndFullScreen(const Advert* advert);
    // Whether the close button is up: the advert has been on screen long enough.
    bool CanClose() const;
    // The player pressed the close button. Answers false when there is nothing to close.
    bool PressClose();
    // The player touched the banner.
    void PressBanner();
    // Seconds left of the reward video on screen (0 when none plays).
    double VideoSecondsLeft() const;
    // Called by the reward video when its end is reached.
    void MarkRewarded(uint64_t showNumber);

    // The banner drawn now: the newest one shown with an advert loaded.
    std::shared_ptr<BannerView> VisibleBanner() const;

    void AfterFrame() override;
    void SceneUnloading(Scene* scene) override;

protected:
    void Start(const std::string& appId, StartDone done) override;
    std::shared_ptr<BannerView> MakeBanner(const std::string& unit, AdSize size, AdPlacement placement) override;
    std::shared_ptr<Interstitial> MakeInterstitial(const std::string& unit) override;
    std::shared_ptr<RewardVideo> MakeRewardVideo() override;
    void Advance(double now) override;

private:
    struct Timer {
        double due;
        long frame;
        uint64_t order;
        std::function<void()> fn;
    };
    DemoAdSettings settings_;
    Random random_;
    std::vector<Timer> timers_;
    uint64_t timerOrder_ = 0;
    std::vector<std::weak_ptr<BannerView>> banners_;
    FullScreen fullScreen_;
    bool fullScreenUp_ = false;
    uint64_t showNumber_ = 0;
    std::unique_ptr<DemoAdScreen> screen_;
};

}  // namespace platform
