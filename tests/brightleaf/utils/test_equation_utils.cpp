// The question maker: every question must be one that its level's forms can
// draw, say what it asks, and answer with a whole number from 0 to 99.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "brightleaf/utils/EquationUtils.hpp"
#include "platform/core/Platform.hpp"

namespace {

using brightleaf::utils::Equation;
using brightleaf::utils::EquationUtils;

// Every question a form can produce, with its answer. Built from the rules of
// each form independently of the generator, by walking all draws.
using Outcomes = std::map<std::string, int>;

// The spaces belong to the operator text, as they do in the other operators passed to q2 and q3.
const std::string kDiv = " \u00F7 ";

// The result is used as a map key and compared with the generator's text character by character,
// so the spacing must match exactly: q2(3, " + ", 4) gives "3 + 4 = ?".
std::string q2(int a, const std::string& op, int b) {
  return std::to_string(a) + op + std::to_string(b) + " = ?";
}
std::string q3(int a, const std::string& op1, int b, const std::string& op2, int c) {
  return std::to_string(a) + op1 + std::to_string(b) + op2 + std::to_string(c) + " = ?";
}

// Returns one map per form, each from question text to answer. Draws that print the same text fall
// together into one entry. Levels outside 0 to 5, negative ones included, get the last and largest
// set.
std::vector<Outcomes> formsOfLevel(int level) {
  std::vector<Outcomes> forms;
  auto products = [](const std::string& op) {
    Outcomes o;
    // The second factor is cut so that no product passes 99. Up to 8 the full 12 fits, as 8 times
    // 12 is 96; then 9 allows 11, 10 and 11 allow 9, and 12 allows 8. The rule looks only at the
    // first factor, so it is not symmetric.
    for (int a = 0; a <= 12; ++a)
      for (int b = 0; b <= (a < 9 ? 12 : 99 / a); ++b) o[q2(a, op, b)] = a * b;
    return o;
  };
  if (level == 0) {
    Outcomes o;
    for (int a = 0; a <= 8; ++a)
      for (int b = 0; b <= 8; ++b) o[q2(a, " + ", b)] = a + b;
    forms.push_back(o);
  } else if (level == 1) {
    Outcomes sum, diff;
    for (int a = 0; a <= 9; ++a)
      for (int b = 0; b <= 9; ++b) {
        sum[q2(a, " + ", b)] = a + b;
        // The larger number goes first, so no answer is negative: a = 3 and b = 7 give "7 - 3 = ?"
        // with 4. Equal numbers take the second branch and give 0.
        diff[a > b ? q2(a, " - ", b) : q2(b, " - ", a)] = a > b ? a - b : b - a;
      }
    forms = {sum, diff};
  } else if (level == 2 || level == 3) {
    Outcomes sum, diff, times;
    // Only one of the two numbers may be above 9, so the largest sum is 28.
    for (int a = 0; a <= 19; ++a)
      for (int b = 0; b <= (a > 9 ? 9 : 19); ++b) sum[q2(a, " + ", b)] = a + b;
    // t is the tens part, u the units and s the number taken away. As s never exceeds u there is
    // no borrowing, and as u starts at 1 the first number is never 10 or 20.
    for (int t = 0; t <= 20; t += 10)
      for (int u = 1; u <= 9; ++u)
        for (int s = 0; s <= u; ++s) diff[q2(t + u, " - ", s)] = t + u - s;
    for (int a = 0; a <= 5; ++a)
      for (int b = 0; b <= 5; ++b) times[q2(a, " x ", b)] = a * b;
    forms = {sum, diff, times};
  } else if (level == 4 || level == 5) {
    Outcomes sum, sum3, diff, div;
    for (int a = 0; a <= 19; ++a)
      for (int b = 0; b <= 19; ++b) sum[q2(a, " + ", b)] = a + b;
    for (int a = 0; a <= 9; ++a)
      for (int b = 0; b <= 9; ++b)
        for (int c = 0; c <= 9; ++c) sum3[q3(a, " + ", b, " + ", c)] = a + b + c;
    // Tens and units are subtracted separately, and neither digit of the second number exceeds the
    // one above it. For 27 - 13, p = 2, q = 1, u = 7 and v = 3 give 10 + 4 = 14.
    for (int p = 0; p <= 2; ++p)
      for (int q = 0; q <= p; ++q)
        for (int u = 1; u <= 9; ++u)
          for (int v = 0; v <= u; ++v) diff[q2(10 * p + u, " - ", 10 * q + v)] = 10 * (p - q) + u - v;
    for (int d : {2, 3, 5, 10})
      for (int k = 1; k <= 5; ++k) div[q2(d * k, kDiv, d)] = k;
    forms = {sum, sum3, diff, products(" * "), div};
  } else {
    Outcomes big, small, sum3, mixed, div;
    for (int a = 0; a <= 99; ++a)
      for (int b = 0; b <= 99 - a; ++b) big[q2(a, " + ", b)] = a + b;
    // Every question in this form is also in the big one, so a sum such as "3 + 4 = ?" counts for
    // both when draws are tallied per form.
    for (int a = 0; a <= 19; ++a)
      for (int b = 0; b <= 20 - a; ++b) small[q2(a, " + ", b)] = a + b;
    // The units add up to at most 9 and the tens to at most 5, so nothing carries and the sum
    // stays at or below 59. For 23 + 14 + 12 the units give 9 and the tens 4, which makes 49.
    for (int u1 = 0; u1 <= 9; ++u1)
      for (int u2 = 0; u2 <= 9 - u1; ++u2)
        for (int u3 = 0; u3 <= 9 - u1 - u2; ++u3)
          for (int t1 = 0; t1 <= 5; ++t1)
            for (int t2 = 0; t2 <= 5 - t1; ++t2)
              for (int t3 = 0; t3 <= 5 - t1 - t2; ++t3) {
                const int x = 10 * t1 + u1, y = 10 * t2 + u2, z = 10 * t3 + u3;
                sum3[q3(x, " + ", y, " + ", z)] = x + y + z;
              }
    // c is at most 10 and at most a + b, which keeps the answer at 0 or above: with a = 3 and b =
    // 4 it runs from 0 to 7.
    for (int a = 1; a <= 20; ++a)
      for (int b = 0; b <= 20; ++b)
        for (int c = 0; c <= (a + b < 10 ? a + b : 10); ++c) mixed[q3(a, " + ", b, " - ", c)] = a + b - c;
    // The quotient limit keeps the dividend at 99 or less: for d = 12 it is 8, giving 96.
    // Quotients start at 1, so 0 is never divided.
    for (int d = 1; d <= 12; ++d)
      for (int k = 1; k <= 99 / d; ++k) div[q2(d * k, kDiv, d)] = k;
    forms = {big, small, sum3, mixed, products(" x "), div};
  }
  return forms;
}

// Reads "a op b [op c] = ?" and works it out left to right, so the answer is
// checked against what the question actually says.
bool evaluate(const std::string& question, int& value, std::vector<std::string>& ops,
              std::vector<int>& numbers) {
  // ops and numbers are appended to and not cleared, so the caller must pass them in empty.
  std::istringstream in(question);
  std::string tok;
  std::vector<std::string> toks;
  while (in >> tok) toks.push_back(tok);
  // n numbers, n - 1 operators, "=" and "?" make 2n + 1 tokens: an odd count, and at least 5, as
  // in "3 + 4 = ?".
  if (toks.size() < 5 || toks.size() % 2 == 0 || toks[toks.size() - 2] != "=" || toks.back() != "?")
    return false;
  for (std::size_t i = 0; i + 2 < toks.size(); ++i) {
    if (i % 2 == 0) {
      // Allowing digits only means that a negative number is refused and that stoi gets nothing it
      // cannot read.
      if (toks[i].empty() || toks[i].find_first_not_of("0123456789") != std::string::npos) return false;
      numbers.push_back(std::stoi(toks[i]));
    } else {
      ops.push_back(toks[i]);
    }
  }
  value = numbers[0];
  for (std::size_t i = 0; i < ops.size(); ++i) {
    // There is always one number more than there are operators, so this index stays in range.
    const int n = numbers[i + 1];
    if (ops[i] == "+")
      value += n;
    else if (ops[i] == "-")
      value -= n;
    else if (ops[i] == "x" || ops[i] == "*")
      value *= n;
    else if (ops[i] == "\u00F7") {
      // A remainder is refused, because integer division would drop it and hide an inexact
      // question. Zero is tested first, as the remainder by zero is undefined.
      if (n == 0 || value % n != 0) return false;
      value /= n;
    } else {
      return false;
    }
  }
  return true;
}

// getEquation takes no random source, so the tests steer it through platform.random(). The
// platform must be declared before the scope that refers to it: members are built in this order
// and destroyed in reverse.
struct EquationUtilsTest : ::testing::Test {
  platform::Platform platform;
  platform::ScopedPlatform scope{platform};
  // A fixed seed gives the same draws in each run, so the counts below cannot pass one time and
  // fail the next.
  void SetUp() override { platform.random().reseed(12345); }
};

struct LevelCase {
  int level;
  int samples;
  bool everyOutcome;  // small enough that every possible question must turn up
};

TEST_F(EquationUtilsTest, EveryQuestionIsOneItsLevelCanDrawAndAnswersItself) {
  // The sample size has to grow with the number of possible questions. Level 4 has 1000 sums of
  // three digits and gives that form about 20000 of its draws, some 20 for each. At level 6 the
  // big sums alone have 5050 questions for about 10000 draws, too few to expect every one.
  const std::vector<LevelCase> cases{{0, 5000, true},    {1, 20000, true},    {2, 30000, true},
                                     {3, 30000, true},   {4, 100000, true},   {5, 100000, true},
                                     {6, 60000, false},  {7, 20000, false},   {13, 20000, false},
                                     {-1, 20000, false}, {-50, 20000, false}, {100, 20000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    const auto forms = formsOfLevel(c.level);
    std::vector<int> perForm(forms.size(), 0);
    std::set<std::string> seen;
    for (int i = 0; i < c.samples; ++i) {
      const Equation e = EquationUtils::getEquation(c.level);
      ASSERT_GE(e.answer, 0) << e.question;
      ASSERT_LE(e.answer, 99) << e.question;
      int value = -1;
      std::vector<std::string> ops;
      std::vector<int> numbers;
      ASSERT_TRUE(evaluate(e.question, value, ops, numbers)) << "unreadable or inexact: " << e.question;
      ASSERT_EQ(value, e.answer) << e.question;
      bool known = false;
      // The loop does not stop at the first match, so that a shared question is counted for each
      // form that can draw it.
      for (std::size_t f = 0; f < forms.size(); ++f) {
        const auto it = forms[f].find(e.question);
        if (it == forms[f].end()) continue;
        known = true;
        ASSERT_EQ(it->second, e.answer);
        ++perForm[f];
      }
      ASSERT_TRUE(known) << "no form of this level draws " << e.question;
      seen.insert(e.question);
    }
    // Forms are equally likely (a question that two forms share counts for both).
    for (std::size_t f = 0; f < forms.size(); ++f) {
      // The limit is 90 percent of an equal share: at level 1, 20000 / 2 * 9 / 10 is 9000. Shared
      // questions can only push a count up, so only a lower limit is checked.
      EXPECT_GT(perForm[f], c.samples / static_cast<int>(forms.size()) * 9 / 10) << "form " << f;
    }
    if (c.everyOutcome) {
      std::size_t possible = 0;
      std::set<std::string> all;
      for (const auto& form : forms)
        for (const auto& [q, a] : form) all.insert(q);
      possible = all.size();
      // Each drawn question was already found in a form, so equal sizes mean that the two sets are
      // the same.
      EXPECT_EQ(seen.size(), possible) << "some draws never come up";
    }
  }
}

TEST_F(EquationUtilsTest, TopLevelReachesEveryAnswerAndTheEdgesOfItsDraws) {
  std::set<int> answers;
  std::set<std::string> seen;
  std::set<int> divisors;
  for (int i = 0; i < 200000; ++i) {
    const Equation e = EquationUtils::getEquation(6);
    answers.insert(e.answer);
    seen.insert(e.question);
    const auto pos = e.question.find(kDiv);
    // The divisor starts right after the operator text, and stoi stops at the space before "=".
    // Position and size are both in bytes, so the two-byte sign does no harm.
    if (pos != std::string::npos) divisors.insert(std::stoi(e.question.substr(pos + kDiv.size())));
  }
  // 100 different whole numbers with 0 as the smallest and 99 as the largest leave no gap.
  EXPECT_EQ(answers.size(), 100u);
  EXPECT_EQ(*answers.begin(), 0);
  EXPECT_EQ(*answers.rbegin(), 99);
  EXPECT_EQ(divisors.size(), 12u);
  // The largest products allowed for the big first factors, and the largest quotients.
  for (const char* q :
       {"9 x 11 = ?", "10 x 9 = ?", "11 x 9 = ?", "12 x 8 = ?", "99 \u00F7 1 = ?", "96 \u00F7 12 = ?"})
    EXPECT_TRUE(seen.count(q)) << q;
  // Each of these lies just outside a limit: both products are 108, the third has a dividend above
  // 99, and the last would need a quotient of 0.
  for (const char* q : {"12 x 9 = ?", "9 x 12 = ?", "100 \u00F7 1 = ?", "0 \u00F7 5 = ?"})
    EXPECT_FALSE(seen.count(q)) << q;
}

TEST_F(EquationUtilsTest, TheOperatorTextsAreExact) {
  EXPECT_STREQ(EquationUtils::PLUS, " + ");
  EXPECT_STREQ(EquationUtils::MINUS, " - ");
  EXPECT_STREQ(EquationUtils::TIMES, " x ");
  EXPECT_STREQ(EquationUtils::STAR, " * ");
  EXPECT_EQ(std::string(EquationUtils::DIVIDE), kDiv);
  // Spelling out the bytes pins the encoding, whatever the compiler makes of the escape used in
  // kDiv.
  EXPECT_EQ(std::string(EquationUtils::DIVIDE), std::string(" \xC3\xB7 "));  // U+00F7 in UTF-8
  EXPECT_STREQ(EquationUtils::ENDING, " = ?");

  // Which multiplication sign each level uses.
  std::map<int, std::set<std::string>> signs;
  // One level from each group that shares its forms and has a multiplication.
  for (int level : {2, 4, 6}) {
    for (int i = 0; i < 5000; ++i) {
      const auto q = EquationUtils::getEquation(level).question;
      for (const char* op : {" x ", " * ", " \u00F7 "})
        if (q.find(op) != std::string::npos) signs[level].insert(op);
    }
  }
  // Comparing whole sets also proves what is absent: level 2 has no division, and no level here
  // mixes the two multiplication signs.
  EXPECT_EQ(signs[2], (std::set<std::string>{" x "}));
  EXPECT_EQ(signs[4], (std::set<std::string>{" * ", kDiv}));
  EXPECT_EQ(signs[6], (std::set<std::string>{" x ", kDiv}));
}

TEST_F(EquationUtilsTest, EdgeQuestionsOfTheLowerLevels) {
  std::set<std::string> level1, level2;
  for (int i = 0; i < 20000; ++i) {
    level1.insert(EquationUtils::getEquation(1).question);
    level2.insert(EquationUtils::getEquation(2).question);
  }
  EXPECT_TRUE(level1.count("7 - 7 = ?"));
  EXPECT_TRUE(level1.count("9 - 0 = ?"));
  EXPECT_FALSE(level1.count("0 - 9 = ?")) << "the larger number comes first";
  // The smallest units digit with all of it taken away: 20 + 1 - 1. The next two would need a
  // units digit of 0.
  EXPECT_TRUE(level2.count("21 - 1 = ?"));
  EXPECT_FALSE(level2.count("20 - 0 = ?"));
  EXPECT_FALSE(level2.count("10 - 0 = ?"));
  EXPECT_FALSE(level2.count("21 - 2 = ?")) << "no borrowing";
  EXPECT_FALSE(level2.count("15 + 10 = ?")) << "a second number above 9 only with a small first";
  EXPECT_TRUE(level2.count("5 + 19 = ?"));
}

TEST_F(EquationUtilsTest, LevelsThatShareATableDrawAlike) {
  // The same seed gives the same questions for levels that share their forms.
  const std::vector<std::vector<int>> groups{{2, 3}, {4, 5}, {6, 7, 13, -1, -1000}};
  for (const auto& group : groups) {
    std::vector<std::string> first;
    for (int level : group) {
      // Reseeding for each level starts them all from the same state. The lists then match only if
      // the levels also take the same number of random values in the same order.
      platform.random().reseed(99);
      std::vector<std::string> questions;
      for (int i = 0; i < 200; ++i) questions.push_back(EquationUtils::getEquation(level).question);
      if (first.empty())
        first = questions;
      else
        EXPECT_EQ(questions, first) << "level " << level;
    }
  }
}

TEST_F(EquationUtilsTest, TheSameSeedRepeatsTheQuestions) {
  std::vector<std::string> a, b;
  platform.random().reseed(7);
  for (int i = 0; i < 100; ++i) a.push_back(EquationUtils::getEquation(4).question);
  // Without this second reseed the next loop would carry on where the first one stopped.
  platform.random().reseed(7);
  for (int i = 0; i < 100; ++i) b.push_back(EquationUtils::getEquation(4).question);
  EXPECT_EQ(a, b);
}

}  // namespace
