#pragma once
// Random arithmetic questions for the maths games: a text to show and the
// whole number (0 to 99) that answers it. The level picks which kinds of
// question can come up and how large their numbers are.
#include <string>

namespace brightleaf::utils {

struct Equation {
  std::string question;  // e.g. "7 + 5 = ?"
  int answer = 0;
};

class EquationUtils {
 public:
  // Operator texts, one blank on either side.
  static constexpr const char* PLUS = " + ";
  static constexpr const char* MINUS = " - ";
  static constexpr const char* TIMES = " x ";
  static constexpr const char* STAR = " * ";           // multiplication at levels 4 and 5 only
  static constexpr const char* DIVIDE = " \xC3\xB7 ";  // U+00F7 DIVISION SIGN
  static constexpr const char* ENDING = " = ?";

  // A new question of the level: 0 and 1 have their own forms, 2-3 and 4-5
  // share theirs, and every other level (6 and up, or negative) uses the top set.
  static Equation getEquation(int grade);
};

}  // namespace brightleaf::utils
