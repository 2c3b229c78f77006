#pragma once
#include <string>

namespace flow {

// One row of the badge table: the name and the one-line instruction of a badge.
struct BadgeData {
    std::string badgeName;
    std::string badgeInstructions;
    BadgeData() = default;
    BadgeData(std::string name, std::string instruct) : badgeName(std::move(name)), badgeInstructions(std::move(instruct)) {}
};

}  // namespace flow
