/*
 * Draws random operands for one arithmetic question and works out the answer beside them.
 * getEquation picks a level function from the grade; that function picks a form, draws its numbers
 * through U and hands them with the answer to make or make3, which build the text. Later draws are
 * often limited by earlier ones, which keeps every answer whole, non-negative and below 100. No
 * state is kept here between calls.
 */
#include "brightleaf/utils/EquationUtils.hpp"

#include <array>

#include "quokka/utils/MathUtils.hpp"

namespace brightleaf::utils {

namespace {

using quokka::utils::MathUtils;

// Callers count on both ends being possible results: U(0, 3) has to reach all four entries of
// kDivisors, and U(0, 0) has to give 0.
int U(int a, int b) {
  return MathUtils::randomInt(a, b);
}

// The answer is taken as given, not derived from op, so the caller must keep the two in step.
Equation make(int a, const char* op, int b, int answer) {
  return {std::to_string(a) + op + std::to_string(b) + EquationUtils::ENDING, answer};
}

Equation make3(int a, const char* op1, int b, const char* op2, int c, int answer) {
  return {std::to_string(a) + op1 + std::to_string(b) + op2 + std::to_string(c) + EquationUtils::ENDING,
          answer};
}

// Keeps every product at or below 99: a second factor up to 12 while the first
// is small, else only as large as 99 / a allows.
std::pair<int, int> factors() {
  const int a = U(0, 12);
  // For a = 9 the limit is 99 / 9 = 11, for a = 12 it is 8. Zero takes the first branch, so it
  // never becomes a divisor.
  const int b = a < 9 ? U(0, 12) : U(0, 99 / a);
  return {a, b};
}

Equation level0() {
  const int a = U(0, 8);
  const int b = U(0, 8);
  return make(a, EquationUtils::PLUS, b, a + b);
}

Equation level1() {
  const int form = U(0, 1);
  const int a = U(0, 9);
  const int b = U(0, 9);
  if (form == 0) return make(a, EquationUtils::PLUS, b, a + b);
  // The larger number first, so the difference is never negative.
  if (a > b) return make(a, EquationUtils::MINUS, b, a - b);
  return make(b, EquationUtils::MINUS, a, b - a);
}

Equation level2() {
  switch (U(0, 2)) {
    case 0: {
      const int a = U(0, 19);
      // Only one of the two may pass 9, so the sum stays within 19 + 9 = 28.
      const int b = a > 9 ? U(0, 9) : U(0, 19);
      return make(a, EquationUtils::PLUS, b, a + b);
    }
    case 1: {
      // Subtracting within the units, so there is no borrow.
      const int t = 10 * U(0, 2);
      const int u = U(1, 9);
      // With t = 20, u = 7 and s = 4 the question is 27 - 4 and the answer 23.
      const int s = U(0, u);
      return make(t + u, EquationUtils::MINUS, s, t + u - s);
    }
    default: {
      const int a = U(0, 5);
      const int b = U(0, 5);
      return make(a, EquationUtils::TIMES, b, a * b);
    }
  }
}

Equation level4() {
  switch (U(0, 4)) {
    case 0: {
      const int a = U(0, 19);
      const int b = U(0, 19);
      return make(a, EquationUtils::PLUS, b, a + b);
    }
    case 1: {
      const int a = U(0, 9);
      const int b = U(0, 9);
      const int c = U(0, 9);
      return make3(a, EquationUtils::PLUS, b, EquationUtils::PLUS, c, a + b + c);
    }
    case 2: {
      // Tens and units each no larger than the first number's: no borrow.
      const int p = U(0, 2);
      const int q = U(0, p);
      const int u = U(1, 9);
      const int v = U(0, u);
      const int x = 10 * p + u;
      const int y = 10 * q + v;
      return make(x, EquationUtils::MINUS, y, x - y);
    }
    case 3: {
      const auto [a, b] = factors();
      return make(a, EquationUtils::STAR, b, a * b);
    }
    default: {
      static constexpr std::array<int, 4> kDivisors{2, 3, 5, 10};
      const int d = kDivisors[static_cast<std::size_t>(U(0, 3))];
      // Built up from the quotient, so the division leaves no remainder: d = 5 times 3 asks for 15
      // divided by 5.
      const int dividend = d * U(1, 5);
      return make(dividend, EquationUtils::DIVIDE, d, dividend / d);
    }
  }
}

Equation level6() {
  switch (U(0, 5)) {
    case 0: {
      const int a = U(0, 99);
      const int b = U(0, 99 - a);
      return make(a, EquationUtils::PLUS, b, a + b);
    }
    case 1: {
      const int a = U(0, 19);
      const int b = U(0, 20 - a);
      return make(a, EquationUtils::PLUS, b, a + b);
    }
    case 2: {
      // Three terms whose units and whose tens each add up without a carry.
      const int u1 = U(0, 9);
      // Each draw gets what the earlier ones left over: u1 = 4 leaves 0 to 5, then u2 = 3 leaves 0
      // to 2. The tens share 5 the same way, so the total is at most 59.
      const int u2 = U(0, 9 - u1);
      const int u3 = U(0, 9 - (u1 + u2));
      const int t1 = U(0, 5);
      const int t2 = U(0, 5 - t1);
      const int t3 = U(0, 5 - (t1 + t2));
      const int x = 10 * t1 + u1;
      const int y = 10 * t2 + u2;
      const int z = 10 * t3 + u3;
      return make3(x, EquationUtils::PLUS, y, EquationUtils::PLUS, z, x + y + z);
    }
    case 3: {
      const int a = U(1, 20);
      const int b = U(0, 20);
      // Never more than a + b, so the result cannot go below zero: 3 + 4 limits c to 7.
      const int c = a + b < 10 ? U(0, a + b) : U(0, 10);
      return make3(a, EquationUtils::PLUS, b, EquationUtils::MINUS, c, a + b - c);
    }
    case 4: {
      const auto [a, b] = factors();
      return make(a, EquationUtils::TIMES, b, a * b);
    }
    default: {
      const int d = U(1, 12);
      // For d = 12 the quotient goes up to 99 / 12 = 8, a dividend of 96. d starts at 1 because it
      // is divided by.
      const int dividend = d * U(1, 99 / d);
      return make(dividend, EquationUtils::DIVIDE, d, dividend / d);
    }
  }
}

}  // namespace

Equation EquationUtils::getEquation(int grade) {
  switch (grade) {
    case 0:
      return level0();
    case 1:
      return level1();
    case 2:
    case 3:
      return level2();
    case 4:
    case 5:
      return level4();
    default:
      return level6();
  }
}

}  // namespace brightleaf::utils
