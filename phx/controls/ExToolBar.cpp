#include "phx/controls/ExToolBar.h"

ExToolBar::ExToolBar(TWindow* parent, int id, const TBBUTTON* buttons, int buttonCount,
                     int bitmapId, int pictureCount, int pictureWidth, int pictureHeight,
                     TModule* module)
    : TControl(parent, id, nullptr, 0, 0, 0, 0, module),
      buttons_(buttons),
      buttonCount_(buttonCount),
      bitmapId_(bitmapId),
      pictureCount_(pictureCount),
      pictureWidth_(pictureWidth),
      pictureHeight_(pictureHeight) {
  Attr.Style = kStyle;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
}

ExToolBar::~ExToolBar() = default;

bool ExToolBar::PerformCreate(INT_PTR) {
  HWND parent = Parent ? Parent->GetHandle() : nullptr;
  HWND h = CreateToolbarEx(parent, Attr.Style, (UINT)Attr.Id, pictureCount_, *GetModule(),
                           (UINT_PTR)bitmapId_, buttons_, buttonCount_, 0, 0, pictureWidth_,
                           pictureHeight_, sizeof(TBBUTTON));
  if (h) HWindow = h;
  return h != nullptr;
}

// The control may drop the flat style while it is made.
void ExToolBar::SetupWindow() {
  TControl::SetupWindow();
  SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  if (Attr.Style & TBSTYLE_FLAT) SetStyle(GetStyle() | TBSTYLE_FLAT);
}

bool ExToolBar::CreateToolTips(const char* const* texts) {
  if (!texts || !GetHandle()) return false;
  HWND tips = ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, GetHandle(), nullptr,
                                *GetModule(), nullptr);
  if (!tips) return false;
  for (int i = 0; i < buttonCount_; ++i) {
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    info.uFlags = TTF_SUBCLASS;
    info.hwnd = GetHandle();
    info.uId = (UINT_PTR)buttons_[i].idCommand;
    SendMessage(TB_GETITEMRECT, i, (LPARAM)&info.rect);
    info.hinst = *GetModule();
    info.lpszText = const_cast<char*>(texts[i]);
    ::SendMessageA(tips, TTM_ADDTOOLA, 0, (LPARAM)&info);
  }
  SendMessage(TB_SETTOOLTIPS, (WPARAM)tips);
  return true;
}

LRESULT ExToolBar::SetImageList(int bitmapId, int pictureWidth, COLORREF mask) {
  imageList_.Reset(ImageList_LoadImageA(*GetModule(), MAKEINTRESOURCEA(bitmapId), pictureWidth, 0, mask,
                                        IMAGE_BITMAP, 0));
  if (!imageList_) return 0;
  return SendMessage(TB_SETIMAGELIST, 0, (LPARAM)imageList_.Get());
}

bool ExToolBar::IdleAction(long idleCount) {
  if (idleCount == 0 && Parent && Parent->GetHandle()) {
    for (int i = 0; i < buttonCount_; ++i) {
      CommandEnabler enabler((UINT)buttons_[i].idCommand, Parent->GetHandle(), *this);
      Parent->HandleMessage(WM_COMMAND_ENABLE, 0, (LPARAM)&enabler);
    }
  }
  return TControl::IdleAction(idleCount);
}
