#include "phx/core/base/PhxLogo.h"

#include <memory>
#include <string>

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxFileHead.h"
#include "albumbase/PhxPath.h"
#include "platform/Scoped.h"

namespace {

constexpr const char* kClassName = "PhxLogoWindow";
constexpr ULONGLONG kMinimumShown = 17600000;  // 1.76 s in 100-ns units

bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
  ScopedHandle file(
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return false;
  DWORD size = GetFileSize(file.Get(), nullptr), got = 0;
  if (size == INVALID_FILE_SIZE || size >= (64u << 20)) return false;
  out.resize(size);
  return size == 0 || (::ReadFile(file.Get(), out.data(), size, &got, nullptr) && got == size);
}

const BITMAPFILEHEADER* FileHeader(const std::vector<unsigned char>& f) {
  return reinterpret_cast<const BITMAPFILEHEADER*>(f.data());
}
const BITMAPINFO* Info(const std::vector<unsigned char>& f) {
  return reinterpret_cast<const BITMAPINFO*>(f.data() + sizeof(BITMAPFILEHEADER));
}

// A bitmap file whose headers, colour table and pixels all lie inside the file, so that
// drawing it never reads past the bytes read: a damaged picture means no splash.
bool IsUsableBitmap(const std::vector<unsigned char>& f) {
  if (f.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) return false;
  const BITMAPFILEHEADER* fh = FileHeader(f);
  const BITMAPINFOHEADER& ih = Info(f)->bmiHeader;
  if (fh->bfType != 0x4D42 || ih.biSize < sizeof(BITMAPINFOHEADER) || ih.biWidth <= 0 ||
      ih.biHeight == 0)
    return false;
  uint64_t width = (uint64_t)ih.biWidth;
  uint64_t height = ih.biHeight < 0 ? (uint64_t)-(int64_t)ih.biHeight : (uint64_t)ih.biHeight;
  uint64_t colours = ih.biClrUsed;
  switch (ih.biBitCount) {
    case 1: case 4: case 8:
      if (colours == 0) colours = 1ull << ih.biBitCount;
      break;
    case 16: case 24: case 32:
      break;
    default:
      return false;
  }
  uint64_t masks = ih.biCompression == BI_BITFIELDS && ih.biSize == sizeof(BITMAPINFOHEADER) ? 12 : 0;
  uint64_t tableEnd = sizeof(BITMAPFILEHEADER) + (uint64_t)ih.biSize + masks + colours * 4;
  if (tableEnd > fh->bfOffBits) return false;
  uint64_t pixels;
  switch (ih.biCompression) {
    case BI_RGB:
    case BI_BITFIELDS:
      pixels = (width * ih.biBitCount + 31) / 32 * 4 * height;
      break;
    case BI_RLE8:
    case BI_RLE4:
      pixels = ih.biSizeImage;  // the run-length data the drawing may read
      if (pixels == 0) return false;
      break;
    default:
      return false;
  }
  return (uint64_t)fh->bfOffBits + pixels <= f.size();
}

}  // namespace

bool PhxLogoWindow::Create(HWND owner) {
  PathParts program = SplitPath(GetProgramFilePath().c_str());
  std::string picture = program.drive + program.folder + program.name + ".TBL";
  if (!ReadFile(picture, file_) || !IsUsableBitmap(file_)) return false;
  const BITMAPINFOHEADER& ih = Info(file_)->bmiHeader;
  int width = ih.biWidth, height = ih.biHeight < 0 ? -ih.biHeight : ih.biHeight;

  WNDCLASSA wc = {};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  RegisterClassA(&wc);  // a second registration fails harmlessly
  int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  window_ = CreateWindowExA(WS_EX_TOPMOST, kClassName, "", WS_POPUP | WS_VISIBLE, x, y, width,
                            height, owner, nullptr, wc.hInstance, this);
  if (!window_) return false;
  // Painted now: the start-up that follows runs before any message is pumped.
  UpdateWindow(window_);
  shownAt_ = LocalFileTimeNow();
  {
    ScopedGetDC dc(window_);
    palette_ = (GetDeviceCaps(dc.Get(), RASTERCAPS) & RC_PALETTE) || GetDeviceCaps(dc.Get(), BITSPIXEL) <= 8;
  }
  if (!palette_) SetTimer(window_, kTimerId, kShowMs, nullptr);
  SetTimer(window_, kStayOnTopTimerId, kStayOnTopMs, nullptr);
  return true;
}

// The windows shown while the splash lives (the main window, the start-up guide) may come
// up over it on the display although it is topmost: the display raises a window only when
// it is placed at the top from elsewhere, and a window shown, activated or focused later is
// raised over it. So the splash is placed at the top again, from below, at the end of the
// start-up and then at short intervals until it goes.
void PhxLogoWindow::StayOnTop(HWND w) {
  SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
  SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void PhxLogoWindow::Destroy() {
  if (window_) DestroyWindow(window_);
}

bool PhxLogoWindow::MayClose() const {
  FILETIME now = LocalFileTimeNow();
  return palette_ && (now.dwHighDateTime != shownAt_.dwHighDateTime ||
                      FileTimeValue(now) - FileTimeValue(shownAt_) > kMinimumShown - 1);
}

LRESULT CALLBACK PhxLogoWindow::Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<PhxLogoWindow*>(GetWindowLongPtrA(w, GWLP_USERDATA));
  switch (m) {
    case WM_NCCREATE:
      SetWindowLongPtrA(w, GWLP_USERDATA,
                        (LONG_PTR)reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
      break;
    case WM_ERASEBKGND:
      if (self) {
        const BITMAPINFO* info = Info(self->file_);
        const BITMAPINFOHEADER& ih = info->bmiHeader;
        int height = ih.biHeight < 0 ? -ih.biHeight : ih.biHeight;
        SetDIBitsToDevice((HDC)wp, 0, 0, ih.biWidth, height, 0, 0, 0, height,
                          self->file_.data() + FileHeader(self->file_)->bfOffBits, info,
                          DIB_RGB_COLORS);
      }
      return 1;
    case WM_TIMER:
      if (self && wp == kTimerId && !self->palette_) DestroyWindow(w);
      if (wp == kStayOnTopTimerId) StayOnTop(w);
      return 0;
    case WM_CLOSE:
      if (self && self->MayClose()) DestroyWindow(w);
      return 0;
    case WM_NCDESTROY:
      if (self) {
        self->window_ = nullptr;
        SetWindowLongPtrA(w, GWLP_USERDATA, 0);
        if (self->ownedByWindow_) delete self;
      }
      break;
  }
  return DefWindowProcA(w, m, wp, lp);
}

PhxLogo::PhxLogo(bool show) {
  if (!show) return;
  auto window = std::make_unique<PhxLogoWindow>();
  if (window->Create(GetMainWindowHandle())) window_ = window.release();
}

PhxLogo::~PhxLogo() {
  if (!window_) return;
  // On a palette display the splash ends with the start-up; otherwise its timer ends it.
  if (window_->UsesPalette()) window_->Destroy();
  else if (window_->Handle()) PhxLogoWindow::StayOnTop(window_->Handle());
  if (window_->Handle()) window_->ownedByWindow_ = 1;  // its timer ends it and the object
  else delete window_;
}
