#pragma once
// The main menu: the sound switch, the about screen, the grown-ups' corner,
// deleting the active profile (behind a confirmation), and the promotional
// banner fetched from the promotion server and opened in the device's browser.
// The corner, the delete confirmation and the browser each ask the parental
// gate first.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "brightleaf/clipcontrollers/ScreenController.hpp"
#include "platform/display/Shape.hpp"
#include "platform/image/ImageDecode.hpp"

namespace platform::http {
struct Response;
}

namespace brightleaf::clipcontrollers {

namespace corner {
class ParentalGate;
}

class MainMenuScreenController : public ScreenController {
 public:
  MainMenuScreenController();
  ~MainMenuScreenController() override;

  static constexpr const char* BANNER_PICTURE_PATH = "/images/campaigns/ZRQ/ZRQ_Mobile_App_banner.jpeg";
  static constexpr const char* BANNER_LINK_PATH = "/images/campaigns/ZRQ/link.html";

  data::RuleTable layoutData() const override;
  void display(const ScreenData& displayData = {}) override;
  void destroy() override;
  std::string controllerName() const override { return "MainMenuScreenController"; }
  // Escape over the parental gate is the gate's Back; else the menu's own buttons.
  bool escapePressed() override;
  // The keyboard answers an open gate as its pad does.
  bool typedWithoutFocus(const std::string& text) override;
  bool backspacePressed() override;
  bool enterPressed() override;

  // The promotion server's base address (scheme and host); empty: no banner.
  // Defaults to the build setting; tests point it at a local server.
  static const std::string& promoBaseUrl();
  static void setPromoBaseUrl(std::optional<std::string> url);
  // The banner picture and link, kept for the whole run once fetched.
  static const std::shared_ptr<platform::display::Bitmap>& cachedPicture();
  static const std::optional<std::string>& cachedLink();
  // The cached link as the browser may open it; empty when none arrived or it was refused.
  static const std::string& openableLink();
  // Forgets the banner (tests only: a run never does).
  static void resetPromoCache();

  bool soundEnabled() const { return _soundEnabled; }
  bool pictureFetchRunning() const;
  bool linkFetchRunning() const;
  // The parental gate in front of the corner, the delete confirmation and the browser.
  corner::ParentalGate* gate() const { return _gate.get(); }

 private:
  void setSoundButtonFrames();
  void toggleSound();
  void showAbout();
  // Asks the parental gate first; `then` runs only after the right answer.
  void behindGate(std::function<void()> then);
  void showDeleteConfirmation();
  void confirmDelete();
  void cancelDelete();
  void setUpBanner();
  void startFetches();
  void onPicture(platform::http::Response response);
  void onDecoded(platform::image::DecodeResult decoded);
  void onLink(platform::http::Response response);
  void cancelFetches();
  void openBanner();

  struct Fetches;
  bool _soundEnabled;
  std::unique_ptr<Fetches> _fetches;
  std::shared_ptr<corner::ParentalGate> _gate;
  std::function<void()> _afterGate;
  platform::display::ClipPtr _menu;
  platform::display::ClipPtr _reset;
  platform::display::ClipPtr _link;
  ButtonPtr _soundButton;
  bool _linkIsButton = false;
};

}  // namespace brightleaf::clipcontrollers
