// The page's entry point: the app on the browser backend (platform/web), with the player data in
// the browser's storage and the automation driver's commands on `window.brightleafDrive`.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "brightleaf/AppMain.hpp"
#include "brightleaf/AppVersion.hpp"
#include "brightleaf/clipcontrollers/MainMenuScreenController.hpp"
#include "brightleaf/data/VoiceData.hpp"
#include "platform/display/Stage.hpp"
#include "platform/log/Log.hpp"
#include "platform/store/FileOps.hpp"
#include "platform/web/WebAudio.hpp"
#include "platform/web/WebFileOps.hpp"
#include "platform/web/WebRuntime.hpp"

namespace {

// Made once and kept for the page's life: the browser's loop calls into it after main returns.
platform::web::WebRuntime* g_runtime = nullptr;

}  // namespace

// One driver command in, one answer out (a text the caller frees); web/brightleaf.js wraps it.
extern "C" EMSCRIPTEN_KEEPALIVE char* brightleaf_drive(const char* command) {
  const std::string answer = g_runtime ? g_runtime->drive(command ? command : "")
                                       : std::string(R"({"ok":false,"error":"the app has not started"})");
  char* out = static_cast<char*>(std::malloc(answer.size() + 1));
  if (out) std::memcpy(out, answer.c_str(), answer.size() + 1);
  return out;
}

// Draws the canvas from scratch (see WebRuntime::repaint); web/brightleaf.js wraps it.
extern "C" EMSCRIPTEN_KEEPALIVE void brightleaf_repaint() {
  if (g_runtime) g_runtime->repaint();
}

int main() {
  // The text engine's font set: the app's fonts, packed with its data (web/fonts.conf).
  setenv("FONTCONFIG_FILE", "/etc/fonts/fonts.conf", 1);
  // The artwork and word lists, packed with the data as well.
  setenv("BL_ASSET_DIR", "/assets", 1);
  // Warnings and errors reach the browser's console; the driver's "log" command reads every line.
  platform::log::setStderrLevel(platform::log::Level::Warn);
  platform::sdl::RunOptions o;
  o.appName = "Brightleaf";
  o.dataDir = "/data";
  g_runtime = new platform::web::WebRuntime(o);
  platform::store::setFileOps(&platform::web::browserFileOps());
  platform::web::installWebAudio();
  if (!platform::web::holdsDataLock())
    platform::log::warn("another tab has the app open; this one saves nothing");
  // What the page was stamped with (web/stamp.py, version.js): the version, which the store's
  // migration compares with the stored one, and the banner's server. A page built by hand has
  // neither and keeps the built-in ones.
  const auto stamped = [](const char* field) {
    return std::string(emscripten_run_script_string(
        (std::string("(typeof brightleafBuild !== 'undefined' && brightleafBuild.") + field + ") || ''")
            .c_str()));
  };
  const std::string version = stamped("version");
  const std::string promo = stamped("promo");
  g_runtime->run([version, promo](platform::display::Stage& stage) {
    // The voice banks' key lists are in the data package (src/web.cmake); the recordings beside the page.
    brightleaf::data::VoiceData::setVoiceDir("/voice");
    if (!version.empty()) brightleaf::setAppVersionOverride(version);
    if (!promo.empty()) brightleaf::clipcontrollers::MainMenuScreenController::setPromoBaseUrl(promo);
    platform::log::info("Brightleaf {} starts", brightleaf::appVersion());
    auto app = brightleaf::createApp();
    g_runtime->setDriverHooks(brightleaf::appDriverHooks(app));
    stage.addChild(app);
  });
  return 0;
}
