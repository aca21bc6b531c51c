/*
 * Expands one 64-bit seed into four state words that each draw then steps, so equal seeds and
 * equal calls repeat a sequence.
 */
#include "platform/random/Random.hpp"

namespace platform {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::reseed(std::uint64_t seed) {
  // splitmix advances seed by reference; otherwise all four words would be equal.
  for (auto& s : _s) s = splitmix(seed);
}

// xoshiro256** generator; 53 high bits make the double.
double Random::next() {
  const std::uint64_t result = rotl(_s[1] * 5, 7) * 9;
  const std::uint64_t t = _s[1] << 17;
  _s[2] ^= _s[0];
  _s[3] ^= _s[1];
  _s[1] ^= _s[2];
  _s[0] ^= _s[3];
  _s[2] ^= t;
  _s[3] = rotl(_s[3], 45);
  return static_cast<double>(result >> 11) * 0x1.0p-53;
}

int Random::nextInt(int n) {
  if (n <= 0) return 0;
  // The cast truncates: with n = 6, a draw of 0.99 gives 5.94, hence 5.
  int v = static_cast<int>(next() * n);
  return v >= n ? n - 1 : v;
}

}  // namespace platform
