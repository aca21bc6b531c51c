// The window runtime on SDL's dummy video driver: events pushed into SDL's
// queue must reach the stage as the app expects them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/display/Clip.hpp"
#include "platform/display/Shape.hpp"
#include "platform/log/Log.hpp"
#include "platform/sdl/SdlRuntime.hpp"
#include "platform_sdl/WindowEvent.hpp"

namespace platform::sdl {
namespace {

using display::Event;
using display::EventType;

// A copy of the event's values, taken inside the listener so that tests can check them after
// dispatch has ended.
struct Seen {
  EventType type;
  std::int32_t id;
  double x, y;
};

// Gives each test its own runtime with a 200 by 400 window and a data directory that is deleted
// afterwards. Tests push SDL events, pump them or run a frame, and then look at the stage or at
// the recorded events.
class SdlRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL picks its video driver from the environment when video starts, so this must come before
    // the runtime is built.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    dir = std::filesystem::temp_directory_path() / "bl_sdl_runtime_test";
    RunOptions o;
    o.width = 200;
    o.height = 400;
    o.dataDir = dir.string();
    rt = std::make_unique<SdlRuntime>(o);
  }
  void TearDown() override {
    // The runtime goes first, so that it is no longer using the directory when the directory is
    // deleted.
    rt.reset();
    std::filesystem::remove_all(dir);
  }
  // Events of all the given types go into one list, so their order across types can be checked.
  // Call it before the events of interest occur; for activation that means before start(), which
  // itself sends the first Activate.
  void record(std::initializer_list<EventType> types) {
    for (EventType t : types) {
      rt->stage().addEventListener(t, [this](Event& e) {
        seen.push_back({e.type, e.inputId, e.stageX, e.stageY});
      });
    }
  }
  // SDL copies the event into its queue, so a test can change one event and push it again. The
  // result is 1 when queued, 0 when filtered out and negative on error.
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  int count(EventType t) const {
    int n = 0;
    for (const Seen& s : seen) n += s.type == t;
    return n;
  }

  std::filesystem::path dir;
  std::unique_ptr<SdlRuntime> rt;
  std::vector<Seen> seen;
};

TEST_F(SdlRuntimeTest, OpensAWindowOfTheChosenSizeAndPresentsFrames) {
  ASSERT_TRUE(rt->hasWindow());
  EXPECT_EQ(rt->stage().stageWidth(), 200);
  EXPECT_EQ(rt->stage().stageHeight(), 400);
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_EQ(rt->platform().dataDir(), dir.string());
  EXPECT_EQ(&Platform::current(), &rt->platform());
  rt->start([](display::Stage& s) {
    auto bg = std::make_shared<display::Shape>();
    bg->editGraphics().beginFill(0x336699);
    bg->editGraphics().drawRect(0, 0, 200, 400);
    s.addChild(bg);
  });
  rt->frame();
  rt->frame();
  // The second frame changed nothing, so it is not presented again.
  EXPECT_EQ(rt->presentedFrames(), 1u);
  EXPECT_EQ(rt->stage().frameCount(), 2u);
}

TEST_F(SdlRuntimeTest, MouseAndFingersReachTheStage) {
  record({EventType::MouseDown, EventType::MouseUp, EventType::TouchBegin, EventType::TouchMove,
          EventType::TouchEnd});
  rt->start(nullptr);
  SDL_Event m{};
  m.type = SDL_MOUSEBUTTONDOWN;
  m.button.button = SDL_BUTTON_LEFT;
  m.button.x = 20;
  m.button.y = 30;
  push(m);
  // Button and position carry over from the press, as only the type changes.
  m.type = SDL_MOUSEBUTTONUP;
  push(m);
  m.type = SDL_MOUSEBUTTONDOWN;
  m.button.button = SDL_BUTTON_RIGHT;  // not a press of the app
  push(m);
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.touchId = 1;
  f.tfinger.fingerId = 3;
  // SDL gives finger positions as fractions of the window. On 200 by 400, (0.5, 0.25) becomes
  // (100, 100), and the later x of 0.75 becomes 150.
  f.tfinger.x = 0.5f;
  f.tfinger.y = 0.25f;
  push(f);
  f.type = SDL_FINGERMOTION;
  f.tfinger.x = 0.75f;
  push(f);
  f.type = SDL_FINGERUP;
  push(f);
  rt->pumpEvents();
  // Seven events were pushed, and the two missing ones would be a right-button press counted as
  // input or a duplicate; five is the left press and release plus the three finger events.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].type, EventType::MouseDown);
  EXPECT_EQ(seen[0].id, display::kMouseInputId);
  EXPECT_EQ(seen[0].x, 20);
  EXPECT_EQ(seen[0].y, 30);
  EXPECT_EQ(seen[1].type, EventType::MouseUp);
  // Fingers arrive in stage pixels with their own id.
  EXPECT_EQ(seen[2].type, EventType::TouchBegin);
  EXPECT_EQ(seen[2].id, 3);
  EXPECT_DOUBLE_EQ(seen[2].x, 100);
  EXPECT_DOUBLE_EQ(seen[2].y, 100);
  EXPECT_EQ(seen[3].type, EventType::TouchMove);
  EXPECT_DOUBLE_EQ(seen[3].x, 150);
  EXPECT_EQ(seen[4].type, EventType::TouchEnd);
  EXPECT_EQ(seen[4].id, 3);
}

TEST_F(SdlRuntimeTest, TypingEditsTheFocusedFieldAndTheBackKeyIsAnEvent) {
  auto field = std::make_shared<display::TextField>();
  field->setType(display::TextField::Type::Input);
  field->setWidth(100);
  field->setHeight(30);
  rt->start([&](display::Stage& s) { s.addChild(field); });
  record({EventType::BackKey});
  // No focus yet: text goes nowhere.
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  SDL_strlcpy(t.text.text, "ab", sizeof t.text.text);
  push(t);
  rt->pumpEvents();
  EXPECT_EQ(field->text(), "");
  EXPECT_FALSE(rt->device().softKeyboardRequested());

  // Focusing an input field asks for the soft keyboard at once, without pumping events.
  rt->stage().setFocus(field);
  EXPECT_TRUE(rt->device().softKeyboardRequested());
  push(t);
  // One character of two bytes. The backspace that follows must remove both, turning "abé" into
  // "ab"; removing a single byte would leave broken UTF-8.
  SDL_strlcpy(t.text.text, "\xC3\xA9", sizeof t.text.text);  // é
  push(t);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_BACKSPACE;
  push(k);
  k.key.keysym.sym = SDLK_AC_BACK;
  push(k);
  rt->pumpEvents();
  EXPECT_EQ(field->text(), "ab");
  EXPECT_EQ(count(EventType::BackKey), 1);
  // The back key is only reported to the app; it does not end the runtime by itself.
  EXPECT_FALSE(rt->quitRequested());
}

TEST_F(SdlRuntimeTest, MinimiseAndRestoreDeactivateAndActivateOnce) {
  record({EventType::Activate, EventType::Deactivate});
  rt->start(nullptr);
  // This one comes from start(), so the counts after the restore begin from 1, not 0.
  EXPECT_EQ(count(EventType::Activate), 1);
  for (Uint8 ev : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_MINIMIZED}) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = ev;
    e.window.windowID = SDL_GetWindowID(rt->window());
    push(e);
  }
  rt->pumpEvents();
  EXPECT_EQ(count(EventType::Deactivate), 1);
  EXPECT_FALSE(rt->front());
  SDL_Event fg{};
  fg.type = SDL_APP_DIDENTERFOREGROUND;
  push(fg);
  fg.type = SDL_WINDOWEVENT;
  fg.window.event = SDL_WINDOWEVENT_RESTORED;
  push(fg);
  rt->pumpEvents();
  // Foreground and restored both mean "in front", yet together they add one activation: 1 from
  // start() plus 1 here.
  EXPECT_EQ(count(EventType::Activate), 2);
  EXPECT_TRUE(rt->front());
  SDL_Event q{};
  q.type = SDL_QUIT;
  push(q);
  rt->pumpEvents();
  EXPECT_TRUE(rt->quitRequested());
}

TEST(SdlRuntimeFallback, RunsFramesWithoutADisplay) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  // Empties the recent log, so the message looked for at the end must come from this run.
  log::clearRecent();
  RunOptions o;
  // The run ends by itself after three frames; at 240 frames per second each takes about 4 ms.
  o.frames = 3;
  o.dataDir = (std::filesystem::temp_directory_path() / "bl_sdl_fallback_test").string();
  o.frameRate = 240;
  {
    // The inner scope destroys the runtime before its data directory is deleted and the driver
    // name is put back.
    SdlRuntime rt(o);
    EXPECT_FALSE(rt.hasWindow());
    int started = 0;
    EXPECT_EQ(rt.run([&](display::Stage&) { ++started; }), 0);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(rt.stage().frameCount(), 3u);
    // The options name no size, so this is the default width, which holds without a window too.
    EXPECT_EQ(rt.stage().stageWidth(), 405);
    rt.device().setKeepAwake(true);  // no video: nothing to call, and no crash
    rt.device().requestSoftKeyboard(true);
  }
  EXPECT_TRUE(log::contains("running without a window"));
  std::filesystem::remove_all(o.dataDir);
  // The environment belongs to the whole process, so the dummy driver is restored for tests that
  // run later.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
}

TEST_F(SdlRuntimeTest, APartialUpdatePresentsExactlyTheChangedArea) {
  // The test reads the window surface back, which only makes sense when frames are presented
  // through that surface.
  ASSERT_EQ(rt->presenter(), Presenter::Surface);
  auto dot = std::make_shared<display::Shape>();
  dot->editGraphics().beginFill(0xFF0000);
  dot->editGraphics().drawRect(0, 0, 10, 10);
  dot->setX(50);
  dot->setY(60);
  rt->start([&](display::Stage& s) {
    auto bg = std::make_shared<display::Shape>();
    bg->editGraphics().beginFill(0x336699);
    bg->editGraphics().drawRect(0, 0, 200, 400);
    s.addChild(bg);
    s.addChild(dot);
  });
  rt->frame();
  ASSERT_EQ(rt->lastPresentedRects().size(), 1u);
  const SDL_Rect first = rt->lastPresentedRects()[0];
  EXPECT_EQ(first.x, 0);
  EXPECT_EQ(first.y, 0);
  EXPECT_EQ(first.w, 200);
  EXPECT_EQ(first.h, 400) << "the first frame fills the window";

  // Mark every pixel of the window, then move the dot: only the changed area may be overwritten.
  SDL_Surface* win = SDL_GetWindowSurface(rt->window());
  ASSERT_NE(win, nullptr);
  // Neither the background nor the dot has this colour, so a pixel that still shows it was not
  // written by the next frame.
  constexpr Uint32 kMark = 0x00FF00;
  SDL_FillRect(win, nullptr, SDL_MapRGB(win->format, 0, 0xFF, 0));
  dot->setX(120);
  rt->frame();
  ASSERT_EQ(rt->presentedFrames(), 2u);
  ASSERT_EQ(rt->lastPresentedRects().size(), 1u);
  // The 10 by 10 dot moves from x 50 to x 120, so its old and new places together span x 50 to 130
  // and y 60 to 70. That is 800 pixels, well below the limit of 10000 checked below, which leaves
  // room for a margin but not for a full redraw.
  const SDL_Rect r = rt->lastPresentedRects()[0];
  // The area covers the old and the new place of the dot, and little else.
  EXPECT_LE(r.x, 50);
  EXPECT_GE(r.x + r.w, 130);
  EXPECT_LE(r.y, 60);
  EXPECT_GE(r.y + r.h, 70);
  EXPECT_LT(r.w * r.h, 200 * 400 / 8);
  // Rows are pitch bytes apart and pixels are read as four bytes, so the check of BytesPerPixel
  // must pass before the first call. SDL_GetRGB undoes the surface's own channel order, giving
  // 0xRRGGBB.
  auto pixel = [&](int x, int y) {
    Uint8 red = 0, green = 0, blue = 0;
    const auto* row = static_cast<const Uint8*>(win->pixels) + y * win->pitch;
    SDL_GetRGB(*reinterpret_cast<const Uint32*>(row + x * 4), win->format, &red, &green, &blue);
    return (Uint32{red} << 16) | (Uint32{green} << 8) | blue;
  };
  ASSERT_EQ(win->format->BytesPerPixel, 4);
  // Every third pixel in both directions is enough to land inside the 10 by 10 dot and keeps the
  // loop short.
  for (int y = 0; y < 400; y += 3) {
    for (int x = 0; x < 200; x += 3) {
      const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
      const Uint32 p = pixel(x, y);
      if (!inside) {
        ASSERT_EQ(p, kMark) << "outside the changed area at " << x << "," << y;
      } else {
        // The dot's old place counts as background here, so a dot left behind at x 50 fails the
        // test.
        const bool onDot = x >= 120 && x < 130 && y >= 60 && y < 70;
        ASSERT_EQ(p, onDot ? 0xFF0000u : 0x336699u) << "inside the changed area at " << x << "," << y;
      }
    }
  }

  // Exposed again (after being covered or restored): the whole image is sent.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_EXPOSED;
  // Nothing in the scene has changed since the last frame, so only this event can cause the full
  // present. Pixel (5, 5) changes from the mark back to the background.
  rt->handleEvent(e);
  rt->frame();
  ASSERT_EQ(rt->lastPresentedRects().size(), 1u);
  EXPECT_EQ(rt->lastPresentedRects()[0].w * rt->lastPresentedRects()[0].h, 200 * 400);
  EXPECT_EQ(pixel(5, 5), 0x336699u);
}

// Whatever the window manager does to the window (shows, uncovers or moves it, puts it on another
// output, resizes it), the next frame is presented whole; a new size is the stage's, never stretched.
TEST_F(SdlRuntimeTest, EveryWindowChangePresentsTheWholeWindowAtItsSize) {
  auto dot = std::make_shared<display::Shape>();
  dot->editGraphics().beginFill(0xFF0000);
  dot->editGraphics().drawRect(0, 0, 10, 10);
  dot->setPosition(50, 60);
  int resized = 0;
  rt->start([&](display::Stage& s) {
    s.addChild(dot);
    s.addEventListener(EventType::Resize, [&](Event&) { ++resized; });
  });
  rt->frame();
  auto wholeWindow = [this](int w, int h) {
    return rt->lastPresentedRects().size() == 1u && rt->lastPresentedRects()[0].w == w &&
           rt->lastPresentedRects()[0].h == h;
  };
  for (Uint8 what : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_MOVED,
                     SDL_WINDOWEVENT_DISPLAY_CHANGED}) {
    SCOPED_TRACE(static_cast<int>(what));
    dot->setX(dot->x() + 1);  // a small change of its own would be sent alone
    rt->handleEvent(windowEvent(what));
    rt->frame();
    EXPECT_TRUE(wholeWindow(200, 400));
  }
  EXPECT_EQ(resized, 0);

  SDL_SetWindowSize(rt->window(), 300, 250);
  rt->handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
  rt->frame();
  EXPECT_EQ(resized, 1);
  EXPECT_EQ(rt->stage().stageWidth(), 300);
  EXPECT_EQ(rt->stage().stageHeight(), 250);
  EXPECT_TRUE(wholeWindow(300, 250));
  SDL_Surface* win = SDL_GetWindowSurface(rt->window());
  ASSERT_TRUE(win && win->w == 300 && win->h == 250);
  Uint8 red = 0, green = 0, blue = 0;
  const auto* row = static_cast<const Uint8*>(win->pixels) + 65 * win->pitch;
  SDL_GetRGB(*reinterpret_cast<const Uint32*>(row + (static_cast<int>(dot->x()) + 5) * 4), win->format, &red,
             &green, &blue);
  EXPECT_EQ(red, 0xFF) << "the dot stays where it is, at its size";
  EXPECT_EQ(green, 0);
}

// A clip of ten empty frames at 30 frames per second, stopped on its first.
std::shared_ptr<display::Clip> stoppedClip() {
  auto tl = std::make_shared<display::Timeline>();
  tl->frames.resize(10);
  auto clip = std::make_shared<display::Clip>(tl);
  clip->stop();
  return clip;
}

// idle() is read after a frame, so each step changes one thing, runs a frame and then asks. Every
// source of work is withdrawn before the next is tried, so a false answer has a single cause.
TEST_F(SdlRuntimeTest, SleepsOnInputOnlyWhileNothingMovesPlaysOrIsDue) {
  auto dot = std::make_shared<display::Shape>();
  dot->editGraphics().beginFill(0xFF0000);
  dot->editGraphics().drawRect(0, 0, 10, 10);
  auto clip = stoppedClip();
  rt->start([&](display::Stage& s) {
    s.addChild(dot);
    s.addChild(clip);
  });
  rt->frame();
  EXPECT_FALSE(rt->idle()) << "the first frame was drawn";
  rt->frame();
  EXPECT_TRUE(rt->idle()) << "nothing changed";

  dot->setX(20);
  rt->frame();
  EXPECT_FALSE(rt->idle()) << "something moved";
  rt->frame();
  EXPECT_TRUE(rt->idle());

  auto& ticker = rt->platform().ticker();
  const Ticker::Id every = ticker.add([](double) {});
  rt->frame();
  EXPECT_FALSE(rt->idle()) << "a listener wants every frame";
  // The due time is an absolute clock value, computed anew at each call. It therefore stays a
  // minute ahead here, and 5 ms ahead in the next step, however long the test takes.
  ticker.setDue(every, [this] { return rt->platform().clock().millis() + 60000; });
  rt->frame();
  EXPECT_TRUE(rt->idle()) << "its work is far off";
  ticker.setDue(every, [this] { return rt->platform().clock().millis() + 5; });
  rt->frame();
  EXPECT_FALSE(rt->idle()) << "its work is due within the next frames";
  ticker.remove(every);

  clip->play();
  rt->frame();
  EXPECT_FALSE(rt->idle()) << "a timeline plays";
  clip->stop();
  rt->frame();
  EXPECT_TRUE(rt->idle());
  // A timeline started by a tick listener, after the timelines advanced, counts too.
  const Ticker::Id starter = ticker.addFollower([&](double) { clip->play(); });
  rt->frame();
  EXPECT_FALSE(rt->idle());
  ticker.remove(starter);
}

TEST_F(SdlRuntimeTest, ATimelineStartedAfterASleepSkipsNoneOfItsFrames) {
  auto clip = stoppedClip();
  rt->start([&](display::Stage& s) { s.addChild(clip); });
  rt->frame();
  rt->frame();
  ASSERT_TRUE(rt->idle());
  // At 30 frames per second 250 ms is about seven frames, so counting the sleep would put the clip
  // near frame 8 instead of 2 at most.
  SDL_Delay(250);  // slept on input, as an idle app does
  clip->play();    // as a tap would
  rt->frame();
  EXPECT_LE(clip->currentFrame(), 2) << "the sleep is not time the timeline played";
}

TEST_F(SdlRuntimeTest, AnIdleAppRunsFramesOnlyNowAndThen) {
  RunOptions o;
  o.width = 100;
  o.height = 100;
  o.dataDir = dir.string();
  o.frameRate = 60;
  o.quitAfterMs = 400;
  // make_unique builds the new runtime before the assignment drops the old one. Without this reset
  // two runtimes would exist at once, sharing the data directory.
  rt.reset();
  rt = std::make_unique<SdlRuntime>(o);
  EXPECT_EQ(rt->run([](display::Stage& s) { s.addChild(std::make_shared<display::Shape>()); }), 0);
  // At 60 frames per second 400 ms would be 24 frames; asleep it is the first few.
  EXPECT_LE(rt->framesRun(), 4u);
}

// The presenter is chosen when the runtime is built, so this test makes its own runtime, driver
// setting and directory instead of using the fixture.
TEST(SdlRuntimeGl, TheRendererPathStillPresentsFrames) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  const auto dir = std::filesystem::temp_directory_path() / "bl_sdl_runtime_gl_test";
  RunOptions o;
  o.width = 120;
  o.height = 200;
  o.dataDir = dir.string();
  o.presenter = Presenter::Gl;
  {
    SdlRuntime rt(o);
    ASSERT_TRUE(rt.hasWindow());
    EXPECT_EQ(rt.presenter(), Presenter::Gl);
    rt.start([](display::Stage& s) {
      auto bg = std::make_shared<display::Shape>();
      bg->editGraphics().beginFill(0x336699);
      bg->editGraphics().drawRect(0, 0, 120, 200);
      s.addChild(bg);
    });
    rt.frame();
    EXPECT_EQ(rt.presentedFrames(), 1u);
  }
  std::filesystem::remove_all(dir);
}

// At launch the window opens on a thread of its own while the first screen is built and drawn at
// the asked size: the first frame is shown once the window is there, what the app asked of the
// device meanwhile is applied then, and a window that came out at another size gets a frame laid
// out for that size, never the one drawn for the asked size.
TEST(SdlRuntimeWindowOnThread, TheFirstFrameDrawnMeanwhileIsShownAtTheWindowsSize) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  const auto dir = std::filesystem::temp_directory_path() / "bl_sdl_window_thread_test";
  struct Case {
    int width, height;  // asked for; the dummy display is 1024 x 768
    bool fitted;        // made smaller to fit the screen
  } cases[] = {{200, 400, false}, {300, 1000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    RunOptions o;
    o.width = c.width;
    o.height = c.height;
    o.dataDir = dir.string();
    o.windowOnThread = true;
    SdlRuntime rt(o);
    std::vector<double> builtAt;  // the stage's height when the app laid its screen out
    rt.start([&](display::Stage& s) {
      auto bg = std::make_shared<display::Shape>();
      bg->editGraphics().beginFill(0x336699);
      bg->editGraphics().drawRect(0, 0, 2000, 2000);
      s.addChild(bg);
      builtAt.push_back(s.stageHeight());
      s.addEventListener(EventType::Resize, [&](Event&) { builtAt.push_back(s.stageHeight()); });
      Platform::current().device().setKeepAwake(true);
      Platform::current().device().requestSoftKeyboard(false);
    });
    rt.frame();
    ASSERT_TRUE(rt.hasWindow());
    EXPECT_EQ(rt.presentedFrames(), 1u);
    int w = 0, h = 0;
    SDL_GetWindowSize(rt.window(), &w, &h);
    EXPECT_EQ(rt.stage().stageWidth(), w);
    EXPECT_EQ(rt.stage().stageHeight(), h);
    ASSERT_EQ(rt.lastPresentedRects().size(), 1u);
    EXPECT_EQ(rt.lastPresentedRects()[0].w, w);
    EXPECT_EQ(rt.lastPresentedRects()[0].h, h) << "the first frame fills the window";
    EXPECT_EQ(builtAt.front(), c.height);
    if (c.fitted) {
      EXPECT_LT(h, c.height);
      EXPECT_EQ(builtAt.back(), h) << "laid out again for the window's size before it was shown";
    } else {
      EXPECT_EQ(builtAt.size(), 1u);
    }
    // Asked before SDL's video was up, applied once it is.
    EXPECT_TRUE(rt.device().screenSaverHeld());
    EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_FALSE);
    EXPECT_EQ(SDL_IsTextInputActive(), SDL_FALSE);
  }
  std::filesystem::remove_all(dir);
}

TEST(SdlRuntimeWindowOnThread, WithoutADisplayTheFirstFrameRunsWindowless) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  RunOptions o;
  o.frames = 2;
  o.frameRate = 240;
  o.dataDir = (std::filesystem::temp_directory_path() / "bl_sdl_window_thread_fallback").string();
  o.windowOnThread = true;
  {
    SdlRuntime rt(o);
    int started = 0;
    EXPECT_EQ(rt.run([&](display::Stage&) { ++started; }), 0);
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(rt.hasWindow());
    EXPECT_EQ(rt.stage().frameCount(), 2u);
    EXPECT_EQ(rt.presentedFrames(), 0u);
  }
  std::filesystem::remove_all(o.dataDir);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace platform::sdl
