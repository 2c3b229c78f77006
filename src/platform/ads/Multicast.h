#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

// Names one subscription, so that it can be taken back; 0 is never handed out.
using SubscriptionId = uint64_t;

// A notification with any number of handlers, called in the order they subscribed.
// Raising it with no handler does nothing. A handler may subscribe or unsubscribe handlers
// (itself included) while it runs: those added are called from the next raise on, those
// removed are not called again.
template <class... Args>
class Multicast {
public:
    using Handler = std::function<void(Args...)>;

    SubscriptionId Subscribe(Handler handler) {
        if (!handler) return 0;
        handlers_.push_back({++lastId_, std::move(handler)});
        return lastId_;
    }
    void Unsubscribe(SubscriptionId id) {
        std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
    }
    void Clear() { handlers_.clear(); }
    bool empty() const { return handlers_.empty(); }
    size_t size() const { return handlers_.size(); }

    void Raise(Args... args) const {
        if (handlers_.empty()) return;
        // A copy: handlers may change the list while it is being walked.
        const std::vector<Entry> snapshot = handlers_;
        for (const Entry& e : snapshot)
            if (Subscribed(e.id)) e.fn(args...);
    }

    // What the owner of a notification hands out: subscribing without raising.
    class Access {
    public:
        explicit Access(Multicast& m) : m_(m) {}
        SubscriptionId Subscribe(Handler handler) { return m_.Subscribe(std::move(handler)); }
        void Unsubscribe(SubscriptionId id) { m_.Unsubscribe(id); }

    private:
        Multicast& m_;
    };

private:
    struct Entry {
        SubscriptionId id;
        Handler fn;
    };
    bool Subscribed(SubscriptionId id) const {
        for (const Entry& e : handlers_)
            if (e.id == id) return true;
        return false;
    }
    std::vector<Entry> handlers_;
    SubscriptionId lastId_ = 0;
};

}  // namespace platform
