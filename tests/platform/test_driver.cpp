/*
 * Sends JSON command lines to a Driver and checks both the JSON answer and the effect on the
 * headless stage and clock. The driver is bound to the same runtime whose stage the tests fill, so
 * a command acts on objects the test holds. Bad input comes back as an answer with "ok" false and
 * an "error" entry, after which the driver accepts further commands.
 */
#include <gtest/gtest.h>

#include "platform/automation/Driver.hpp"
#include "platform/display/Shape.hpp"

namespace {

using namespace platform::display;
using platform::automation::Driver;

// The 40x40 square starts at the container's own origin and gives it something to hit and to
// measure. Nesting two of these builds a path such as content_mc/start_btn.
std::shared_ptr<Container> panel(const std::string& name, double x, double y) {
  auto c = std::make_shared<Container>();
  c->setName(name);
  auto s = std::make_shared<Shape>();
  s->editGraphics().beginFill(0x00FF00);
  s->editGraphics().drawRect(0, 0, 40, 40);
  c->addChild(s);
  c->setPosition(x, y);
  return c;
}

struct DriverTest : ::testing::Test {
  platform::headless::HeadlessRuntime rt{{.width = 320, .height = 568}};
  // Built from rt, so it must stay declared after it.
  Driver driver{rt, {}};
};

TEST_F(DriverTest, TapByPathHitsTheFirstVisibleMatchThroughTheStage) {
  // The hidden panel has the same names and is added first, so a search that ignored visibility
  // would pick its button.
  auto hidden = panel("content_mc", 0, 0);
  hidden->addChild(panel("start_btn", 0, 0));
  hidden->setVisible(false);
  auto shown = panel("content_mc", 100, 100);
  auto btn = panel("start_btn", 10, 10);
  shown->addChild(btn);
  rt.stage().addChild(hidden);
  rt.stage().addChild(shown);
  std::vector<std::string> seen;
  btn->addEventListener(EventType::MouseDown,
                        [&](Event& e) { seen.push_back("down@" + e.currentTarget->name()); });
  btn->addEventListener(EventType::MouseUp, [&](Event&) { seen.push_back("up"); });
  const auto answer = driver.handle(R"({"cmd":"tap","path":"content_mc/start_btn"})");
  EXPECT_TRUE(answer["ok"].get<bool>());
  // The tap lands on the button's centre: 100 for the panel, 10 for the button and half of its 40
  // width.
  EXPECT_DOUBLE_EQ(answer["x"].get<double>(), 130);
  EXPECT_EQ(seen, (std::vector<std::string>{"down@start_btn", "up"}));
}

TEST_F(DriverTest, BadCommandsAnswerAnErrorAndTheDriverGoesOn) {
  const char* bad[] = {
      "not json",
      R"([1,2])",
      R"({"nocmd":1})",
      R"({"cmd":"fly"})",
      R"({"cmd":"tap","path":"nothing_mc"})",
      R"({"cmd":"tap"})",
      R"({"cmd":"drag","from":[1],"to":[2,2]})",
      R"({"cmd":"advance","seconds":-1})",
      R"({"cmd":"advance","seconds":"soon"})",
      R"({"cmd":"key","key":"f13"})",
      R"({"cmd":"type","text":5})",
  };
  // Nesting this deep could exhaust the stack of a recursive reader; it must be refused with an
  // ordinary answer.
  const std::string deep =
      R"({"cmd":"tap","path":)" + std::string(200000, '[') + std::string(200000, ']') + "}";
  std::vector<std::string> lines(std::begin(bad), std::end(bad));
  lines.push_back(deep);
  // A repeated key makes the whole command invalid. If the last value won, this would quit, which
  // the check after the loop rules out.
  lines.push_back(R"({"cmd":"tap","cmd":"quit"})");
  for (const std::string& line : lines) {
    const auto a = driver.handle(line);
    // The line is cut to 60 characters so that a failure on the deep input stays readable.
    EXPECT_FALSE(a["ok"].get<bool>()) << line.substr(0, 60);
    EXPECT_TRUE(a.contains("error")) << line.substr(0, 60);
  }
  EXPECT_FALSE(driver.quitRequested());
  EXPECT_TRUE(driver.handle(R"({"cmd":"advance","seconds":0.5})")["ok"].get<bool>());
  // Exactly the half second just asked for, so none of the refused commands moved the clock.
  EXPECT_NEAR(rt.clock().millis(), 500, 1e-6);
}

TEST_F(DriverTest, TreeDescribesNamesKindsAndBounds) {
  rt.stage().addChild(panel("content_mc", 5, 6));
  const auto tree = driver.handle(R"({"cmd":"tree"})")["tree"];
  ASSERT_EQ(tree["children"].size(), 1u);
  EXPECT_EQ(tree["children"][0]["name"], "content_mc");
  EXPECT_EQ(tree["children"][0]["bounds"][0].get<double>(), 5);
  // The third entry is a width: a right edge would be 5 + 40 = 45.
  EXPECT_EQ(tree["children"][0]["bounds"][2].get<double>(), 40);
}

TEST_F(DriverTest, DragMovesThePointerOverFramesAtTheFrameRate) {
  auto p = panel("list_mc", 0, 0);
  rt.stage().addChild(p);
  int moves = 0;
  // Listening on the stage counts every move, even once the pointer has left the 40-high panel on
  // its way to y = 200.
  rt.stage().addEventListener(EventType::TouchMove, [&](Event&) { ++moves; });
  const auto a = driver.handle(R"({"cmd":"drag","from":[10,10],"to":[10,200],"seconds":1,"input":"touch"})");
  // One second at 30 frames per second gives 30 frames with one move in each.
  EXPECT_EQ(a["frames"].get<int>(), 30);
  EXPECT_EQ(moves, 30);
  EXPECT_NEAR(rt.clock().millis(), 1000, 1e-6);
}

}  // namespace
