/*
 * Shapes motion over time with static functions that share one signature, so a caller can keep a
 * curve as an EaseFunction pointer and choose it at run time. The class declares no data: a result
 * depends on the four arguments passed, and the caller keeps the clock.
 */
#pragma once
// Easing curves for tweens: each maps (t elapsed seconds, b begin value,
// c change, d duration) to the property value, b at t = 0 and b + c at t = d.
// The toolkit's tween engine and the artwork's keyframe tweens both use these.
namespace platform::animation {

using EaseFunction = double (*)(double t, double b, double c, double d);

// The third argument is a distance, not an end value: to go from 10 to 30, pass b = 10 and c = 20.
class Ease {
 public:
  // Constant speed: linear(1, 10, 20, 4) is a quarter of the way, 10 + 20 * 1/4 = 15.
  static double linear(double t, double b, double c, double d);
  // In curves start slowly: with the same arguments, 10 + 20 * (1/4)^2 = 11.25.
  static double quadIn(double t, double b, double c, double d);
  // Out curves mirror this and slow down at the end: 10 + 20 * (1 - (3/4)^2) = 18.75.
  static double quadOut(double t, double b, double c, double d);
  static double quadInOut(double t, double b, double c, double d);
  static double cubicIn(double t, double b, double c, double d);
  static double cubicOut(double t, double b, double c, double d);
  static double cubicInOut(double t, double b, double c, double d);
  static double quartIn(double t, double b, double c, double d);
  static double quartOut(double t, double b, double c, double d);
  static double quartInOut(double t, double b, double c, double d);
  static double quintIn(double t, double b, double c, double d);
  static double quintOut(double t, double b, double c, double d);
  static double quintInOut(double t, double b, double c, double d);
  static double sineIn(double t, double b, double c, double d);
  static double sineOut(double t, double b, double c, double d);
  static double sineInOut(double t, double b, double c, double d);
  static double expoIn(double t, double b, double c, double d);
  static double expoOut(double t, double b, double c, double d);
  static double expoInOut(double t, double b, double c, double d);
  static double circIn(double t, double b, double c, double d);
  static double circOut(double t, double b, double c, double d);
  static double circInOut(double t, double b, double c, double d);
  // Elastic and back curves pass outside the range b to b + c on the way.
  static double elasticIn(double t, double b, double c, double d);
  static double elasticOut(double t, double b, double c, double d);
  static double elasticInOut(double t, double b, double c, double d);
  static double bounceOut(double t, double b, double c, double d);
  static double bounceIn(double t, double b, double c, double d);
  static double bounceInOut(double t, double b, double c, double d);
  static double backIn(double t, double b, double c, double d);
  static double backOut(double t, double b, double c, double d);
  static double backInOut(double t, double b, double c, double d);

 private:
  static double bounce(double t, double b, double c, double d);
};

}  // namespace platform::animation
