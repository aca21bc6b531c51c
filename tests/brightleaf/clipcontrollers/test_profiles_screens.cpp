// The start, profiles and new-profile screens over the real artwork.
#include <cmath>

#include "brightleaf/clipcontrollers/NewProfileScreenController.hpp"
#include "brightleaf/clipcontrollers/ProfilesScreenController.hpp"
#include "brightleaf/clipcontrollers/StartScreenController.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/display/Stage.hpp"
#include "test_profiles_fixture.hpp"

namespace {

using namespace bltest;
using brightleaf::clipcontrollers::NewProfileScreenController;
using brightleaf::clipcontrollers::ProfilesScreenController;
using brightleaf::clipcontrollers::StartScreenController;

// Drives the profile screens with taps and a hand-advanced clock, then checks the clips, the
// store, the recorded events and the shown screen type. Each test calls start() first, since the
// store, app and rt are used after it. Profiles go into the store before the list is opened, and a
// test that adds more opens the list again. The open helpers switch screens through the app and
// hand back whatever shown() finds, so their result is compared with nullptr before it is relied
// on where the controller matters.
class ProfilesScreens : public ScreensTest {
 protected:
  // Profiles with these brain points, in this order; the last one is left active.
  void makeProfiles(const std::vector<std::pair<std::string, int>>& nameAndXP) {
    // The count restarts at 1 on each call, so a second call hands out Avatar01 again. The fixed
    // "Avatar0" prefix fits nine names at most; a tenth would become Avatar010.
    int n = 1;
    for (const auto& [name, xp] : nameAndXP) {
      store().createUserProfile(name, "Avatar0" + std::to_string(n++), 0, xp);
    }
  }
  ProfilesScreenController* openProfiles() {
    app->displayScreen(BrightleafApp::PROFILES_SCREEN);
    return shown<ProfilesScreenController>();
  }
  NewProfileScreenController* openNewProfile() {
    app->displayScreen(BrightleafApp::NEW_PROFILE_SCREEN);
    return shown<NewProfileScreenController>();
  }
};

TEST_F(ProfilesScreens, AnEmptyStoreShowsTheStartScreenWhoseButtonMakesAProfile) {
  start();
  ASSERT_NE(shown<StartScreenController>(), nullptr);
  auto button = screenChild("content_mc/start_btn");
  ASSERT_NE(button, nullptr);
  tap(*button);
  EXPECT_NE(shown<NewProfileScreenController>(), nullptr);
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::NEW_PROFILE_SCREEN);
}

// Created as Ann, Bob, Cat but expected as Bob, Ann, Cat. The avatar numbers follow creation
// order, so Avatar02 in the first row proves that the list was sorted by points and not left as
// stored.
TEST_F(ProfilesScreens, TheListIsSortedByBrainPointsInStepsOf120WithTheAddButtonBelow) {
  start();
  makeProfiles({{"Ann", 50}, {"Bob", 200}, {"Cat", 0}});
  ASSERT_NE(openProfiles(), nullptr);
  EXPECT_EQ(rt->platform().device().frameRate(), 60);
  EXPECT_EQ(eventNames().back(), "player_profile_list_viewed");

  auto list = screenChild("content_mc/list_mc");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->numChildren(), 3);
  struct Row {
    const char* name;
    const char* avatar;
    const char* points;
  };
  const Row rows[] = {{"Bob", "Avatar02", "200 brain points"},
                      {"Ann", "Avatar01", "50 brain points"},
                      {"Cat", "Avatar03", "0 brain points"}};
  // Row i sits at 120 x i, so the three rows are at 0, 120 and 240.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(rows[i].name);
    auto item = std::dynamic_pointer_cast<platform::display::Clip>(list->childAt(i));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name(), std::string("profileListItem_") + rows[i].avatar);
    EXPECT_DOUBLE_EQ(item->y(), 120.0 * i);
    EXPECT_DOUBLE_EQ(item->x(), 0);
    auto content = std::dynamic_pointer_cast<platform::display::Clip>(item->childByName("content_mc"));
    EXPECT_EQ(content->currentLabel(), rows[i].avatar);
    EXPECT_EQ(field(content.get(), "name_txt")->text(), rows[i].name);
    EXPECT_EQ(field(content.get(), "points_txt")->text(), rows[i].points);
  }

  // A fresh copy of the artwork still has the button where it was drawn. Three rows of 120 push
  // the shown one down by 360 from there, so the check holds even if the drawing is moved.
  auto drawn = platform::art::ArtLibrary::shared().create("ProfilesScreen");
  const double drawnY = drawn->childByPath("content_mc/add_btn")->y();
  EXPECT_DOUBLE_EQ(screenChild("content_mc/add_btn")->y(), drawnY + 360);

  // Showing another screen is what closes this one; the rate of 60 checked above must not outlive
  // it.
  app->displayScreen(BrightleafApp::NEW_PROFILE_SCREEN);
  EXPECT_EQ(rt->platform().device().frameRate(), 30) << "closing the profiles screen sets the rate back";
}

TEST_F(ProfilesScreens, AShortListDoesNotScrollAndALongOneScrollsWithItsButtons) {
  start();
  makeProfiles({{"Ann", 1}});
  ProfilesScreenController* s = openProfiles();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->list()->scroller(), nullptr);
  EXPECT_EQ(app->background()->scroller(), nullptr);

  // Ann is still in the store, so this makes eight profiles. s is taken again after reopening,
  // because the checks below concern the list built from all eight.
  makeProfiles({{"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}, {"F", 6}, {"G", 7}, {"H", 8}});
  s = openProfiles();
  auto* scroller = s->list()->scroller();
  ASSERT_NE(scroller, nullptr);
  EXPECT_EQ(app->background()->scroller(), scroller);
  EXPECT_FALSE(scroller->horizontalAllowed);
  auto content = screenChild("content_mc");
  const double ch = content->height();
  // The visible height is the smaller of the background and the screen.
  const double sh = std::min<double>(app->background()->height(), app->size.screenHeight);
  EXPECT_NEAR(scroller->bounds->y + ch, app->size.screenHeight, 1e-6)
      << "the add button can be scrolled into view";
  ASSERT_TRUE(scroller->bounds);
  // The lowest y the content may reach puts its bottom edge at the end of the visible height. With
  // content at 0, a content height of 1200 and 800 visible, that is 0 - 1200 + 800 = -400, and
  // -400 + 1200 lands on 800 again.
  EXPECT_NEAR(scroller->bounds->y, content->y() - ch + sh, 1e-9);
  // The far edge of the bounds is the content's bottom at rest. With the numbers above, the bounds
  // run from -400 to 1200.
  EXPECT_NEAR(scroller->bounds->y + scroller->bounds->height, content->y() + ch, 1e-9);
  EXPECT_EQ(scroller->children().size(), 9u) << "eight items and the add button";
}

TEST_F(ProfilesScreens, ChoosingAProfileFadesTheOthersSlidesItToTheTopAndGoesHome) {
  start();
  makeProfiles({{"Ann", 20}, {"Bob", 10}, {"Cat", 5}});  // below the first unlock: home shows at once
  ProfilesScreenController* s = openProfiles();
  ASSERT_NE(s, nullptr);
  auto list = screenChild("content_mc/list_mc");
  auto content = screenChild("content_mc");
  auto chosen = list->childAt(1);
  // The points fall in creation order here, so index 1 is Bob both in the store and in the list.
  // makeProfiles left Cat active, so finding Bob active after the tap shows that the tap did it.
  const std::string bobID = store().getUserProfiles()[1].id;
  tap(*chosen);

  EXPECT_EQ(store().getActiveUserProfile()->id, bobID);
  EXPECT_EQ(eventNames().back(), "player_profile_selected");
  EXPECT_FALSE(screenChild("content_mc/add_btn")->visible());
  EXPECT_FALSE(content->childByName("title_txt")->visible());
  // With the buttons off, a second tap during the animation cannot choose another profile.
  for (const auto& b : s->list()->buttons()) EXPECT_FALSE(b->enabled());

  auto& tweens = s->list()->tweens();
  struct Fade {
    int index;
    double delay;
  };
  // The delay is 0.05 x the row's index, giving 0 for row 0 and 0.1 for row 2. Row 1 is the chosen
  // one and gets a slide in place of a fade.
  for (const Fade f : {Fade{0, 0.0}, Fade{2, 0.1}}) {
    SCOPED_TRACE(f.index);
    auto t = tweensOf(tweens, list->childAt(f.index));
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(t[0]->delay, f.delay, 1e-9);
    EXPECT_NEAR(t[0]->duration, 0.3, 1e-9);
    // A tween holds a start value and a change, so their sum is the value it ends on: here fully
    // transparent.
    EXPECT_NEAR(t[0]->beginProp("alpha") + t[0]->changeProp("alpha"), 0, 1e-9);
    EXPECT_TRUE(list->childAt(f.index)->drawAsLayer());
  }
  // The slide runs at 600 units a second over the row's distance from the top, its own y plus that
  // of the content. A row at 120 in content at 30 takes 150 / 600 = 0.25 s. It is worked out
  // before the clock moves, while both are still in place.
  const double duration = std::abs(chosen->y() + content->y()) / 600;
  // Row and content each slide to y 0, which together bring the row to the top. The cast gives
  // both list entries one pointer type, as the braces require.
  for (const auto& target : {chosen, std::static_pointer_cast<platform::display::DisplayObject>(content)}) {
    auto t = tweensOf(tweens, target);
    ASSERT_EQ(t.size(), 1u);
    // The last fade starts at 0.1 and lasts 0.3, so the slide begins at 0.4, just when the fades
    // are over.
    EXPECT_NEAR(t[0]->delay, 0.4, 1e-9) << "0.05 x the last index + 0.3";
    EXPECT_NEAR(t[0]->duration, duration, 1e-9);
    EXPECT_NEAR(t[0]->beginProp("y") + t[0]->changeProp("y"), 0, 1e-9);
  }
  // At 0.35 s the fade of row 0 has ended and the slide has not begun, so the screen must not have
  // changed yet.
  rt->advance(0.35);
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::PROFILES_SCREEN);
  EXPECT_NEAR(list->childAt(0)->alpha(), 0, 1e-9);
  EXPECT_DOUBLE_EQ(chosen->alpha(), 1);
  rt->advance(0.4 + duration + 0.05);
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::HOME_SCREEN);
}

TEST_F(ProfilesScreens, TheNewProfileScreenStartsWithTheAvatarsAndShowsTheLatestChoiceOnTop) {
  start();
  NewProfileScreenController* s = openNewProfile();
  ASSERT_NE(s, nullptr);
  auto avatars = screenChild("avatars_mc");
  auto name = screenChild("name_mc");
  EXPECT_TRUE(avatars->visible());
  EXPECT_FALSE(name->visible());
  EXPECT_EQ(s->defaultText(), "Type your name");
  EXPECT_EQ(s->nameY(), static_cast<int>(name->y()));

  tap(*avatars->childByName("avatar03_btn"));
  EXPECT_EQ(s->avatar(), "Avatar03");
  EXPECT_FALSE(avatars->visible());
  EXPECT_TRUE(name->visible());
  // This button has two jobs: from the name entry it returns to the avatars, and from the avatars,
  // as further down, it leaves the screen.
  tap(*screenChild("profiles_btn"));
  EXPECT_TRUE(avatars->visible()) << "back from the name entry shows the avatars again";
  tap(*avatars->childByName("avatar05_btn"));
  auto holder = screenChild("name_mc/avatar_mc");
  // The last child is drawn on top, so it is the picture the player sees, whatever may lie beneath
  // it.
  auto top = std::dynamic_pointer_cast<platform::display::Clip>(holder->childAt(holder->numChildren() - 1));
  EXPECT_EQ(top->symbol(), "Avatar05");
  tap(*holder);
  EXPECT_TRUE(avatars->visible()) << "the avatar picture goes back to the choice";

  tap(*screenChild("profiles_btn"));
  const std::vector<std::string> expected{
      "new_player_profile_step1icons_viewed", "new_player_profile_step2icons_viewed",
      "new_player_profile_step1icons_viewed", "new_player_profile_step2icons_viewed",
      "new_player_profile_step1icons_viewed", "new_player_profile_cancelled"};
  auto names = eventNames();
  // Only the last six events are compared, because start-up may have recorded others. At least six
  // must exist for this range to be valid.
  names.erase(names.begin(), names.end() - static_cast<long>(expected.size()));
  EXPECT_EQ(names, expected);
  EXPECT_NE(shown<StartScreenController>(), nullptr) << "no profile yet: back leads to the start screen";
}

TEST_F(ProfilesScreens, TheNameFieldRefusesBadNamesAndMovesUpWhileFocused) {
  start();
  NewProfileScreenController* s = openNewProfile();
  tap(*screenChild("avatars_mc/avatar03_btn"));
  auto name = screenChild("name_mc");
  TextField* nameField = s->nameField();
  ASSERT_NE(nameField, nullptr);
  const double drawnY = name->y();

  // The field still holds the placeholder. The warning is written into the same field, so neither
  // text may be taken for a name.
  tap(*screenChild("name_mc/play_btn"));
  EXPECT_EQ(nameField->text(), "Enter your name");
  EXPECT_EQ(nameField->defaultTextFormat().color, 0xCC0000u);
  EXPECT_TRUE(store().getUserProfiles().empty());

  tap(*nameField);
  EXPECT_TRUE(nameField->hasFocus());
  EXPECT_EQ(nameField->text(), "") << "focusing empties the red warning";
  EXPECT_EQ(nameField->defaultTextFormat().color, 0x000000u);
  rt->advance(0.35);
  // The entry rises by 40 artwork units, multiplied by the app's scale to match the stage.
  EXPECT_NEAR(name->y(), drawnY - 40 * app->size.scale, 1e-6);

  // Leaving the field empty brings the placeholder back in grey and the entry down again.
  rt->stage().setFocus(nullptr);
  EXPECT_EQ(nameField->text(), "Type your name");
  EXPECT_EQ(nameField->defaultTextFormat().color, 0x6B7280u);  // a grey that reads on white
  rt->advance(0.55);
  EXPECT_NEAR(name->y(), drawnY, 1e-6);
  tap(*screenChild("name_mc/play_btn"));
  EXPECT_EQ(nameField->text(), "Enter your name") << "the placeholder is no name";
}

TEST_F(ProfilesScreens, TheNameFieldKeepsItsLimitsForTypedPastedAndInjectedText) {
  start();
  NewProfileScreenController* s = openNewProfile();
  tap(*screenChild("avatars_mc/avatar03_btn"));
  TextField* nameField = s->nameField();
  struct Case {
    const char* input;
    const char* kept;
  };
  // Letters, spaces, hyphens, apostrophes, commas and full stops stay; other characters are
  // dropped one by one without refusing the rest. "R2D2 #1!" thus loses its digits and signs but
  // keeps its space, giving "RD ".
  const Case cases[] = {
      {"Mia", "Mia"},
      {"Jo-Ann O'Neil, Jr.", "Jo-Ann O'Neil, Jr."},
      {"R2D2 #1!", "RD "},
      {"\xC3\xA9lo\xC3\xAFse", "lose"},  // accented letters are not among the allowed ones
      {"Line\nbreak\ttab", "Linebreaktab"},
      {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwx"},  // 24 at most
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    for (int way = 0; way < 2; ++way) {
      // Stage input goes to the focused field, hence the tap; emptying it keeps one round's text
      // out of the next.
      tap(*nameField);
      nameField->setText("");
      if (way == 0) {
        rt->stage().textInput(c.input);  // the keyboard, a paste, or the driver's type
      } else {
        nameField->typeText(c.input);  // text put in by code
      }
      EXPECT_EQ(nameField->text(), c.kept);
    }
  }
  // The field is filled to exactly 24 characters, so the refusal below comes from the length and
  // not from the letter.
  nameField->setText("");
  rt->stage().textInput("abcdefghijklmnopqrstuvwx");
  EXPECT_FALSE(nameField->typeText("y")) << "a 25th character cannot be typed";
}

TEST_F(ProfilesScreens, ANameOfSpacesMakesTheProfileAndGoesHome) {
  start();
  NewProfileScreenController* s = openNewProfile();
  tap(*screenChild("avatars_mc/avatar06_btn"));
  tap(*s->nameField());
  // Spaces are allowed characters and are not trimmed, so three of them count as a name, unlike
  // the untouched placeholder.
  rt->stage().textInput("   ");
  tap(*screenChild("name_mc/play_btn"));
  ASSERT_EQ(store().getUserProfiles().size(), 1u);
  const auto* p = store().getActiveUserProfile();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->displayName, "   ");
  EXPECT_EQ(p->avatar, "Avatar06");
  EXPECT_EQ(p->grade, 0);
  // The list is kept in a local because the reference below points into it.
  const auto recordedEvents = platform::services::recordedAnalyticsEvents();
  const auto& added = recordedEvents.back();
  EXPECT_EQ(added.value("name", ""), "player_profile_added");
  EXPECT_EQ(added["params"]["profilesOnDevice"], 1);
  EXPECT_EQ(added["params"]["icon"], "frog");
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::HOME_SCREEN);
}

}  // namespace
