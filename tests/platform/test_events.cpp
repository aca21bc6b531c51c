/*
 * Feeds pointer, text, key and back input straight into the Stage and checks which listeners run,
 * in what order and with what data. Dispatch is immediate, so results are read right after each
 * call without running a frame. A panel holding a button serves the pointer tests, and a second
 * fixture adds an input field for focus and typing. Many tests compare the shared log, which
 * record() fills, so the order of its entries is part of what they check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/Shape.hpp"
#include "platform/display/Stage.hpp"
#include "platform/display/TextField.hpp"
#include "platform/headless/HeadlessRuntime.hpp"

namespace {

using namespace platform::display;

std::shared_ptr<Shape> rectShape(double x, double y, double w, double h) {
  auto s = std::make_shared<Shape>();
  s->editGraphics().beginFill(0x336699);
  s->editGraphics().drawRect(x, y, w, h);
  return s;
}

// Stage > panel (at 100,100, scale 2) > button (at 10,10) holding a 20x20 square.
class EventsTest : public ::testing::Test {
 protected:
  // Declared before the stage reference, which is bound to an object reached through it.
  platform::headless::HeadlessRuntime rt{{.width = 400, .height = 400}};
  Stage& stage = rt.stage();
  ContainerPtr panel = std::make_shared<Container>();
  ContainerPtr button = std::make_shared<Container>();
  std::vector<std::string> log;

  // On the stage the panel covers 100 to 300 on both axes and the button 120 to 160, because the
  // panel's scale doubles the button's offset and size. So (130,130) hits the button, (110,250)
  // only the panel's background, and (390,390) neither.
  void SetUp() override {
    stage.addChild(panel);
    panel->addChild(rectShape(0, 0, 100, 100));
    panel->addChild(button);
    button->addChild(rectShape(0, 0, 20, 20));
    panel->setPosition(100, 100);
    panel->setScale(2);
    button->setPosition(10, 10);
  }

  // The name is captured by value because the listener outlives this call. Entries read like
  // "button:mouseDown".
  void record(DisplayObject& o, EventType type, const std::string& name) {
    o.addEventListener(type, [this, name](Event& e) { log.push_back(name + ":" + eventTypeName(e.type)); });
  }
};

TEST_F(EventsTest, PressBubblesFromTargetToStageWithLocalCoordinates) {
  struct Seen {
    DisplayObject* current;
    DisplayObject* target;
    double lx, ly;
  };
  std::vector<Seen> seen;
  // The casts give the list a single element type; a Container pointer and a Stage pointer would
  // not deduce to one.
  for (DisplayObject* o : {static_cast<DisplayObject*>(button.get()),
                           static_cast<DisplayObject*>(panel.get()), static_cast<DisplayObject*>(&stage)}) {
    o->addEventListener(EventType::MouseDown, [&seen](Event& e) {
      seen.push_back({e.currentTarget, e.target.get(), e.localX, e.localY});
    });
  }
  // Stage (130,130) -> panel (15,15) -> button (5,5).
  stage.pointerDown(kMouseInputId, 130, 130, false);
  // Must abort on a mismatch, since the lines below index into the vector.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].current, button.get());
  EXPECT_EQ(seen[1].current, panel.get());
  EXPECT_EQ(seen[2].current, &stage);
  // The target is the button and not the Shape inside it that was actually hit, and it stays the
  // same while currentTarget climbs.
  for (const Seen& s : seen) EXPECT_EQ(s.target, button.get());
  // Each level undoes its own transform: (130 - 100) / 2 = 15 in the panel, then 15 - 10 = 5 in
  // the button.
  EXPECT_NEAR(seen[0].lx, 5, 1e-9);
  EXPECT_NEAR(seen[0].ly, 5, 1e-9);
  EXPECT_NEAR(seen[1].lx, 15, 1e-9);
  EXPECT_NEAR(seen[2].lx, 130, 1e-9);
}

TEST_F(EventsTest, StopPropagationKeepsTheEventFromAncestors) {
  // Registration order matters here: one recorder sits before the stopping listener and one after
  // it, both on the button.
  record(*button, EventType::MouseDown, "button");
  button->addEventListener(EventType::MouseDown, [](Event& e) { e.stopPropagation(); });
  record(*button, EventType::MouseDown, "button2");  // same object: still called
  record(*panel, EventType::MouseDown, "panel");
  record(stage, EventType::MouseDown, "stage");
  stage.pointerDown(kMouseInputId, 130, 130, false);
  EXPECT_EQ(log, (std::vector<std::string>{"button:mouseDown", "button2:mouseDown"}));
}

TEST_F(EventsTest, ListenersChangedDuringDispatch) {
  // The ids are captured by reference because the first listener is registered before they are
  // assigned.
  ListenerId later = 0, onPanel = 0;
  int laterCalls = 0, panelCalls = 0, addedCalls = 0;
  button->addEventListener(EventType::MouseDown, [&](Event&) {
    // Both removals hit listeners whose turn has not come yet, one on the same object and one on
    // an ancestor. Neither may run, even in the dispatch already under way.
    button->removeEventListener(later);
    panel->removeEventListener(onPanel);
    button->addEventListener(EventType::MouseDown, [&](Event&) { ++addedCalls; });
  });
  later = button->addEventListener(EventType::MouseDown, [&](Event&) { ++laterCalls; });
  onPanel = panel->addEventListener(EventType::MouseDown, [&](Event&) { ++panelCalls; });
  // A listener that removes itself while running.
  ListenerId self = 0;
  int selfCalls = 0;
  self = stage.addEventListener(EventType::MouseDown, [&](Event&) {
    ++selfCalls;
    stage.removeEventListener(self);
  });
  stage.pointerDown(kMouseInputId, 130, 130, false);
  EXPECT_EQ(laterCalls, 0);
  EXPECT_EQ(panelCalls, 0);
  EXPECT_EQ(addedCalls, 0);  // waits for the next event
  EXPECT_EQ(selfCalls, 1);
  // The first listener runs again and adds another one, which must wait in turn, so only the one
  // from the first press counts. It also removes ids that are already gone, which has to be
  // harmless.
  stage.pointerDown(kMouseInputId, 130, 130, false);
  EXPECT_EQ(addedCalls, 1);
  EXPECT_EQ(selfCalls, 1);
}

TEST_F(EventsTest, ListenerRemovingTheTargetFromTheTreeIsSafe) {
  int stageCalls = 0;
  // The fixture's own pointer keeps the button alive after the panel lets go of it.
  button->addEventListener(EventType::MouseDown, [&](Event&) { panel->removeChild(button); });
  stage.addEventListener(EventType::MouseDown, [&](Event&) { ++stageCalls; });
  stage.pointerDown(kMouseInputId, 130, 130, false);
  EXPECT_EQ(button->parent(), nullptr);
  // The route to the stage must not depend on the parent links left after the removal, or the
  // event would end at the button.
  EXPECT_EQ(stageCalls, 1);
}

TEST_F(EventsTest, OverAndOutAreTrackedPerInput) {
  record(*button, EventType::MouseOver, "button");
  record(*button, EventType::MouseOut, "button");
  record(*button, EventType::TouchOver, "button");
  record(*button, EventType::TouchOut, "button");
  record(*panel, EventType::TouchOver, "panel");
  record(*panel, EventType::TouchOut, "panel");

  stage.pointerMove(kMouseInputId, 130, 130, false);
  // The panel is recorded for touch only, so mouse events bubbling through it leave no entry.
  EXPECT_EQ(log, (std::vector<std::string>{"button:mouseOver"}));
  log.clear();
  stage.pointerMove(kMouseInputId, 131, 131, false);  // still over: nothing new
  EXPECT_TRUE(log.empty());

  // A finger on the panel's background does not disturb the mouse's over state.
  stage.pointerDown(7, 110, 250, true);
  EXPECT_EQ(log, (std::vector<std::string>{"panel:touchOver"}));
  log.clear();
  stage.pointerMove(7, 130, 130, true);  // the finger slides onto the button
  // Over and out events bubble. The panel gets touchOut as the old target, then touchOver again as
  // the button's event passes through it, although the finger never left its area.
  EXPECT_EQ(log, (std::vector<std::string>{"panel:touchOut", "button:touchOver", "panel:touchOver"}));
  log.clear();
  stage.pointerUp(7, 130, 130, true);  // a lifted finger is over nothing
  EXPECT_EQ(log, (std::vector<std::string>{"button:touchOut", "panel:touchOut"}));
  log.clear();

  // The mouse still counts as over the button even though the finger entered and left it in
  // between; only its own move ends that.
  stage.pointerMove(kMouseInputId, 390, 390, false);
  EXPECT_EQ(log, (std::vector<std::string>{"button:mouseOut"}));
}

TEST_F(EventsTest, PointerEventsCarryTheirInputId) {
  std::vector<std::int32_t> ids;
  button->addEventListener(EventType::TouchBegin, [&](Event& e) { ids.push_back(e.inputId); });
  button->addEventListener(EventType::MouseDown, [&](Event& e) { ids.push_back(e.inputId); });
  // The last argument picks the event family: true gives TouchBegin, false gives MouseDown.
  stage.pointerDown(3, 130, 130, true);
  stage.pointerDown(kMouseInputId, 130, 130, false);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{3, kMouseInputId}));
}

// ---------------------------------------------------------------- focus and typing

class InputFieldTest : public EventsTest {
 protected:
  TextFieldPtr field = std::make_shared<TextField>();
  void SetUp() override {
    // The base setup must run as well, because the focus tests press the button to move away from
    // the field.
    EventsTest::SetUp();
    field->setType(TextField::Type::Input);
    field->setWidth(100);
    field->setHeight(30);
    // The field spans 0 to 100 across and 300 to 330 down, beside the panel, so (10,310) hits
    // nothing else.
    field->setPosition(0, 300);
    stage.addChild(field);
  }
};

TEST_F(InputFieldTest, PressFocusesAndPressElsewhereUnfocuses) {
  record(*field, EventType::FocusIn, "field");
  record(*field, EventType::FocusOut, "field");
  stage.pointerDown(kMouseInputId, 10, 310, false);
  EXPECT_EQ(stage.focus(), field);
  EXPECT_TRUE(field->hasFocus());
  // The button takes no focus itself, so pressing it leaves the stage with none.
  stage.pointerDown(kMouseInputId, 130, 130, false);
  EXPECT_EQ(stage.focus(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"field:focusIn", "field:focusOut"}));
}

TEST_F(InputFieldTest, FocusAsksForTheSoftKeyboard) {
  struct KeyboardDevice : platform::Device {
    std::vector<bool> requests;
    void requestSoftKeyboard(bool show) override { requests.push_back(show); }
  };
  auto device = std::make_shared<KeyboardDevice>();
  // Installed before the first press, so that the request made on gaining focus is recorded.
  rt.platform().setDevice(device);
  stage.pointerDown(kMouseInputId, 10, 310, false);
  stage.pointerDown(kMouseInputId, 130, 130, false);
  // Exactly one request per change: show when the field gains focus, hide when it loses it.
  EXPECT_EQ(device->requests, (std::vector<bool>{true, false}));
}

TEST_F(InputFieldTest, RemovedFieldTakesNoMoreTyping) {
  stage.setFocus(field);
  // Removal happens while the field holds focus, so the stage must stop sending it text.
  stage.removeChild(field);
  stage.textInput("late");
  EXPECT_EQ(field->text(), "");
}

TEST_F(InputFieldTest, TypingRespectsMaxCharsAndRestrict) {
  struct Case {
    const char* what;
    int maxChars;
    const char* restrict;
    // Each entry is sent as a separate text input, so limits must also hold across calls.
    std::vector<std::string> typed;
    const char* expected;
  };
  // A maxChars of 0 means no limit. Restriction comes before the limit: "1a2b3c" with a-z and 2
  // gives "ab", whereas cutting first would leave only "a". In the byte case four two-byte
  // characters are typed and three are kept, which is six bytes. The doubled backslash is one in
  // the string and makes the hyphen a literal character, not a range.
  const Case cases[] = {
      {"free text", 0, "", {"ab", "c"}, "abc"},
      {"max length cuts a paste", 3, "", {"12345"}, "123"},
      {"max length counts characters, not bytes",
       3,
       "",
       {"\xc3\xa9\xc3\xa9", "\xc3\xa9\xc3\xa9"},
       "\xc3\xa9\xc3\xa9\xc3\xa9"},
      {"digits only", 0, "0-9", {"a1b2", "3"}, "123"},
      {"ranges and an escaped hyphen", 0, "A-Z\\-", {"Ab-C9"}, "A-C"},
      {"restrict then max length", 2, "a-z", {"1a2b3c"}, "ab"},
      {"a name field", 24, "A-Za-z .',\\-", {"O'Brien-Smith, Jr. 2nd!"}, "O'Brien-Smith, Jr. nd"},
      {"a name field, one too many",
       24,
       "A-Za-z .',\\-",
       {"abcdefghijklmnopqrstuvwxy"},
       "abcdefghijklmnopqrstuvwx"},
      {"control characters never enter", 0, "", {"a\tb\x01"}, "ab"},
      {"newline dropped in a single-line field", 0, "", {"a\nb"}, "ab"},
  };
  for (const Case& c : cases) {
    // One field serves all cases, so text, limit and restriction are set afresh each time.
    field->setText("");
    field->setMaxChars(c.maxChars);
    field->setRestrict(c.restrict);
    stage.setFocus(field);
    for (const std::string& t : c.typed) stage.textInput(t);
    EXPECT_EQ(field->text(), c.expected) << c.what;
  }
}

TEST_F(InputFieldTest, TypingAndBackspaceSendChangeEvents) {
  int changes = 0;
  std::string typed;
  field->addEventListener(EventType::Change, [&](Event&) { ++changes; });
  stage.addEventListener(EventType::TextInput, [&](Event& e) { typed += e.text; });
  stage.textInput("x");  // no focus yet: ignored
  EXPECT_EQ(field->text(), "");
  stage.setFocus(field);
  stage.textInput("h\xc3\xa9");
  // Removes a whole character: both bytes of the accented letter go, leaving "h".
  stage.keyDown(Key::Backspace);
  EXPECT_EQ(field->text(), "h");
  stage.keyDown(Key::Backspace);
  stage.keyDown(Key::Backspace);  // empty: no change
  EXPECT_EQ(field->text(), "");
  // One change for the two characters typed together and one for each backspace that removed
  // something.
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(typed, "h\xc3\xa9");
  field->setMaxChars(1);
  // Setting text from code sends no Change event either, so the count stays at 3 below.
  field->setText("z");
  stage.textInput("q");  // full: no event
  EXPECT_EQ(changes, 3);
}

TEST_F(InputFieldTest, DynamicFieldTakesNoTyping) {
  field->setType(TextField::Type::Dynamic);
  // Focus is requested explicitly, so it is the field's type that must keep the text out.
  stage.setFocus(field);
  stage.textInput("abc");
  EXPECT_EQ(field->text(), "");
}

TEST_F(EventsTest, BackKeyIsConsumedOnlyWhenPrevented) {
  // With no listener the key is reported as not consumed, which leaves the caller free to act on
  // it.
  EXPECT_FALSE(stage.backKey());
  stage.addEventListener(EventType::BackKey, [](Event& e) { e.preventDefault(); });
  EXPECT_TRUE(stage.backKey());
}

}  // namespace
