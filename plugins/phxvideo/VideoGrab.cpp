#include "VideoGrab.h"

#include <control.h>
#include <strmif.h>
#include <uuids.h>

#include <cstring>

namespace phxvideo {

namespace {

// A COM interface pointer released at the end of its scope.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (p_) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T* operator->() const { return p_; }
  T** Out() { return &p_; }
  void** OutVoid() { return reinterpret_cast<void**>(&p_); }
  T* Get() const { return p_; }

 private:
  T* p_ = nullptr;
};

constexpr uint16_t kMediaError = 0xF000;

}  // namespace

bool FilterGraphAvailable() {
  ComPtr<IGraphBuilder> graph;
  return SUCCEEDED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                    graph.OutVoid()));
}

CommandCom::CommandCom(DWORD homeThread) {
  if (homeThread != 0 && homeThread == GetCurrentThreadId()) return;
  initialised_ = SUCCEEDED(CoInitialize(nullptr));
}

CommandCom::~CommandCom() {
  if (initialised_) CoUninitialize();
}

bool GrabFrame(const char* path, GrabbedFrame& frame, xtd::XtdError& error, HRESULT& failure) {
  error = xtd::kErrRead;
  if (!path) return false;
  wchar_t wide[MAX_PATH + 1] = {};
  if (!MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH)) return false;

  auto media = [&](HRESULT result) {
    failure = result;
    error = (xtd::XtdError)kMediaError;
    return false;
  };
  ComPtr<IGraphBuilder> graph;
  HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.OutVoid());
  if (FAILED(hr)) return media(hr);
  if (FAILED(hr = graph->RenderFile(wide, nullptr))) return media(hr);
  ComPtr<IFilterGraph> filters;
  if (FAILED(hr = graph->QueryInterface(IID_IFilterGraph, filters.OutVoid()))) return media(hr);
  ComPtr<IMediaPosition> position;
  if (FAILED(hr = filters->QueryInterface(IID_IMediaPosition, position.OutVoid()))) return media(hr);
  REFTIME duration = 0;
  if (FAILED(hr = position->get_Duration(&duration))) return media(hr);
  if (FAILED(hr = position->put_CurrentPosition(duration < kGrabPosition ? duration : kGrabPosition)))
    return media(hr);
  ComPtr<IBasicVideo> video;
  if (FAILED(hr = graph->QueryInterface(IID_IBasicVideo, video.OutVoid()))) return media(hr);
  long size = 0;
  if (FAILED(hr = video->GetCurrentImage(&size, nullptr))) return media(hr);
  if (size < (long)sizeof(BITMAPINFOHEADER) || size > (1L << 30)) return false;
  frame.image.assign((size_t)size, 0);
  if (FAILED(hr = video->GetCurrentImage(&size, reinterpret_cast<long*>(frame.image.data())))) return media(hr);
  if ((size_t)size < sizeof(BITMAPINFOHEADER) || (size_t)size > frame.image.size()) return false;
  frame.image.resize((size_t)size);

  // The image must hold what its header says before its colours and rows are read.
  BITMAPINFOHEADER h;
  std::memcpy(&h, frame.image.data(), sizeof h);
  if (h.biSize != sizeof h || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
  const uint32_t table = xtd::TableBytes(h);
  const uint64_t height = (uint64_t)(h.biHeight < 0 ? -(int64_t)h.biHeight : h.biHeight);
  const uint64_t rows = (uint64_t)xtd::FrameStride(h.biWidth, h.biBitCount) * height;
  if (sizeof h + table + rows > frame.image.size()) return false;
  std::memset(&frame.format, 0, sizeof frame.format);
  frame.format.header = h;
  std::memcpy(frame.format.colours, frame.image.data() + sizeof h, table);
  if (h.biCompression != BI_BITFIELDS) frame.format.header.biClrUsed = table / 4;
  frame.pixelOffset = sizeof h + table;
  error = xtd::kErrCancelled;
  return true;
}

}  // namespace phxvideo
