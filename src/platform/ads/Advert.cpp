/*
 * Turns game calls and backend reports into trace lines, state changes and events for the three
 * advert formats. A report is not acted on at once: Post queues it on the network, and on delivery
 * it is checked, traced, applied to the flags and then raised to the handlers. Load numbers from
 * BeginLoad tie an answer to its request.
 */
#include "platform/ads/Advert.h"

#include "platform/ads/AdNetwork.h"

namespace platform {

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::RewardVideo: return "reward";
    }
    return "advert";
}

Advert::Advert(AdNetwork& network, AdFormat format, std::string unit)
    : unit_(std::move(unit)), network_(network), format_(format) {}

void Advert::TraceCall(const std::string& call, nlohmann::json extra) const {
    nlohmann::json line = {{"call", std::string(AdFormatName(format_)) + "." + call}, {"unit", unit_}};
    for (auto& [k, v] : extra.items()) line[k] = v;
    network_.TraceLine(std::move(line));
}

uint64_t Advert::BeginLoad(const AdRequest& request) {
    network_.RecordRequest(format_, unit_, request);
    // Numbers start at 1, which leaves 0 free to mean a report tied to no load.
    return ++loadSeq_;
}

AdNotice Advert::Notice() const { return {unit_, network_.name()}; }

void Advert::ReportLoaded(uint64_t load) {
    Post("loaded", {}, [](Advert& a) { a.loaded_ = true; },
         [](Advert& a) { a.loaded.Raise(a, a.Notice()); }, load);
}

void Advert::ReportLoadFailed(uint64_t load, const std::string& message) {
    Post("loadFailed", {{"message", message}}, nullptr,
         [message](Advert& a) { a.loadFailed.Raise(a, AdFailure{a.unit_, message}); }, load);
}

void Advert::ReportOpened() {
    Post("opened", {}, nullptr, [](Advert& a) { a.opened.Raise(a, a.Notice()); });
}

void Advert::ReportClosed() {
    Post("closed", {}, [](Advert& a) { a.showing_ = false; }, [](Advert& a) { a.closed.Raise(a, a.Notice()); });
}

void Advert::ReportLeftGame() {
    Post("leftGame", {}, nullptr, [](Advert& a) { a.leftGame.Raise(a, a.Notice()); });
}

void Advert::Post(const std::string& event, nlohmann::json fields, std::function<void(Advert&)> apply,
                  std::function<void(Advert&)> raise, uint64_t load) {
    // Needs a shared_ptr owner: without one the weak pointer is empty and the event is dropped on
    // delivery.
    std::weak_ptr<Advert> weak = weak_from_this();
    std::string name = std::string(AdFormatName(format_)) + "." + event;
    network_.PostToMainThread([weak, name, fields = std::move(fields), apply = std::move(apply),
                               raise = std::move(raise), load]() {
        std::shared_ptr<Advert> self = weak.lock();  // kept alive while its handlers run
        if (!self || self->destroyed_) return;
        // With load 2 begun, a late answer to load 1 ends here, before its trace line and before
        // loaded_ changes.
        if (load != 0 && load != self->loadSeq_) return;
        nlohmann::json line = {{"event", name}, {"unit", self->unit_}};
        for (auto& [k, v] : fields.items()) line[k] = v;
        self->network_.TraceLine(std::move(line));
        if (apply) apply(*self);
        if (raise) raise(*self);
    });
}

void Advert::MarkDestroyed() {
    // An event still queued finds this flag set on delivery and does nothing.
    destroyed_ = true;
    loaded_ = false;
    showing_ = false;
    loaded.Clear();
    loadFailed.Clear();
    opened.Clear();
    closed.Clear();
    leftGame.Clear();
}

void Advert::ShowFullScreen() {
    if (destroyed()) return;
    TraceCall("show", {{"loaded", loaded_}});
    if (!loaded_ || showing_) return;
    // Both flags change before OnShow, so a second show during it, or before the close is
    // delivered, is refused. One load pays for one show; showing again needs another loaded report
    // to be delivered.
    loaded_ = false;
    showing_ = true;
    OnShow();
}

}  // namespace platform
