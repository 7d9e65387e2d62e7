// libjpeg itself decoding JPEG bytes from memory into blue-green-red rows, as the library
// gives them with its default settings: the yardstick the JPEG plug-in's pictures and times
// are held against; and writing the photos tests hold them against.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

// libjpeg's header needs FILE and size_t first.
#include <jpeglib.h>

namespace libraryjpeg {

// A decompression of `bytes` made and its header read, with the library's own error handling.
inline void ReadHeader(jpeg_decompress_struct& cinfo, jpeg_error_mgr& err, const std::vector<unsigned char>& bytes) {
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
}

// Decodes `bytes` at 1/scaleDenominator of the picture's size into `rows` (grown when too
// small, else reused as it is), each row padded to a multiple of 4 bytes. Gives the
// picture's width and height.
inline void DecodeBgr(const std::vector<unsigned char>& bytes, int scaleDenominator,
                      std::vector<unsigned char>& rows, int& width, int& height) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  ReadHeader(cinfo, err, bytes);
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

// Decodes `bytes` at 1/scaleDenominator of the picture's size into unpadded rows as the
// library gives them: grey for a one-component picture, else blue-green-red.
inline std::vector<unsigned char> DecodeRows(const std::vector<unsigned char>& bytes, int scaleDenominator,
                                             int& width, int& height) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  ReadHeader(cinfo, err, bytes);
  cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
  cinfo.scale_num = 1;
  cinfo.scale_denom = unsigned(scaleDenominator);
  jpeg_start_decompress(&cinfo);
  width = int(cinfo.output_width);
  height = int(cinfo.output_height);
  const size_t rowBytes = size_t(width) * size_t(cinfo.output_components);
  std::vector<unsigned char> rows(rowBytes * size_t(height));
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &rows[rowBytes * cinfo.output_scanline];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return rows;
}

// How Encode writes: the first component's sampling (the others 1 x 1), the quality (with
// steps kept within 255 unless told otherwise), tables made for the picture, restart
// markers every so many MCUs or rows of blocks, progressive scans.
struct EncodeOptions {
  int h = 2, v = 2;
  int quality = 75;
  bool baselineSteps = true;
  bool optimise = false;
  unsigned restartMcus = 0;
  int restartRows = 0;
  bool progressive = false;
};

// Writes unpadded rows of grey (one component) or red-green-blue (three) as JPEG bytes.
inline std::vector<unsigned char> Encode(const unsigned char* pixels, int width, int height, int components,
                                         const EncodeOptions& o = EncodeOptions()) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, o.quality, o.baselineSteps ? TRUE : FALSE);
  cinfo.comp_info[0].h_samp_factor = o.h;
  cinfo.comp_info[0].v_samp_factor = o.v;
  cinfo.optimize_coding = o.optimise ? TRUE : FALSE;
  cinfo.restart_interval = o.restartMcus;
  cinfo.restart_in_rows = o.restartRows;
  if (o.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels + size_t(cinfo.next_scanline) * size_t(width) * size_t(components));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<unsigned char> bytes(out, out + size);
  std::free(out);
  return bytes;
}

}  // namespace libraryjpeg
