// Writes the voice bank: one WAV per text that the app reads aloud, named by its
// key (brightleaf::data::VoiceData), plus manifest.txt listing every key with
// where its recording came from and the text it says.
//
//   bl_voice --art DIR --settings FILE --spoken FILE --recorded DIR --out DIR
//            [--catalogue FILE] [--titles FILE] [--keys K1,K2,...] [--jobs N] [--espeak PROGRAM]
//
// With --catalogue (a language's compiled <generated>/po/<lang>.mo) the bank is another
// language's: every text is said as that catalogue translates its English wording, and a
// text it leaves untranslated (no entry, an empty or a fuzzy one, which msgfmt leaves out)
// is not spoken at all, so the app plays the English recording for it.
// --titles FILE adds the rules of that table (the English one) for the game titles after
// the language's own, so that every title keeps its one pronunciation in every language.
// A recorded voice at <recorded>/<key>.wav is taken as it is (made 16-bit mono);
// every other text is said as the spoken-form table gives it (brightleaf::data::SpokenForms)
// by espeak-ng in SSML mode with the settings file's voice, speed, pitch, word gap and
// pause after a sentence, several at once, then trimmed of its leading and trailing
// silence and brought to the settings' loudness with the peak at most -1 dBFS.
#include <ebur128.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "brightleaf/data/GameRegistry.hpp"
#include "brightleaf/data/SpokenForms.hpp"
#include "brightleaf/data/VoiceData.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/audio/Wav.hpp"
#include "platform/i18n/MoFile.hpp"
#include "platform/log/Log.hpp"

// Turns the app's list of voice lines into finished WAV files and a manifest. main first settles
// each line's source: an existing recording, or a job for the speech program shared by lines that
// are said the same. speakAll then runs the jobs as parallel child processes that talk to this one
// only through numbered files in a working directory, so the text files must be complete before it
// starts. A second pass over the lines reads, masters and writes the audio. Stale files are
// deleted and the manifest replaced only after every line has succeeded.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using brightleaf::data::VoiceLine;
using platform::audio::PcmData;

// As a factor this is about 0.841 of full scale; master compares sample peaks with it, before
// rounding to 16 bits.
constexpr double kCeilingDb = -1.5;    // a little under the -1 dBFS the bank allows, for rounding
constexpr double kSilence = 0.004;     // about -48 dBFS: quieter than this at the ends is cut
constexpr double kLeadSeconds = 0.03;  // kept before the first sound and after the last
constexpr double kTailSeconds = 0.05;

struct Settings {
  std::string voice = "en-gb+f4";
  int speed = 140;
  int pitch = 58;
  int gap = 2;
  int pause = 0;  // ms of silence after a sentence's end
  double loudness = -18;
};

bool readSettings(const std::string& path, Settings& s) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "bl_voice: cannot read %s\n", path.c_str());
    return false;
  }
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) {
      std::fprintf(stderr, "%s:%d: expected key=value\n", path.c_str(), n);
      return false;
    }
    const std::string k = line.substr(0, eq), v = line.substr(eq + 1);
    try {
      if (k == "voice")
        s.voice = v;
      else if (k == "speed")
        s.speed = std::stoi(v);
      else if (k == "pitch")
        s.pitch = std::stoi(v);
      else if (k == "gap")
        s.gap = std::stoi(v);
      else if (k == "pause")
        s.pause = std::stoi(v);
      else if (k == "loudness")
        s.loudness = std::stod(v);
      else {
        std::fprintf(stderr, "%s:%d: unknown setting %s\n", path.c_str(), n, k.c_str());
        return false;
      }
    } catch (...) {
      std::fprintf(stderr, "%s:%d: bad value for %s\n", path.c_str(), n, k.c_str());
      return false;
    }
  }
  if (s.speed < 80 || s.speed > 450 || s.pitch < 0 || s.pitch > 99 || s.gap < 0 || s.gap > 50 ||
      s.pause < 0 || s.pause > 2000) {
    std::fprintf(stderr, "%s: speed 80-450, pitch 0-99, gap 0-50, pause 0-2000\n", path.c_str());
    return false;
  }
  return true;
}

// The SSML document espeak-ng is given: the said form with a pause after every sentence
// that another follows (a "." "!" or "?" before a space, outside markup).
std::string document(const std::string& said, int pauseMs) {
  std::string out = "<speak>";
  bool inTag = false;
  int brackets = 0;  // inside [[phonemes]]
  for (std::size_t i = 0; i < said.size(); ++i) {
    const char c = said[i];
    out += c;
    if (c == '<') inTag = true;
    if (c == '>') inTag = false;
    if (said.compare(i, 2, "[[") == 0) brackets = 1;
    if (said.compare(i, 2, "]]") == 0) brackets = 0;
    if (pauseMs > 0 && !inTag && !brackets && (c == '.' || c == '!' || c == '?') && i + 1 < said.size() &&
        said[i + 1] == ' ')
      out += "<break time=\"" + std::to_string(pauseMs) + "ms\"/>";
  }
  // The closing tag on a line of its own: straight after "]]" espeak-ng would read it out.
  return out + "\n</speak>";
}

// Keeps a text with line breaks on one manifest line. Backslashes are doubled so that a backslash
// followed by n in the text stays distinct from an escaped line break.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

// Averages the channels of each frame. The sum is an int because two samples of 30000 add up to
// 60000, beyond 16 bits, before the division brings them back to 30000.
PcmData toMono16(const PcmData& in) {
  if (in.channels <= 1) return in;
  PcmData out;
  out.sampleRate = in.sampleRate;
  out.channels = 1;
  out.samples.reserve(in.frames());
  for (std::size_t f = 0; f < in.frames(); ++f) {
    int sum = 0;
    for (int c = 0; c < in.channels; ++c) sum += in.samples[f * static_cast<std::size_t>(in.channels) + c];
    out.samples.push_back(static_cast<std::int16_t>(sum / in.channels));
  }
  return out;
}

double integratedLoudness(const std::vector<double>& x, int rate) {
  ebur128_state* st = ebur128_init(1, static_cast<unsigned>(rate), EBUR128_MODE_I);
  ebur128_add_frames_double(st, x.data(), x.size());
  // A very short clip is measured as one 400 ms block, padded with silence.
  const std::size_t block = static_cast<std::size_t>(0.4 * rate);
  // Integrated loudness is built from 400 ms blocks, so a shorter clip would complete none. At
  // 22050 Hz a block is 8820 samples; a clip of 6615 gets 2205 zeros, which also lower its
  // measured level a little.
  if (x.size() < block) {
    std::vector<double> pad(block - x.size(), 0.0);
    ebur128_add_frames_double(st, pad.data(), pad.size());
  }
  double lufs = -70;
  ebur128_loudness_global(st, &lufs);
  ebur128_destroy(&st);
  return lufs;
}

// Trims the silence around the speech and sets its loudness and peak.
bool master(PcmData& pcm, double loudness, std::string& why) {
  pcm = toMono16(pcm);
  std::vector<double> x(pcm.samples.size());
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = pcm.samples[i] / 32768.0;
  std::size_t first = 0, last = x.size();
  while (first < x.size() && std::fabs(x[first]) < kSilence) ++first;
  while (last > first && std::fabs(x[last - 1]) < kSilence) --last;
  if (first >= last) {
    why = "silent";
    return false;
  }
  const auto lead = static_cast<std::size_t>(kLeadSeconds * pcm.sampleRate);
  const auto tail = static_cast<std::size_t>(kTailSeconds * pcm.sampleRate);
  // The comparison keeps the unsigned subtraction from wrapping when speech starts within the
  // lead. At 22050 Hz the lead is 661 samples: a first sound at 1000 cuts at 339, one at 400 cuts
  // at 0.
  first = first > lead ? first - lead : 0;
  last = std::min(x.size(), last + tail);
  std::vector<double> y(x.begin() + static_cast<long>(first), x.begin() + static_cast<long>(last));
  // Short fades so a cut never clicks.
  const std::size_t fade =
      std::min<std::size_t>(y.size() / 4, static_cast<std::size_t>(0.005 * pcm.sampleRate));
  // Both ends are faded in one pass, the outermost samples to zero. The limit of a quarter of the
  // clip keeps the two fades from overlapping.
  for (std::size_t i = 0; i < fade; ++i) {
    const double g = static_cast<double>(i) / static_cast<double>(fade);
    y[i] *= g;
    y[y.size() - 1 - i] *= g;
  }
  // Measured after the cut and the fades, so the removed silence has no influence on the gain.
  const double lufs = integratedLoudness(y, pcm.sampleRate);
  double gain = std::pow(10.0, (loudness - lufs) / 20.0);
  double peak = 0;
  for (double v : y) peak = std::max(peak, std::fabs(v));
  const double ceiling = std::pow(10.0, kCeilingDb / 20.0);
  // The whole clip is turned down, with no limiting of single peaks, so it may end below the
  // wanted loudness. Measured at -24 with a target of -18, the gain is about 2.0; a peak of 0.5
  // would reach 1.0, so the gain drops to about 1.68.
  if (peak * gain > ceiling) gain = ceiling / peak;
  pcm.samples.resize(y.size());
  // The upper clamp is one step below 1.0 because 32768 does not fit in 16 bits.
  for (std::size_t i = 0; i < y.size(); ++i)
    pcm.samples[i] =
        static_cast<std::int16_t>(std::lround(std::clamp(y[i] * gain, -1.0, 32767.0 / 32768.0) * 32768.0));
  return true;
}

// A failed open needs no check of its own: the write then fails too, and the stream's state
// reports it.
bool writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// One run of the speech program, which reads txt and writes wav.
struct Job {
  std::string text;  // as said
  fs::path txt, wav;
  pid_t pid = 0;
  bool ok = false;
};

// Runs espeak-ng for every job, `jobs` at a time.
bool speakAll(std::vector<Job>& work, const Settings& s, const std::string& program, int jobs) {
  const std::vector<std::string> fixed = {program,
                                          "-v",
                                          s.voice,
                                          "-s",
                                          std::to_string(s.speed),
                                          "-p",
                                          std::to_string(s.pitch),
                                          "-g",
                                          std::to_string(s.gap),
                                          "-m"};
  std::size_t next = 0, done = 0;
  std::map<pid_t, Job*> running;
  bool ok = true;
  while (done < work.size()) {
    while (next < work.size() && static_cast<int>(running.size()) < jobs) {
      Job& j = work[next++];
      std::vector<std::string> args = fixed;
      args.insert(args.end(), {"-w", j.wav.string(), "-f", j.txt.string()});
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      if (posix_spawnp(&j.pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "bl_voice: cannot run %s (is espeak-ng installed?)\n", program.c_str());
        return false;
      }
      running[j.pid] = &j;
    }
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) break;
    auto it = running.find(pid);
    if (it == running.end()) continue;
    it->second->ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!it->second->ok) {
      std::fprintf(stderr, "bl_voice: %s failed on \"%s\"\n", program.c_str(), it->second->text.c_str());
      ok = false;
    }
    running.erase(it);
    ++done;
  }
  return ok && done == work.size();
}

int usage() {
  std::fprintf(stderr,
               "usage: bl_voice --art DIR --settings FILE --spoken FILE --recorded DIR --out DIR "
               "[--catalogue FILE] [--titles FILE] [--keys K1,K2,...] [--jobs N] [--espeak PROGRAM]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string artDir, settingsPath, spokenPath, recordedDir, outDir, cataloguePath, titlesPath,
      program = "espeak-ng";
  std::set<std::string> only;
  int jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return usage();
    const std::string v = argv[++i];
    if (a == "--art")
      artDir = v;
    else if (a == "--settings")
      settingsPath = v;
    else if (a == "--spoken")
      spokenPath = v;
    else if (a == "--recorded")
      recordedDir = v;
    else if (a == "--out")
      outDir = v;
    else if (a == "--espeak")
      program = v;
    else if (a == "--catalogue")
      cataloguePath = v;
    else if (a == "--titles")
      titlesPath = v;
    else if (a == "--jobs")
      jobs = std::max(1, std::atoi(v.c_str()));
    else if (a == "--keys") {
      std::stringstream ss(v);
      for (std::string k; std::getline(ss, k, ',');)
        if (!k.empty()) only.insert(k);
    } else {
      return usage();
    }
  }
  if (artDir.empty() || settingsPath.empty() || spokenPath.empty() || outDir.empty()) return usage();
  const auto started = std::chrono::steady_clock::now();

  Settings settings;
  if (!readSettings(settingsPath, settings)) return 1;
  std::string why;
  std::ostringstream table;
  {
    std::ifstream spoken(spokenPath);
    if (!spoken) {
      std::fprintf(stderr, "bl_voice: cannot read %s\n", spokenPath.c_str());
      return 1;
    }
    table << spoken.rdbuf() << "\n";
  }
  if (!titlesPath.empty()) {
    // The title rules: a line whose shown words are a game's title.
    std::set<std::string> titles;
    for (const auto& g : brightleaf::data::registry().games()) titles.insert(g.title);
    std::ifstream in(titlesPath);
    for (std::string line; std::getline(in, line);) {
      const auto tab = line.find('\t'), tab2 = line.find('\t', tab + 1);
      if (line.empty() || line[0] == '#' || tab2 == std::string::npos) continue;
      if (titles.count(line.substr(tab + 1, tab2 - tab - 1))) table << line << "\n";
    }
  }
  const auto forms = brightleaf::data::SpokenForms::parse(table.str(), &why);
  if (!forms) {
    std::fprintf(stderr, "bl_voice: %s\n", why.c_str());
    return 1;
  }

  platform::art::ArtLibrary art;
  art.loadDirectory(artDir);
  std::vector<VoiceLine> lines = brightleaf::data::VoiceData::lines(art);
  std::size_t untranslated = 0;
  if (!cataloguePath.empty()) {
    const auto catalogue = platform::i18n::readMoFile(cataloguePath);
    if (!catalogue) {
      std::fprintf(stderr, "bl_voice: %s is no catalogue\n", cataloguePath.c_str());
      return 1;
    }
    std::erase_if(lines, [&](VoiceLine& l) {
      auto it = catalogue->find(l.text);
      if (it == catalogue->end() || it->second.empty()) return ++untranslated, true;
      l.text = it->second.front();
      return false;
    });
  }
  if (!only.empty()) {
    std::erase_if(lines, [&](const VoiceLine& l) { return !only.count(l.key); });
    for (const auto& k : only)
      if (std::none_of(lines.begin(), lines.end(), [&](const VoiceLine& l) { return l.key == k; }))
        std::fprintf(stderr, "bl_voice: no text has the key %s\n", k.c_str());
  }

  fs::create_directories(outDir);
  const fs::path tmp = fs::path(outDir) / ".spoken";
  fs::remove_all(tmp);
  fs::create_directories(tmp);

  // One espeak-ng run per distinct text; recorded voices need none.
  std::vector<std::string> source(lines.size()), saidOf(lines.size());
  std::map<std::string, std::size_t> jobOf;
  std::vector<Job> work;
  std::vector<std::size_t> jobFor(lines.size(), 0);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const fs::path recorded = fs::path(recordedDir) / (lines[i].key + ".wav");
    if (!recordedDir.empty() && fs::exists(recorded)) {
      source[i] = "recorded";
      continue;
    }
    source[i] = "espeak-ng";
    saidOf[i] = forms->said(lines[i].key, lines[i].text);
    auto [it, fresh] = jobOf.emplace(saidOf[i], work.size());
    if (fresh) {
      Job j;
      j.text = saidOf[i];
      j.txt = tmp / (std::to_string(work.size()) + ".txt");
      j.wav = tmp / (std::to_string(work.size()) + ".wav");
      std::ofstream(j.txt) << document(saidOf[i], settings.pause) << "\n";
      work.push_back(std::move(j));
    }
    jobFor[i] = it->second;
  }
  if (!speakAll(work, settings, program, jobs)) return 1;

  int failed = 0, recordedCount = 0;
  std::ostringstream manifest;
  manifest << "# key\tsource\ttext (\\n = line break)\tsaid (what espeak-ng was given; none when recorded)\n";
  std::set<std::string> written;
  std::map<std::size_t, PcmData> mastered;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const VoiceLine& l = lines[i];
    PcmData pcm;
    if (source[i] == "recorded") {
      const fs::path recorded = fs::path(recordedDir) / (l.key + ".wav");
      auto got = platform::audio::readWavFile(recorded.string(), &why);
      if (!got) {
        std::fprintf(stderr, "bl_voice: %s: %s\n", recorded.c_str(), why.c_str());
        ++failed;
        continue;
      }
      pcm = toMono16(*got);
      ++recordedCount;
    } else {
      const std::size_t j = jobFor[i];
      if (!mastered.count(j)) {
        auto got = platform::audio::readWavFile(work[j].wav.string(), &why);
        if (!got || !master(*got, settings.loudness, why)) {
          std::fprintf(stderr, "bl_voice: \"%s\": %s\n", work[j].text.c_str(), why.c_str());
          ++failed;
          continue;
        }
        mastered[j] = std::move(*got);
      }
      pcm = mastered[j];
    }
    if (!writeFile(fs::path(outDir) / (l.key + ".wav"), platform::audio::encodeWav(pcm))) {
      std::fprintf(stderr, "bl_voice: cannot write %s.wav\n", l.key.c_str());
      ++failed;
      continue;
    }
    written.insert(l.key + ".wav");
    manifest << l.key << '\t' << source[i] << '\t' << escaped(l.text) << '\t' << saidOf[i] << '\n';
  }
  fs::remove_all(tmp);
  if (failed) return 1;
  // Recordings of keys that no longer exist go.
  if (only.empty()) {
    for (const auto& e : fs::directory_iterator(outDir))
      if (e.path().extension() == ".wav" && !written.count(e.path().filename().string()))
        fs::remove(e.path());
  }
  {
    const fs::path part = fs::path(outDir) / "manifest.txt.part";
    std::ofstream(part) << manifest.str();
    fs::rename(part, fs::path(outDir) / "manifest.txt");
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("bl_voice: %zu recordings (%d recorded, %zu spoken texts%s) in %.2f s\n", lines.size(),
              recordedCount, work.size(),
              cataloguePath.empty()
                  ? ""
                  : (", " + std::to_string(untranslated) + " untranslated left to English").c_str(),
              secs);
  return 0;
}
