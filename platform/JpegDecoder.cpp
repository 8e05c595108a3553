// libjpeg calls, run under a setjmp guard so that fatal errors come back as message numbers.
//
// libjpeg reports a fatal error by calling error_exit, which must not return. Ours longjmps to
// the guard in RunGuarded. No frame that the jump crosses or lands in holds an object with a
// non-trivial destructor: the job's state is a trivial struct owned by the caller, the guarded
// bodies keep only trivial locals, and the only C++ allocation (the output pixels) happens in
// a noexcept helper that returns before libjpeg runs again. The exception is thrown once the
// guard has returned and the decompressor has been destroyed.
#include "platform/JpegDecoder.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/Exceptions.h"

namespace platform {
namespace {

// Bytes B, G, R, X in memory are 0xXXRRGGBB as a little-endian uint32; libjpeg sets X to 0xFF.
constexpr J_COLOR_SPACE kPixelColorSpace =
    std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

struct Job {
  // Input.
  const unsigned char* data;
  unsigned long size;
  bool headerOnly;
  int maxWidth;
  int maxHeight;
  std::vector<std::uint32_t>* output;
  const std::atomic<bool>* cancel;
  // Output.
  JpegHeader header;
  int width;
  int height;
  bool cancelled;
  // libjpeg state.
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  jpeg_progress_mgr progress;
};
static_assert(std::is_trivially_destructible_v<Job>);

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings are counted by libjpeg's convention and otherwise ignored; trace messages dropped.
void EmitMessage(j_common_ptr cinfo, int msgLevel) {
  if (msgLevel < 0) ++cinfo->err->num_warnings;
}

void OutputMessage(j_common_ptr) {}

// Leaves through the error path once the decode is cancelled.
void CheckCancel(j_decompress_ptr cinfo) {
  Job& job = *static_cast<Job*>(cinfo->client_data);
  if (job.cancel == nullptr || !job.cancel->load(std::memory_order_relaxed)) return;
  job.cancelled = true;
  ERREXIT(cinfo, JMSG_NOMESSAGE);
}

// Called by libjpeg while it reads the scans of a multi-scan file (and per output row).
void MonitorProgress(j_common_ptr common) {
  if (!common->is_decompressor) return;
  auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
  CheckCancel(cinfo);
  if (cinfo->input_scan_number > kJpegMaxScans)
    ERREXIT1(cinfo, JERR_BAD_SCAN_SCRIPT, cinfo->input_scan_number);
}

// Sizes the output; nullptr when memory runs out. Returns before libjpeg runs again.
std::uint32_t* AllocatePixels(std::vector<std::uint32_t>* output, std::size_t count) noexcept {
  try {
    output->assign(count, 0);
    return output->data();
  } catch (...) {
    return nullptr;
  }
}

// CMYK as stored by libjpeg's JCS_CMYK output to 0xFFRRGGBB. Files with an Adobe marker hold
// inverted CMYK (0 = full ink), as Adobe's applications write it; others hold plain CMYK.
void ConvertCmykRow(const JSAMPLE* in, std::uint32_t* out, int width, bool inverted) {
  for (int x = 0; x < width; ++x, in += 4) {
    unsigned c = in[0], m = in[1], y = in[2], k = in[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    const unsigned r = (c * k + 127) / 255;
    const unsigned g = (m * k + 127) / 255;
    const unsigned b = (y * k + 127) / 255;
    out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
  }
}

void DecodeBody(Job& job) {
  jpeg_decompress_struct* cinfo = &job.cinfo;
  jpeg_create_decompress(cinfo);
  cinfo->client_data = &job;
  cinfo->mem->max_memory_to_use = kJpegMaxMemory;
  cinfo->progress = &job.progress;
  jpeg_mem_src(cinfo, job.data, job.size);  // JERR_INPUT_EMPTY on no data
  jpeg_read_header(cinfo, TRUE);

  job.header.width = static_cast<int>(cinfo->image_width);
  job.header.height = static_cast<int>(cinfo->image_height);
  job.header.colorSpace = cinfo->jpeg_color_space;
  job.header.components = cinfo->num_components;
  job.header.progressive = cinfo->progressive_mode != FALSE;
  if (job.headerOnly) return;

  if (std::uint64_t{cinfo->image_width} * cinfo->image_height > kJpegMaxPixels)
    ERREXIT1(cinfo, JERR_IMAGE_TOO_BIG, static_cast<int>(kJpegMaxPixels));
  const int width = std::min(job.maxWidth, job.header.width);
  const int height = std::min(job.maxHeight, job.header.height);
  if (width <= 0 || height <= 0) return;

  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  const bool inverted = cinfo->saw_Adobe_marker != FALSE;
  cinfo->out_color_space = cmyk ? JCS_CMYK : kPixelColorSpace;
  jpeg_start_decompress(cinfo);
  // Decode only the columns needed, plus one iMCU: libjpeg upsamples the last column of a
  // cropped row as an image edge, which the full picture does not have there.
  const JDIMENSION imcuWidth =
      static_cast<JDIMENSION>(cinfo->max_h_samp_factor * cinfo->min_DCT_scaled_size);
  if (cinfo->output_width > static_cast<JDIMENSION>(width) + imcuWidth) {
    JDIMENSION xoffset = 0;
    JDIMENSION cropWidth = static_cast<JDIMENSION>(width) + imcuWidth;
    jpeg_crop_scanline(cinfo, &xoffset, &cropWidth);
  }

  std::uint32_t* pixels =
      AllocatePixels(job.output, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  if (pixels == nullptr) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  job.width = width;
  job.height = height;

  const bool direct = !cmyk && cinfo->output_width == static_cast<JDIMENSION>(width);
  if (direct) {
    constexpr int kBatch = 16;
    JSAMPROW rows[kBatch];
    int y = 0;
    while (y < height) {
      CheckCancel(cinfo);
      const int count = std::min(kBatch, height - y);
      for (int i = 0; i < count; ++i)
        rows[i] = reinterpret_cast<JSAMPROW>(pixels + static_cast<std::size_t>(y + i) * width);
      const JDIMENSION read = jpeg_read_scanlines(cinfo, rows, static_cast<JDIMENSION>(count));
      if (read == 0) ERREXIT(cinfo, JERR_INPUT_EOF);  // a memory source never suspends
      y += static_cast<int>(read);
    }
  } else {
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
        cinfo->output_width * static_cast<JDIMENSION>(cinfo->output_components), 1);
    for (int y = 0; y < height; ++y) {
      if (y % 16 == 0) CheckCancel(cinfo);
      if (jpeg_read_scanlines(cinfo, row, 1) != 1) ERREXIT(cinfo, JERR_INPUT_EOF);
      std::uint32_t* out = pixels + static_cast<std::size_t>(y) * width;
      if (cmyk)
        ConvertCmykRow(row[0], out, width, inverted);
      else
        std::memcpy(out, row[0], static_cast<std::size_t>(width) * sizeof(std::uint32_t));
    }
  }
  // The rows below are not needed: jpeg_destroy_decompress drops the rest unread.
}

// Runs body under the guard; true when it finished, false after a fatal error, whose number
// is then in job.err.pub.msg_code.
bool RunGuarded(Job& job, void (*body)(Job&)) {
  if (setjmp(job.err.jump) != 0) return false;
  body(job);
  return true;
}

// Runs the job and destroys the decompressor; throws EJPEG after a fatal error.
void Run(Job& job) {
  job.cinfo.err = jpeg_std_error(&job.err.pub);
  job.err.pub.error_exit = ErrorExit;
  job.err.pub.emit_message = EmitMessage;
  job.err.pub.output_message = OutputMessage;
  job.progress.progress_monitor = MonitorProgress;
  const bool ok = RunGuarded(job, DecodeBody);
  const int code = job.err.pub.msg_code;
  jpeg_destroy_decompress(&job.cinfo);
  if (job.cancelled) throw EDecodeCancelled();
  if (!ok) throw EJPEG(code);
}

unsigned long SizeOf(std::span<const unsigned char> data) {
  if (data.size() > std::numeric_limits<unsigned long>::max()) throw EJPEG(JERR_BUFFER_SIZE);
  return static_cast<unsigned long>(data.size());
}

}  // namespace

JpegHeader ReadJpegHeader(std::span<const unsigned char> data) {
  Job job{};
  job.data = data.data();
  job.size = SizeOf(data);
  job.headerOnly = true;
  Run(job);
  return job.header;
}

DecodedPixels DecodeJpeg(std::span<const unsigned char> data, int maxWidth, int maxHeight,
                         const std::atomic<bool>* cancel) {
  DecodedPixels result;
  Job job{};
  job.cancel = cancel;
  job.data = data.data();
  job.size = SizeOf(data);
  job.maxWidth = maxWidth;
  job.maxHeight = maxHeight;
  job.output = &result.pixels;
  Run(job);
  result.width = job.width;
  result.height = job.height;
  return result;
}

}  // namespace platform
