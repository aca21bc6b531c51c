#pragma once
// The instructions overlay of the game screen: the game's title, instruction
// text and paged instruction animation. Before play it starts the game or
// leaves; reopened from the pause menu it only closes again.
//
// It reads aloud: with the player's read-aloud setting on, opening it says the title,
// the rules and the first page's caption one after another, and a turned-to page says
// its caption; the speaker button says the shown page's set again, and a tap on the
// title or the instructions text says that text. Turning the page, hiding the
// overlay (starting play) and leaving stop the voice.
#include <string>
#include <vector>

#include "brightleaf/clipcontrollers/ScreenController.hpp"
#include "brightleaf/data/ProfileRecords.hpp"
#include "platform/display/Graphics.hpp"

namespace brightleaf::clipcontrollers {

class GameScreenController;

class InstructionsScreenController : public ScreenController {
 public:
  InstructionsScreenController(GameScreenController* gameController, const data::GameView& gameData);

  GameScreenController* gameController = nullptr;

  data::RuleTable layoutData() const override;
  // A game view with `skipInstructions` opens hidden, in the in-game mode.
  void display(const ScreenData& displayData = {}) override;
  void display(bool hide);
  void show();
  void hide();
  void destroy() override;
  std::string controllerName() const override { return "InstructionsScreenController"; }

  void setStartMode();
  void setInGameMode();
  bool inGameMode() const { return _inGame; }
  platform::display::ClipPtr animation() const { return _animation; }
  int page() const;
  int pageCount() const;
  // The voice key of the shown page ("game8.page2").
  std::string pageVoiceKey() const;
  // The keys the shown page is read with, in order: title, rules when shown, caption.
  std::vector<std::string> pageVoiceKeys() const;

 private:
  void backSelected();
  void quitSelected();
  void playSelected();
  void nextPage();
  void prevPage();
  void turnPage(int by);
  void speakPage();
  void listenForTextTaps();
  void goToPage(int page);
  void arrangePage(int page);
  void showButton(const char* name, bool on);

  platform::display::ClipPtr _content;
  platform::display::ClipPtr _animation;
  bool _inGame = false;
  std::string _gameId;
  std::vector<platform::display::ListenerId> _textTaps;
  // The card with the title (and on the first page the game's text) and the picture
  // panel below it, as drawn: the pages stack and centre them between the top row and
  // the buttons at the bottom.
  std::shared_ptr<const platform::display::Graphics> _cardDrawn;
  double _cardTop = 0, _cardHeight = 0, _pictureTop = 0, _pictureHeight = 0, _stackBottom = 0;
  std::vector<std::pair<platform::display::DisplayObjectPtr, double>> _cardParts, _pictureParts;
};

}  // namespace brightleaf::clipcontrollers
