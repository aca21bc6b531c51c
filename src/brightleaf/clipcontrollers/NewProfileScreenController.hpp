#pragma once
// Making a profile in two steps: pick an avatar, then type a name and play.
#include <string>

#include "brightleaf/clipcontrollers/ScreenController.hpp"
#include "platform/display/TextField.hpp"
#include "platform/i18n/Messages.hpp"
#include "quokka/animation/TweenManager.hpp"

namespace brightleaf::clipcontrollers {

class NewProfileScreenController : public ScreenController {
 public:
  static constexpr const char* INVALID_NAME_TEXT = platform::i18n::trNoop("Enter your name");
  static constexpr std::uint32_t INVALID_NAME_COLOUR = 0xCC0000;
  static constexpr std::uint32_t TYPED_COLOUR = 0x000000;
  static constexpr std::uint32_t DEFAULT_TEXT_COLOUR =
      0x6B7280;  // the placeholder grey, 4.8 : 1 on the white field
  static constexpr int NAME_MAX_CHARS = 24;
  // Letters, space, full stop, apostrophe, comma and hyphen (the hyphen escaped).
  static constexpr const char* NAME_RESTRICT = "A-Za-z .',\\-";

  NewProfileScreenController() : ScreenController("NewProfileScreen") {}
  data::RuleTable layoutData() const override { return data::LayoutData::newProfileScreenLayout(); }
  void display(const ScreenData& displayData = {}) override;
  void destroy() override;
  std::string controllerName() const override { return "NewProfileScreenController"; }
  // Escape goes back a step; Enter plays with the typed name; typing needs no tap on the field.
  bool escapePressed() override { return pressFirstShown({"profiles_btn"}); }
  bool enterPressed() override { return pressFirstShown({"play_btn"}); }
  bool typedWithoutFocus(const std::string& text) override;

  const std::string& avatar() const { return _avatar; }
  const std::string& defaultText() const { return _defaultText; }
  int nameY() const { return _nameY; }
  platform::display::TextField* nameField() const { return _nameField.get(); }
  quokka::animation::TweenManager& tweens() { return _tweens; }

 private:
  void showAvatarChoice();
  void chooseAvatar(int number);
  void back();
  void nameFocusIn();
  void nameFocusOut();
  void createProfile();

  platform::display::ClipPtr _avatars;
  platform::display::ClipPtr _name;
  std::shared_ptr<platform::display::TextField> _nameField;
  std::string _avatar;
  std::string _defaultText;
  int _nameY = 0;
  platform::display::ListenerId _focusIn = 0;
  platform::display::ListenerId _focusOut = 0;
  quokka::animation::TweenManager _tweens;
};

}  // namespace brightleaf::clipcontrollers
