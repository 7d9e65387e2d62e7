/*
 * Paints a bitmap resource as a child control and passes a press on it to the parent as a button
 * click. The constructor loads either a whole bitmap or an image list, and EvPaint draws whichever
 * one it holds; if loading failed, just the background shows.
 */
#include "rtx/controls/BmpIcon.h"

#include "platform/Scoped.h"

DEFINE_RESPONSE_TABLE1(BmpIcon, RControl)
  EV_WM_PAINT,
  EV_WM_LBUTTONDOWN,
END_RESPONSE_TABLE;

BmpIcon::BmpIcon(TWindow* parent, int resourceId, int bitmapId, int imageWidth, TModule* module)
    : TWindow(parent, nullptr, module), RControl(parent, resourceId, module) {
  whole_ = imageWidth == 0;
  HINSTANCE instance = module ? module->GetHandle() : ::GetModuleHandleA(nullptr);
  if (whole_) {
    bitmap_.Reset(::LoadBitmapA(instance, MAKEINTRESOURCEA(bitmapId)));
  } else {
    images_.Reset(ImageList_LoadImageA(instance, MAKEINTRESOURCEA(bitmapId), imageWidth, 0, RGB(0xC0, 0xC0, 0xC0),
                                   IMAGE_BITMAP, LR_CREATEDIBSECTION));
  }
}

BmpIcon::~BmpIcon() = default;

void BmpIcon::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  if (whole_ && bitmap_) {
    BITMAP info{};
    ::GetObjectA(bitmap_.Get(), sizeof info, &info);
    const ScopedCreateDC memory(::CreateCompatibleDC(dc));
    // Declared after the memory DC and so destroyed before it, while that DC still exists.
    const ScopedSelectObject picked(memory.Get(), bitmap_.Get());
    ::BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory.Get(), 0, 0, SRCAND);
  } else if (images_) {
    ImageList_Draw(images_.Get(), 0, dc, 0, 0, ILD_TRANSPARENT);
  }
  ::EndPaint(HWindow, &ps);
}

void BmpIcon::EvLButtonDown(UINT, const POINT&) {
  // The command goes out on the press, without waiting for the release, and the call returns once
  // the parent has handled it.
  const int id = ::GetDlgCtrlID(HWindow);
  ::SendMessageA(::GetParent(HWindow), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)HWindow);
}

void RegisterBmpIconClass(HINSTANCE module) {
  WNDCLASSA wc{};
  // A second registration of the same name would fail, so a class already known to the module is
  // kept.
  if (::GetClassInfoA(module, "BmpIcon", &wc)) return;
  wc.lpfnWndProc = ClasslibInitWindowProc;
  wc.hInstance = module;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = "BmpIcon";
  ::RegisterClassA(&wc);
}
