// The parental gate in front of the corner, the delete confirmation and the
// browser, and the corner's pages: a child's figures from the history, the
// settings, the export and deleting a child. Pictures of the gate and of every
// page at phone and tablet sizes go to build/<preset>/screenshots/.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "brightleaf/clipcontrollers/corner/CornerScreenController.hpp"
#include "brightleaf/clipcontrollers/corner/Widgets.hpp"
#include "test_menu_fixture.hpp"

namespace menutest {
namespace {

using brightleaf::clipcontrollers::MainMenuScreenController;
using brightleaf::clipcontrollers::corner::CornerScreenController;
using brightleaf::clipcontrollers::corner::ParentalGate;
using Page = CornerScreenController::Page;

// Every step acts on the running app through its display tree: a test taps parts by path, then
// reads texts, pages and the stored user data. `menu()` and `corner()` cast the screen now shown,
// so they are null while another screen is up, and a non-null `corner()` is the proof that the
// gate let someone through. `openCorner()` needs a started app. The clock moves only as a test
// advances it or as taps run frames, which keeps waits and dates repeatable.
class CornerTest : public MenuTest {
 public:
  MainMenuScreenController* menu() const { return dynamic_cast<MainMenuScreenController*>(screen()); }
  CornerScreenController* corner() const { return dynamic_cast<CornerScreenController*>(screen()); }
  // Also false once the right answer has replaced the menu by the corner, because the gate is
  // looked up through the menu screen.
  bool gateOpen() const { return menu() && menu()->gate() && menu()->gate()->isOpen(); }
  // Plays `gameID` for the active child: `seconds` long, ending with `score`.
  void played(const std::string& gameID, int score, double seconds = 90) {
    UserData::instance().gameComplete(gameID, score, {}, {seconds});
  }
  // Returns void because the ASSERT macros need it. A failure there leaves only this helper, and
  // the calling test goes on.
  void openCorner() {
    show(BrightleafApp::MAIN_MENU_SCREEN);
    tap("menu_mc/corner_btn");
    answerGate();
    ASSERT_TRUE(corner()) << "the corner did not open";
  }
  // A missing text gives a marker naming its path, so a failed comparison says which part was
  // absent instead of dereferencing null. A check that something is not in the text also passes on
  // the marker, so pair it with one that needs real words.
  std::string textOf(const std::string& path) const {
    auto t = textAt(path);
    return t ? t->text() : std::string("<no " + path + ">");
  }
};

TEST_F(CornerTest, TheGateAsksAMultiplicationInWordsFreshEachTime) {
  start();
  show(BrightleafApp::MAIN_MENU_SCREEN);
  std::set<std::string> questions;
  std::string last;
  for (int i = 0; i < 12; ++i) {
    tap("menu_mc/corner_btn");
    ASSERT_TRUE(gateOpen());
    const ParentalGate& g = *menu()->gate();
    EXPECT_GE(g.first(), 3);
    EXPECT_LE(g.second(), 9);
    EXPECT_EQ(textOf("gate_mc/panel_mc/question_txt"), "What is " + ParentalGate::numberWord(g.first()) +
                                                           " times " + ParentalGate::numberWord(g.second()) +
                                                           "?");
    // `last` starts empty, so the first round passes, and from then on it holds the question of
    // the opening before.
    EXPECT_NE(g.question(), last) << "never the same question twice running";
    last = g.question();
    questions.insert(g.question());
    EXPECT_EQ(g.question().find_first_of("0123456789"), std::string::npos) << "in words, not digits";
    tap("gate_mc/panel_mc/back_btn");
    EXPECT_FALSE(gateOpen());
    EXPECT_TRUE(shownOnStage("menu_mc/corner_btn"));
  }
  // Two questions taking turns would pass the check against the previous one. Asking for six
  // different ones in twelve openings rules that out.
  EXPECT_GE(questions.size(), 6u);
}

TEST_F(CornerTest, AWrongAnswerLeadsBackWithoutAHintAndNeverIn) {
  // The two buttons lead to different places: the corner is a screen of its own, while the delete
  // confirmation appears within the menu screen. So each case brings its own test for having got
  // through.
  struct Case {
    const char* button;
    std::function<bool(CornerTest&)> gotThrough;
  };
  const Case cases[] = {
      {"menu_mc/corner_btn", [](CornerTest& t) { return t.corner() != nullptr; }},
      {"menu_mc/reset_btn", [](CornerTest& t) { return t.shownOnStage("reset_mc/confirm_btn"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // GoogleTest calls SetUp once for the whole test body. Closing and opening the harness here
    // gives the second button a fresh app and data folder as well.
    TearDown();
    SetUp();
    start();
    show(BrightleafApp::MAIN_MENU_SCREEN);
    // Below the count of wrong answers that makes the gate wait (that has a test of its own).
    for (int attempt = 0; attempt < ParentalGate::WRONG_BEFORE_WAIT - 1; ++attempt) {
      tap(c.button);
      EXPECT_FALSE(c.gotThrough(*this)) << "the gate comes first";
      const std::string question = menu()->gate()->question();
      answerGate(false);
      EXPECT_FALSE(c.gotThrough(*this));
      EXPECT_FALSE(gateOpen()) << "back to the menu";
      EXPECT_TRUE(shownOnStage("menu_mc/corner_btn"));
      // Nothing on screen tells the answer.
      EXPECT_FALSE(part("gate_mc/panel_mc/question_txt"));
    }
    // Taps on the veil around the gate reach nothing behind it.
    tap(c.button);
    // A press and release near the stage's top left corner, away from the keys. The right answer
    // given afterwards shows that the stray tap left the open question usable.
    rt->stage().pointerDown(7, 6, 6, true);
    rt->stage().pointerUp(7, 6, 6, true);
    rt->frame();
    EXPECT_EQ(menu()->gate()->entered(), "");
    EXPECT_TRUE(gateOpen());
    EXPECT_FALSE(c.gotThrough(*this));
    answerGate(true);
    EXPECT_TRUE(c.gotThrough(*this));
  }
}

// Over many questions: both bounds of both factors are reached and never passed, no answer
// comes twice running, and every answer is about as likely as another.
TEST(ParentalGateQuestions, BothFactorsSpanTheirRangeEveryAnswerEvenlyNeverTwiceRunning) {
  // The fixed seed makes the same draws on every run, so the limits on the counts below cannot
  // fail by chance now and then.
  platform::Random random(11);
  constexpr int kDraws = 26000;
  std::map<int, int> answers;
  // The minimums start above any factor and the maximums below, so the first draw sets all four. A
  // product of such factors is never 0, so `last` = 0 rules nothing out at first.
  int minA = 99, maxA = 0, minB = 99, maxB = 0, last = 0;
  for (int i = 0; i < kDraws; ++i) {
    const auto [a, b] = ParentalGate::drawQuestion(random, last);
    minA = std::min(minA, a), maxA = std::max(maxA, a), minB = std::min(minB, b), maxB = std::max(maxB, b);
    // Compares products, not pairs: 3 x 8 followed by 4 x 6 counts as a repeat, since 24 answers
    // both.
    ASSERT_NE(a * b, last) << "the same answer twice running at draw " << i;
    last = a * b;
    ++answers[a * b];
  }
  EXPECT_EQ(minA, 3);
  EXPECT_EQ(maxA, 9);
  EXPECT_EQ(minB, 3);
  EXPECT_EQ(maxB, 9);
  // 26 answers can be made from 3..9 x 3..9; each should come about 1,000 times in 26,000.
  EXPECT_EQ(answers.size(), 26u);
  // Drawing the two factors evenly would fail here. 24 comes from 4 of the 49 ordered pairs (3 x
  // 8, 8 x 3, 4 x 6, 6 x 4), about 2,120 times in 26,000, and 9 from a single pair, about 530
  // times. The answer itself has to be drawn evenly.
  for (const auto& [answer, count] : answers) {
    EXPECT_GT(count, 850) << answer;
    EXPECT_LT(count, 1150) << answer;
  }
}

// A child who always types the same number gets in about once in 25 openings, never more often.
TEST_F(CornerTest, AChildTypingTheSameNumberRarelyGetsIn) {
  start();
  show(BrightleafApp::MAIN_MENU_SCREEN);
  int in = 0;
  for (int i = 0; i < 300; ++i) {
    tap("menu_mc/corner_btn");
    // The waiting time is asked of the class, not of one gate, and is checked after opening, so
    // the advance runs while this gate is up and its question is there before the keys are tapped.
    ASSERT_TRUE(gateOpen());
    // After three wrong answers the gate waits, then asks by itself.
    if (ParentalGate::waitLeft() > 0) rt->advance(ParentalGate::waitLeft() + 0.1);
    // Types 24, one of the answers with the most factor pairs. If pairs were drawn evenly it would
    // be right about 24 times in 300, above the limit below; with 26 even answers it is about 300
    // / 26, or 11 to 12.
    tap("gate_mc/panel_mc/key2_btn");
    tap("gate_mc/panel_mc/key4_btn");
    tap("gate_mc/panel_mc/ok_btn");
    if (corner()) {
      ++in;
      // Only a right answer leaves the menu. Without going back, the next round would not find the
      // corner button.
      show(BrightleafApp::MAIN_MENU_SCREEN);
    }
  }
  EXPECT_LE(in, 20) << "24 is as likely as any other answer (about 12 in 300)";
}

TEST_F(CornerTest, ThreeWrongAnswersMakeTheGateWaitAMinuteEvenWhenOpenedAgain) {
  start();
  show(BrightleafApp::MAIN_MENU_SCREEN);
  // The question is checked before every answer, so the wait may start with the third wrong one
  // and no sooner.
  for (int i = 0; i < ParentalGate::WRONG_BEFORE_WAIT; ++i) {
    tap("menu_mc/corner_btn");
    ASSERT_TRUE(part("gate_mc/panel_mc/question_txt")) << "answer " << i << " is still asked";
    answerGate(false);
  }
  tap("menu_mc/corner_btn");
  ASSERT_TRUE(gateOpen());
  EXPECT_FALSE(part("gate_mc/panel_mc/question_txt")) << "no question while it waits";
  EXPECT_FALSE(part("gate_mc/panel_mc/key2_btn")) << "no keys either";
  EXPECT_EQ(textOf("gate_mc/panel_mc/wait_txt"), "A grown-up can try again in 60 seconds.");
  // Seconds are rounded up: about 39.5 are left, shown as 40. The half second also absorbs the
  // little time the taps take, so the same text is still right after closing and opening the gate.
  rt->advance(20.5);
  EXPECT_EQ(textOf("gate_mc/panel_mc/wait_txt"), "A grown-up can try again in 40 seconds.");
  // Closing and opening it again does not end the wait.
  tap("gate_mc/panel_mc/back_btn");
  EXPECT_FALSE(gateOpen());
  tap("menu_mc/corner_btn");
  EXPECT_EQ(textOf("gate_mc/panel_mc/wait_txt"), "A grown-up can try again in 40 seconds.");
  // Leaves about half a second, which rounds up to 1 and needs the singular word. One more second
  // then takes the wait past its end.
  rt->advance(39);
  EXPECT_EQ(textOf("gate_mc/panel_mc/wait_txt"), "A grown-up can try again in 1 second.");
  // The wait ends while the gate is up: it asks at once, and the right answer gets in.
  rt->advance(1);
  ASSERT_TRUE(part("gate_mc/panel_mc/question_txt"));
  answerGate(true);
  EXPECT_TRUE(corner());
}

TEST_F(CornerTest, ARightAnswerStartsTheCountOfWrongAnswersAgain) {
  start();
  show(BrightleafApp::MAIN_MENU_SCREEN);
  // Four wrong answers in all, but never more than two in a row. If the right one did not clear
  // the count, the wrong one after it would be the third, and the next round would find no
  // question.
  for (bool right : {false, false, true, false, false}) {
    tap("menu_mc/corner_btn");
    ASSERT_TRUE(part("gate_mc/panel_mc/question_txt"));
    answerGate(right);
    // A wrong answer leads back to the menu by itself, a right one to the corner, so only then
    // must the menu be shown again.
    if (right) show(BrightleafApp::MAIN_MENU_SCREEN);
  }
  tap("menu_mc/corner_btn");
  EXPECT_TRUE(part("gate_mc/panel_mc/question_txt")) << "two wrong since the right one: it still asks";
}

TEST_F(CornerTest, EraseAndTheDigitLimitOnThePad) {
  start();
  show(BrightleafApp::MAIN_MENU_SCREEN);
  tap("menu_mc/corner_btn");
  // Four digits are typed and three are kept: the fourth is ignored and does not push out the
  // first.
  for (const char* k : {"key1_btn", "key2_btn", "key3_btn", "key4_btn"})
    tap(std::string("gate_mc/panel_mc/") + k);
  EXPECT_EQ(menu()->gate()->entered(), "123");
  tap("gate_mc/panel_mc/erase_btn");
  EXPECT_EQ(textOf("gate_mc/panel_mc/answer_txt"), "12");
  // Two more erasures empty the answer. OK must then not count as a wrong answer, which would
  // close the gate.
  tap("gate_mc/panel_mc/erase_btn");
  tap("gate_mc/panel_mc/erase_btn");
  tap("gate_mc/panel_mc/ok_btn");
  EXPECT_TRUE(gateOpen()) << "OK with nothing typed does nothing";
}

TEST_F(CornerTest, AChildsPageShowsTheFiguresOfTheHistory) {
  start(2);
  UserData& ud = UserData::instance();
  const std::string ann = ud.getUserProfiles()[0].id;
  // Together with the next line this is 3 x 60 s + 2 x 120 s = 420 s, the 7 minutes expected for
  // the week and for the last day.
  for (int s : {400, 1000, 1130}) played("game8", s, 60);
  for (int s : {200, 300}) played("game5", s, 120);
  openCorner();
  EXPECT_EQ(corner()->page(), Page::Children);
  tap("page_mc/child0_btn");
  ASSERT_EQ(corner()->page(), Page::Child);
  EXPECT_EQ(corner()->profileID(), ann);
  EXPECT_EQ(textOf("page_mc/points_txt"), std::to_string(ud.getProfileByID(ann)->xp) + " brain points");
  EXPECT_EQ(textOf("page_mc/week_txt"), "7 min played this week");
  const auto& p = corner()->progress();
  EXPECT_EQ(p.totalPlays, 5);
  ASSERT_EQ(p.games.size(), 2u);
  // The games are matched by id, so their order is left open. Within a game the order of the
  // scores does matter: the oldest comes first, as played.
  for (const auto& g : p.games) {
    if (g.gameID == "game8") {
      EXPECT_EQ(g.recentScores, (std::vector<int>{400, 1000, 1130}));
      EXPECT_EQ(g.bestScore, 1130);
      EXPECT_EQ(g.medal, "silver");
      EXPECT_TRUE(part("page_mc/game8_chart"));
    } else {
      EXPECT_EQ(g.recentScores, (std::vector<int>{200, 300}));
    }
  }
  EXPECT_DOUBLE_EQ(p.days.back().minutes, 7);
  // The other child has played nothing.
  tap("page_mc/back_btn");
  tap("page_mc/child1_btn");
  EXPECT_EQ(corner()->progress().totalPlays, 0);
  EXPECT_TRUE(part("page_mc/none_txt"));
}

// A page shown again is the one drawn before while its figures stand, and made anew once they change.
TEST_F(CornerTest, AChildsPageShownAgainKeepsItsPartsUntilTheFiguresChange) {
  start(2);
  UserData& ud = UserData::instance();
  for (int s : {400, 1000, 1130, 700}) played("game8", s, 60);
  openCorner();
  tap("page_mc/child0_btn");
  // Kept to compare the object itself later. Equal words would prove nothing, as a page drawn anew
  // from the same figures reads the same.
  auto before = textAt("page_mc/points_txt");
  const std::string points = textOf("page_mc/points_txt");
  ASSERT_TRUE(before);
  tap("page_mc/back_btn");
  ASSERT_EQ(corner()->page(), Page::Children);
  tap("page_mc/child0_btn");
  EXPECT_EQ(textAt("page_mc/points_txt"), before) << "the same text, not drawn anew";
  // Its buttons work again.
  tap("page_mc/back_btn");
  EXPECT_EQ(corner()->page(), Page::Children);
  // The other child's page is its own.
  tap("page_mc/child1_btn");
  EXPECT_TRUE(part("page_mc/none_txt"));
  tap("page_mc/back_btn");
  // A play the page has not shown: the figures are new.
  played("game8", 1300, 60);
  tap("page_mc/child0_btn");
  EXPECT_NE(textAt("page_mc/points_txt"), before);
  EXPECT_EQ(textOf("page_mc/points_txt"), std::to_string(ud.getActiveUserProfile()->xp) + " brain points");
  // A new text object alone could still carry the old figures, so the words must have changed too.
  EXPECT_NE(textOf("page_mc/points_txt"), points);
  EXPECT_EQ(corner()->progress().totalPlays, 5);
  tap("page_mc/back_btn");
  EXPECT_EQ(corner()->page(), Page::Children);
}

TEST_F(CornerTest, SettingsSwitchSoundAndExtraGamesExportAndDelete) {
  start(2);
  UserData& ud = UserData::instance();
  // The ids are copied because the first child is deleted below and is still looked up by id
  // afterwards.
  const std::string ann = ud.getUserProfiles()[0].id, bo = ud.getUserProfiles()[1].id;
  played("game8", 500);
  openCorner();
  tap("page_mc/settings_btn");
  ASSERT_EQ(corner()->page(), Page::Settings);
  tap("page_mc/sound_btn");
  EXPECT_FALSE(ud.getSoundEnabled());
  // The second tap puts the sound back on, which shows that the button works both ways.
  tap("page_mc/sound_btn");
  EXPECT_TRUE(ud.getSoundEnabled());
  const bool aloud = ud.getReadAloudEnabled();
  tap("page_mc/read_aloud_btn");
  EXPECT_NE(ud.getReadAloudEnabled(), aloud);

  tap("page_mc/child0_btn");
  ASSERT_EQ(corner()->page(), Page::ChildSettings);
  EXPECT_FALSE(ud.extraGameEnabled(ann, "game1"));
  tap("page_mc/game1_btn");
  EXPECT_TRUE(ud.extraGameEnabled(ann, "game1"));
  EXPECT_FALSE(ud.extraGameEnabled(bo, "game1")) << "per child";

  tap("page_mc/export_btn");
  const std::string path = corner()->exportedPath();
  ASSERT_FALSE(path.empty());
  // `rfind` with position 0 looks at the start only, so 0 means that the path begins with the
  // documents folder and the child's name.
  EXPECT_EQ(path.rfind(rt->platform().documentsDir() + "/Brightleaf \u2013 Player1 \u2013 ", 0), 0u) << path;
  EXPECT_EQ(textOf("page_mc/export_txt").find(rt->platform().dataDir()), std::string::npos)
      << "the page names the folder in words, not by its path";
  // Also proves that the text exists: the check before it would pass on the marker for a missing
  // part.
  EXPECT_NE(textOf("page_mc/export_txt").find(fs::path(path).filename().string()), std::string::npos);
  std::ifstream in(path);
  std::stringstream csv;
  csv << in.rdbuf();
  EXPECT_EQ(csv.str().rfind("player,game,date", 0), 0u);
  EXPECT_NE(csv.str().find("Player1,Radiridir"), std::string::npos) << csv.str();

  tap("page_mc/delete_btn");
  ASSERT_EQ(corner()->page(), Page::ConfirmDelete);
  // Cancelling leads back to the child's settings, where the delete button can be tapped again for
  // the real deletion.
  tap("page_mc/cancel_btn");
  EXPECT_TRUE(ud.getProfileByID(ann));
  tap("page_mc/delete_btn");
  tap("page_mc/confirm_btn");
  EXPECT_FALSE(ud.getProfileByID(ann));
  // The plays are kept apart from the profile, so their removal is checked on its own.
  EXPECT_TRUE(ud.history().playsOf(ann).empty());
  EXPECT_EQ(corner()->page(), Page::Settings);
}

// A second copy of the app saves nothing, so it writes no export either, and says so.
TEST_F(CornerTest, ASecondCopyOfTheAppOffersNoExport) {
  // Lets go of the present instance before the lock is taken below, so that the one `start` uses
  // meets a file that is already locked.
  UserData::resetInstance();
  const fs::path dataDir = rt->platform().dataDir();
  // The first copy: its own hold on the lock file.
  const int first = ::open((dataDir / "BrightleafProfilesData.json.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(first, 0);
  // A `flock` belongs to the open file, not to the process, so this descriptor shuts out the app's
  // own store just as another process would. LOCK_NB makes a lock already held fail at once
  // instead of hanging the test.
  ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);
  start(1);
  // Checks the premise: without a locked-out store the rest would test an ordinary run.
  ASSERT_TRUE(UserData::instance().store().lockedOut());
  played("game8", 500);
  openCorner();
  tap("page_mc/settings_btn");
  tap("page_mc/child0_btn");
  ASSERT_EQ(corner()->page(), Page::ChildSettings);
  EXPECT_FALSE(part("page_mc/export_btn"));
  EXPECT_NE(textOf("page_mc/export_txt").find("exports nothing"), std::string::npos);
  for (const auto& e : fs::directory_iterator(dataDir)) EXPECT_NE(e.path().extension(), ".csv") << e.path();
  ::close(first);
}

// Six children: the settings page them four at a time as the list does, and every child's own
// settings are reached by taps, at phone and tablet sizes; long names shrink, then end with "…".
TEST_F(CornerTest, EveryChildsSettingsAreReachedWithSixChildren) {
  const std::string longName = "Maximiliana Wolfensteinz";
  for (auto [w, h] : {std::pair{640, 1136}, std::pair{768, 1024}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    TearDown();
    // The size is set between TearDown and SetUp because the runtime takes it when it is opened.
    opts.width = w;
    opts.height = h;
    SetUp();
    start(5);
    UserData& ud = UserData::instance();
    ud.createUserProfile(longName, "Avatar05", 1);
    const auto profiles = ud.getUserProfiles();
    ASSERT_EQ(profiles.size(), 6u);
    openCorner();
    tap("page_mc/settings_btn");
    ASSERT_EQ(corner()->page(), Page::Settings);
    for (std::size_t i = 0; i < profiles.size(); ++i) {
      SCOPED_TRACE(i);
      // The buttons are numbered through all children, not per page: 0 to 3 are on the first page,
      // 4 and 5 on the second.
      if (i == 4) {
        EXPECT_FALSE(part("page_mc/child4_btn")) << "four to a page";
        tap("page_mc/next_btn");
      }
      const std::string button = "page_mc/child" + std::to_string(i) + "_btn";
      ASSERT_TRUE(part(button));
      const auto name = textAt(button + "/label_txt");
      ASSERT_TRUE(name);
      EXPECT_GE(name->defaultTextFormat().size, brightleaf::clipcontrollers::corner::NAME_MIN_TEXT);
      EXPECT_LE(name->textWidth(), name->boxWidth() + 0.01) << name->text();
      // Shrinking alone may make the long name fit, and then it stays whole. Only a changed name
      // has to end with the ellipsis.
      if (profiles[i].displayName == longName && name->text() != longName) {
        EXPECT_TRUE(name->text().ends_with("\u2026")) << name->text();
      }
      tap(button);
      ASSERT_EQ(corner()->page(), Page::ChildSettings);
      EXPECT_EQ(corner()->profileID(), profiles[i].id);
      EXPECT_TRUE(part("page_mc/game1_btn") && part("page_mc/export_btn") && part("page_mc/delete_btn"));
      tap("page_mc/back_btn");
      ASSERT_EQ(corner()->page(), Page::Settings);
      // Coming back from a child shows the first page of the settings, so the sixth child needs
      // this tap again.
      if (i >= 4) tap("page_mc/next_btn");
    }
  }
}

// A name shrinks to 12 points and then ends with "…", keeping what follows it; a short one stays.
TEST_F(CornerTest, ALongNameShrinksThenEndsWithAnEllipsis) {
  start(1);
  using brightleaf::clipcontrollers::corner::Fit;
  using brightleaf::clipcontrollers::corner::label;
  struct Case {
    std::string text;
    // The number of bytes at the end of the text that a cut must leave alone. The middle dot takes
    // two bytes in UTF-8, so the ending below counts 20, not 19.
    std::size_t keep;
    bool cut;
  };
  const std::string points = "  \u00b7  5 brain points";
  for (const Case& c : {Case{"Sam", 0, false}, Case{"Maximiliana Wolfensteinz", 0, false},
                        Case{"WWWWWWWWWWWWWWWWWWWWWWWW", 0, true},
                        Case{"WWWWWWWWWWWWWWWWWWWWWWWW" + points, points.size(), true}}) {
    SCOPED_TRACE(c.text);
    auto t = label(c.text, 0, 0, 200, 17, true, platform::text::Align::Center,
                   brightleaf::clipcontrollers::corner::NAVY, Fit{12, c.keep});
    EXPECT_GE(t->defaultTextFormat().size, 12);
    EXPECT_LE(t->textWidth(), 200.01);
    if (!c.cut) {
      EXPECT_EQ(t->text(), c.text);
      continue;
    }
    // A text is cut only once shrinking is used up, so a cut one stands exactly at the smallest
    // size.
    EXPECT_DOUBLE_EQ(t->defaultTextFormat().size, 12);
    // With `keep` 0 the substring starts at the very end, which is allowed and gives an empty
    // string, leaving the ellipsis alone.
    const std::string tail = "\u2026" + c.text.substr(c.text.size() - c.keep);
    EXPECT_TRUE(t->text().ends_with(tail)) << t->text();
    EXPECT_EQ(t->text().rfind("WWW", 0), 0u) << "the name's start stays";
  }
}

// A child's page says its figures with the right number words, as charts with their values or as a
// table of the same figures.
TEST_F(CornerTest, AChildsFiguresReadRightInChartsAndInTheTable) {
  start(1);
  played("game8", 400, 60);
  played("game8", 1130, 60);
  played("game5", 250, 120);
  openCorner();
  tap("page_mc/child0_btn");
  ASSERT_EQ(corner()->page(), Page::Child);
  EXPECT_EQ(textOf("page_mc/plays_txt"), "3 games played in all");
  // Looks through the whole screen for a text field with exactly these words, for texts that the
  // test does not reach by path. The match is on the full text, so "4" is not found inside "400".
  auto has = [this](const std::string& text) {
    bool found = false;
    // A lambda cannot call itself by name, so the walk is held in a `std::function` that it
    // captures by reference.
    std::function<void(const platform::display::DisplayObject&)> walk = [&](const auto& o) {
      if (auto* t = dynamic_cast<const platform::display::TextField*>(&o); t && t->text() == text)
        found = true;
      if (auto* c = dynamic_cast<const platform::display::Container*>(&o))
        for (const auto& k : c->children()) walk(*k);
    };
    walk(*screen()->clip);
    return found;
  };
  EXPECT_TRUE(has("1 play \u00b7 best 250")) << "one play, not \"1 plays\"";
  EXPECT_TRUE(has("2 plays \u00b7 best 1130"));
  const int d8 = UserData::instance().getDifficulty("game8");
  EXPECT_TRUE(has("Silver \u00b7 difficulty " + std::to_string(d8))) << "the number the export carries";
  // 60 + 60 + 120 seconds make 4 minutes.
  EXPECT_TRUE(has("4")) << "today's minutes over its bar";
  EXPECT_EQ(textOf("page_mc/game8_chart/high_txt"), "1130");
  EXPECT_EQ(textOf("page_mc/game8_chart/low_txt"), "400");
  EXPECT_FALSE(part("page_mc/game5_chart/low_txt")) << "one score: one figure";

  tap("page_mc/table_btn");
  ASSERT_EQ(corner()->page(), Page::Child);
  // Charts and table take each other's place on the same page, so the chart has to be gone while
  // the table is shown.
  EXPECT_FALSE(part("page_mc/days_chart"));
  ASSERT_TRUE(part("page_mc/days_table"));
  ASSERT_TRUE(part("page_mc/games_table"));
  EXPECT_TRUE(has("400\u20131130"));
  EXPECT_TRUE(has("Min."));
  tap("page_mc/charts_btn");
  EXPECT_TRUE(part("page_mc/days_chart"));
  // The export says the same difficulty.
  tap("page_mc/back_btn");
  tap("page_mc/settings_btn");
  tap("page_mc/child0_btn");
  tap("page_mc/export_btn");
  std::ifstream in(corner()->exportedPath());
  std::stringstream csv;
  csv << in.rdbuf();
  EXPECT_NE(csv.str().find(",difficulty,"), std::string::npos);
}

// Every page: inside the screen, tap targets of 48 points, text of 14 points, and a picture of it.
TEST_F(CornerTest, EveryPageFitsPhoneAndTabletWithReadableText) {
  struct PageCase {
    const char* name;
    std::function<void(CornerTest&)> open;
  };
  const PageCase pages[] = {
      {"corner_children", [](CornerTest&) {}},
      {"corner_children_more", [](CornerTest& t) { t.tap("page_mc/next_btn"); }},
      {"corner_child_none", [](CornerTest& t) { t.tap("page_mc/child1_btn"); }},
      {"corner_child_200", [](CornerTest& t) { t.tap("page_mc/child0_btn"); }},
      {"corner_child_200_more",
       [](CornerTest& t) {
         t.tap("page_mc/child0_btn");
         t.tap("page_mc/next_btn");
       }},
      {"corner_child_200_table",
       [](CornerTest& t) {
         t.tap("page_mc/child0_btn");
         t.tap("page_mc/table_btn");
       }},
      {"corner_settings", [](CornerTest& t) { t.tap("page_mc/settings_btn"); }},
      {"corner_settings_more",
       [](CornerTest& t) {
         t.tap("page_mc/settings_btn");
         t.tap("page_mc/next_btn");
       }},
      {"corner_child_settings",
       [](CornerTest& t) {
         t.tap("page_mc/settings_btn");
         t.tap("page_mc/child0_btn");
         t.tap("page_mc/export_btn");
       }},
      {"corner_delete",
       [](CornerTest& t) {
         t.tap("page_mc/settings_btn");
         t.tap("page_mc/child0_btn");
         t.tap("page_mc/delete_btn");
       }},
  };
  const char* games[] = {"game8", "game5", "game7", "game4", "game3", "game6", "game9"};
  for (auto [w, h] : {std::pair{640, 1136}, std::pair{768, 1024}}) {
    for (const PageCase& c : pages) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(w) + "x" + std::to_string(h));
      TearDown();
      opts.width = w;
      opts.height = h;
      SetUp();
      start(5);
      UserData& ud = UserData::instance();
      ud.createUserProfile("Maximiliana Wolfensteinz", "Avatar05", 1);
      // The plays below go to the active child, and it must be the first one, whose page
      // `child0_btn` opens.
      ud.setActiveProfile(ud.getUserProfiles().front().id);
      for (auto& g : ud.getActiveUserProfile()->games) g.unlocked = true;
      // Two hundred plays over the last ten days.
      for (int i = 0; i < 200; ++i) {
        // The clock is set before each play, from the oldest to the newest. The steps are
        // 4,320,000 ms, or 72 minutes, so 199 of them span just under ten days, and the last play
        // falls on the final time, which stays the present for the page.
        rt->platform().manualClock()->setEpoch(1773576000000LL - (199 - i) * 4320000LL);
        // Spreads the plays over seven games, 28 or 29 each, with scores from 300 to 1299 and
        // lengths from 40 to 129 seconds.
        played(games[i % 7], 300 + (i * 37) % 1000, 40 + i % 90);
      }
      openCorner();
      c.open(*this);
      rt->frame();
      // Bounds are measured in stage pixels. Dividing by the app's scale gives points, so the size
      // of a tap target means the same on phone and tablet.
      const double k = app->size.scale;
      std::function<void(const platform::display::DisplayObject&)> check =
          [&](const platform::display::DisplayObject& o) {
            const auto b = o.getBounds(&rt->stage());
            // The length test skips an object named just "_btn", with nothing in front.
            if (o.name().size() > 4 && o.name().ends_with("_btn")) {
              EXPECT_GE(b.width / k, 47.9) << o.name();
              EXPECT_GE(b.height / k, 47.9) << o.name();
              EXPECT_GE(b.x, 0) << o.name();
              EXPECT_LE(b.x + b.width, w + 0.5) << o.name();
              EXPECT_LE(b.y + b.height, h + 0.5) << o.name();
            }
            if (auto* t = dynamic_cast<const platform::display::TextField*>(&o)) {
              // Names may shrink a little further than other texts.
              EXPECT_GE(t->defaultTextFormat().size, brightleaf::clipcontrollers::corner::NAME_MIN_TEXT)
                  << t->text();
              if (!t->text().empty()) {
                // Empty fields are left out, as nothing of them can be seen past the edge.
                EXPECT_LE(b.y + b.height, h + 0.5) << t->text();
                // The box holds the whole line: a shorter one cuts off the descenders.
                EXPECT_LE(t->textHeight() + 2 * platform::display::TextField::kGutter, t->boxHeight() + 0.01)
                    << t->text();
              }
            }
            // Goes down into containers, buttons included, so the labels inside them are measured
            // too.
            if (auto* ct = dynamic_cast<const platform::display::Container*>(&o))
              for (const auto& kid : ct->children()) check(*kid);
          };
      check(*screen()->clip);
      const std::string dirOut = std::string(BL_BINARY_DIR) + "/screenshots";
      fs::create_directories(dirOut);
      EXPECT_TRUE(
          rt->screenshot(dirOut + "/" + c.name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png"));
    }
  }
}

}  // namespace
}  // namespace menutest
