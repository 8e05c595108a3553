// libjpeg calls, run under a setjmp guard so that fatal errors come back as message numbers.
//
// libjpeg reports a fatal error by calling error_exit, which must not return. Ours longjmps to
// the guard in RunGuarded. No frame that the jump crosses or lands in holds an object with a
// non-trivial destructor: the job's state is a trivial struct owned by the caller, the guarded
// bodies keep only trivial locals, and the only C++ allocation (the output pixels) happens in
// a noexcept helper that returns before libjpeg runs again. The exception is thrown once the
// guard has returned and the decompressor has been destroyed.
#include "platform/jpeg/JpegDecoder.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/core/Exceptions.h"

namespace platform {
namespace {

static_assert(kJpegMaxComponents == MAX_COMPONENTS);

// The working memory allowed for a multi-scan file's coefficients: a floor, plus 1024 bytes
// for every byte of the file.
// - A block of coefficients takes 128 bytes (64 coefficients of 2 bytes), and every block of a
//   picture is coded in at least one scan, where no usual encoding spends less than a bit on
//   it: a Huffman code is at least one bit long, and an arithmetic-coded progressive file
//   refines the DC coefficients with one plain bit a block. A file's bytes therefore back at
//   most 1024 bytes of coefficients each. Measured on flat-colour 8000 x 8000 progressive
//   files, the most compressible pictures there are: 341 (grayscale) to 511 (colour) bytes of
//   coefficients a file byte with Huffman coding, up to 1022 with arithmetic coding.
// - The floor keeps every multi-scan picture up to about 22 Mpx (4:2:0) or 11 Mpx (4:4:4)
//   decodable whatever its file's size, as a fixed 64 MiB cap did.
// What the rule refuses is a header that declares far more picture than the file holds: a
// cut file, scans that leave blocks out, a forged size. An ordinary 100 Mpx progressive
// photo (about 25 MB) is allowed some 27 GB; the pixel cap, not this rule, bounds it.
constexpr std::size_t kMemoryFloor = std::size_t{64} << 20;
constexpr std::size_t kMemoryPerFileByte = 1024;
// libjpeg checks its own count of the coefficients, beside the tables it holds by then, against
// the limit too: a backstop, with room for those tables.
constexpr std::size_t kLibjpegTablesRoom = std::size_t{1} << 20;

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

// Rounds n up to a multiple of m.
std::uint64_t RoundUp(std::uint64_t n, std::uint64_t m) { return (n + m - 1) / m * m; }

struct Blocks {
  std::uint64_t wide, high;
};

// The blocks of component c across and down, as libjpeg counts them.
Blocks BlocksOf(const JpegHeader& h, int c, int maxH, int maxV) {
  const JpegSampling s = h.sampling[static_cast<std::size_t>(c)];
  const std::uint64_t w = static_cast<std::uint64_t>(std::max(h.width, 0));
  const std::uint64_t ht = static_cast<std::uint64_t>(std::max(h.height, 0));
  return {RoundUp(w * static_cast<std::uint64_t>(s.h), 8u * static_cast<std::uint64_t>(maxH)) /
              (8u * static_cast<std::uint64_t>(maxH)),
          RoundUp(ht * static_cast<std::uint64_t>(s.v), 8u * static_cast<std::uint64_t>(maxV)) /
              (8u * static_cast<std::uint64_t>(maxV))};
}

// The number of components whose sampling factors can be used, and the largest factors.
int UsableComponents(const JpegHeader& h, int& maxH, int& maxV) {
  const int n = std::clamp(h.components, 0, kJpegMaxComponents);
  maxH = maxV = 1;
  for (int c = 0; c < n; ++c) {
    const JpegSampling s = h.sampling[static_cast<std::size_t>(c)];
    if (s.h < 1 || s.v < 1) return 0;
    maxH = std::max(maxH, s.h);
    maxV = std::max(maxV, s.v);
  }
  return n;
}

std::size_t Saturated(std::uint64_t n) {
  return n > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                     : static_cast<std::size_t>(n);
}

void DecodeBody(Job& job) {
  jpeg_decompress_struct* cinfo = &job.cinfo;
  jpeg_create_decompress(cinfo);
  cinfo->client_data = &job;
  cinfo->progress = &job.progress;
  jpeg_mem_src(cinfo, job.data, job.size);  // JERR_INPUT_EMPTY on no data
  jpeg_read_header(cinfo, TRUE);

  job.header.width = static_cast<int>(cinfo->image_width);
  job.header.height = static_cast<int>(cinfo->image_height);
  job.header.colorSpace = cinfo->jpeg_color_space;
  job.header.components = cinfo->num_components;
  job.header.progressive = cinfo->progressive_mode != FALSE;
  job.header.multiScan = jpeg_has_multiple_scans(cinfo) != FALSE;
  for (int c = 0; c < std::min(cinfo->num_components, kJpegMaxComponents); ++c)
    job.header.sampling[static_cast<std::size_t>(c)] = {cinfo->comp_info[c].h_samp_factor,
                                                        cinfo->comp_info[c].v_samp_factor};
  if (job.headerOnly) return;

  if (std::uint64_t{cinfo->image_width} * cinfo->image_height > kJpegMaxPixels)
    ERREXIT1(cinfo, JERR_IMAGE_TOO_BIG, static_cast<int>(kJpegMaxPixels));
  const int width = std::min(job.maxWidth, job.header.width);
  const int height = std::min(job.maxHeight, job.header.height);
  if (width <= 0 || height <= 0) return;

  const std::size_t limit = JpegMemoryLimit(job.size);
  if (JpegCoefficientMemory(job.header) > limit) ERREXIT(cinfo, JERR_NO_BACKING_STORE);
  cinfo->mem->max_memory_to_use = static_cast<long>(
      std::min<std::uint64_t>(std::uint64_t{limit} + kLibjpegTablesRoom, std::numeric_limits<long>::max()));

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
  // libjpeg's own allocation failing is the program's want of memory, not the file's fault.
  if (!ok && code == JERR_OUT_OF_MEMORY) throw std::bad_alloc();
  if (!ok) throw EJPEG(code);
}

unsigned long SizeOf(std::span<const unsigned char> data) {
  if (data.size() > std::numeric_limits<unsigned long>::max()) throw EJPEG(JERR_BUFFER_SIZE);
  return static_cast<unsigned long>(data.size());
}

}  // namespace

std::size_t JpegMemoryLimit(std::size_t fileSize) {
  constexpr std::size_t most = std::numeric_limits<std::size_t>::max();
  if (fileSize > (most - kMemoryFloor) / kMemoryPerFileByte) return most;
  return kMemoryFloor + fileSize * kMemoryPerFileByte;
}

std::size_t JpegCoefficientMemory(const JpegHeader& header) {
  int maxH = 1, maxV = 1;
  const int n = UsableComponents(header, maxH, maxV);
  if (!header.multiScan) return 0;
  std::uint64_t bytes = 0;
  for (int c = 0; c < n; ++c) {
    const JpegSampling s = header.sampling[static_cast<std::size_t>(c)];
    const Blocks b = BlocksOf(header, c, maxH, maxV);
    // libjpeg pads each component's array to whole MCUs.
    bytes += RoundUp(b.wide, static_cast<std::uint64_t>(s.h)) *
             RoundUp(b.high, static_cast<std::uint64_t>(s.v)) * sizeof(JBLOCK);
  }
  return Saturated(bytes);
}

std::size_t JpegWorkingMemory(const JpegHeader& header) {
  int maxH = 1, maxV = 1;
  const int n = UsableComponents(header, maxH, maxV);
  if (n == 0) return 0;
  const std::uint64_t width = static_cast<std::uint64_t>(std::max(header.width, 0));
  // Tables (quantisation, Huffman, colour conversion, sample range) and pool headers.
  std::uint64_t bytes = 64u << 10;
  for (int c = 0; c < n; ++c) {
    const JpegSampling s = header.sampling[static_cast<std::size_t>(c)];
    const std::uint64_t v = static_cast<std::uint64_t>(s.v);
    // A row of blocks of samples, with two more row groups of context for smooth upsampling.
    bytes += BlocksOf(header, c, maxH, maxV).wide * DCTSIZE * (v * DCTSIZE + 2 * v);
    // A component smaller than the picture is upsampled into rows of its own.
    if (s.h != maxH || s.v != maxV)
      bytes += RoundUp(width, static_cast<std::uint64_t>(maxH)) * static_cast<std::uint64_t>(maxV);
  }
  bytes += width * 4;  // the decoder's own row, for CMYK and cut rows
  return Saturated(bytes + JpegCoefficientMemory(header));
}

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
