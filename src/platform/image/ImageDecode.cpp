/*
 * Decodes JPEG and PNG bytes held in memory into premultiplied bitmaps, or gives back a null
 * bitmap with a logged reason. The leading bytes choose the decoder, and both decoders check the
 * size in the header before they allocate pixels, then hand straight RGBA to one shared
 * conversion. The asynchronous form runs the same decode on a detached thread, or inline under
 * Emscripten, and leaves the result in a mutex-guarded state. A tick handler polls that state and
 * delivers the result once, on the ticker's side, so the callback never runs on the decoding
 * thread.
 */
#include "platform/image/ImageDecode.hpp"

// The system's own, security-maintained decoders.
#include <jpeglib.h>
#include <png.h>

#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/Platform.hpp"
#include "platform/core/Ticker.hpp"
#include "platform/log/Log.hpp"

namespace platform::image {

namespace {

bool startsWith(std::string_view bytes, std::string_view magic) {
  // substr clamps to the bytes there are, so input shorter than the signature compares unequal
  // instead of reading past its end.
  return bytes.substr(0, magic.size()) == magic;
}

DecodeResult refuse(std::string reason) {
  log::warn("picture refused: {}", reason);
  return DecodeResult{nullptr, std::move(reason)};
}

// An empty string means the size is accepted. The arguments are long long so that w * h cannot
// wrap for sizes read from a header. Both limits apply: 1500x1500 fits within 4096 a side, but its
// 2250000 pixels exceed the 2097152 allowed.
std::string checkSize(long long w, long long h, int maxWidth, int maxHeight) {
  if (w <= 0 || h <= 0) return "picture has no pixels";
  if (w > maxWidth || h > maxHeight)
    return fmt::format("picture of {}x{} exceeds {}x{}", w, h, maxWidth, maxHeight);
  if (w * h > kMaxPixels) return fmt::format("picture of {}x{} has more than {} pixels", w, h, kMaxPixels);
  return {};
}

// Straight RGBA bytes to premultiplied ARGB32.
std::shared_ptr<display::BitmapData> toBitmap(const unsigned char* src, int w, int h) {
  auto bitmap = display::BitmapData::create(w, h);
  // src must hold four bytes for every entry of pixels, in the same row order and with no padding
  // between rows.
  for (std::uint32_t& px : bitmap->pixels) {
    const std::uint32_t a = src[3];
    // Adding 127 rounds to nearest: c = 200 with a = 128 gives 25727 / 255 = 100. For c = 255 the
    // result is a itself, so no colour channel exceeds its alpha, as premultiplied pixels require.
    auto premul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    px = (a << 24) | (premul(src[0]) << 16) | (premul(src[1]) << 8) | premul(src[2]);
    src += 4;
  }
  return bitmap;
}

DecodeResult decodePng(std::string_view bytes, int maxWidth, int maxHeight) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // This step reads only the header, so the size can be refused before any pixel memory is
  // allocated.
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    std::string why = image.message;
    png_image_free(&image);
    return refuse(fmt::format("PNG does not decode ({})", why));
  }
  if (std::string why = checkSize(image.width, image.height, maxWidth, maxHeight); !why.empty()) {
    png_image_free(&image);
    return refuse(why);
  }
  // The format must be set before PNG_IMAGE_SIZE, which derives the bytes per pixel from it. A
  // 2048x1024 picture needs 8388608 bytes.
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, the layout toBitmap walks. No background is
  // needed because the alpha channel is kept.
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    std::string why = image.message;
    png_image_free(&image);
    return refuse(fmt::format("PNG does not decode ({})", why));
  }
  const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  png_image_free(&image);
  return DecodeResult{toBitmap(rgba.data(), w, h), {}};
}

// libjpeg reports errors by calling error_exit, which must not return: jump back to the decoder.
struct JpegError {
  // Must stay the first member: libjpeg hands back a pointer to mgr, and the handlers cast it to
  // the whole JpegError.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool warned = false;  // corrupt or missing data the decoder papered over
};

void jpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  // Lands in the setjmp branch of decodeJpeg, which destroys the decompressor and refuses the
  // picture.
  std::longjmp(err->jump, 1);
}

// Negative levels are warnings about the data, the others are trace output and are ignored. Only
// the first warning is kept as the reason, and decoding runs on until decodeJpeg looks at the
// flag.
void jpegMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  if (level < 0 && !err->warned) {
    err->warned = true;
    (*cinfo->err->format_message)(cinfo, err->message);
  }
}

DecodeResult decodeJpeg(std::string_view bytes, int maxWidth, int maxHeight) {
  // Everything that lives across the jump is declared before it and has no destructor work in between.
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  std::vector<unsigned char> rgb;
  std::string refused;
  // jpeg_std_error fills in every handler, so the two replacements have to come after it.
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegErrorExit;
  err.mgr.emit_message = jpegMessage;
  // Set before the first call that can fail, creation included. The zeroed cinfo lets the destroy
  // call work even if creation did not get far.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return refuse(fmt::format("JPEG does not decode ({})", err.message));
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&cinfo);
    return refuse("unreadable JPEG header");
  }
  refused = checkSize(cinfo.image_width, cinfo.image_height, maxWidth, maxHeight);
  if (!refused.empty()) {
    jpeg_destroy_decompress(&cinfo);
    return refuse(refused);
  }
  // jpeg_read_header chooses a default output colour space, so this has to follow it and precede
  // the start of decompression. The alpha byte is filled with 255, which leaves the colours
  // unchanged in toBitmap.
  cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
  // The buffer and row addresses below rest on the output size and four bytes per pixel, so both
  // are checked again here.
  if (!checkSize(w, h, maxWidth, maxHeight).empty() || cinfo.output_components != 4) {
    jpeg_destroy_decompress(&cinfo);
    return refuse("picture size changed while decoding");
  }
  rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  // jpeg_read_scanlines advances output_scanline itself, which is what ends the loop.
  while (cinfo.output_scanline < cinfo.output_height) {
    // At a width of 100, scanline 3 starts at byte 1200.
    unsigned char* row = rgb.data() + static_cast<std::size_t>(cinfo.output_scanline) * w * 4;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  // A picture with damaged or missing data would show grey bands: not shown at all instead.
  if (err.warned) return refuse(fmt::format("JPEG does not decode ({})", err.message));
  return DecodeResult{toBitmap(rgb.data(), w, h), {}};
}

}  // namespace

DecodeResult decode(std::string_view bytes, int maxWidth, int maxHeight) {
  using namespace std::string_view_literals;
  if (bytes.empty()) return refuse("no bytes");
  const bool jpeg = startsWith(bytes, "\xFF\xD8\xFF"sv);
  const bool png = startsWith(bytes, "\x89PNG\r\n\x1A\n"sv);
  if (!jpeg && !png) return refuse("not a JPEG or PNG picture");
  // Also keeps the size within unsigned long, which decodeJpeg casts it to.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return refuse("too many bytes");
  return jpeg ? decodeJpeg(bytes, maxWidth, maxHeight) : decodePng(bytes, maxWidth, maxHeight);
}

// The decoding thread and the frame tick share this; whichever lets go last frees it.
struct AsyncDecode::State {
  std::mutex mutex;
  bool done = false;
  DecodeResult result;
};

AsyncDecode::AsyncDecode(std::string bytes, std::function<void(DecodeResult)> onDone, int maxWidth,
                         int maxHeight)
    : _state(std::make_shared<State>()), _onDone(std::move(onDone)) {
  // The closure holds the shared state and its own bytes, never this, so the object can be
  // destroyed while the decode is still running.
  auto work = [state = _state, bytes = std::move(bytes), maxWidth, maxHeight] {
    DecodeResult r = decode(bytes, maxWidth, maxHeight);
    // Locked only for the hand-over, so a poll never waits for the decoding itself.
    std::lock_guard<std::mutex> lock(state->mutex);
    state->result = std::move(r);
    state->done = true;
  };
#ifdef __EMSCRIPTEN__
  // The page has no threads: the picture decodes here, and its result still comes from the next tick.
  work();
#else
  std::thread(std::move(work)).detach();
#endif
  _ticker = &Platform::current().ticker();
  // This handler does capture this, so it must be removed before the object goes; the destructor
  // or poll does that.
  _tick = _ticker->add([this](double) { poll(); });
}

AsyncDecode::~AsyncDecode() {
  if (_tick) _ticker->remove(_tick);
}

void AsyncDecode::poll() {
  // The result is moved into a local under the lock, so that the callback runs with the mutex
  // released.
  DecodeResult r;
  {
    std::lock_guard<std::mutex> lock(_state->mutex);
    if (!_state->done) return;
    r = std::move(_state->result);
  }
  _ticker->remove(_tick);
  // Zero tells the destructor that the handler is already gone.
  _tick = 0;
  // The callback may destroy this object: nothing of it is touched afterwards.
  auto onDone = std::move(_onDone);
  if (onDone) onDone(std::move(r));
}

}  // namespace platform::image
