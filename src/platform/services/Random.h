#pragma once
#include <cstdint>
#include <random>

namespace platform {

// Uniform random numbers from one seeded generator, so that a run with the same seed repeats.
class Random {
public:
    explicit Random(uint64_t seed = 1) : gen_(seed) {}
    void Seed(uint64_t seed) { gen_.seed(seed); }
    // Both ends can come up.
    float Range(float min, float max);
    int Range(int min, int max);

private:
    std::mt19937_64 gen_;
};

}  // namespace platform
