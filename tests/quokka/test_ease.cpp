/*
 * Checks the easing curves as plain functions of time, begin value, change and duration, reached
 * through a table of function pointers. The same table drives a comparison with fixed values at
 * five times and a check of both ends, each within a small tolerance. Two further tests cover what
 * the table cannot show: ends that must be exact to the last bit, and a curve that has to pass its
 * end value before it settles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "quokka/animation/Ease.hpp"

namespace {

using quokka::animation::Ease;
using quokka::animation::EaseFunction;

// One row per curve. The third argument of a curve is the change, not the end value, so the curves
// here run from 10 to 30. At t = 0.3 linear gives 10 + 20 * 0.3 / 2 = 13, and quadIn gives 10 + 20
// * 0.15 * 0.15 = 10.45.
struct EaseCase {
  const char* name;
  EaseFunction fn;
  double expected[5];  // at t = 0.3, 0.5, 1.0, 1.5, 1.9 with b = 10, c = 20, d = 2
};

// Reference values computed independently from the classic easing equations.
const EaseCase kCases[] = {
    {"linear", &Ease::linear, {13, 15, 20, 25, 29}},
    {"quadIn", &Ease::quadIn, {10.45, 11.25, 15, 21.25, 28.05}},
    {"quadOut", &Ease::quadOut, {15.55, 18.75, 25, 28.75, 29.95}},
    {"quadInOut", &Ease::quadInOut, {10.9, 12.5, 20, 27.5, 29.9}},
    {"cubicIn", &Ease::cubicIn, {10.0675, 10.3125, 12.5, 18.4375, 27.1475}},
    {"cubicOut", &Ease::cubicOut, {17.7175, 21.5625, 27.5, 29.6875, 29.9975}},
    {"cubicInOut", &Ease::cubicInOut, {10.27, 11.25, 20, 28.75, 29.99}},
    {"quartIn", &Ease::quartIn, {10.010125, 10.078125, 11.25, 16.328125, 26.290125}},
    {"quartOut", &Ease::quartOut, {19.559875, 23.671875, 28.75, 29.921875, 29.999875}},
    {"quartInOut", &Ease::quartInOut, {10.081, 10.625, 20, 29.375, 29.999}},
    {"quintIn", &Ease::quintIn, {10.00151875, 10.01953125, 10.625, 14.74609375, 25.47561875}},
    {"quintOut", &Ease::quintOut, {21.12589375, 25.25390625, 29.375, 29.98046875, 29.99999375}},
    {"quintInOut", &Ease::quintInOut, {10.0243, 10.3125, 20, 29.6875, 29.9999}},
    {"sineIn", &Ease::sineIn, {10.552601592, 11.5224093498, 15.8578643763, 22.3463313527, 28.4308180854}},
    {"sineOut", &Ease::sineOut, {14.6689072771, 17.6536686473, 24.1421356237, 28.4775906502, 29.9383466747}},
    {"sineInOut", &Ease::sineInOut, {11.0899347581, 12.9289321881, 20, 27.0710678119, 29.876883406}},
    {"expoIn", &Ease::expoIn, {10.0552427173, 10.1104854346, 10.625, 13.5355339059, 24.1421356237}},
    {"expoOut", &Ease::expoOut, {22.9289321881, 26.4644660941, 29.375, 29.8895145654, 29.9723786414}},
    {"expoInOut", &Ease::expoInOut, {10.078125, 10.3125, 20, 29.6875, 29.98046875}},
    {"circIn", &Ease::circIn, {10.2262800667, 10.635083269, 12.6794919243, 16.7712434447, 23.7550020016}},
    {"circOut", &Ease::circOut, {20.5356537529, 23.2287565553, 27.3205080757, 29.364916731, 29.9749843554}},
    {"circInOut", &Ease::circInOut, {10.4606079858, 11.3397459622, 20, 28.6602540378, 29.9498743711}},
    {"elasticIn", &Ease::elasticIn, {10.0276213586, 9.88951456544, 9.6875, 11.767766953, 17.0710678119}},
    {"elasticOut", &Ease::elasticOut, {37.0710678119, 28.232233047, 30.3125, 30.1104854346, 29.9861893207}},
    {"elasticInOut", &Ease::elasticInOut, {9.926586514, 10.2393888885, 20, 29.7606111115, 29.98046875}},
    {"bounceOut", &Ease::bounceOut, {13.403125, 19.453125, 25.3125, 29.453125, 29.690625}},
    {"bounceIn", &Ease::bounceIn, {11.096875, 10.546875, 14.6875, 20.546875, 29.621875}},
    {"bounceInOut", &Ease::bounceInOut, {10.69375, 12.34375, 20, 27.65625, 29.88125}},
    {"backIn", &Ease::backIn, {9.41664565, 8.71726875, 8.24605, 13.65180625, 25.61182405}},
    {"backOut", &Ease::backOut, {21.40567465, 26.34819375, 31.75395, 31.28273125, 30.07832505}},
    {"backInOut", &Ease::backInOut, {8.635207015, 8.006363125, 20, 31.993636875, 30.223541855}},
};

TEST(Ease, EveryCurveMatchesTheReferenceTable) {
  // Matched with `expected` by index, so a change here needs the same change in the columns of the
  // table.
  const double times[5] = {0.3, 0.5, 1.0, 1.5, 1.9};
  for (const EaseCase& c : kCases) {
    for (int i = 0; i < 5; ++i) {
      // The irrational values in the table are rounded after nine or ten decimals, so the
      // tolerance must stay above that rounding.
      EXPECT_NEAR(c.fn(times[i], 10, 20, 2), c.expected[i], 1e-9) << c.name << " at t=" << times[i];
    }
  }
}

TEST(Ease, EveryCurveStartsAtBeginAndEndsAtBeginPlusChange) {
  for (const EaseCase& c : kCases) {
    EXPECT_NEAR(c.fn(0, 10, 20, 2), 10, 1e-9) << c.name;
    EXPECT_NEAR(c.fn(2, 10, 20, 2), 30, 1e-9) << c.name;
  }
}

// An exponential never reaches zero by itself: 20 * 2^(10 * (t / d - 1)) is still 20 / 1024, about
// 0.02, at t = 0. The ends therefore have to be handled apart from the formula.
TEST(Ease, ExponentialAndElasticCurvesHitTheirEndsExactly) {
  const EaseFunction exact[] = {&Ease::expoIn,    &Ease::expoOut,    &Ease::expoInOut,
                                &Ease::elasticIn, &Ease::elasticOut, &Ease::elasticInOut};
  for (EaseFunction f : exact) {
    // 0.1, 0.7 and 0.9 have no exact binary form, so rounding inside a curve would show up in
    // these exact comparisons.
    EXPECT_EQ(f(0, 0.1, 0.7, 0.9), 0.1);
    EXPECT_EQ(f(0.9, 0.1, 0.7, 0.9), 0.1 + 0.7);
  }
}

TEST(Ease, BackOutOvershootsBeforeSettling) {
  double peak = 0;
  // With begin 0 and change 1 the result is the fraction of the way covered. The table puts
  // backOut at 31.75395 half way, which is (31.75395 - 10) / 20 = 1.088, well over the limit
  // below.
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, Ease::backOut(i / 100.0, 0, 1, 1));
  EXPECT_GT(peak, 1.05);
  EXPECT_NEAR(Ease::backOut(1, 0, 1, 1), 1, 1e-12);
}

}  // namespace
