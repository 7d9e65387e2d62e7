#include "JpegBands.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>

namespace {

// Below this many pixels a picture decodes in about the time the helpers take to start.
constexpr uint64_t kLeastBandPixels = 4000000;

// What skipping a row costs a helper against decoding it (the share of entropy decoding
// in a photo's decode). A band starting lower down is shorter by what its helper spends
// on the way to it, so that the threads end together.
constexpr double kSkipShare = 0.65;

std::atomic<int32_t> gDecodesInFlight{0};
std::atomic<int32_t> gLastDecodeThreads{0};
std::atomic<int32_t> gMostThreads{0};  // 0: as many as the machine and the picture allow

int Processors() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return int(info.dwNumberOfProcessors);
}

// A helper's decode fails at its first warning as at an error: its band is then not
// trusted, and the calling thread decodes the rows itself, with the one decode's messages.
struct BandError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

[[noreturn]] void BandFails(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<BandError*>(cinfo->err)->jump, 1);
}

void BandMessage(j_common_ptr cinfo, int level) {
  if (level < 0) BandFails(cinfo);
}

}  // namespace

DecodeInFlight::DecodeInFlight() { gDecodesInFlight.fetch_add(1); }
DecodeInFlight::~DecodeInFlight() { gDecodesInFlight.fetch_sub(1); }

extern "C" int32_t JpegDecodeThreads() { return gLastDecodeThreads.load(); }
extern "C" void JpegSetDecodeThreads(int32_t most) { gMostThreads.store(std::max<int32_t>(0, most)); }
void SetLastDecodeThreads(int32_t threads) { gLastDecodeThreads.store(threads); }

JpegBands::~JpegBands() { Wait(); }

JDIMENSION JpegBands::Start(const jpeg_decompress_struct& cinfo, const JOCTET* data, size_t size,
                            uint8_t* pixels, size_t rowBytes) {
  const JDIMENSION height = cinfo.output_height;
  const int32_t most = gMostThreads.load();
  const int threads = std::min(most ? int(most) : kMostThreads, std::min(kMostThreads, Processors()));
  if (threads < 2 || !data || !size || gDecodesInFlight.load() > 1 || cinfo.scale_num != cinfo.scale_denom ||
      jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&cinfo)) || cinfo.buffered_image ||
      cinfo.quantize_colors || uint64_t(cinfo.output_width) * height < kLeastBandPixels)
    return height;
  data_ = data;
  size_ = size;
  colours_ = cinfo.out_color_space;
  width_ = cinfo.output_width;
  height_ = height;
  components_ = cinfo.output_components;
  pixels_ = pixels;
  rowBytes_ = rowBytes;
  // Band i starts at a(i) and its thread's work is kSkipShare * a(i) + its rows: equal for
  // every band when a(i + 1) = t + (1 - kSkipShare) * a(i), a(threads) being the height.
  double sum = 0, weight = 1;
  for (int i = 0; i < threads; ++i, weight *= 1 - kSkipShare) sum += weight;
  const double t = height / sum;
  // Bands start on a row of blocks of the picture's tallest sampling.
  const JDIMENSION unit = JDIMENSION(cinfo.max_v_samp_factor * DCTSIZE);
  JDIMENSION starts[kMostThreads + 1] = {0};
  double at = 0;
  for (int i = 1; i < threads; ++i) {
    at = t + (1 - kSkipShare) * at;
    starts[i] = std::max(starts[i - 1] + unit, JDIMENSION(at) / unit * unit);
  }
  starts[threads] = height;
  if (starts[threads - 1] >= height) return height;
  for (int i = 1; i < threads; ++i) {
    Band& band = bands_[helpers_];
    band = Band{this, starts[i], starts[i + 1], i == threads - 1, false};
    HANDLE h = CreateThread(nullptr, 0, &JpegBands::Main, &band, 0, nullptr);
    if (!h) break;
    threads_[helpers_++] = h;
  }
  if (helpers_ == 0) return height;
  // Without a helper for the lower bands the calling thread decodes them.
  return starts[1];
}

bool JpegBands::Wait() {
  bool sound = true;
  for (int i = 0; i < helpers_; ++i) {
    if (threads_[i]) {
      WaitForSingleObject(threads_[i], INFINITE);
      CloseHandle(threads_[i]);
      threads_[i] = nullptr;
    }
    sound = sound && bands_[i].sound;
  }
  // A band no helper took (a thread that could not start) leaves rows undecoded.
  return sound && helpers_ > 0 && bands_[helpers_ - 1].last;
}

DWORD WINAPI JpegBands::Main(void* param) {
  Band& band = *static_cast<Band*>(param);
  band.sound = band.owner->DecodeBand(band);
  return 0;
}

bool JpegBands::DecodeBand(Band& band) {
  jpeg_decompress_struct cinfo;
  BandError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = BandFails;
  err.pub.emit_message = BandMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data_, static_cast<unsigned long>(size_));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = colours_;
  jpeg_start_decompress(&cinfo);
  bool same = cinfo.output_width == width_ && cinfo.output_height == height_ &&
              cinfo.output_components == components_;
  if (same) {
    while (cinfo.output_scanline < band.first)
      if (jpeg_skip_scanlines(&cinfo, band.first - cinfo.output_scanline) == 0) break;
    same = cinfo.output_scanline == band.first;
  }
  constexpr int kRowsPerRead = 16;
  JSAMPROW rows[kRowsPerRead];
  while (same && cinfo.output_scanline < band.end) {
    const JDIMENSION first = cinfo.output_scanline;
    const JDIMENSION wanted = std::min<JDIMENSION>(kRowsPerRead, band.end - first);
    for (JDIMENSION i = 0; i < wanted; ++i) rows[i] = pixels_ + size_t(first + i) * rowBytes_;
    if (jpeg_read_scanlines(&cinfo, rows, wanted) == 0) same = false;
  }
  // The last band reads to the end marker, as the one decode does.
  if (same && band.last) jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return same;
}
