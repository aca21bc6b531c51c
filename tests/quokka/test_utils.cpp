/*
 * Tests small helpers for random numbers, rounding, distances, lists, frame labels and fitting
 * text into a field. The random ones are checked by counting many draws against the expected
 * share, with limits wide enough for chance. The text tests install a fake engine with simple
 * metrics, so sizes and positions can be worked out by hand, and remove it again after each test.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/display/Clip.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/TextField.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "quokka/utils/ArrayUtils.hpp"
#include "quokka/utils/ClipUtils.hpp"
#include "quokka/utils/MathUtils.hpp"
#include "quokka/utils/TextFieldUtils.hpp"

namespace {

using quokka::utils::ArrayUtils;
using quokka::utils::ClipUtils;
using quokka::utils::MathUtils;
using quokka::utils::TextFieldUtils;
using AutoSize = platform::display::TextField::AutoSize;

// Googletest wants one fixture class per suite, so the tests that need no runtime use TEST with
// other suite names.
struct UtilsTest : ::testing::Test {
  platform::headless::HeadlessRuntime rt;
};

TEST_F(UtilsTest, RandomIntCoversBothEndsEvenly) {
  for (int i = 0; i < 100; ++i) EXPECT_EQ(MathUtils::randomInt(0, 0), 0);
  std::map<int, int> counts;
  const int draws = 80000;
  for (int i = 0; i < draws; ++i) ++counts[MathUtils::randomInt(2, 9)];
  // Eight different values with 2 as the lowest and 9 as the highest leave no room for a gap or a
  // stray value.
  ASSERT_EQ(counts.size(), 8u);
  EXPECT_EQ(counts.begin()->first, 2);
  EXPECT_EQ(counts.rbegin()->first, 9);
  // Each value is expected 10000 times, give or take 500. Chance alone spreads the counts by about
  // 94, so an even generator stays well within that.
  for (const auto& [value, n] : counts) EXPECT_NEAR(n, draws / 8, draws / 8 * 0.05) << value;
  for (int i = 0; i < 1000; ++i) {
    const int v = MathUtils::randomInt(-999, -11);
    EXPECT_GE(v, -999);
    EXPECT_LE(v, -11);
  }
}

TEST_F(UtilsTest, RandomNumberAndItemStayInRange) {
  for (int i = 0; i < 1000; ++i) {
    const double v = MathUtils::randomNumber(-2, 3);
    EXPECT_GE(v, -2);
    // The upper end is excluded here, unlike in randomInt(), which can return both ends.
    EXPECT_LT(v, 3);
    const std::string item = MathUtils::randomItem<std::string>("a", "b", "c");
    EXPECT_TRUE(item == "a" || item == "b" || item == "c");
  }
  EXPECT_EQ(MathUtils::randomItem(7), 7);
}

// A half goes towards positive infinity, not away from zero: -2.5 becomes -2, where std::round
// would give -3. For -0.25 with one decimal, -2.5 tenths go up to -2 tenths, or -0.2. Below the
// half, -2.51 still goes to -3.
TEST(MathUtils, RoundDecimalSendsHalvesUpwards) {
  struct Case {
    double num;
    int precision;
    double expected;
  };
  const Case cases[] = {{1.23456, 4, 1.2346}, {-0.25, 1, -0.2}, {0.125, 2, 0.13}, {-2.5, 0, -2},
                        {2.5, 0, 3},          {-2.51, 0, -3},   {7, 2, 7}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(MathUtils::roundDecimal(c.num, c.precision), c.expected)
        << c.num << " to " << c.precision;
  }
}

TEST(MathUtils, ClampAndHypotenuse) {
  EXPECT_EQ(MathUtils::clamp(5, 0, 3), 3);
  EXPECT_EQ(MathUtils::clamp(-1.5, 0.0, 3.0), 0.0);
  EXPECT_EQ(MathUtils::clamp(2, 0, 3), 2);
  // The sides are 3 and 4. The overload below takes the positions of two display objects, with
  // sides 6 and 8.
  EXPECT_DOUBLE_EQ(MathUtils::hypotenuse(platform::display::Point{1, 1}, platform::display::Point{4, 5}), 5);
  platform::display::Shape a, b;
  b.setPosition(6, 8);
  EXPECT_DOUBLE_EQ(MathUtils::hypotenuse(a, b), 10);
}

TEST_F(UtilsTest, RandomiseArraySwapsWithAnyIndexOfTheWholeList) {
  // Swapping each element with any index (not only later ones) makes some orders of
  // three more likely than others: 4, 5, 5, 5, 4, 4 chances in 27.
  const std::map<std::vector<int>, int> chances = {{{1, 2, 3}, 4}, {{1, 3, 2}, 5}, {{2, 1, 3}, 5},
                                                   {{2, 3, 1}, 5}, {{3, 1, 2}, 4}, {{3, 2, 1}, 4}};
  std::map<std::vector<int>, int> counts;
  const int runs = 270000;
  for (int i = 0; i < runs; ++i) {
    std::vector<int> v{1, 2, 3};
    // The list is shuffled in place and returned by reference, so the caller's own vector changes.
    std::vector<int>& same = ArrayUtils::randomiseArray(v);
    EXPECT_EQ(&same, &v);
    ++counts[v];
  }
  for (const auto& [order, chance] : chances) {
    // One chance in 27 is worth 10000 runs, so the orders are expected 40000 or 50000 times,
    // within 1500. An even shuffle would give 45000 for each and fail. An order that never came up
    // is read as 0 here.
    EXPECT_NEAR(counts[order], runs / 27 * chance, runs / 27 * 0.15) << order[0] << order[1] << order[2];
  }
}

TEST(ArrayUtils, RemoveDuplicateKeepsFirstOccurrencesInOrder) {
  std::vector<int> same{4, 4, 4};
  EXPECT_EQ(ArrayUtils::removeDuplicate(same), (std::vector<int>{4}));
  std::vector<int> mixed{3, 1, 3, 2, 1};
  EXPECT_EQ(ArrayUtils::removeDuplicate(mixed), (std::vector<int>{3, 1, 2}));
  using Value = std::variant<int, std::string>;
  // The number 1 and the text "1" are different alternatives of the variant, so both stay.
  std::vector<Value> kinds{1, std::string("1"), 1};
  EXPECT_EQ(ArrayUtils::removeDuplicate(kinds).size(), 2u);
  auto o = std::make_shared<int>(1);
  // Shared pointers compare by address, so the second object stays although it also holds 1.
  std::vector<std::shared_ptr<int>> objects{o, std::make_shared<int>(1), o};
  EXPECT_EQ(ArrayUtils::removeDuplicate(objects).size(), 2u);
}

TEST(ClipUtils, HasFrameLabelMatchesExactly) {
  auto tl = std::make_shared<platform::display::Timeline>();
  tl->frames.resize(3);
  // Frames count from 1, so the label sits on the last of the three.
  tl->labels = {{"game3", 3}};
  platform::display::Clip clip(tl);
  EXPECT_TRUE(ClipUtils::hasFrameLabel(&clip, "game3"));
  EXPECT_FALSE(ClipUtils::hasFrameLabel(&clip, "Game3"));
  platform::display::Shape shape;
  // An object that is no clip, or no object at all, simply has no labels.
  EXPECT_FALSE(ClipUtils::hasFrameLabel(&shape, "game3"));
  EXPECT_FALSE(ClipUtils::hasFrameLabel(nullptr, "game3"));
}

// Text half as wide per character as its size, and as high as its size.
class FixedTextEngine : public platform::text::TextEngine {
 public:
  platform::text::TextMetrics measure(const std::string& utf8, const platform::text::TextFormat& f, double,
                                      bool) override {
    // Counts characters, not bytes, so text outside ASCII is not measured too wide.
    const auto n = static_cast<double>(platform::display::utf8ToU32(utf8).size());
    return {n * f.size * 0.5, f.size, 1, f.size * 0.8};
  }
  void caretAt(const std::string&, const platform::text::TextFormat&, double, bool, std::size_t, double& x,
               double& y, double& h) override {
    x = y = h = 0;
  }
};

struct TextFitTest : ::testing::Test {
  // The engine is a global setting, so it must be taken out again in TearDown() or it would reach
  // the tests that follow.
  void SetUp() override { platform::text::setEngine(std::make_shared<FixedTextEngine>()); }
  void TearDown() override { platform::text::setEngine(nullptr); }
  // A box 200 by 30 at (10, 20) with a 20-point font.
  std::shared_ptr<platform::display::TextField> field() {
    auto f = std::make_shared<platform::display::TextField>();
    // This is a copy, so the new size takes effect only when the format is set again.
    auto format = f->defaultTextFormat();
    format.size = 20;
    f->setDefaultTextFormat(format);
    f->setPosition(10, 20);
    f->setWidth(200);
    f->setHeight(30);
    return f;
  }
};

// The field adds 4 px to the measured text. "abcd" is 40 + 4 = 44 wide and 24 high, so centring
// gives x = 10 + (200 - 44) / 2 = 88 and y = 20 + (30 - 24) / 2 = 23. The wide text needs 204 at
// size 10 but 194 at 9.5; on the right that gives x = 210 - 194 = 16, and at the bottom y = 50 -
// 13.5 = 36.5.
TEST_F(TextFitTest, ShrinkToFitPlacesTheFieldByItsAnchors) {
  struct Case {
    const char* what;
    std::string text;
    AutoSize anchor;
    const char* vertical;
    double size, x, y;
  };
  const std::string wide(40, 'w');  // 404 wide at 20 points: twice too wide
  const Case cases[] = {
      {"short, centred, middle", "abcd", AutoSize::Center, TextFieldUtils::VERTICAL_ALIGN_MIDDLE, 20, 88, 23},
      {"wide, left, top", wide, AutoSize::Left, TextFieldUtils::VERTICAL_ALIGN_TOP, 9.5, 10, 20},
      {"wide, right, bottom", wide, AutoSize::Right, TextFieldUtils::VERTICAL_ALIGN_BOTTOM, 9.5, 16, 36.5},
      {"far too wide stops at 1", std::string(1000, 'w'), AutoSize::Left, "top", 1, 10, 20},
  };
  for (const Case& c : cases) {
    // Each case needs a new field, because shrinking changes the size stored in it.
    auto holder = field();
    auto& f = *holder;
    TextFieldUtils::shrinkToFit(f, c.text, c.anchor, c.vertical);
    EXPECT_EQ(f.text(), c.text) << c.what;
    EXPECT_EQ(f.defaultTextFormat().size, c.size) << c.what;
    EXPECT_DOUBLE_EQ(f.x(), c.x) << c.what;
    EXPECT_DOUBLE_EQ(f.y(), c.y) << c.what;
  }
}

TEST_F(TextFitTest, AShrunkFieldNeverGrowsBack) {
  auto holder = field();
  auto& f = *holder;
  TextFieldUtils::shrinkToFit(f, std::string(40, 'w'));
  EXPECT_EQ(f.defaultTextFormat().size, 9.5);
  // Fitting starts from the size the field has now, and "ok" already fits at 9.5. To get the
  // larger size back, a caller has to set the format again first.
  TextFieldUtils::shrinkToFit(f, "ok");
  EXPECT_EQ(f.defaultTextFormat().size, 9.5);
  EXPECT_EQ(f.text(), "ok");
}

TEST_F(TextFitTest, TruncateCutsTheTextAndKeepsTheBox) {
  auto holder = field();
  auto& f = *holder;
  auto format = f.defaultTextFormat();
  format.size = 10;
  f.setDefaultTextFormat(format);
  // At size 10 a character is 5 px wide. Of the 100 px, 96 are left for text, enough for 19
  // characters: 16 letters and the three dots.
  TextFieldUtils::truncate(f, std::string(30, 'a'), 100);
  EXPECT_EQ(f.text(), std::string(16, 'a') + "...");
  EXPECT_EQ(f.width(), 100);
}

}  // namespace
