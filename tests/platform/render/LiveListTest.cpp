#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/render/LiveList.h"

using namespace platform;

namespace {

struct Probe {
    int id;
    LiveList<Probe> live{this};
    explicit Probe(int i) : id(i) {}
};

std::vector<int> Ids() {
    std::vector<int> out;
    for (Probe* p : LiveList<Probe>::All()) out.push_back(p->id);
    return out;
}

}  // namespace

// Whatever order they go in, those left stay in the order they came, and new ones come last.
TEST(LiveList, KeepsCreationOrderWhateverOrderMembersLeaveIn) {
    struct Case {
        const char* name;
        std::vector<int> leave;  // indices, in the order they go
    } cases[] = {
        {"oldest first", {0, 1, 2, 3}},
        {"newest first", {7, 6, 5, 4}},
        {"scattered", {3, 0, 6, 1, 7}},
        {"all", {2, 4, 6, 0, 1, 3, 5, 7}},
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<Probe>> probes;
        for (int i = 0; i < 8; ++i) probes.push_back(std::make_unique<Probe>(i));
        std::vector<int> want;
        for (size_t i = 0; i < c.leave.size(); ++i) {
            probes[c.leave[i]].reset();
            // Asked for halfway too, so that holes are closed between departures.
            if (i == c.leave.size() / 2) Ids();
        }
        for (int i = 0; i < 8; ++i)
            if (probes[i]) want.push_back(i);
        EXPECT_EQ(Ids(), want) << c.name;
        auto late = std::make_unique<Probe>(100);
        want.push_back(100);
        EXPECT_EQ(Ids(), want) << c.name;
        late.reset();
        probes.clear();
        EXPECT_TRUE(Ids().empty()) << c.name;
    }
}
