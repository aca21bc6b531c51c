/*
 * Scales one uniform draw to the wanted range, and rounds decimals by scaling, flooring and
 * scaling back.
 */
#include "quokka/utils/MathUtils.hpp"

#include "platform/core/Platform.hpp"

namespace quokka::utils {

namespace {
double uniform() {
  return platform::Platform::current().random().next();
}
}  // namespace

std::int32_t MathUtils::randomInt(std::int32_t min, std::int32_t max) {
  // Computed in double, as the full int32 range would overflow. For -2..2 the span is 5, and a
  // draw of 0.5 gives -2 + 2 = 0.
  const double span = static_cast<double>(max) - static_cast<double>(min) + 1;
  return static_cast<std::int32_t>(static_cast<double>(min) + std::floor(uniform() * span));
}

double MathUtils::randomNumber(double min, double max) {
  return min + uniform() * (max - min);
}

std::size_t MathUtils::randomIndex(std::size_t n) {
  if (n == 0) return 0;
  const auto i = static_cast<std::size_t>(uniform() * static_cast<double>(n));
  // For a huge n the product can round up to n itself.
  return i < n ? i : n - 1;
}

double MathUtils::roundDecimal(double num, int precision) {
  const double scale = std::pow(10.0, precision);
  // 1.25 at precision 1 becomes floor(13.0) / 10 = 1.3.
  return std::floor(num * scale + 0.5) / scale;
}

}  // namespace quokka::utils
