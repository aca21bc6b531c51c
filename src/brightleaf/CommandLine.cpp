/*
 * Turns the program's arguments into settings for the windowed app, the check screen or the
 * driver, with a message for each argument it rejects. One table serves both halves: parsing looks
 * up a row and calls its setter, and the help text prints the same rows. Setters write at once,
 * before the way of running is known, so shared options such as the size fill both sets of
 * settings. The mode is chosen after the loop, and the accepted options are then held against it,
 * so their order does not matter to that check. The problems and the help flag are left to the
 * caller.
 */
#include "brightleaf/CommandLine.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace brightleaf {
namespace {

using platform::sdl::Presenter;

// Which ways of running an option serves.
enum Serves : unsigned { kWindow = 1, kDrive = 2, kEverywhere = kWindow | kDrive };

// Takes an option's value (empty for a switch); returns what is wrong with it, or nothing.
using Apply = std::string (*)(LaunchOptions& o, const std::string& value);

// An empty `value` does more than shape the help: it marks a switch, for which the parser refuses
// "=value" and takes no following argument.
struct Option {
  std::string_view name;
  std::string_view alias;  // a short form, or empty
  std::string_view value;  // how the value is shown in the help; empty for a switch
  unsigned serves;
  std::string_view help;
  // The parser calls this without a null check, so a row with nothing to set uses noEffect.
  Apply apply;
};

// Succeeds only if the whole of `s` is a number, so "12x", " 5" and "+5" fail. `out` can change
// even then: "12x" stores 12 and returns false.
template <class T>
bool parseNumber(std::string_view s, T& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  const auto [p, ec] = std::from_chars(s.data(), end, out);
  if constexpr (std::is_floating_point_v<T>) {
    // from_chars reads "inf" and "nan" as doubles. NaN would slip through a range test such as `d
    // <= 0`, which is false for it.
    if (!std::isfinite(out)) return false;
  }
  return ec == std::errc() && p == end;
}

// "WxH" (or "WXH") with both sides in 1..8192: larger surfaces would take gigabytes.
bool parseSize(std::string_view s, int& width, int& height) {
  // Splits at the first x: "405x720" gives 405 and 720, while "405x" leaves an empty height and
  // "1x2x3" a height of "2x3", both refused. The outputs are written only once both sides have
  // passed.
  const auto x = s.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  int w = 0, h = 0;
  if (!parseNumber(s.substr(0, x), w) || !parseNumber(s.substr(x + 1), h)) return false;
  if (w < 1 || h < 1 || w > 8192 || h > 8192) return false;
  width = w;
  height = h;
  return true;
}

// Fills both sets of settings, because a --drive may still follow further along the command line.
std::string setSize(LaunchOptions& o, const std::string& v) {
  int w = 0, h = 0;
  if (!parseSize(v, w, h)) return fmt::format("--window wants WIDTHxHEIGHT (1 to 8192 each), got \"{}\"", v);
  o.window.width = o.drive.width = w;
  o.window.height = o.drive.height = h;
  return {};
}

// The empty test catches "--data-dir=", which gets past the parser's check for a missing value.
std::string setDataDir(LaunchOptions& o, const std::string& v) {
  if (v.empty()) return "--data-dir needs a folder";
  o.window.dataDir = o.drive.dataDir = v;
  return {};
}

std::string setLogFile(LaunchOptions& o, const std::string& v) {
  if (v.empty()) return "--log-file needs a file name";
  o.window.logFile = o.drive.logFile = v;
  return {};
}

std::string setHeadlessPng(LaunchOptions& o, const std::string& v) {
  if (v.empty()) return "--headless-png needs a file name";
  o.window.headlessPng = v;
  return {};
}

// Zero is refused, and so is "2.5", because reading a long stops at the dot and leaves characters
// over.
std::string setFrames(LaunchOptions& o, const std::string& v) {
  long n = 0;
  if (!parseNumber(v, n) || n < 1)
    return fmt::format("--frames wants a positive whole number, got \"{}\"", v);
  o.window.frames = n;
  return {};
}

// Zero and fractions pass here, unlike in --frames: 0 and 1500.5 are accepted, -1 is not.
std::string setQuitAfter(LaunchOptions& o, const std::string& v) {
  double ms = 0;
  if (!parseNumber(v, ms) || ms < 0)
    return fmt::format("--quit-after-ms wants a number of milliseconds, got \"{}\"", v);
  o.window.quitAfterMs = ms;
  return {};
}

// Both ends are included and fractions are allowed, so 1, 29.97 and 240 pass while 0.5 is refused.
std::string setFps(LaunchOptions& o, const std::string& v) {
  double fps = 0;
  if (!parseNumber(v, fps) || fps < 1 || fps > 240) return fmt::format("--fps wants 1 to 240, got \"{}\"", v);
  o.window.frameRate = fps;
  return {};
}

// The match is exact, so "GL" is a problem and leaves the presenter as it was.
std::string setRenderer(LaunchOptions& o, const std::string& v) {
  if (v == "surface") {
    o.window.presenter = Presenter::Surface;
  } else if (v == "gl") {
    o.window.presenter = Presenter::Gl;
  } else {
    return fmt::format("--renderer wants surface or gl, got \"{}\"", v);
  }
  return {};
}

// Read straight into the settings, so the type of the seed field sets the range; a number too
// large for it is reported as a problem.
std::string setSeed(LaunchOptions& o, const std::string& v) {
  if (!parseNumber(v, o.drive.seed)) return fmt::format("--seed wants a whole number, got \"{}\"", v);
  return {};
}

std::string setDpi(LaunchOptions& o, const std::string& v) {
  double d = 0;
  if (!parseNumber(v, d) || d <= 0) return fmt::format("--dpi wants a positive number, got \"{}\"", v);
  o.drive.dpi = d;
  return {};
}

std::string setEpoch(LaunchOptions& o, const std::string& v) {
  if (!parseNumber(v, o.drive.epochMs)) {
    return fmt::format("--epoch-ms wants a whole number of milliseconds, got \"{}\"", v);
  }
  return {};
}

std::string setAppVersion(LaunchOptions& o, const std::string& v) {
  if (v.empty()) return "--app-version needs a version";
  o.drive.appVersion = v;
  return {};
}

// The ways of running are chosen after every argument is read (see parseCommandLine).
std::string noEffect(LaunchOptions&, const std::string&) {
  return {};
}

// Within a group the help keeps the order of these rows. Lambdas here must capture nothing, since
// `apply` is a plain function pointer.
const Option kOptions[] = {
    {"--help", "-h", "", kEverywhere, "this list",
     [](LaunchOptions& o, const std::string&) {
       o.help = true;
       return std::string();
     }},
    {"--window", "", "WxH", kEverywhere,
     "the screen's size in pixels (default 405x720; 640x1136 with --drive)", setSize},
    {"--data-dir", "", "DIR", kEverywhere,
     "where the player's data is kept (default: the per-user folder; . with --drive)", setDataDir},
    {"--log-file", "", "PATH", kEverywhere, "also write the debug log to PATH", setLogFile},
    {"--verbose", "-v", "", kEverywhere,
     "every log line on the terminal (default: warnings and errors; always with --drive)",
     [](LaunchOptions& o, const std::string&) {
       o.window.verbose = true;
       return std::string();
     }},
    {"--demo", "", "", kWindow, "a bare check screen (a tap counter and a text field) instead of the app",
     noEffect},
    {"--fullscreen", "", "", kWindow, "fill the screen",
     [](LaunchOptions& o, const std::string&) {
       o.window.fullscreen = true;
       return std::string();
     }},
    {"--renderer", "", "surface|gl", kWindow, "how frames reach the window (default surface)", setRenderer},
    {"--fps", "", "N", kWindow, "frame rate at launch (default 30)", setFps},
    {"--frames", "", "N", kWindow, "quit after N frames", setFrames},
    {"--quit-after-ms", "", "MS", kWindow, "quit after MS milliseconds", setQuitAfter},
    {"--headless-png", "", "PATH", kWindow, "draw the first screen offscreen to PATH and exit",
     setHeadlessPng},
    {"--drive", "", "", kDrive,
     "the app headless on a manual clock, one JSON command a line on stdin (docs/automation.md)", noEffect},
    {"--seed", "", "N", kDrive, "seed of the random source (default 1)", setSeed},
    {"--dpi", "", "D", kDrive, "the screen's dots per inch (default 160)", setDpi},
    {"--epoch-ms", "", "T", kDrive, "the wall clock at start, milliseconds since 1970 (default 2026-01-01)",
     setEpoch},
    {"--app-version", "", "V", kDrive, "run as if version V were installed (for update migrations)",
     setAppVersion},
};

// Matches whole names only, so "--win" finds nothing. Without the test for an empty alias, an
// empty argument would match the first row that has none.
const Option* find(std::string_view name) {
  for (const Option& o : kOptions) {
    if (name == o.name || (!o.alias.empty() && name == o.alias)) return &o;
  }
  return nullptr;
}

// Gives "-h, --help" for a switch with an alias and "--window WxH" for an option with a value.
std::string optionColumn(const Option& o) {
  std::string s = o.alias.empty() ? std::string(o.name) : fmt::format("{}, {}", o.alias, o.name);
  if (!o.value.empty()) s += fmt::format(" {}", o.value);
  return s;
}

}  // namespace

// A bad argument is recorded and reading goes on, so one start can report several. A repeated
// option is applied again: "--fps 30 --fps 60" ends at 60. Accepted settings stay filled in even
// when there are problems, so callers need to look at `problems` before using the options.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine out;
  LaunchOptions& o = out.options;
  o.window.appName = BrightleafApp::NAME;
  bool drive = false, demo = false;
  std::vector<const Option*> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A value comes after '=' or as the next argument; an argument that starts with "--" is never taken
    // as a value, so a forgotten value does not swallow the next option.
    std::string name = arg;
    std::string value;
    bool inlineValue = false;
    // The first '=' divides, so "--data-dir=a=b" gives the value "a=b". Short forms are not split:
    // "-v=1" stays whole and is unknown.
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    const Option* option = find(name);
    if (!option) {
      out.problems.push_back(arg.rfind('-', 0) == 0 ? fmt::format("unknown option \"{}\"", name)
                                                    : fmt::format("unexpected argument \"{}\"", arg));
      continue;
    }
    if (option->value.empty()) {
      if (inlineValue) {
        out.problems.push_back(fmt::format("{} takes no value", option->name));
        continue;
      }
    } else if (!inlineValue) {
      // A single dash does not stop a value, so "-5" can still be given as the next argument.
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        out.problems.push_back(fmt::format("{} needs a value ({})", option->name, option->value));
        continue;
      }
      // Steps the loop past the value, which would otherwise be read again as an argument of its
      // own.
      value = args[++i];
    }
    if (std::string problem = option->apply(o, value); !problem.empty()) {
      out.problems.push_back(std::move(problem));
      continue;
    }
    drive = drive || option->name == "--drive";
    demo = demo || option->name == "--demo";
    given.push_back(option);
  }
  // Returns before a mode is chosen, so `mode` keeps its default, and the options are not checked
  // against either way of running.
  if (drive && demo) {
    out.problems.push_back("--drive and --demo cannot be used together");
    return out;
  }
  o.mode = drive ? LaunchMode::Drive : demo ? LaunchMode::Demo : LaunchMode::Window;
  const unsigned serving = drive ? kDrive : kWindow;
  for (const Option* option : given) {
    // A shared option has both bits (3) and passes either way. "--fps 60 --drive" gives 1 & 2 = 0
    // and is reported, although the rate has already been stored.
    if (option->serves & serving) continue;
    out.problems.push_back(drive ? fmt::format("{} is not used with --drive", option->name)
                                 : fmt::format("{} is only used with --drive", option->name));
  }
  return out;
}

std::string usageText() {
  std::size_t width = 0;
  // The widest first column sets the padding for all groups, so the descriptions line up;
  // "--renderer surface|gl" makes it 21.
  for (const Option& o : kOptions) width = std::max(width, optionColumn(o).size());
  std::string text =
      "usage: brightleaf [options]          the app in a window\n"
      "       brightleaf --demo [options]   a bare check screen in a window\n"
      "       brightleaf --drive [options]  the app headless, driven through standard input and output\n";
  const std::pair<unsigned, const char*> groups[] = {
      {kEverywhere, "Options:"}, {kWindow, "In a window (and with --demo):"}, {kDrive, "With --drive:"}};
  for (const auto& [serves, title] : groups) {
    text += fmt::format("\n{}\n", title);
    for (const Option& o : kOptions) {
      // Compares for equality instead of testing bits, so a shared option is listed once under
      // "Options:" and not again in the other two groups.
      if (o.serves == serves) text += fmt::format("  {:<{}}  {}\n", optionColumn(o), width, o.help);
    }
  }
  text += "\nA bad or unknown option stops the start with exit code 2.\n";
  return text;
}

}  // namespace brightleaf
