/*
 * Runs a two-step form on one screen, where the avatar panel and the name panel take turns being
 * visible, and that visibility is the only record of the current step. display() finds the clips,
 * wires the buttons and opens the avatar step; choosing an avatar stores it and turns to the name,
 * and createProfile() checks the text, writes the profile and routes home. The name field's focus
 * events clear or restore the placeholder and slide the panel up and down. destroy() undoes the
 * listeners and tweens before the base class does its part.
 */
#include "brightleaf/clipcontrollers/NewProfileScreenController.hpp"

#include <fmt/format.h>

#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/data/UserData.hpp"
#include "brightleaf/data/VoiceData.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/core/Platform.hpp"
#include "platform/display/Stage.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"
#include "quokka/animation/Ease.hpp"

namespace brightleaf::clipcontrollers {

using platform::display::EventType;
using quokka::animation::Ease;
using quokka::animation::TweenVars;

void NewProfileScreenController::display(const ScreenData& displayData) {
  ScreenController::display(displayData);
  _avatars = childClip(clip.get(), "avatars_mc");
  _name = childClip(clip.get(), "name_mc");
  if (!_avatars || !_name) platform::log::error("NewProfileScreen lacks avatars_mc or name_mc");
  // The resting height is read after the base class has laid the screen out. Both focus slides are
  // measured from it, so focusing again in mid-slide does not push the panel further.
  if (_name) _nameY = static_cast<int>(_name->y());

  createButton(childClip(clip.get(), "profiles_btn"), [this] { back(); });
  // The number is padded to two digits, so 3 finds avatar03_btn, and chooseAvatar(3) later builds
  // "Avatar03".
  for (int n = 1; n <= 8; ++n) {
    createButton(
        childClip(_avatars.get(), fmt::format("avatar{:02}_btn", n)), [this, n] { chooseAvatar(n); },
        quokka::ui::ButtonFrames{1, 2, 1});
  }
  createButton(childClip(_name.get(), "avatar_mc"), [this] { showAvatarChoice(); });
  createButton(childClip(_name.get(), "play_btn"), [this] { createProfile(); });

  _nameField = _name
                   ? std::dynamic_pointer_cast<platform::display::TextField>(_name->childByName("nameField"))
                   : nullptr;
  if (_nameField) {
    // The field refuses anything else however it arrives: typed, pasted or injected.
    _nameField->setMaxChars(NAME_MAX_CHARS);
    _nameField->setRestrict(NAME_RESTRICT);
    _focusIn = _nameField->addEventListener(EventType::FocusIn,
                                            [this](platform::display::Event&) { nameFocusIn(); });
    _focusOut = _nameField->addEventListener(EventType::FocusOut,
                                             [this](platform::display::Event&) { nameFocusOut(); });
    // The text drawn in the field serves as the placeholder. It must be read before the first
    // focus, which clears it.
    _defaultText = _nameField->text();
  } else {
    platform::log::error("NewProfileScreen has no name_mc/nameField");
  }
  showAvatarChoice();
}

void NewProfileScreenController::showAvatarChoice() {
  if (_name) _name->setVisible(false);
  if (_avatars) _avatars->setVisible(true);
  analytics::Analytics::sharedInstance().logEvent("new_player_profile_step1icons_viewed");
  data::VoiceData::readAloud(data::VoiceData::PROMPT_AVATAR);
}

void NewProfileScreenController::chooseAvatar(int number) {
  // This one string names the picture in the art library, goes into the profile and marks the
  // avatar step as done when it is not empty.
  _avatar = fmt::format("Avatar{:02}", number);
  if (auto holder = childClip(_name.get(), "avatar_mc")) {
    auto picture = platform::art::ArtLibrary::shared().create(_avatar);
    // The holder is itself the button back to the avatars, so the picture inside it must not take
    // the touch.
    picture->setMouseEnabled(false);
    holder->addChild(picture);
  }
  if (_avatars) _avatars->setVisible(false);
  if (_name) _name->setVisible(true);
  analytics::Analytics::sharedInstance().logEvent("new_player_profile_step2icons_viewed");
  data::VoiceData::readAloud(data::VoiceData::PROMPT_NAME);
}

// Goes back one step: from the name to the avatars, and from the avatars out to the profiles
// screen. Only the second counts as a cancelled profile.
void NewProfileScreenController::back() {
  if (_name && _name->visible()) {
    showAvatarChoice();
    return;
  }
  analytics::Analytics::sharedInstance().logEvent("new_player_profile_cancelled");
  if (auto* app = BrightleafApp::instance()) app->displayScreen(BrightleafApp::PROFILES_SCREEN);
}

// Returns false, leaving the text unhandled, unless the name step is showing. The text goes in
// through the stage, so the field must hold the focus first.
bool NewProfileScreenController::typedWithoutFocus(const std::string& text) {
  if (!_nameField || !_name || !_name->visible()) return false;
  auto* st = _nameField->stage();
  if (!st) return false;
  st->setFocus(_nameField);
  if (st->focus() != _nameField) return false;
  st->textInput(text);
  return true;
}

void NewProfileScreenController::nameFocusIn() {
  if (!_nameField) return;
  // Only the placeholder or the error message is cleared; a name typed earlier stays for editing.
  if (_nameField->text() == _defaultText || _nameField->text() == platform::i18n::tr(INVALID_NAME_TEXT))
    _nameField->setText("");
  _nameField->setTextColor(TYPED_COLOUR);
  platform::Platform::current().device().requestSoftKeyboard(true);
  if (_name) {
    // The rise follows the app's scale: at 1.5 the panel moves up 40 * 1.5 = 60. Without an app
    // the scale counts as 1.
    const double scale = BrightleafApp::instance() ? BrightleafApp::instance()->size.scale : 1;
    _tweens.tweenTo(_name, 0.3, TweenVars{}.to("y", _nameY - 40 * scale).withEase(&Ease::sineOut));
  }
}

void NewProfileScreenController::nameFocusOut() {
  if (!_nameField) return;
  if (_nameField->text().empty()) {
    _nameField->setText(_defaultText);
    _nameField->setTextColor(DEFAULT_TEXT_COLOUR);
  }
  if (auto* st = _nameField->stage(); st && st->focus()) st->setFocus(nullptr);
  platform::Platform::current().device().requestSoftKeyboard(false);
  if (_name) _tweens.tweenTo(_name, 0.5, TweenVars{}.to("y", _nameY).withEase(&Ease::sineInOut));
}

void NewProfileScreenController::createProfile() {
  if (!_nameField) return;
  const std::string name = _nameField->text();
  // The placeholder and the error message are ordinary text in the field, so both must be ruled
  // out as names. Pressing play again on the error just shows it again.
  if (name == _defaultText || name.empty() || name == platform::i18n::tr(INVALID_NAME_TEXT)) {
    _nameField->setText(platform::i18n::tr(INVALID_NAME_TEXT));
    _nameField->setTextColor(INVALID_NAME_COLOUR);
    return;
  }
  if (_avatar.empty()) {
    // The name step is only reachable through an avatar; guard anyway.
    showAvatarChoice();
    return;
  }
  auto& ud = data::UserData::instance();
  ud.createUserProfile(name, _avatar, 0);
  // The profiles are counted after the creation, so keep this order.
  analytics::Analytics::sharedInstance().playerProfileAdded(static_cast<int>(ud.getUserProfiles().size()),
                                                            analytics::Analytics::iconForAvatar(_avatar));
  _tweens.killAll();
  // The route destroys this screen; nothing of it is touched after the call.
  if (auto* app = BrightleafApp::instance()) app->displayScreen(BrightleafApp::HOME_SCREEN);
}

void NewProfileScreenController::destroy() {
  cobalt::utils::Sounds::sharedInstance().stopVoice();
  // The listeners go before the focus is cleared; otherwise nameFocusOut() could start a new slide
  // on a screen that is closing.
  if (_nameField) {
    _nameField->removeEventListener(_focusIn);
    _nameField->removeEventListener(_focusOut);
    if (auto* st = _nameField->stage(); st && st->focus() == _nameField) st->setFocus(nullptr);
  }
  _tweens.destroy();
  _nameField.reset();
  _avatars.reset();
  _name.reset();
  ScreenController::destroy();
}

}  // namespace brightleaf::clipcontrollers
