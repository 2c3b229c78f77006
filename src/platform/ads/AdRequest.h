#pragma once
#include <string>
#include <vector>

namespace platform {

// What goes with one advert load. Built by chaining: AdRequest().ChildDirected(true).
struct AdRequest {
    // Ask the network to treat the viewer as a child: no profiling, only adverts fit for
    // children. Off unless set, as on every network.
    bool childDirected = false;
    std::vector<std::string> keywords;

    AdRequest& ChildDirected(bool on) {
        childDirected = on;
        return *this;
    }
    AdRequest& Keyword(std::string word) {
        keywords.push_back(std::move(word));
        return *this;
    }
};

}  // namespace platform
