// The artwork loader: symbols become clips with named children of the right kind,
// frames, labels, tweens and actions; bad artwork is reported and never breaks the app.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/animation/Ease.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/core/Platform.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/TextField.hpp"
#include "platform/log/Log.hpp"

namespace {

using platform::art::ArtLibrary;
using platform::display::Clip;
using platform::display::DisplayObject;
using platform::display::Shape;
using platform::display::TextField;

std::string svg(const std::string& body) {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:bl="urn:brightleaf:art">)" +
         body + "</svg>";
}

// The outer translate(500,500) is a place on the page and must not show up in the created clip.
// Badge is used twice ahead of the element that defines it, so a reference has to work before its
// definition. The unnamed rect and circle stand side by side and are expected to end up in one
// Shape.
const char* kScreen = R"svg(
  <g transform="translate(500,500)">
  <g id="Screen" bl:symbol="Screen" fill="#336699">
    <rect width="320" height="568"/>
    <circle cx="10" cy="10" r="5"/>
    <g bl:name="content_mc" transform="translate(20,30) scale(2)">
      <rect bl:name="fill_mc" x="0" y="0" width="50" height="10" transform="translate(4,6)"/>
      <text bl:name="title_txt" x="10" y="40" font-size="20" font-weight="bold" fill="#CC0000" text-anchor="middle"
            bl:width="120" bl:height="30">Hello</text>
      <text bl:name="name_txt" bl:type="input" bl:maxchars="24" x="0" y="80" font-size="14" bl:width="200"
            bl:height="40"><tspan>Line one</tspan><tspan>Line two</tspan></text>
      <use xlink:href="#Badge" bl:name="badge_mc" x="100" y="5" opacity="0.5"/>
    </g>
    <use xlink:href="#Badge" transform="translate(7,8)"/>
  </g>
  </g>
  <g id="Badge" bl:symbol="Badge"><circle r="10" fill="#FFD54F"/></g>
)svg";

TEST(ArtLoader, SymbolsBecomeClipsWithNamedChildrenOfTheRightKind) {
  ArtLibrary lib;
  lib.loadString(svg(kScreen), "screen.svg");
  EXPECT_EQ(lib.errorCount(), 0);
  EXPECT_EQ(lib.symbols(), (std::vector<std::string>{"Badge", "Screen"}));
  EXPECT_EQ(lib.sourceOf("Screen"), "screen.svg:3");

  auto screen = lib.create("Screen");
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->symbol(), "Screen");
  // Registration point: the symbol's own origin, not where it sits on the artist's page.
  ASSERT_EQ(screen->numChildren(), 3);  // the merged drawing, content_mc, the unnamed badge
  EXPECT_EQ(screen->childAt(0)->kind(), DisplayObject::Kind::Shape);
  EXPECT_EQ(std::dynamic_pointer_cast<Shape>(screen->childAt(0))->graphics().items().size(), 2u);
  // The rect starts at 0 and the circle, centred on 10 with radius 5, at 5, so the left edge is 0.
  // A leaked page offset would give 500.
  EXPECT_NEAR(screen->childAt(0)->getBounds(screen.get()).x, 0, 1e-9);

  auto content = screen->childAs<Clip>("content_mc");
  ASSERT_TRUE(content);
  EXPECT_DOUBLE_EQ(content->x(), 20);
  EXPECT_DOUBLE_EQ(content->y(), 30);
  EXPECT_DOUBLE_EQ(content->scaleX(), 2);

  auto fill = std::dynamic_pointer_cast<Shape>(screen->childByPath("content_mc/fill_mc"));
  ASSERT_TRUE(fill);
  EXPECT_DOUBLE_EQ(fill->x(), 4);
  EXPECT_DOUBLE_EQ(fill->getBounds(fill.get()).width, 50);

  auto title = std::dynamic_pointer_cast<TextField>(screen->childByPath("content_mc/title_txt"));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "Hello");
  EXPECT_EQ(title->defaultTextFormat().size, 20);
  EXPECT_EQ(title->defaultTextFormat().color, 0xCC0000u);
  EXPECT_TRUE(title->defaultTextFormat().bold);
  EXPECT_EQ(title->defaultTextFormat().align, platform::text::Align::Center);
  // The box comes from the bl:width and bl:height attributes, not from measuring the text. Half of
  // that width is what moves x to the left below: 10 - 120 / 2 = -50.
  EXPECT_EQ(title->boxWidth(), 120);
  EXPECT_EQ(title->boxHeight(), 30);
  EXPECT_DOUBLE_EQ(title->x(), 10 - 60);  // centred on the anchor
  EXPECT_FALSE(title->isInput());

  auto name = std::dynamic_pointer_cast<TextField>(screen->childByPath("content_mc/name_txt"));
  ASSERT_TRUE(name);
  // The two tspans become two lines joined by a line break, and the field is expected to be
  // multiline without an attribute that says so.
  EXPECT_EQ(name->text(), "Line one\nLine two");
  EXPECT_TRUE(name->multiline());
  EXPECT_TRUE(name->isInput());
  EXPECT_EQ(name->maxChars(), 24);

  auto badge = std::dynamic_pointer_cast<Clip>(screen->childByPath("content_mc/badge_mc"));
  ASSERT_TRUE(badge);
  EXPECT_EQ(badge->symbol(), "Badge");
  EXPECT_DOUBLE_EQ(badge->x(), 100);
  EXPECT_DOUBLE_EQ(badge->alpha(), 0.5);
  auto unnamed = std::dynamic_pointer_cast<Clip>(screen->childAt(2));
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->symbol(), "Badge");
  EXPECT_DOUBLE_EQ(unnamed->y(), 8);
}

TEST(ArtLoader, InstancesAreNewObjectsSharingOneDrawing) {
  ArtLibrary lib;
  lib.loadString(svg(kScreen), "screen.svg");
  auto a = lib.create("Screen"), b = lib.create("Screen");
  ASSERT_NE(a, b);
  auto sa = std::dynamic_pointer_cast<Shape>(a->childAt(0)),
       sb = std::dynamic_pointer_cast<Shape>(b->childAt(0));
  ASSERT_TRUE(sa && sb);
  // The same pointer is expected in both, so the drawing is held once. The named children are
  // built anew, so moving or editing one cannot reach the other instance.
  EXPECT_EQ(sa->sharedGraphics(), sb->sharedGraphics());
  EXPECT_NE(a->childByName("content_mc"), b->childByName("content_mc"));
  // Editing one instance's text leaves the other alone.
  std::dynamic_pointer_cast<TextField>(a->childByPath("content_mc/title_txt"))->setText("Changed");
  EXPECT_EQ(std::dynamic_pointer_cast<TextField>(b->childByPath("content_mc/title_txt"))->text(), "Hello");
}

// The durations add up like this: idle is frame 1, walk is frames 2 to 5, the unlabelled keyframe
// is frames 6 and 7, and end is frame 8. A group without bl:duration lasts one frame. The
// display:none hides later groups in an SVG viewer but must not keep their content out of the
// clip.
const char* kTimeline = R"svg(
  <g bl:symbol="Walker">
    <rect width="4" height="4"/>
    <g bl:frame="" bl:label="idle" bl:action="stop">
      <rect bl:name="body_mc" width="10" height="10"/>
    </g>
    <g bl:frame="" bl:label="walk" bl:duration="4" style="display:none">
      <rect bl:name="body_mc" bl:tween="linear" width="10" height="10" transform="translate(0,0)"/>
      <rect bl:name="arm_mc" bl:tween="sineIn" width="2" height="2"/>
    </g>
    <g bl:frame="" bl:duration="2" bl:action="play:walk" style="display:none">
      <rect bl:name="body_mc" width="10" height="10" transform="translate(40,0) scale(3)" opacity="0.2"/>
      <rect bl:name="arm_mc" width="2" height="2" transform="translate(100,0)"/>
    </g>
    <g bl:frame="" bl:label="end" bl:action="goto:idle" style="display:none"/>
  </g>
)svg";

TEST(ArtLoader, FramesLabelsTweensAndActions) {
  ArtLibrary lib;
  lib.loadString(svg(kTimeline), "walker.svg");
  ASSERT_EQ(lib.errorCount(), 0);
  auto clip = lib.create("Walker");
  EXPECT_EQ(clip->totalFrames(), 8);
  EXPECT_EQ(clip->timeline()->frameOfLabel("idle"), 1);
  EXPECT_EQ(clip->timeline()->frameOfLabel("walk"), 2);
  EXPECT_EQ(clip->timeline()->frameOfLabel("end"), 8);
  // Frame 1 stops at once.
  EXPECT_FALSE(clip->isPlaying());

  // Frame 2 is where the tween starts, so the body is still at 0. The two pointers are kept to
  // prove that later frames move these same objects.
  clip->gotoAndStop("walk");
  auto body = clip->childByName("body_mc");
  auto arm = clip->childByName("arm_mc");
  ASSERT_TRUE(body && arm);
  EXPECT_DOUBLE_EQ(body->x(), 0);
  // Tweened frames: linear for the body, sine-in for the arm, same objects throughout.
  struct Case {
    int frame;
    double bodyX, bodyScale, bodyAlpha, armX;
  };
  // The tween runs from frame 2 to frame 6, so frame 3 is a quarter of the way: x = 40 * 0.25 =
  // 10, scale = 1 + 2 * 0.25 = 1.5, alpha = 1 - 0.8 * 0.25 = 0.8. The keyframe at 6 has no tween,
  // so frame 7 repeats its values. Frame 7 also carries play:walk, and its row expects gotoAndStop
  // to stay there all the same.
  const Case cases[] = {
      {3, 10, 1.5, 0.8, 100 * (1 - std::cos(0.25 * M_PI / 2))},
      {4, 20, 2.0, 0.6, 100 * (1 - std::cos(0.50 * M_PI / 2))},
      {5, 30, 2.5, 0.4, 100 * (1 - std::cos(0.75 * M_PI / 2))},
      {6, 40, 3.0, 0.2, 100},
      {7, 40, 3.0, 0.2, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    clip->gotoAndStop(c.frame);
    EXPECT_EQ(clip->childByName("body_mc"), body);
    EXPECT_NEAR(body->x(), c.bodyX, 1e-9);
    EXPECT_NEAR(body->scaleX(), c.bodyScale, 1e-9);
    EXPECT_NEAR(body->alpha(), c.bodyAlpha, 1e-9);
    EXPECT_NEAR(arm->x(), c.armX, 1e-9);
  }
  // The static rectangle is on every frame; entering the last frame of a keyframe runs its
  // action, which loops back to "walk".
  EXPECT_EQ(clip->childAt(0)->kind(), DisplayObject::Kind::Shape);
  // One frame lasts 1000 / 30 ms here, so the advance goes from frame 6 to 7. There play:walk
  // sends the clip to frame 2 and leaves it playing.
  clip->gotoAndPlay(6);
  clip->advanceTime(1000.0 / 30);
  EXPECT_EQ(clip->currentFrame(), 2);
  EXPECT_TRUE(clip->isPlaying());
  // The action on end goes to idle, so the clip finishes on frame 1 and stands still there.
  clip->gotoAndPlay("end");
  EXPECT_EQ(clip->currentFrame(), 1);
  EXPECT_FALSE(clip->isPlaying());
}

// A tween eases with the tween engine's curve of that name; "yes" is linear, and an
// unknown name is reported and tweens linearly.
TEST(ArtLoader, TweensEaseWithTheTweenEnginesCurves) {
  using platform::animation::Ease;
  struct Case {
    const char* tween;
    platform::animation::EaseFunction curve;
    bool reported;
  };
  const Case cases[] = {
      {"quadOut", &Ease::quadOut, false},   {"backIn", &Ease::backIn, false},
      {"backOut", &Ease::backOut, false},   {"elasticOut", &Ease::elasticOut, false},
      {"cubicOut", &Ease::cubicOut, false}, {"quadInOut", &Ease::quadInOut, false},
      {"yes", &Ease::linear, false},        {"bounceOut", &Ease::linear, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tween);
    platform::log::clearRecent();
    // A fresh library per case keeps errorCount to the errors of this case and stops the next
    // Mover from counting as a duplicate.
    ArtLibrary lib;
    const std::string art = R"svg(<g bl:symbol="Mover">
      <g bl:frame="" bl:duration="4"><rect bl:name="a_mc" bl:tween="EASE" width="2" height="2"/></g>
      <g bl:frame=""><rect bl:name="a_mc" width="2" height="2" transform="translate(100,0)"/></g>
    </g>)svg";
    std::string text = svg(art);
    text.replace(text.find("EASE"), 4, c.tween);
    lib.loadString(text, "mover.svg");
    EXPECT_EQ(lib.errorCount(), c.reported ? 1 : 0);
    EXPECT_EQ(platform::log::contains("mover.svg:2: symbol 'Mover': unknown easing"), c.reported);
    auto clip = lib.create("Mover");
    for (int frame = 2; frame <= 4; ++frame) {
      clip->gotoAndStop(frame);
      // The first keyframe covers frames 1 to 4 and the target sits at frame 5, so the shares are
      // 0.25, 0.5 and 0.75. The curve takes time, start, change and duration; with 0, 1, 1 it
      // returns the eased share of the distance of 100.
      EXPECT_DOUBLE_EQ(clip->childByName("a_mc")->x(), 100 * c.curve((frame - 1) / 4.0, 0, 1, 1)) << frame;
    }
  }
}

// The pieces in expectInLog are looked up one by one, so a case does not demand one exact message.
struct BadCase {
  const char* what;
  std::string text;
  std::vector<std::string> expectInLog;
};

TEST(ArtLoader, BadArtworkIsReportedWithFileLineAndSymbol) {
  const BadCase cases[] = {
      {"malformed", svg("<g bl:symbol='A'>\n<rect>\n</g>"), {"bad.svg:3", "malformed"}},
      {"duplicate", svg("<g bl:symbol='A'/>\n<g bl:symbol='A'/>"), {"bad.svg:2", "'A' is defined again"}},
      {"missing reference",
       svg("\n<g bl:symbol='A'><use xlink:href='#Nowhere'/></g>"),
       {"bad.svg:2", "symbol 'A' uses symbol 'Nowhere'"}},
      {"bad frame reference",
       svg("<g bl:symbol='A'>\n<g bl:frame='' bl:action='play:nope'/></g>"),
       {"bad.svg:2", "symbol 'A'", "'nope'"}},
      {"bad action",
       svg("<g bl:symbol='A'>\n<g bl:frame='' bl:action='jump'/></g>"),
       {"bad.svg:2", "'jump'"}},
      {"bad duration",
       svg("<g bl:symbol='A'>\n<g bl:frame='' bl:duration='-3'/></g>"),
       {"bad.svg:2", "'-3'"}},
      {"not svg", "<html/>", {"bad.svg:1", "not <svg>"}},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Old lines must go first, or a message of an earlier case could satisfy this one.
    platform::log::clearRecent();
    ArtLibrary lib;
    lib.loadString(c.text, "bad.svg");
    EXPECT_GE(lib.errorCount(), 1);
    for (const auto& s : c.expectInLog) EXPECT_TRUE(platform::log::contains(s)) << s;
    // Whatever happened, every symbol still makes a usable clip.
    for (const auto& s : lib.symbols()) EXPECT_TRUE(lib.create(s));
  }
}

TEST(ArtLoader, UnknownAndRecursiveSymbolsGiveEmptyClips) {
  platform::log::clearRecent();
  ArtLibrary lib;
  // Loop uses itself, so building it without a check would not end.
  lib.loadString(svg("<g bl:symbol='Loop'><circle r='3'/><use xlink:href='#Loop' x='5'/></g>"), "loop.svg");
  auto unknown = lib.create("NoSuchSymbol");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->numChildren(), 0);
  EXPECT_EQ(unknown->symbol(), "NoSuchSymbol");
  EXPECT_TRUE(platform::log::contains("'NoSuchSymbol'"));
  unknown->gotoAndStop(1);

  auto loop = lib.create("Loop");
  ASSERT_TRUE(loop);
  EXPECT_TRUE(platform::log::contains("loop.svg:1: symbol 'Loop' contains itself"));

  // Symbols that would multiply into millions of objects are refused at load time.
  std::string wide = "<g bl:symbol='L0'><rect width='1' height='1'/></g>";
  // L0 holds one rect and each further symbol uses the one before it twice, so n(0) = 1 and n(i) =
  // 2 * (n(i - 1) + 1), which is 3 * 2^i - 2. L12 makes 12286 objects and is accepted; L13 would
  // make 3 * 8192 - 2 = 24574 and is refused, so the limit lies between the two.
  for (int i = 1; i <= 20; ++i) {
    const std::string prev = "#L" + std::to_string(i - 1);
    wide += "<g bl:symbol='L" + std::to_string(i) + "'><use xlink:href='" + prev + "'/><use xlink:href='" +
            prev + "'/></g>";
  }
  lib.loadString(svg(wide), "wide.svg");
  EXPECT_TRUE(platform::log::contains("symbol 'L13' would make 24574 objects"));
  // A refused symbol can still be asked for and gives an empty clip; L20, which builds on it,
  // gives a clip as well.
  EXPECT_EQ(lib.create("L13")->numChildren(), 0);
  EXPECT_EQ(lib.create("L12")->numChildren(), 2);
  EXPECT_TRUE(lib.create("L20"));
}

TEST(ArtLoader, FilesAreReadOnceAndTheSharedLibraryLoadsTheAssetFolder) {
  const std::string avatars = std::string(BL_ASSET_DIR) + "/art/avatars.svg";
  ArtLibrary lib;
  lib.loadFile(avatars);
  lib.loadFile(avatars);  // already read: no duplicate-symbol errors
  EXPECT_EQ(lib.errorCount(), 0);
  EXPECT_TRUE(lib.has("Avatar01"));
  lib.loadFile("/no/such/file.svg");
  EXPECT_EQ(lib.errorCount(), 1);

  // The shared library is filled from the asset folder of the current platform, so p has to be set
  // up and made current before resetShared drops an old library and shared() builds a new one.
  platform::Platform p;
  p.setAssetDir(BL_ASSET_DIR);
  platform::ScopedPlatform scoped(p);
  ArtLibrary::resetShared();
  EXPECT_TRUE(ArtLibrary::shared().has("GameIconClip"));
  EXPECT_EQ(&ArtLibrary::shared(), &ArtLibrary::shared());
  auto icon = ArtLibrary::shared().create("GameIconClip");
  // The library is dropped while icon is still held; the clip must then find the label game11
  // without it.
  ArtLibrary::resetShared();
  // Clips outlive the library they came from.
  icon->gotoAndStop("game11");
  EXPECT_EQ(icon->currentFrame(), 11);
}

}  // namespace

namespace {

// A folder of artwork read only as far as the symbols asked for need it.
TEST(ArtIndex, AFileIsReadWhenOneOfItsSymbolsIsFirstAskedForWithTheFilesItUses) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "bl_art_index_test";
  // Files left by an aborted run would change which symbols exist, so the folder is emptied first.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before the folder is indexed.
  auto write = [&](const char* name, const std::string& body) { std::ofstream(dir / name) << svg(body); };
  // The files are laid out so that reading them can be noticed: a.svg needs Badge from b.svg,
  // c.svg logs a line about NoSuchThing once it is read, and d.svg defines Card a second time.
  write(
      "a.svg",
      R"(<g bl:symbol="Card"><rect width="10" height="10"/><use xlink:href="#Badge" bl:name="badge_mc"/></g>)");
  write("b.svg", R"(<g bl:symbol="Badge"><circle r="4"/></g><g bl:symbol="Star"><circle r="2"/></g>)");
  write("c.svg", R"(<g bl:symbol="Broken"><use xlink:href="#NoSuchThing"/></g>)");
  write("d.svg", R"(<g bl:symbol="Card"><rect width="99" height="99"/></g>)");  // a second Card
  platform::log::clearRecent();
  ArtLibrary lib;
  lib.indexDirectory(dir.string());
  EXPECT_FALSE(platform::log::contains("NoSuchThing")) << "no file is read before it is needed";

  auto card = lib.create("Card");
  ASSERT_NE(card->childByName("badge_mc"), nullptr) << "the file of a symbol it uses is read with it";
  EXPECT_EQ(card->childByName("badge_mc")->kind(), DisplayObject::Kind::Clip);
  // With a start of 0, rfind can match at the beginning alone, so this tests for a prefix and
  // leaves the line number open.
  EXPECT_EQ(lib.sourceOf("Card").rfind("a.svg", 0), 0u) << "the first file by name defines a symbol";
  EXPECT_TRUE(lib.has("Star"));
  EXPECT_FALSE(platform::log::contains("NoSuchThing"));
  EXPECT_FALSE(lib.has("Nothing"));

  // Asking for all of them reads the rest, with what they have to say.
  const auto all = lib.symbols();
  // Broken is listed although its reference leads nowhere, and Card appears once despite its two
  // definitions.
  EXPECT_EQ(all, (std::vector<std::string>{"Badge", "Broken", "Card", "Star"}));
  EXPECT_TRUE(platform::log::contains("NoSuchThing"));
  EXPECT_EQ(lib.errorCount(), 2) << "the missing symbol and the second Card";
  fs::remove_all(dir);
}

}  // namespace
