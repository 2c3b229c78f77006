#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/AdEventRecords.h"
#include "platform/ads/AdRequest.h"
#include "platform/ads/AdSize.h"
#include "platform/ads/Advert.h"
#include "platform/core/EngineSystem.h"

namespace platform {

class Engine;
class BannerView;
class Interstitial;
class RewardVideo;

// One advert load as the game asked for it.
struct AdRequestRecord {
    AdFormat format;
    std::string unit;
    bool childDirected = false;
    double time = 0;  // game time of the call
};

// The advertising network the game reaches: it makes banner views and interstitials, holds
// the one reward video, and hands every event to the game on the main thread, on a later
// frame than the call that caused it. A backend (the demo network, a phone's own SDK)
// derives from it; the game finds it as the engine system `engine.system<AdNetwork>()`.
class AdNetwork : public EngineSystem {
public:
    using StartDone = std::function<void(const AdNetworkStatus&)>;

    AdNetwork(Engine& engine, std::string name);
    ~AdNetwork() override;
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    Engine& engine() const { return engine_; }
    const std::string& name() const { return name_; }

    // Starts the network; `done` comes on a later frame. The app id may be left empty where
    // the platform supplies it. Loads made before the start has finished are accepted.
    void Initialize(StartDone done, const std::string& appId = {});
    std::shared_ptr<BannerView> CreateBanner(const std::string& unit, AdSize size, AdPlacement placement);
    std::shared_ptr<Interstitial> CreateInterstitial(const std::string& unit);
    // The network's single reward-video object; the same one on every call.
    RewardVideo& SharedRewardVideo();

    // Whether the game has asked the network to start.
    bool initializeCalled() const { return initializeCalled_; }
    // Every load the game asked for, oldest first.
    const std::vector<AdRequestRecord>& requests() const { return requests_; }

    // Queues work for the main thread; callable from any thread. Work queued on the main
    // thread runs on the next frame at the earliest.
    void PostToMainThread(std::function<void()> work);

    // An "ad" line in the engine's trace. Main thread only.
    void TraceLine(nlohmann::json fields) const;
    void RecordRequest(AdFormat format, const std::string& unit, const AdRequest& request);

    void BeforeUpdate() final;

protected:
    virtual void Start(const std::string& appId, StartDone done) = 0;
    virtual std::shared_ptr<BannerView> MakeBanner(const std::string& unit, AdSize size, AdPlacement placement) = 0;
    virtual std::shared_ptr<Interstitial> MakeInterstitial(const std::string& unit) = 0;
    virtual std::shared_ptr<RewardVideo> MakeRewardVideo() = 0;
    // Runs each frame before the queued events are handed out; what it queues goes out
    // in the same frame.
    virtual void Advance(double now) {}
    // A backend's answer to a load: loaded when `failure` is empty, else failed with it.
    static void ReportLoadResult(Advert& advert, uint64_t load, const std::string& failure);

private:
    void Track(const std::shared_ptr<Advert>& advert);
    struct Work {
        long frame;  // queued during this frame; -1 is due at once
        std::function<void()> fn;
    };

    Engine& engine_;
    std::string name_;
    std::thread::id mainThread_;
    std::mutex mutex_;
    std::vector<Work> queue_;
    bool advancing_ = false;
    bool initializeCalled_ = false;
    std::vector<AdRequestRecord> requests_;
    std::vector<std::weak_ptr<Advert>> adverts_;
    std::shared_ptr<RewardVideo> reward_;
};

}  // namespace platform
