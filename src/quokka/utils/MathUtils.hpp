#pragma once
// Random choices and small numeric helpers. Random numbers come from the
// platform's uniform generator on [0, 1).
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/display/DisplayObject.hpp"

namespace quokka::utils {

class MathUtils {
 public:
  // Uniform over min..max, both included (negative ranges too).
  static std::int32_t randomInt(std::int32_t min, std::int32_t max);
  // From min up to but excluding max.
  static double randomNumber(double min, double max);
  // A uniform index below n (0 when n <= 0).
  static std::size_t randomIndex(std::size_t n);

  // One of the arguments, chosen uniformly.
  template <class T, class... Rest>
  static T randomItem(T first, Rest... rest) {
    T items[] = {std::move(first), static_cast<T>(std::move(rest))...};
    return std::move(items[randomIndex(sizeof...(Rest) + 1)]);
  }

  template <class T>
  static T clamp(T value, T min, T max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
  }

  // The distance between two things that have x and y.
  template <class A, class B>
  static double hypotenuse(const A& a, const B& b) {
    const double dx = xOf(b) - xOf(a);
    const double dy = yOf(b) - yOf(a);
    return std::sqrt(dx * dx + dy * dy);
  }

  // Rounded to `precision` decimal places, halves upwards (-2.5 becomes -2).
  static double roundDecimal(double num, int precision);

 private:
  template <class P>
  static double xOf(const P& p) {
    if constexpr (requires { p.x(); }) {
      return p.x();
    } else {
      return p.x;
    }
  }
  template <class P>
  static double yOf(const P& p) {
    if constexpr (requires { p.y(); }) {
      return p.y();
    } else {
      return p.y;
    }
  }
};

}  // namespace quokka::utils
