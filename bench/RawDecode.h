// The reference decode of the benchmarks: libjpeg alone, from memory, straight to 32-bit pixels.
#pragma once

#include <jpeglib.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

// Where to stop: the whole picture, or only its top-left part.
struct RawCut {
  int Width = 0;  // 0: the whole picture
  int Height = 0;
};

// Decodes data into out, a row of 4 bytes a pixel after another. With a cut, only the top-left
// cut.Width × cut.Height is decoded, cut one iMCU wider as the viewer cuts, and the rest of the
// picture is skipped.
inline void RawDecode(const std::vector<unsigned char>& data, std::vector<unsigned char>& out, RawCut cut = {}) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&cinfo);
  const bool whole = cut.Width <= 0;
  JDIMENSION rows = cinfo.output_height;
  if (!whole) {
    JDIMENSION x = 0;
    JDIMENSION width = static_cast<JDIMENSION>(cut.Width) +
                       static_cast<JDIMENSION>(cinfo.max_h_samp_factor * cinfo.min_DCT_scaled_size);
    jpeg_crop_scanline(&cinfo, &x, &width);
    rows = std::min(rows, static_cast<JDIMENSION>(cut.Height));
  }
  const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 4;
  out.resize(stride * rows);
  while (cinfo.output_scanline < rows) {
    JSAMPROW row = out.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  if (whole)
    jpeg_finish_decompress(&cinfo);
  else
    jpeg_abort_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
}

}  // namespace bench
