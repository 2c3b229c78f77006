#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/ads/AdEventRecords.h"
#include "platform/ads/AdRequest.h"
#include "platform/ads/Multicast.h"

namespace platform {

class AdNetwork;

enum class AdFormat { Banner, Interstitial, RewardVideo };
// "banner", "interstitial", "reward": the names traces and request records use.
const char* AdFormatName(AdFormat format);

// What the three advert formats share: the ad unit, the events, and the rule that keeps
// events off the caller's stack. A backend (the demo network, a phone's own SDK) derives
// from a format class and reports what happened through the protected Report calls; every
// report reaches the game on the main thread, on a later frame than the call that caused it.
// Made only by an AdNetwork, always held by shared_ptr.
class Advert : public std::enable_shared_from_this<Advert> {
public:
    virtual ~Advert() = default;
    Advert(const Advert&) = delete;
    Advert& operator=(const Advert&) = delete;

    AdFormat format() const { return format_; }
    const std::string& unit() const { return unit_; }
    // Destroyed by the game, or its network is gone: every call does nothing, no event comes.
    bool destroyed() const { return destroyed_; }
    AdNetwork& network() const { return network_; }

    // Events; the first argument is the advert that raised it.
    Multicast<Advert&, const AdNotice&> loaded;
    Multicast<Advert&, const AdFailure&> loadFailed;
    Multicast<Advert&, const AdNotice&> opened;
    Multicast<Advert&, const AdNotice&> closed;
    Multicast<Advert&, const AdNotice&> leftGame;

protected:
    Advert(AdNetwork& network, AdFormat format, std::string unit);

    // An "ad" trace line for a call the game made: {"call": "<format>.<call>", "unit": ...}.
    void TraceCall(const std::string& call, nlohmann::json extra = nlohmann::json::object()) const;
    // Records the request and answers the load's number; reports for older loads are dropped.
    uint64_t BeginLoad(const AdRequest& request);
    uint64_t currentLoad() const { return loadSeq_; }

    // Backend reports. `load` is the number BeginLoad gave.
    void ReportLoaded(uint64_t load);
    void ReportLoadFailed(uint64_t load, const std::string& message);
    void ReportOpened();
    void ReportClosed();
    void ReportLeftGame();

    // Queues an event for delivery. `apply` changes the advert's state just before the
    // handlers run, so the game sees the new state and the event together. The event is
    // dropped when the advert is destroyed by then, or (load != 0) a newer load has begun.
    void Post(const std::string& event, nlohmann::json fields, std::function<void(Advert&)> apply,
              std::function<void(Advert&)> raise, uint64_t load = 0);
    // A full-screen advert's show: traced, once per loaded advert, then handed to OnShow.
    void ShowFullScreen();
    virtual void OnShow() {}
    // Stops every event and forgets every handler.
    virtual void MarkDestroyed();
    AdNotice Notice() const;

    std::string unit_;
    bool loaded_ = false;   // an advert is ready to show
    bool showing_ = false;  // a full-screen advert is up

private:
    friend class AdNetwork;
    AdNetwork& network_;
    AdFormat format_;
    bool destroyed_ = false;
    uint64_t loadSeq_ = 0;
};

}  // namespace platform
