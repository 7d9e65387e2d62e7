// libjpeg itself decoding JPEG bytes from memory into blue-green-red rows, as the library
// gives them with its default settings: the yardstick the JPEG plug-in's pictures and times
// are held against.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

// libjpeg's header needs FILE and size_t first.
#include <jpeglib.h>

namespace libraryjpeg {

// Decodes `bytes` at 1/scaleDenominator of the picture's size into `rows` (grown when too
// small, else reused as it is), each row padded to a multiple of 4 bytes. Gives the
// picture's width and height.
inline void DecodeBgr(const std::vector<unsigned char>& bytes, int scaleDenominator,
                      std::vector<unsigned char>& rows, int& width, int& height) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGR;
  cinfo.scale_num = 1;
  cinfo.scale_denom = unsigned(scaleDenominator);
  jpeg_start_decompress(&cinfo);
  width = int(cinfo.output_width);
  height = int(cinfo.output_height);
  const size_t rowBytes = (size_t(width) * 3 + 3) & ~size_t(3);
  if (rows.size() < rowBytes * size_t(height)) rows.resize(rowBytes * size_t(height));
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW batch[16];
    const JDIMENSION wanted = std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline);
    for (JDIMENSION i = 0; i < wanted; ++i) batch[i] = &rows[rowBytes * (cinfo.output_scanline + i)];
    jpeg_read_scanlines(&cinfo, batch, wanted);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
}

}  // namespace libraryjpeg
