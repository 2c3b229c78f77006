#pragma once
#include <cstdio>
#include <string>

namespace platform {

// What an advert's events carry. Each prints itself for the debug log.

// Loaded, opened, started, closed, left the game.
struct AdNotice {
    std::string unit;
    std::string network;
    std::string ToString() const { return "{unit: \"" + unit + "\", network: " + network + "}"; }
};

// A load that did not bring an advert.
struct AdFailure {
    std::string unit;
    std::string message;
    std::string ToString() const { return "{unit: \"" + unit + "\", message: \"" + message + "\"}"; }
};

// What a reward video grants once it has been watched to the end.
struct AdReward {
    std::string unit;
    std::string type;
    double amount = 0;
    std::string ToString() const {
        char n[32];
        std::snprintf(n, sizeof n, "%g", amount);
        return "{unit: \"" + unit + "\", type: \"" + type + "\", amount: " + n + "}";
    }
};

// The answer to initialising the network.
struct AdNetworkStatus {
    bool ready = false;
    std::string network;
    std::string detail;
};

}  // namespace platform
