/*
 * Maps draws from one generator onto closed ranges; every draw advances it, so the order of calls
 * matters too.
 */
#include "platform/services/Random.h"

namespace platform {

float Random::Range(float min, float max) {
    // 24 random bits over 2^24 steps give both 0 and 1.
    uint64_t bits = gen_() >> 40;
    double u = static_cast<double>(bits) / static_cast<double>((1ull << 24) - 1);
    return static_cast<float>(min + (static_cast<double>(max) - min) * u);
}

int Random::Range(int min, int max) {
    // uniform_int_distribution requires min <= max.
    if (max < min) std::swap(min, max);
    std::uniform_int_distribution<int> d(min, max);
    return d(gen_);
}

}  // namespace platform
