/*
 * Turns command line arguments into a `RunOptions` and a list of problems in words. The `argc`
 * form copies the arguments into strings and hands them to the vector form, which walks them once,
 * matching names and checking values through the small parsers above it. A bad argument adds a
 * problem and parsing goes on, so one pass can report several mistakes, and the option concerned
 * keeps the value it had.
 */
#include "platform/sdl/Options.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace platform::sdl {
namespace {

bool parseInt(std::string_view s, long& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  // The whole text must be used up, so "12px" fails although `out` already holds 12. Callers must
  // look at the result before using `out`. A number too large for `long` fails through `ec`.
  return ec == std::errc() && p == end;
}

bool parseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  std::size_t used = 0;
  // `std::stod` throws both for text that is no number and for one out of range; either way the
  // answer is just false.
  try {
    out = std::stod(s, &used);
  } catch (...) {
    return false;
  }
  // `std::stod` also reads "inf" and "nan", which would slip through or upset the range checks of
  // the callers, so only finite values pass.
  return used == s.size() && std::isfinite(out);
}

}  // namespace

bool parseWindowSize(const std::string& text, int& width, int& height) {
  // Splits at the first x: "405x720" gives 405 and 720, while "1x2x3" leaves "2x3" for the height,
  // which `parseInt` refuses.
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  long w = 0, h = 0;
  if (!parseInt(std::string_view(text).substr(0, x), w) ||
      !parseInt(std::string_view(text).substr(x + 1), h)) {
    return false;
  }
  // Checked while still `long`, so the casts below cannot cut off digits. The outputs are written
  // only after both sides pass, so a failure never changes half a size.
  if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions out;
  RunOptions& o = out.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Options with a value take it from the next argument or after '='.
    std::string name = a;
    std::string value;
    bool hasValue = false;
    // Only arguments starting with two dashes are split, and at the first '=', so "--log-file=a=b"
    // names the file "a=b". "--data-dir=" counts as having a value, an empty one, which is why
    // emptiness is checked again below.
    if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      hasValue = true;
    }
    auto takeValue = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 < args.size()) {
        // Moving `i` on keeps the loop from reading the value as an option of its own. `a` still
        // refers to the option's argument.
        value = args[++i];
        return true;
      }
      out.problems.push_back(fmt::format("option {} needs a value", name));
      return false;
    };
    if (name == "--fullscreen") {
      o.fullscreen = true;
    } else if (name == "--help" || name == "-h") {
      o.help = true;
    } else if (name == "--window") {
      if (!takeValue()) continue;
      if (!parseWindowSize(value, o.width, o.height)) {
        out.problems.push_back(fmt::format("--window wants WIDTHxHEIGHT, got \"{}\"", value));
      }
    } else if (name == "--data-dir") {
      if (!takeValue()) continue;
      if (value.empty()) {
        out.problems.push_back("--data-dir needs a directory");
      } else {
        o.dataDir = value;
      }
    } else if (name == "--log-file") {
      // An empty path is accepted here: `runMain` takes it to mean no log file.
      if (takeValue()) o.logFile = value;
    } else if (name == "--headless-png") {
      if (!takeValue()) continue;
      if (value.empty()) {
        out.problems.push_back("--headless-png needs a file name");
      } else {
        o.headlessPng = value;
      }
    } else if (name == "--frames") {
      if (!takeValue()) continue;
      long n = 0;
      if (parseInt(value, n) && n >= 1) {
        o.frames = n;
      } else {
        out.problems.push_back(fmt::format("--frames wants a positive whole number, got \"{}\"", value));
      }
    } else if (name == "--quit-after-ms") {
      if (!takeValue()) continue;
      double ms = 0;
      // Zero is allowed, unlike for --frames, because `runMain` counts any time from 0 up as a set
      // run length.
      if (parseNumber(value, ms) && ms >= 0) {
        o.quitAfterMs = ms;
      } else {
        out.problems.push_back(
            fmt::format("--quit-after-ms wants a number of milliseconds, got \"{}\"", value));
      }
    } else if (name == "--fps") {
      if (!takeValue()) continue;
      double fps = 0;
      if (parseNumber(value, fps) && fps >= 1 && fps <= 240) {
        o.frameRate = fps;
      } else {
        out.problems.push_back(fmt::format("--fps wants 1 to 240, got \"{}\"", value));
      }
    } else if (name == "--renderer") {
      if (!takeValue()) continue;
      if (value == "surface") {
        o.presenter = Presenter::Surface;
      } else if (value == "gl") {
        o.presenter = Presenter::Gl;
      } else {
        out.problems.push_back(fmt::format("--renderer wants surface or gl, got \"{}\"", value));
      }
    } else {
      out.problems.push_back(fmt::format("unknown option \"{}\"", a));
    }
  }
  return out;
}

ParsedOptions parseOptions(int argc, const char* const* argv) {
  std::vector<std::string> args;
  // Starts at 1 to pass over the program name. A null entry becomes an empty string, since
  // building a `std::string` from null is undefined, and is then reported as an unknown option
  // unless it serves as a value.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  return parseOptions(args);
}

const char* usageText() {
  // The defaults are written into the text by hand and must be kept in step with `RunOptions`.
  return "usage: brightleaf [options]\n"
         "  --window WxH          window size in pixels (default 405x720)\n"
         "  --fullscreen          fill the screen\n"
         "  --data-dir DIR        where the player's data is kept\n"
         "  --log-file PATH       also write the debug log to PATH\n"
         "  --headless-png PATH   draw the first screen offscreen to PATH and exit\n"
         "  --fps N               frame rate at launch (default 30)\n"
         "  --renderer surface|gl how frames reach the window (default surface)\n"
         "  --frames N            quit after N frames\n"
         "  --quit-after-ms MS    quit after MS milliseconds\n";
}

}  // namespace platform::sdl
