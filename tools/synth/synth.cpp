// Renders the app's sound bank: reads a recipe file (one block per sound, see
// docs/sound.md) and writes one 16-bit mono WAV per sound into an output folder,
// plus a manifest listing what was written with each sound's role and loudness target.
// Every sound is brought to the integrated loudness (EBU R128) of its role.
#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kMaxSeconds = 3.0;  // longest one-shot sound
constexpr double kMaxPeakDb = -1.0;  // headroom kept on every sound
// How far under its role's loudness a sound may stay when its peak ceiling holds it back.
constexpr double kPeakShortfallLu = 1.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

enum class Wave { Sine, Triangle, Square, Saw, Pulse, Noise };
enum class FilterMode { None, LowPass, HighPass, BandPass };

// One oscillator line of a sound. For to, glide, len, fto and the rates, 0 means not set: the
// renderer then leaves the effect out or falls back to a default length.
struct Layer {
  Wave wave = Wave::Sine;
  // Start and end frequency in Hz and the seconds the slide between them takes; without glide it
  // takes the whole voice.
  double f = 440, to = 0, glide = 0;
  double at = 0, len = 0;
  // Attack, hold and decay in seconds; with d at 0 the level stays full after the attack.
  double a = 0.002, h = 0, d = 0;
  double gain = 0;
  FilterMode mode = FilterMode::None;
  double fc = 1000, fto = 0, q = 0.707;
  // Semitone offsets from f, each lasting step seconds; without arpLoop the last one is held.
  std::vector<double> arp;
  double step = 0.1;
  bool arpLoop = false;
  double vibRate = 0, vibDepth = 0;
  double tremRate = 0, tremDepth = 0;
  // Pairs of frequency ratio and amplitude that replace the plain sine; a layer that has them
  // ignores fm.
  std::vector<std::pair<double, double>> harm;
  double fmRatio = 0, fmIndex = 0;
  int rep = 1;  // 0 = repeat to the end of the sound
  // rpitch (semitones) and rgain (dB) are multiplied by the repeat's number, so they build up; jit
  // is a share of every, and pjit a random spread in semitones.
  double every = 0.25, rpitch = 0, rgain = 0, jit = 0, pjit = 0;
  double duty = 0.5, drive = 0, pitch = 0;
  int line = 0;
};

// What a sound is for decides how loud it is: every sound of one role has the same loudness.
struct Role {
  std::string name;
  double loudness = 0;  // LUFS
};

struct Recipe {
  std::string name;
  std::string role;
  // dur and xf are seconds, peak is dBFS, and pitch is semitones added to that of each layer.
  double dur = 0.5, peak = kMaxPeakDb, xf = 0.25, pitch = 0;
  bool loop = false;
  // 0 means the random stream starts from a hash of the name, so a sound renders the same on each
  // run.
  std::uint64_t seed = 0;
  std::vector<Layer> layers;
  int line = 0;
};

// Xorshift generator. A state of 0 would stay 0 through all the shifts and xors, so a zero seed is
// replaced by a fixed one.
struct Rng {
  std::uint64_t s;
  explicit Rng(std::uint64_t seed) : s(seed ? seed : 0x853c49e6748fea9bULL) {}
  std::uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  // Takes the top 53 bits, as many as a double holds exactly, and scales them by 2^-53: the result
  // runs from 0 up to but not including 1.
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double signedUnit() { return uniform() * 2.0 - 1.0; }
};

// Seeds sounds that have no seed of their own. Renaming such a sound, or changing this hash,
// therefore changes its noise and jitter.
std::uint64_t hashName(const std::string& s) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
  return h;
}

// A fault in a recipe file, with where it is; main reports it and stops the build.
struct RecipeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Callers use values right after their check, such as an iterator compared with end(), and rely on
// this not returning.
[[noreturn]] void die(const std::string& file, int line, const std::string& why) {
  throw RecipeError(file + ":" + std::to_string(line) + ": " + why);
}

// Reads one file. line counts on through parse() and gives the errors their place; roles stays
// filled afterwards, because run() looks up loudness targets in it.
struct Parser {
  std::string file;
  int line = 0;
  std::map<std::string, Role> roles;

  // The whole text must be consumed: "12x" stops at the x and is refused, as are empty text,
  // infinities and NaN.
  double num(const std::string& v) {
    char* end = nullptr;
    double x = std::strtod(v.c_str(), &end);
    if (v.empty() || *end != '\0' || !std::isfinite(x)) die(file, line, "not a number: " + v);
    return x;
  }
  std::vector<double> list(const std::string& v) {
    std::vector<double> out;
    std::stringstream ss(v);
    std::string item;
    while (std::getline(ss, item, ',')) out.push_back(num(item));
    if (out.empty()) die(file, line, "empty list");
    return out;
  }
  std::pair<double, double> pair(const std::string& v) {
    auto l = list(v);
    if (l.size() != 2) die(file, line, "expected two numbers: " + v);
    return {l[0], l[1]};
  }

  // Sets one key on a layer. A key given twice takes its last value, except harm, whose items add
  // up.
  void layerKey(Layer& L, const std::string& k, const std::string& v) {
    if (k == "wave") {
      static const std::map<std::string, Wave> waves = {{"sine", Wave::Sine},     {"tri", Wave::Triangle},
                                                        {"square", Wave::Square}, {"saw", Wave::Saw},
                                                        {"pulse", Wave::Pulse},   {"noise", Wave::Noise}};
      auto it = waves.find(v);
      if (it == waves.end()) die(file, line, "unknown wave: " + v);
      L.wave = it->second;
    } else if (k == "f")
      L.f = num(v);
    else if (k == "to")
      L.to = num(v);
    else if (k == "glide")
      L.glide = num(v);
    else if (k == "at")
      L.at = num(v);
    else if (k == "len")
      L.len = num(v);
    else if (k == "a")
      L.a = num(v);
    else if (k == "h")
      L.h = num(v);
    else if (k == "d")
      L.d = num(v);
    else if (k == "g")
      L.gain = num(v);
    else if (k == "lp" || k == "hp" || k == "bp") {
      // A layer has a single filter, so the last of lp, hp and bp on the line wins.
      L.mode = k == "lp" ? FilterMode::LowPass : k == "hp" ? FilterMode::HighPass : FilterMode::BandPass;
      L.fc = num(v);
    } else if (k == "fto")
      L.fto = num(v);
    else if (k == "q")
      L.q = num(v);
    else if (k == "arp")
      L.arp = list(v);
    else if (k == "step")
      L.step = num(v);
    else if (k == "arploop")
      L.arpLoop = num(v) != 0;
    else if (k == "vib")
      std::tie(L.vibRate, L.vibDepth) = pair(v);
    else if (k == "trem")
      std::tie(L.tremRate, L.tremDepth) = pair(v);
    else if (k == "harm") {
      // For example 1:1,2:0.5 is the base frequency at full amplitude and its octave at half.
      std::stringstream ss(v);
      std::string item;
      while (std::getline(ss, item, ',')) {
        auto colon = item.find(':');
        if (colon == std::string::npos) die(file, line, "harm items are ratio:amplitude");
        L.harm.emplace_back(num(item.substr(0, colon)), num(item.substr(colon + 1)));
      }
    } else if (k == "fm")
      std::tie(L.fmRatio, L.fmIndex) = pair(v);
    else if (k == "rep") {
      const double reps = num(v);
      // Checked before it becomes an int: a count far out of range is no recipe.
      if (!(reps >= 0 && reps <= 10000)) die(file, line, "rep is a count from 0 to 10000");
      L.rep = static_cast<int>(reps);
    } else if (k == "every")
      L.every = num(v);
    else if (k == "rpitch")
      L.rpitch = num(v);
    else if (k == "rgain")
      L.rgain = num(v);
    else if (k == "jit")
      L.jit = num(v);
    else if (k == "pjit")
      L.pjit = num(v);
    else if (k == "duty")
      L.duty = num(v);
    else if (k == "drive")
      L.drive = num(v);
    else if (k == "pitch")
      L.pitch = num(v);
    else
      die(file, line, "unknown layer key: " + k);
  }

  // Goes line by line: @role declares a role, an unindented line starts a sound, and an indented
  // line adds a layer to the latest sound. Roles and like= sources must come before their use.
  std::vector<Recipe> parse(std::istream& in) {
    std::vector<Recipe> recipes;
    // Holds indexes rather than pointers, since the recipes move in memory as the vector grows.
    std::map<std::string, std::size_t> byName;
    std::string text;
    while (std::getline(in, text)) {
      ++line;
      if (auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
      // Taken from the raw text, because splitting into tokens drops the leading blanks.
      bool indented = !text.empty() && (text[0] == ' ' || text[0] == '\t');
      std::stringstream ss(text);
      std::vector<std::string> tokens;
      for (std::string t; ss >> t;) tokens.push_back(t);
      if (tokens.empty()) continue;
      // Cuts at the first equals sign; the key may not be empty, while an empty value is left for
      // the key's own check.
      auto split = [&](const std::string& t) {
        auto eq = t.find('=');
        if (eq == std::string::npos || eq == 0) die(file, line, "expected key=value: " + t);
        return std::pair{t.substr(0, eq), t.substr(eq + 1)};
      };
      if (tokens[0] == "@role") {
        if (indented || tokens.size() != 3) die(file, line, "expected: @role NAME loudness=LUFS");
        if (!tokens[2].starts_with("loudness=")) die(file, line, "expected loudness=LUFS: " + tokens[2]);
        Role role{tokens[1], num(tokens[2].substr(9))};
        if (role.loudness > -6 || role.loudness < -50)
          die(file, line, "role loudness must lie between -50 and -6 LUFS");
        if (!roles.emplace(role.name, role).second) die(file, line, "role defined twice: " + role.name);
        continue;
      }
      if (indented) {
        if (recipes.empty()) die(file, line, "layer before any sound");
        Layer L;
        L.line = line;
        for (auto& t : tokens) {
          auto [k, v] = split(t);
          layerKey(L, k, v);
        }
        recipes.back().layers.push_back(L);
        continue;
      }
      Recipe r;
      r.name = tokens[0];
      r.line = line;
      if (byName.count(r.name)) die(file, line, "sound defined twice: " + r.name);
      // Kept apart so that pitch= adds to what like= brings in, wherever it stands on the line: a
      // source at 2 with pitch=3 gives 5.
      double extraPitch = 0;
      for (std::size_t i = 1; i < tokens.size(); ++i) {
        auto [k, v] = split(tokens[i]);
        if (k == "like") {
          auto it = byName.find(v);
          if (it == byName.end()) die(file, line, "like= names an unknown (or later) sound: " + v);
          // The copy overwrites the whole recipe, so keys other than pitch that stand before like=
          // are lost. The source's layers come along, and layers written below are added to them.
          std::string name = r.name;
          r = recipes[it->second];
          r.name = name;
          r.line = line;
          // The source's seed is not inherited: unless seed= follows, the copy gets its own random
          // stream from its name.
          r.seed = 0;
        } else if (k == "dur")
          r.dur = num(v);
        else if (k == "peak")
          r.peak = num(v);
        else if (k == "role") {
          if (!roles.count(v)) die(file, line, "unknown role (declare it with @role first): " + v);
          r.role = v;
        } else if (k == "loop")
          r.loop = num(v) != 0;
        else if (k == "xf")
          r.xf = num(v);
        else if (k == "pitch")
          extraPitch = num(v);
        else if (k == "seed") {
          const double seed = num(v);
          // Checked before it becomes an unsigned: a seed is a whole number from 0 to 2^53.
          if (!(seed >= 0 && seed <= 9007199254740992.0))
            die(file, line, "seed is a whole number from 0 to 2^53");
          r.seed = static_cast<std::uint64_t>(seed);
        } else
          die(file, line, "unknown sound key: " + k);
      }
      r.pitch += extraPitch;
      if (r.role.empty()) die(file, line, "sound without role=: " + r.name);
      if (r.peak > kMaxPeakDb) die(file, line, "peak must not exceed -1 dBFS");
      if (r.dur <= 0) die(file, line, "dur must be positive");
      if (!r.loop && r.dur > kMaxSeconds) die(file, line, "one-shot sounds last at most 3 s");
      if (r.loop && (r.xf <= 0 || r.xf >= r.dur)) die(file, line, "xf must lie between 0 and dur");
      // Registered after its keys are read, so a sound cannot name itself in like=.
      byName[r.name] = recipes.size();
      recipes.push_back(std::move(r));
    }
    // Layers follow their sound's line, so this can be checked only once the file has been read.
    for (auto& r : recipes)
      if (r.layers.empty()) die(file, r.line, "sound without layers: " + r.name);
    return recipes;
  }
};

// Topology-preserving state-variable filter.
struct Svf {
  // The filter's memory between samples. Each voice has its own Svf, so nothing rings over from
  // one repeat to the next.
  double ic1 = 0, ic2 = 0;
  double process(double x, double fc, double q, FilterMode mode) {
    // The tangent below grows without bound towards half the sample rate, so the cutoff stops at
    // 9922.5 Hz.
    fc = std::clamp(fc, 10.0, kRate * 0.45);
    double g = std::tan(std::numbers::pi * fc / kRate);
    double k = 1.0 / std::max(q, 0.05);
    double a1 = 1.0 / (1.0 + g * (g + k));
    double v3 = x - ic2;
    double v1 = a1 * ic1 + g * a1 * v3;
    double v2 = ic2 + g * v1;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    switch (mode) {
      case FilterMode::LowPass:
        return v2;
      case FilterMode::HighPass:
        return x - k * v1 - v2;
      case FilterMode::BandPass:
        // At the cutoff this output is q times the input, so a high q also makes a band-pass layer
        // louder.
        return v1;
      case FilterMode::None:
        break;
    }
    return x;
  }
};

// Rounds off a jump in a waveform over one sample on each side of it, which reduces aliasing. t is
// the phase since the jump, from 0 to 1, and dt the phase step per sample. The value is -1 just
// after the jump, nears +1 just before it, and is 0 elsewhere.
double polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double oscillator(const Layer& L, double phase, double dt, Rng& rng) {
  switch (L.wave) {
    case Wave::Sine: {
      if (!L.harm.empty()) {
        double s = 0;
        // Partials at or above half the sample rate would fold back as false tones, so they are
        // skipped: at 3000 Hz, ratio 4 gives 12000 Hz, above the limit of 11025.
        for (auto [ratio, amp] : L.harm)
          if (dt * ratio < 0.5) s += amp * std::sin(kTwoPi * phase * ratio);
        return s;
      }
      return std::sin(kTwoPi * phase);
    }
    case Wave::Triangle: {
      double p = phase - std::floor(phase);
      return 4.0 * std::abs(p - 0.5) - 1.0;
    }
    case Wave::Saw: {
      double p = phase - std::floor(phase);
      // At p = 0 the raw value -1 less the correction -1 gives 0, the middle of the jump.
      return 2.0 * p - 1.0 - polyBlep(p, dt);
    }
    case Wave::Square:
    case Wave::Pulse: {
      double duty = L.wave == Wave::Square ? 0.5 : std::clamp(L.duty, 0.05, 0.95);
      double p = phase - std::floor(phase);
      double v = p < duty ? 1.0 : -1.0;
      v += polyBlep(p, dt);
      // Shifts the phase so that the falling edge at duty lands on 0, where the correction
      // applies; it is subtracted because this edge goes down.
      double p2 = p + (1.0 - duty);
      v -= polyBlep(p2 - std::floor(p2), dt);
      return v;
    }
    case Wave::Noise:
      return rng.signedUnit();
  }
  return 0;
}

double envelope(const Layer& L, double t) {
  if (t < 0) return 0;
  if (L.a > 0 && t < L.a) return t / L.a;
  t -= L.a;
  if (t < L.h || L.d <= 0) return 1.0;
  // exp(-6.9) is about 0.001, so d is the time the level takes to fall by 60 dB.
  return std::exp(-6.9 * (t - L.h) / L.d);
}

// Integrated loudness (EBU R128, LUFS) of a mono buffer. A sound shorter than one 400 ms
// gating block is measured as that block, padded with silence.
double integratedLoudness(const std::vector<double>& buf, const std::string& name) {
  ebur128_state* st = ebur128_init(1, kRate, EBUR128_MODE_I);
  if (!st) {
    std::fprintf(stderr, "synth: cannot start the loudness meter\n");
    std::exit(1);
  }
  ebur128_add_frames_double(st, buf.data(), buf.size());
  // 8820 samples, the 400 ms of one block.
  const auto block = static_cast<std::size_t>(kRate * 4 / 10);
  if (buf.size() < block) {
    std::vector<double> pad(block - buf.size(), 0.0);
    ebur128_add_frames_double(st, pad.data(), pad.size());
  }
  // Stays infinite if the meter gives no result, and so ends in the same error as a sound that is
  // too quiet.
  double lufs = -HUGE_VAL;
  ebur128_loudness_global(st, &lufs);
  ebur128_destroy(&st);
  if (!std::isfinite(lufs)) {
    std::fprintf(stderr, "synth: %s is too quiet to measure\n", name.c_str());
    std::exit(1);
  }
  return lufs;
}

// One voice of a layer into `out`, from sample `start`.
void renderVoice(const Layer& L, std::vector<double>& out, double startSec, double lenSec, double pitchSt,
                 double gainDb, bool openEnd, Rng& rng) {
  // Jitter can put the start before the buffer; those samples are skipped below without advancing
  // the phase, while the envelope's time runs on.
  auto start = static_cast<long>(std::lround(startSec * kRate));
  auto n = static_cast<long>(std::lround(lenSec * kRate));
  // Decibels to a factor: -20 dB gives 0.1.
  double amp = std::pow(10.0, gainDb / 20.0);
  double pitchMul = std::pow(2.0, pitchSt / 12.0);
  double glide = L.glide > 0 ? L.glide : lenSec;
  double phase = 0;
  Svf svf;
  constexpr double kFade = 0.004;
  for (long i = 0; i < n; ++i) {
    long idx = start + i;
    if (idx < 0) continue;
    if (idx >= static_cast<long>(out.size())) break;
    double t = static_cast<double>(i) / kRate;
    double f = L.f;
    double envT = t;
    double noteLeft = lenSec;  // time to the next restart of the envelope
    if (!L.arp.empty()) {
      auto step = static_cast<std::size_t>(t / L.step);
      // A looping arpeggio has no last note, so the cap is out of reach and the modulo below wraps
      // the step round.
      std::size_t last = L.arpLoop ? SIZE_MAX : L.arp.size() - 1;
      step = std::min(step, last);
      f *= std::pow(2.0, L.arp[step % L.arp.size()] / 12.0);
      // The envelope restarts with each note: with step 0.1, t = 0.25 is in note 2 at 0.05 s, with
      // 0.05 s left. The final held note keeps noteLeft at the full voice length, so it is not
      // faded here.
      envT = t - static_cast<double>(step) * L.step;
      if (step != last) noteLeft = L.step - envT;
    }
    // Slides by equal ratios, which sounds even: from 440 to 880, halfway gives about 622 Hz.
    // After glide seconds it stays at the target.
    if (L.to > 0) f *= std::pow(L.to / L.f, std::min(t / glide, 1.0));
    if (L.vibRate > 0) f *= std::pow(2.0, L.vibDepth / 12.0 * std::sin(kTwoPi * L.vibRate * t));
    f *= pitchMul;
    double dt = f / kRate;
    double s;
    if (L.fmRatio > 0 && L.wave == Wave::Sine && L.harm.empty()) {
      // The modulation depth follows the envelope, so the tone loses overtones as it fades.
      double index = L.fmIndex * envelope(L, envT);
      s = std::sin(kTwoPi * phase + index * std::sin(kTwoPi * phase * L.fmRatio));
    } else {
      s = oscillator(L, phase, dt, rng);
    }
    // Adding up steps, rather than computing f * t, keeps the wave continuous while the frequency
    // changes.
    phase += dt;
    if (phase > 1e6) phase -= std::floor(phase);
    if (L.mode != FilterMode::None) {
      // The cutoff moves with the pitch, so a transposed sound keeps its colour.
      double fc = L.fc * pitchMul;
      if (L.fto > 0) fc *= std::pow(L.fto / L.fc, std::min(t / lenSec, 1.0));
      s = svf.process(s, fc, L.q, L.mode);
    }
    // The division keeps an input of 1 at 1, whatever the drive.
    if (L.drive > 0) s = std::tanh(s * (1.0 + L.drive)) / std::tanh(1.0 + L.drive);
    double e = envelope(L, envT);
    // Starts at full level and dips to 1 - tremDepth halfway through each cycle.
    if (L.tremRate > 0) e *= 1.0 - L.tremDepth * (0.5 - 0.5 * std::cos(kTwoPi * L.tremRate * t));
    // A voice that runs past the end of a loop keeps its level, because render() blends that end
    // into the start.
    if (!openEnd) {
      double left = lenSec - t;
      if (left < kFade) e *= std::max(0.0, left / kFade);
    }
    // Fade each arpeggio note out just before the envelope restarts, so the step does not click.
    if (noteLeft < kFade) e *= std::max(0.0, noteLeft / kFade);
    // Added, not assigned: the layers and repeats of a sound mix in the same buffer.
    out[static_cast<std::size_t>(idx)] += s * e * amp;
  }
}

// Mixes the layers, closes the loop or fades the end, then sets the level. An empty result means
// the peak ceiling cannot be kept; run() takes it as a failed sound.
std::vector<std::int16_t> render(const Recipe& r, double loudness) {
  double total = r.loop ? r.dur + r.xf : r.dur;
  std::vector<double> buf(static_cast<std::size_t>(std::lround(total * kRate)), 0.0);
  Rng master(r.seed ? r.seed : hashName(r.name));
  int layerIndex = 0;
  for (const Layer& L : r.layers) {
    // Each layer gets its own stream from one draw of the master, so the draws made inside one
    // layer do not disturb the next.
    Rng rng(master.next() ^ static_cast<std::uint64_t>(++layerIndex) * 0x9E3779B97F4A7C15ULL);
    // With rep=0 this is an upper estimate, and the break below ends it: 2 s at every=0.25 gives
    // 9, and the ninth, starting at 2.0, is dropped if no jitter moves it earlier.
    int reps = L.rep > 0 ? L.rep : std::max(1, static_cast<int>(std::ceil((total - L.at) / L.every)) + 1);
    for (int k = 0; k < reps; ++k) {
      // The first repeat is never moved. With jit=0.4 and every=0.25 the others shift by up to
      // 0.05 s either way.
      double start = L.at + k * L.every + (k > 0 ? L.jit * L.every * rng.signedUnit() * 0.5 : 0.0);
      double len = L.len > 0 ? L.len : total - L.at;
      if (start >= total) break;
      bool openEnd = r.loop && start + len >= total;
      double pitch = r.pitch + L.pitch + L.rpitch * k + (L.pjit > 0 ? L.pjit * rng.signedUnit() : 0.0);
      renderVoice(L, buf, start, len, pitch, L.gain + L.rgain * k, openEnd, rng);
    }
  }
  std::size_t n = static_cast<std::size_t>(std::lround(r.dur * kRate));
  if (r.loop) {
    // Fold the rendered tail over the start so the end runs straight into the beginning.
    std::size_t x = buf.size() - n;
    for (std::size_t i = 0; i < x; ++i) {
      // The first sample is wholly buf[n], which was rendered right after the last one kept, buf[n
      // - 1]; the weight then moves over to the original start. xf is less than dur, so the tail
      // always fits.
      double w = static_cast<double>(i) / static_cast<double>(x);
      buf[i] = buf[i] * w + buf[n + i] * (1.0 - w);
    }
  } else {
    // A 5 ms fade (110 samples) to exactly zero, so that a voice cut by the end of the buffer does
    // not click.
    std::size_t fade = std::min<std::size_t>(n, kRate / 200);
    for (std::size_t i = 0; i < fade; ++i)
      buf[n - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
  }
  buf.resize(n);
  double peak = 0;
  for (double s : buf) peak = std::max(peak, std::abs(s));
  if (peak <= 0) {
    std::fprintf(stderr, "synth: %s renders silence\n", r.name.c_str());
    std::exit(1);
  }
  // Bring the sound to its role's loudness; its peak must stay under the recipe's ceiling.
  // The meter's absolute gate depends on the level, so measure again at the new level until it settles.
  double scale = 1.0 / peak;
  std::vector<double> scaled(n);
  for (int pass = 0; pass < 4; ++pass) {
    for (std::size_t i = 0; i < n; ++i) scaled[i] = buf[i] * scale;
    double error = loudness - integratedLoudness(scaled, r.name);
    // The correction is applied before the test, so the last measured error is also taken out: 6
    // dB too quiet nearly doubles the scale.
    scale *= std::pow(10.0, error / 20.0);
    if (std::abs(error) < 0.02) break;
  }
  // The default of -1 dBFS gives about 0.891 of full scale.
  double ceiling = std::pow(10.0, r.peak / 20.0);
  if (peak * scale > ceiling) {
    double over = 20.0 * std::log10(peak * scale / ceiling);
    if (over > kPeakShortfallLu) {
      std::fprintf(stderr,
                   "synth: %s: at %.1f LUFS its peak would reach %.1f dBFS, above its ceiling of %.1f dBFS; "
                   "give it a softer attack or a fuller body\n",
                   r.name.c_str(), loudness, r.peak + over, r.peak);
      return {};
    }
    // An overshoot within the allowed shortfall is settled by lowering the whole sound to the
    // ceiling, which leaves it up to 1 LU under its role.
    scale = ceiling / peak;
  }
  std::vector<std::int16_t> pcm(n);
  for (std::size_t i = 0; i < n; ++i)
    pcm[i] = static_cast<std::int16_t>(std::clamp(std::lround(buf[i] * scale * 32767.0), -32767L, 32767L));
  return pcm;
}

// Writes the lowest byte first, as WAV requires, whatever the machine's own byte order.
void put(std::ofstream& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool writeWav(const std::filesystem::path& path, const std::vector<std::int16_t>& pcm) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  auto data = static_cast<std::uint32_t>(pcm.size() * 2);
  out.write("RIFF", 4);
  // The size field leaves out its own 4 bytes and the 4 before it: 44 bytes of header less 8 is
  // 36.
  put(out, 36 + data, 4);
  out.write("WAVEfmt ", 8);
  put(out, 16, 4);
  // Format 1 is uncompressed PCM; the next 1 is the channel count.
  put(out, 1, 2);
  put(out, 1, 2);
  put(out, kRate, 4);
  // Bytes per second, then bytes per frame: one channel of 2 bytes.
  put(out, kRate * 2, 4);
  put(out, 2, 2);
  put(out, 16, 2);
  out.write("data", 4);
  put(out, data, 4);
  for (std::int16_t s : pcm) put(out, static_cast<std::uint16_t>(s), 2);
  return static_cast<bool>(out);
}

}  // namespace

// Everything but the reporting of a bad recipe, which stops the build with its file and line.
int run(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s RECIPES OUTDIR\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "synth: cannot read %s\n", argv[1]);
    return 1;
  }
  Parser parser{argv[1], 0, {}};
  auto recipes = parser.parse(in);
  std::filesystem::path dir(argv[2]);
  std::error_code ec;
  // The error code is not looked at here; a folder that could not be made shows when the first
  // sound cannot be written.
  std::filesystem::create_directories(dir, ec);
  std::string manifest;
  bool failed = false;
  for (const auto& r : recipes) {
    auto path = dir / (r.name + ".wav");
    // Cannot throw, since the parser accepts only declared roles.
    const Role& role = parser.roles.at(r.role);
    auto pcm = render(r, role.loudness);
    if (pcm.empty()) {
      // Carries on, so that one run reports all sounds that break their ceiling.
      failed = true;
      continue;
    }
    if (!writeWav(path, pcm)) {
      std::fprintf(stderr, "synth: cannot write %s\n", path.c_str());
      return 1;
    }
    char target[32];
    std::snprintf(target, sizeof target, "%.1f", role.loudness);
    manifest += r.name + " role=" + r.role + " loudness=" + target + "\n";
  }
  // The manifest is written only when every sound succeeded, so it never lists an incomplete bank.
  if (failed) return 1;
  std::ofstream(dir / "manifest.txt") << manifest;
  std::printf("synth: %zu sounds written to %s\n", recipes.size(), dir.c_str());
  return 0;
}

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const RecipeError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
