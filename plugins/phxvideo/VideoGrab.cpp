#include "VideoGrab.h"

#include <control.h>
#include <strmif.h>
#include <uuids.h>
#include <vfwmsgs.h>
// The video formats' records need the framework's types first.
#include <amvideo.h>
#include <dvdmedia.h>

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

// How long the graph may take to pause on the frame.
constexpr LONG kPauseWaitMs = 2000;

}  // namespace

bool FilterGraphAvailable() {
  ComPtr<IGraphBuilder> graph;
  return SUCCEEDED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                    graph.OutVoid()));
}

namespace {

// The size of the image the renderer holds, from the format its input pin is connected
// with: header, colour table or masks, and rows. 0 when no renderer of the graph has one.
long SizeFromConnectedFormat(IGraphBuilder* graph) {
  ComPtr<IEnumFilters> filters;
  if (FAILED(graph->EnumFilters(filters.Out()))) return 0;
  for (;;) {
    ComPtr<IBaseFilter> filter;
    if (filters->Next(1, filter.Out(), nullptr) != S_OK) return 0;
    ComPtr<IBasicVideo> video;
    if (FAILED(filter->QueryInterface(IID_IBasicVideo, video.OutVoid()))) continue;
    ComPtr<IEnumPins> pins;
    if (FAILED(filter->EnumPins(pins.Out()))) continue;
    for (;;) {
      ComPtr<IPin> pin;
      if (pins->Next(1, pin.Out(), nullptr) != S_OK) break;
      PIN_DIRECTION direction;
      if (FAILED(pin->QueryDirection(&direction)) || direction != PINDIR_INPUT) continue;
      AM_MEDIA_TYPE type = {};
      if (FAILED(pin->ConnectionMediaType(&type))) continue;
      const BITMAPINFOHEADER* h = nullptr;
      if (type.formattype == FORMAT_VideoInfo && type.cbFormat >= sizeof(VIDEOINFOHEADER))
        h = &reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
      else if (type.formattype == FORMAT_VideoInfo2 && type.cbFormat >= sizeof(VIDEOINFOHEADER2))
        h = &reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat)->bmiHeader;
      uint64_t bytes = 0;
      if (h && h->biWidth > 0 && h->biHeight != 0 && h->biHeight != INT32_MIN) {
        const uint64_t height = (uint64_t)(h->biHeight < 0 ? -(int64_t)h->biHeight : h->biHeight);
        bytes = sizeof(BITMAPINFOHEADER) + xtd::TableBytes(*h) + (uint64_t)xtd::FrameStride(h->biWidth, h->biBitCount) * height;
      }
      CoTaskMemFree(type.pbFormat);
      if (type.pUnk) type.pUnk->Release();
      if (bytes > 0 && bytes <= kLargestImage) return (long)bytes;
    }
  }
}

// Puts the platform's GDI video renderer into the graph before the file is rendered, so that
// the graph builder connects the video to it in a form it draws with GDI (RGB), hidden:
// other renderers may take the frames in a YUV form that no device-independent bitmap
// holds. A renderer left unconnected (a file without video) is taken out again afterwards
// by `DropUnconnected`.
HRESULT AddGdiRenderer(IGraphBuilder* graph, ComPtr<IBaseFilter>& renderer) {
  HRESULT hr = CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, renderer.OutVoid());
  if (FAILED(hr)) return hr;
  return graph->AddFilter(renderer.Get(), L"Video Renderer");
}

void DropUnconnected(IGraphBuilder* graph, IBaseFilter* renderer) {
  ComPtr<IEnumPins> pins;
  if (FAILED(renderer->EnumPins(pins.Out()))) return;
  ComPtr<IPin> pin, peer;
  if (pins->Next(1, pin.Out(), nullptr) != S_OK) return;
  if (pin->ConnectedTo(peer.Out()) == VFW_E_NOT_CONNECTED) graph->RemoveFilter(renderer);
}

// Pauses the graph and waits until it is paused: the renderer then holds the frame at the
// position set, without the graph running on.
HRESULT PauseAndWait(IGraphBuilder* graph) {
  ComPtr<IMediaControl> control;
  HRESULT hr = graph->QueryInterface(IID_IMediaControl, control.OutVoid());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = control->Pause())) return hr;
  OAFilterState state = State_Stopped;
  hr = control->GetState(kPauseWaitMs, &state);
  if (FAILED(hr)) return hr;
  return hr == S_OK && state == State_Paused ? S_OK : VFW_E_TIMEOUT;
}

// Asks the renderer for its image. The renderer is asked for the size first; a renderer
// that answers that question with E_POINTER instead (as Wine's does) gets a buffer of the
// size its connected format gives. A renderer that holds an image only while paused
// (VFW_E_NOT_PAUSED) gets the graph paused, and the question again. S_FALSE: the answer
// was no image (a size that no bitmap has).
HRESULT CurrentImage(IGraphBuilder* graph, IBasicVideo* video, std::vector<uint8_t>& image) {
  long size = 0;
  HRESULT hr = video->GetCurrentImage(&size, nullptr);
  if (hr == E_POINTER) {
    size = SizeFromConnectedFormat(graph);
    if (size == 0) return hr;
  } else if (FAILED(hr)) {
    return hr;
  }
  if (size < (long)sizeof(BITMAPINFOHEADER) || (uint64_t)size > kLargestImage) return S_FALSE;
  image.assign((size_t)size, 0);
  hr = video->GetCurrentImage(&size, reinterpret_cast<long*>(image.data()));
  if (hr == VFW_E_NOT_PAUSED) {
    if (FAILED(hr = PauseAndWait(graph))) return hr;
    size = (long)image.size();
    hr = video->GetCurrentImage(&size, reinterpret_cast<long*>(image.data()));
  }
  if (hr == S_OK && ((size_t)size < sizeof(BITMAPINFOHEADER) || (size_t)size > image.size())) return S_FALSE;
  if (hr == S_OK) image.resize((size_t)size);
  return hr;
}

}  // namespace

bool GrabImage(const char* path, std::vector<uint8_t>& image, HRESULT& failure) {
  failure = S_OK;
  if (!path) return false;
  wchar_t wide[MAX_PATH + 1] = {};
  if (!MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH)) return false;

  auto media = [&](HRESULT result) {
    failure = result;
    return false;
  };
  ComPtr<IGraphBuilder> graph;
  HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.OutVoid());
  if (FAILED(hr)) return media(hr);
  ComPtr<IBaseFilter> renderer;
  if (FAILED(hr = AddGdiRenderer(graph.Get(), renderer))) return media(hr);
  if (FAILED(hr = graph->RenderFile(wide, nullptr))) return media(hr);
  DropUnconnected(graph.Get(), renderer.Get());
  {
    ComPtr<IVideoWindow> window;
    if (SUCCEEDED(graph->QueryInterface(IID_IVideoWindow, window.OutVoid()))) window->put_AutoShow(0);
  }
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
  hr = CurrentImage(graph.Get(), video.Get(), image);
  if (FAILED(hr)) return media(hr);
  ComPtr<IMediaControl> control;
  if (SUCCEEDED(graph->QueryInterface(IID_IMediaControl, control.OutVoid()))) control->Stop();
  return hr == S_OK;
}

bool CheckImage(GrabbedFrame& frame) {
  if (frame.image.size() < sizeof(BITMAPINFOHEADER)) return false;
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
  return true;
}

}  // namespace phxvideo

