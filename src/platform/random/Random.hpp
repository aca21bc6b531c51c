#pragma once
// Uniform random numbers in [0, 1) from a seedable generator, so every draw
// in a test or a driven run can be repeated.
#include <cstdint>

namespace platform {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0x9E3779B97F4A7C15ULL) { reseed(seed); }
  void reseed(std::uint64_t seed);
  // A number in [0, 1).
  double next();
  // An integer in [0, n) (0 when n <= 0).
  int nextInt(int n);

 private:
  std::uint64_t _s[4];
};

}  // namespace platform
