/*
 * Fills the artwork of the instructions overlay with one game's texts and picture, and keeps it in
 * step with the page shown. The animation's current frame is the page number, so no separate
 * counter exists that could drift from the picture. Every page change goes through goToPage(),
 * which moves the frame, sets the arrows and restacks the card and the picture. The voice keys are
 * read from the result, so speech has to be started after the page is set.
 */
#include "brightleaf/clipcontrollers/InstructionsScreenController.hpp"

#include <algorithm>

#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/data/GameRegistry.hpp"
#include "brightleaf/data/VoiceData.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Stage.hpp"
#include "platform/display/TextField.hpp"
#include "platform/i18n/Messages.hpp"
#include "quokka/utils/ClipUtils.hpp"
#include "quokka/utils/TextFieldUtils.hpp"

namespace brightleaf::clipcontrollers {

using brightleaf::data::VoiceData;
using cobalt::utils::Sounds;
using platform::display::Shape;
using platform::display::TextField;
using quokka::utils::TextFieldUtils;

InstructionsScreenController::InstructionsScreenController(GameScreenController* gc,
                                                           const data::GameView& gameData)
    : ScreenController("InstructionsScreen"), gameController(gc), _gameId(gameData.id) {
  _content = childClip(clip.get(), "content_mc");
  if (auto title =
          std::dynamic_pointer_cast<TextField>(_content ? _content->childByName("title_txt") : nullptr)) {
    TextFieldUtils::shrinkToFit(*title, gameData.title, TextFieldUtils::AutoSize::Center,
                                TextFieldUtils::VERTICAL_ALIGN_MIDDLE);
  }
  if (auto text = std::dynamic_pointer_cast<TextField>(_content ? _content->childByName("instructions_txt")
                                                                : nullptr)) {
    // The drawn height is read before the text is fitted, so the loop below compares with the box
    // of the artwork and not with a field already resized.
    const double boxHeight = text->height();
    const std::string& shown = platform::i18n::tr(gameData.instructions);
    TextFieldUtils::shrinkToFit(*text, shown, TextFieldUtils::AutoSize::Center,
                                TextFieldUtils::VERTICAL_ALIGN_TOP);
    // Wrapped lines that run below the drawn box shrink further, so no line hangs over the panel.
    auto format = text->defaultTextFormat();
    // Each round takes half a point off and sets the text again so that its height is measured
    // anew. From size 16 there are at most four rounds, down to 14, where the loop stops even if
    // the text is still too tall. A box without height is left out, as nothing could fit it.
    while (text->multiline() && boxHeight > 0 && text->height() > boxHeight && format.size > 14) {
      format.size -= 0.5;
      text->setDefaultTextFormat(format);
      text->setText(shown);
    }
  }
  if (auto holder = childClip(_content.get(), "animation_mc")) {
    _animation = platform::art::ArtLibrary::shared().create(data::instructionsSymbol(gameData.number));
    if (_animation) {
      holder->addChild(_animation);
      _animation->gotoAndStop(1);
    }
  }
  if (_content) {
    // The card and the picture as drawn: the drawing holds the first page at its tallest.
    auto card = std::dynamic_pointer_cast<Shape>(_content->childByName("card_panel"));
    auto picture = _content->childByName("picture_panel");
    if (card && picture) {
      // The original drawing and the drawn positions are kept because arrangePage() works from
      // them each time. Starting from the current state instead would add up the stretches and
      // shifts of every page turned.
      _cardDrawn = card->sharedGraphics();
      const auto cb = card->getBounds(_content.get());
      const auto pb = picture->getBounds(_content.get());
      _cardTop = cb.y;
      _cardHeight = cb.height;
      _pictureTop = pb.y;
      _pictureHeight = pb.height;
      // The picture's drawn bottom is the lower limit of the stack; the card's drawn top is the
      // upper one.
      _stackBottom = pb.bottom();
      for (const char* name : {"card_panel", "title_txt", "instructions_txt"})
        if (auto o = _content->childByName(name)) _cardParts.push_back({o, o->y()});
      for (const char* name : {"picture_shadow", "picture_panel", "animation_mc"})
        if (auto o = _content->childByName(name)) _pictureParts.push_back({o, o->y()});
    }
  }
  if (auto icon = childClip(_content.get(), "icon_mc/icon_mc")) {
    // A game without a frame label of its own gets the first frame.
    if (quokka::utils::ClipUtils::hasFrameLabel(icon.get(), gameData.id)) {
      icon->gotoAndStop(gameData.id);
    } else {
      icon->gotoAndStop(1);
    }
  }
}

data::RuleTable InstructionsScreenController::layoutData() const {
  return data::LayoutData::instructionsScreenLayout();
}

// Any data other than a game view opens the overlay visibly, in start mode.
void InstructionsScreenController::display(const ScreenData& displayData) {
  const auto* view = std::get_if<data::GameView>(&displayData);
  display(view && view->skipInstructions);
}

// The buttons are created before goToPage(), since showButton() also enables or disables them. The
// keys are collected after it, because they depend on whether the page shows the instructions
// text.
void InstructionsScreenController::display(bool hideIt) {
  ScreenController::display();
  createButton(childClip(_content.get(), "long_back_btn"), [this] { backSelected(); });
  createButton(childClip(_content.get(), "back_btn"), [this] { quitSelected(); });
  createButton(childClip(_content.get(), "play_btn"), [this] { playSelected(); });
  createButton(childClip(_content.get(), "next_btn"), [this] { nextPage(); });
  createButton(childClip(_content.get(), "prev_btn"), [this] { prevPage(); });
  createButton(childClip(_content.get(), "speaker_btn"), [this] { speakPage(); });
  listenForTextTaps();
  goToPage(1);
  if (hideIt) {
    setInGameMode();
    hide();
  } else {
    setStartMode();
    VoiceData::readAloud(pageVoiceKeys());
  }
}

void InstructionsScreenController::listenForTextTaps() {
  if (!_content) return;
  // A tap anywhere on the title or the instructions reads that text; the second
  // event of one tap (touch and mouse) does not start it again.
  auto tapped = [this](platform::display::Event& e) {
    const std::pair<const char*, std::string> texts[] = {
        {"title_txt", VoiceData::titleKey(_gameId)},
        {"instructions_txt", VoiceData::instructionsKey(_gameId)}};
    for (const auto& [name, key] : texts) {
      auto field = _content ? _content->childByName(name) : nullptr;
      // The test is made in stage coordinates, like the event's position. A field hidden by
      // arrangePage() is passed over, so on later pages the place of the instructions text does
      // not answer.
      if (!field || !field->stage() || !field->visible() ||
          !field->getBounds(field->stage()).contains(e.stageX, e.stageY))
        continue;
      auto& sounds = Sounds::sharedInstance();
      if (sounds.voiceSpeaking() && sounds.voiceKey() == key) return;
      sounds.playVoice(key);
      return;
    }
  };
  _textTaps.push_back(_content->addEventListener(platform::display::EventType::MouseUp, tapped));
  _textTaps.push_back(_content->addEventListener(platform::display::EventType::TouchEnd, tapped));
}

std::string InstructionsScreenController::pageVoiceKey() const {
  return VoiceData::pageKey(_gameId, page());
}

// A first page with instructions gives three keys, a later page two.
std::vector<std::string> InstructionsScreenController::pageVoiceKeys() const {
  // What the shown page shows, top to bottom: the title, the rules (first page only), the caption.
  std::vector<std::string> keys = {VoiceData::titleKey(_gameId)};
  auto text = _content ? _content->childByName("instructions_txt") : nullptr;
  if (text && text->visible()) keys.push_back(VoiceData::instructionsKey(_gameId));
  keys.push_back(pageVoiceKey());
  return keys;
}

void InstructionsScreenController::speakPage() {
  Sounds::sharedInstance().playVoices(pageVoiceKeys());
}

// Visibility and the enabled state change together; a name the artwork lacks is ignored.
void InstructionsScreenController::showButton(const char* name, bool on) {
  auto c = childClip(_content.get(), name);
  if (!c) return;
  c->setVisible(on);
  if (auto b = buttonOf(c.get())) b->setEnabled(on);
}

void InstructionsScreenController::setStartMode() {
  _inGame = false;
  showButton("play_btn", true);
  showButton("back_btn", true);
  showButton("long_back_btn", false);
}

void InstructionsScreenController::setInGameMode() {
  _inGame = true;
  showButton("play_btn", false);
  showButton("back_btn", false);
  showButton("long_back_btn", true);
}

// Reopening starts at the first page again but keeps the button mode set earlier.
void InstructionsScreenController::show() {
  goToPage(1);
  if (clip) clip->setVisible(true);
  VoiceData::readAloud(pageVoiceKeys());
}

void InstructionsScreenController::hide() {
  if (clip) clip->setVisible(false);
  Sounds::sharedInstance().stopVoice();
}

// The listeners go while _content is still held. With gameController null, the back and play
// handlers do nothing if they are called later.
void InstructionsScreenController::destroy() {
  Sounds::sharedInstance().stopVoice();
  if (_content)
    for (auto id : _textTaps) _content->removeEventListener(id);
  _textTaps.clear();
  gameController = nullptr;
  ScreenController::destroy();
}

// Frames count from 1, and an overlay without an animation counts as a single page.
int InstructionsScreenController::page() const {
  return _animation ? _animation->currentFrame() : 1;
}

int InstructionsScreenController::pageCount() const {
  return _animation ? _animation->totalFrames() : 1;
}

// Out-of-range pages are clamped: with three pages, asking for 4 shows 3 and asking for 0 shows 1.
// The arrows follow the clamped page, so a single page shows neither.
void InstructionsScreenController::goToPage(int p) {
  const int n = pageCount();
  p = std::clamp(p, 1, n);
  if (_animation) _animation->gotoAndStop(p);
  showButton("next_btn", p < n);
  showButton("prev_btn", p > 1);
  arrangePage(p);
}

// Sizes the card to its text and centres card and picture in the drawn room. Nothing moves unless
// the constructor found both panels.
void InstructionsScreenController::arrangePage(int p) {
  if (!_content || !_cardDrawn) return;
  auto card = std::dynamic_pointer_cast<Shape>(_content->childByName("card_panel"));
  auto title = std::dynamic_pointer_cast<TextField>(_content->childByName("title_txt"));
  auto text = std::dynamic_pointer_cast<TextField>(_content->childByName("instructions_txt"));
  if (!card) return;
  // The game's text is read once, on the first page; later pages show the title alone,
  // and the card holds just what it shows.
  constexpr double kPad = 12;
  const bool textShown = p == 1 && text && !text->text().empty();
  if (text) text->setVisible(textShown);
  double height = _cardHeight;
  const auto offset = [&](const std::shared_ptr<TextField>& f) {
    for (const auto& [o, y] : _cardParts)
      if (o == f) return y - _cardTop;
    return 0.0;
  };
  if (textShown) {
    height = offset(text) + text->textHeight() + 2 * TextField::kGutter + kPad;
  } else if (title) {
    // A title 10 below the card's top and 30 high gives 10 + 30 + 12 = 52.
    height = offset(title) + title->height() + kPad;
  }
  // The card stays between 48 and its drawn height, so the drawing has to be at least 48 high for
  // the clamp to be valid.
  height = std::clamp(height, 2 * kPad + 24, _cardHeight);
  card->setGraphics(quokka::utils::ClipUtils::stretchedDown(*_cardDrawn, height - _cardHeight));
  // Card and picture stand together in the middle of the room the drawing gives them.
  const double gap = _pictureTop - (_cardTop + _cardHeight);
  // Say the card is drawn at 100 with height 200 and the picture at 310 with height 150, ending at
  // 460. A card of 120 makes a stack of 120 + 10 + 150 = 280, and the spare 80 is halved, so the
  // card starts at 140 and the picture at 270. The max keeps a stack that is too tall from rising
  // above the drawn top.
  const double stack = height + gap + _pictureHeight;
  const double top = _cardTop + std::max(0.0, (_stackBottom - _cardTop - stack) / 2);
  for (const auto& [o, y] : _cardParts) o->setY(y + top - _cardTop);
  for (const auto& [o, y] : _pictureParts) o->setY(y + top + height + gap - _pictureTop);
}

// At either end the clamp leaves the page as it was, and the early return lets the current voice
// go on.
void InstructionsScreenController::turnPage(int by) {
  const int before = page();
  goToPage(before + by);
  if (page() == before) return;
  // The voice of the page turned away from stops; the new page is read when read-aloud is on.
  Sounds::sharedInstance().stopVoice();
  VoiceData::readAloud(pageVoiceKey());
}

void InstructionsScreenController::nextPage() {
  turnPage(1);
}

void InstructionsScreenController::prevPage() {
  turnPage(-1);
}

void InstructionsScreenController::backSelected() {
  if (gameController) gameController->hideInstructions();
}

void InstructionsScreenController::quitSelected() {
  // Leaves before play: nothing is stored for the game.
  if (auto* app = BrightleafApp::instance()) app->displayScreen(BrightleafApp::HOME_SCREEN);
}

// The controller is copied to a local because destroy() clears the member, and beginGame() still
// needs it after hideInstructions().
void InstructionsScreenController::playSelected() {
  if (!gameController) return;
  setInGameMode();
  GameScreenController* gc = gameController;
  gc->hideInstructions();
  gc->beginGame();
}

}  // namespace brightleaf::clipcontrollers
