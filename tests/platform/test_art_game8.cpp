// Radiridir's artwork as the game uses it: the rival's labelled frames are short
// animations that loop or settle, the throwing arm returns to rest, and the pieces
// fit the play area once placed where the game puts them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/art/ArtLibrary.hpp"
#include "platform/display/Clip.hpp"
#include "platform/display/TextField.hpp"
#include "platform/headless/HeadlessRuntime.hpp"

namespace {

using platform::display::Clip;
using platform::display::ClipPtr;
using platform::display::Container;
using platform::display::Rect;
using platform::display::TextField;

constexpr double kFrameMs = 1000.0 / 30;

struct ArtGame8 : ::testing::Test {
  platform::headless::HeadlessRuntime rt;
  platform::art::ArtLibrary lib;
  void SetUp() override { lib.loadDirectory(std::string(BL_ASSET_DIR) + "/art"); }

  ClipPtr make(const std::string& symbol) {
    EXPECT_TRUE(lib.has(symbol)) << symbol;
    return lib.create(symbol);
  }
  static ClipPtr clipAt(const ClipPtr& c, const std::string& path) {
    return std::dynamic_pointer_cast<Clip>(c->childByPath(path));
  }
  // The frames from a label up to the next label (or the end).
  static int spanOf(const Clip& clip, const std::string& label) {
    const auto& labels = clip.currentLabels();
    int start = 0, end = clip.totalFrames() + 1;
    for (const auto& l : labels)
      if (l.name == label) start = l.frame;
    for (const auto& l : labels)
      if (l.frame > start && l.frame < end) end = l.frame;
    return start ? end - start : 0;
  }
  static void tick(Clip& clip, int frames) {
    for (int i = 0; i < frames; ++i) clip.advanceTime(kFrameMs);
  }
};

TEST_F(ArtGame8, EverySymbolLoadsWithoutErrors) {
  for (const char* s :
       {"Game8Clip", "Defender", "DefenderBoy", "DefenderGirl", "Attacker", "Ball", "Game8InstructionsClip"})
    EXPECT_TRUE(lib.has(s)) << s;
  EXPECT_EQ(lib.errorCount(), 0);
}

TEST_F(ArtGame8, TheRivalsLabelsAreShortAnimationsThatLoopOrSettle) {
  struct Case {
    const char* label;
    bool loops;     // keeps playing inside its own frames
    int maxFrames;  // how long it may take
  };
  // Dodges must be over within the 0.3 s before the game shows "walk" again.
  const std::vector<Case> cases{{"idle", true, 30},       {"walk", true, 30},    {"hit", false, 15},
                                {"win", true, 30},        {"idleWin", true, 30}, {"dodge_left", false, 9},
                                {"dodge_right", false, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto a = make("Attacker");
    const int span = spanOf(*a, c.label);
    ASSERT_GT(span, 1) << "a label of one frame is a still, not an animation";
    EXPECT_LE(span, c.maxFrames);
    a->gotoAndPlay(c.label);
    const int first = a->currentFrame();
    std::vector<int> visited{first};
    for (int i = 0; i < 3 * c.maxFrames; ++i) {
      tick(*a, 1);
      visited.push_back(a->currentFrame());
      ASSERT_GE(a->currentFrame(), first) << "ran into another label's frames";
      ASSERT_LT(a->currentFrame(), first + span) << "ran into another label's frames";
    }
    if (c.loops) {
      EXPECT_TRUE(a->isPlaying());
      EXPECT_GT(std::count(visited.begin(), visited.end(), first), 1) << "does not come round again";
    } else {
      EXPECT_FALSE(a->isPlaying()) << "a one-off should come to rest";
      EXPECT_EQ(a->currentFrame(), first + span - 1) << "should rest on its last frame";
    }
  }
}

TEST_F(ArtGame8, TheThrowingArmSwingsOnceAndComesBackToRest) {
  for (const char* figure : {"DefenderBoy", "DefenderGirl"}) {
    SCOPED_TRACE(figure);
    auto f = make(figure);
    EXPECT_FALSE(f->isPlaying()) << "a figure stands still until the game moves it";
    for (const char* label : {"throw", "idle"}) {
      f->gotoAndStop(label);
      auto thrower = clipAt(f, "thrower");
      ASSERT_TRUE(thrower) << "no thrower on " << label;
      EXPECT_FALSE(thrower->isPlaying());
      const int rest = thrower->currentFrame();
      auto arm = thrower->childByName("arm");
      ASSERT_TRUE(arm);
      const double restRotation = arm->rotation();
      thrower->play();
      bool swung = false;
      for (int i = 0; i < 30 && thrower->isPlaying(); ++i) {
        tick(*thrower, 1);
        if (std::abs(arm->rotation() - restRotation) > 90) swung = true;
      }
      EXPECT_TRUE(swung) << "the arm should swing right over";
      EXPECT_FALSE(thrower->isPlaying()) << "the throw takes under a second";
      EXPECT_EQ(thrower->currentFrame(), rest);
    }
  }
}

TEST_F(ArtGame8, TheQuestionBubbleStaysOnTheFieldOnEitherSide) {
  // Rivals stand at x = -96, 0 or 96 and rest at y = -H/2 + 90. The game slides the bubble
  // and the question sideways together and points the tail at the head, so the art must hold
  // the question inside the bubble, centred on it, with the tail's tip under the bubble on
  // the hat, and keep the bubble below the top of the play area and on a 320-point field.
  for (const double h : {480.0, 568.0}) {
    for (const double x : {-96.0, 0.0, 96.0}) {
      SCOPED_TRACE("H " + std::to_string(h) + ", x " + std::to_string(x));
      auto field = std::make_shared<Container>();
      auto a = make("Attacker");
      field->addChild(a);
      a->setX(x);
      a->setY(static_cast<int>(-h / 2 + 90));
      auto speech = clipAt(a, "speech");
      ASSERT_TRUE(speech);
      auto label = speech->childByName("questionLabel");
      auto bubble = speech->childByName("bubble");
      auto tail = speech->childByName("tail");
      ASSERT_TRUE(label && bubble && tail);
      const double slide = x < 0 ? 2 : x > 0 ? -2 : 0;  // off the field's edge, as the game does
      for (const auto& part : {label, bubble}) part->setX(part->x() + slide);
      const Rect lb = label->getBounds(field.get());
      const Rect bb = bubble->getBounds(field.get());
      const Rect tb = tail->getBounds(field.get());
      EXPECT_GE(lb.left(), bb.left());
      EXPECT_LE(lb.right(), bb.right());
      EXPECT_NEAR(lb.left() + lb.width / 2, bb.left() + bb.width / 2, 0.5) << "the question is centred";
      EXPECT_LE(lb.height, bb.height);
      EXPECT_GE(bb.left(), -160);
      EXPECT_LE(bb.right(), 160);
      EXPECT_GE(bb.top(), -h / 2) << "the bubble would leave the top of the play area";
      const Rect head = a->childByName("hit")->getBounds(field.get());  // the whole body
      EXPECT_NEAR(tb.left() + tb.width / 2, x, 0.5) << "the tail points at the speaker";
      EXPECT_GT(tb.bottom(), bb.bottom());
      EXPECT_LE(tb.bottom(), head.top() + 12) << "the tip rests on the hat";
    }
  }
}

TEST_F(ArtGame8, PiecesMeetTheGamesGeometry) {
  auto a = make("Attacker");
  const Rect hit = a->childByName("hit")->getBounds(a.get());
  // The ball aims at (x, y + 20) and a miss flies through the rival's own point.
  EXPECT_TRUE(hit.left() < 0 && hit.right() > 0 && hit.top() < 0 && hit.bottom() > 20);

  auto label = std::dynamic_pointer_cast<TextField>(make("Defender")->childByName("answerLabel"));
  auto question = std::dynamic_pointer_cast<TextField>(a->childByPath("speech/questionLabel"));
  ASSERT_TRUE(label && question);
  EXPECT_GE(label->defaultTextFormat().size, 14);
  EXPECT_GE(question->defaultTextFormat().size, 14);

  // Three figures across 320 points: each a target of at least 48 x 48, none overlapping.
  for (const char* figure : {"DefenderBoy", "DefenderGirl"}) {
    auto f = make(figure);
    const Rect b = f->getBounds(f.get());
    EXPECT_GE(b.width, 48) << figure;
    EXPECT_GE(b.height, 48) << figure;
    EXPECT_LE(b.width, 320.0 / 3) << figure;
  }
}

TEST_F(ArtGame8, TheInstructionsHaveSeveralPagesThatHold) {
  auto pages = make("Game8InstructionsClip");
  EXPECT_GE(pages->totalFrames(), 3);
  EXPECT_FALSE(pages->isPlaying());
  for (int p = 1; p <= pages->totalFrames(); ++p) {
    pages->gotoAndStop(p);
    tick(*pages, 10);
    EXPECT_EQ(pages->currentFrame(), p);
  }
}

// A composed scene for looking at: the field with our team and a rival at rest,
// written next to the build as art_game8_scene.png.
TEST_F(ArtGame8, ComposedSceneScreenshot) {
  auto scene = make("Game8Clip");
  rt.stage().addChild(scene);
  scene->setX(320);
  scene->setY(568);
  scene->setScaleX(2);
  scene->setScaleY(2);
  const double W = 320;
  auto defenders = std::dynamic_pointer_cast<Container>(scene->childByName("defenderContainer"));
  auto attackers = std::dynamic_pointer_cast<Container>(scene->childByName("activeContainer"));
  ASSERT_TRUE(defenders && attackers);
  const int values[] = {7, 5, 8};
  for (int i = 0; i < 3; ++i) {
    auto d = make("Defender");
    d->setX((i + 0.5) * W / 3 - W / 2);
    d->setY(210);
    d->addChildAt(make(i % 2 ? "DefenderGirl" : "DefenderBoy"), 0);
    std::dynamic_pointer_cast<TextField>(d->childByName("answerLabel"))->setText(std::to_string(values[i]));
    defenders->addChild(d);
  }
  auto a = make("Attacker");
  a->setX(-96);
  a->setY(-60);
  a->gotoAndStop("walk");
  attackers->addChild(a);
  const std::string out = std::string(BL_BINARY_DIR) + "/art_game8_scene.png";
  EXPECT_TRUE(rt.screenshot(out));
  EXPECT_TRUE(std::filesystem::exists(out));
}

}  // namespace
