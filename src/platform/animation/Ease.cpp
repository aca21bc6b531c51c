/*
 * Computes the value of an animated quantity at time t, where b is the start value, c the total
 * change and d the duration. Each curve runs from b at t = 0 to b + c at t = d and keeps no state,
 * so calls may come in any order. Most functions first scale t by d, so d must not be zero. The In
 * forms start slowly, the Out forms end slowly, and the InOut forms join two half-size curves at b
 * + c / 2.
 */
#include "platform/animation/Ease.hpp"

#include <cmath>

namespace platform::animation {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2;
constexpr double kBack = 1.70158;
constexpr double kBackInOut = kBack * 1.525;
}  // namespace

double Ease::linear(double t, double b, double c, double d) {
  return c * t / d + b;
}

double Ease::quadIn(double t, double b, double c, double d) {
  const double u = t / d;
  return c * u * u + b;
}
double Ease::quadOut(double t, double b, double c, double d) {
  // Halfway with b = 0 and c = 100 this gives 75, where quadIn gives 25.
  const double u = t / d;
  return -c * u * (u - 2) + b;
}
double Ease::quadInOut(double t, double b, double c, double d) {
  // v runs from 0 to 2, and each half covers c / 2. At v = 1 both formulas give b + c / 2, so
  // there is no jump.
  const double v = 2 * t / d;
  if (v < 1) return c / 2 * v * v + b;
  const double w = v - 1;
  return -c / 2 * (w * (w - 2) - 1) + b;
}

double Ease::cubicIn(double t, double b, double c, double d) {
  const double u = t / d;
  return c * u * u * u + b;
}
double Ease::cubicOut(double t, double b, double c, double d) {
  // w runs from -1 to 0, so the cube climbs from -1 to 0 and adding 1 turns that into 0 to 1.
  const double w = t / d - 1;
  return c * (w * w * w + 1) + b;
}
double Ease::cubicInOut(double t, double b, double c, double d) {
  const double v = 2 * t / d;
  if (v < 1) return c / 2 * v * v * v + b;
  const double w = v - 2;
  return c / 2 * (w * w * w + 2) + b;
}

double Ease::quartIn(double t, double b, double c, double d) {
  const double u = t / d;
  return c * u * u * u * u + b;
}
double Ease::quartOut(double t, double b, double c, double d) {
  const double w = t / d - 1;
  // An even power loses the sign of w and falls from 1 to 0, so it is subtracted here, unlike in
  // cubicOut and quintOut.
  return b - c * (w * w * w * w - 1);
}
double Ease::quartInOut(double t, double b, double c, double d) {
  const double v = 2 * t / d;
  if (v < 1) return c / 2 * v * v * v * v + b;
  const double w = v - 2;
  return b - c / 2 * (w * w * w * w - 2);
}

double Ease::quintIn(double t, double b, double c, double d) {
  const double u = t / d;
  return c * u * u * u * u * u + b;
}
double Ease::quintOut(double t, double b, double c, double d) {
  const double w = t / d - 1;
  return c * (w * w * w * w * w + 1) + b;
}
double Ease::quintInOut(double t, double b, double c, double d) {
  const double v = 2 * t / d;
  if (v < 1) return c / 2 * v * v * v * v * v + b;
  const double w = v - 2;
  return c / 2 * (w * w * w * w * w + 2) + b;
}

double Ease::sineIn(double t, double b, double c, double d) {
  return -c * std::cos(t / d * kHalfPi) + c + b;
}
double Ease::sineOut(double t, double b, double c, double d) {
  return c * std::sin(t / d * kHalfPi) + b;
}
double Ease::sineInOut(double t, double b, double c, double d) {
  return -c / 2 * (std::cos(kPi * t / d) - 1) + b;
}

double Ease::expoIn(double t, double b, double c, double d) {
  // The power is still 1/1024 at t = 0, so without this the curve would start slightly off b.
  if (t == 0) return b;
  return c * std::pow(2.0, 10 * (t / d - 1)) + b;
}
double Ease::expoOut(double t, double b, double c, double d) {
  // Likewise 1/1024 of the change would be missing at the end. The comparison is exact, so the
  // last call must pass t equal to d.
  if (t == d) return b + c;
  return c * (1 - std::pow(2.0, -10 * t / d)) + b;
}
double Ease::expoInOut(double t, double b, double c, double d) {
  if (t == 0) return b;
  if (t == d) return b + c;
  const double v = 2 * t / d;
  if (v < 1) return c / 2 * std::pow(2.0, 10 * (v - 1)) + b;
  return c / 2 * (2 - std::pow(2.0, -10 * (v - 1))) + b;
}

double Ease::circIn(double t, double b, double c, double d) {
  const double u = t / d;
  // t must not exceed d: the root of a negative number is NaN.
  return -c * (std::sqrt(1 - u * u) - 1) + b;
}
double Ease::circOut(double t, double b, double c, double d) {
  const double w = t / d - 1;
  return c * std::sqrt(1 - w * w) + b;
}
double Ease::circInOut(double t, double b, double c, double d) {
  const double v = 2 * t / d;
  if (v < 1) return -c / 2 * (std::sqrt(1 - v * v) - 1) + b;
  const double w = v - 2;
  return c / 2 * (std::sqrt(1 - w * w) + 1) + b;
}

double Ease::elasticIn(double t, double b, double c, double d) {
  if (t == 0) return b;
  const double u = t / d;
  if (u == 1) return b + c;
  const double p = d * 0.3;
  // A quarter of the period makes the sine exactly -1 at w = 0, so the swing ends on b + c.
  const double s = p / 4;
  const double w = u - 1;
  return -(c * std::pow(2.0, 10 * w) * std::sin((w * d - s) * (2 * kPi) / p)) + b;
}
double Ease::elasticOut(double t, double b, double c, double d) {
  if (t == 0) return b;
  const double u = t / d;
  if (u == 1) return b + c;
  const double p = d * 0.3;
  const double s = p / 4;
  return c * std::pow(2.0, -10 * u) * std::sin((u * d - s) * (2 * kPi) / p) + c + b;
}
double Ease::elasticInOut(double t, double b, double c, double d) {
  if (t == 0) return b;
  const double v = 2 * t / d;
  if (v == 2) return b + c;
  const double p = d * (0.3 * 1.5);
  const double s = p / 4;
  // At w = 0 both halves give b + c / 2, again thanks to the quarter-period shift.
  const double w = v - 1;
  if (v < 1) return -0.5 * (c * std::pow(2.0, 10 * w) * std::sin((w * d - s) * (2 * kPi) / p)) + b;
  return c * std::pow(2.0, -10 * w) * std::sin((w * d - s) * (2 * kPi) / p) * 0.5 + c + b;
}

double Ease::bounce(double t, double b, double c, double d) {
  // Four parabolas of widths 1, 1, 0.5 and 0.25, in units of 1 / 2.75. Since 7.5625 is 2.75
  // squared, each one meets b + c at its edges; the second gives 0.25 + 0.75 = 1 there.
  const double u = t / d;
  if (u < 1 / 2.75) return c * (7.5625 * u * u) + b;
  if (u < 2 / 2.75) {
    const double w = u - 1.5 / 2.75;
    return c * (7.5625 * w * w + 0.75) + b;
  }
  if (u < 2.5 / 2.75) {
    const double w = u - 2.25 / 2.75;
    return c * (7.5625 * w * w + 0.9375) + b;
  }
  const double w = u - 2.625 / 2.75;
  return c * (7.5625 * w * w + 0.984375) + b;
}
double Ease::bounceOut(double t, double b, double c, double d) {
  return bounce(t, b, c, d);
}
double Ease::bounceIn(double t, double b, double c, double d) {
  // Plays bounce backwards in time and upside down; b is added only at the end.
  return c - bounce(d - t, 0, c, d) + b;
}
double Ease::bounceInOut(double t, double b, double c, double d) {
  if (t < d / 2) return bounceIn(t * 2, 0, c, d) * 0.5 + b;
  // The start is passed as 0 so that halving scales only the change. For t = 0.75 d and c = 100,
  // bounce gives 76.56, and the result is 38.28 + 50 = b + 88.28.
  return bounce(t * 2 - d, 0, c, d) * 0.5 + c * 0.5 + b;
}

double Ease::backIn(double t, double b, double c, double d) {
  const double u = t / d;
  // The bracket is negative until u reaches about 0.63, so the value first moves away from the
  // target: at u = 0.5 and c = 100 it is about 8.8 below b.
  return c * u * u * ((kBack + 1) * u - kBack) + b;
}
double Ease::backOut(double t, double b, double c, double d) {
  const double w = t / d - 1;
  // The mirror image: it passes b + c and comes back, so callers must accept values outside the
  // range.
  return c * (w * w * ((kBack + 1) * w + kBack) + 1) + b;
}
double Ease::backInOut(double t, double b, double c, double d) {
  const double v = 2 * t / d;
  if (v < 1) return c / 2 * (v * v * ((kBackInOut + 1) * v - kBackInOut)) + b;
  const double w = v - 2;
  return c / 2 * (w * w * ((kBackInOut + 1) * w + kBackInOut) + 2) + b;
}

}  // namespace platform::animation
