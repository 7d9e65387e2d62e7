#include "platform/classlib/TCommCtrl.h"

#include "platform/classlib/TXOwl.h"

void EnsureCommonControls(DWORD classes) {
  INITCOMMONCONTROLSEX icc = {sizeof icc, classes};
  if (!::InitCommonControlsEx(&icc)) throw TXCommCtrl();
}

// ---- TTooltip ------------------------------------------------------------------------

TTooltip::TTooltip(TWindow* parent, bool alwaysTip, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, 0, nullptr, 0, 0, 0, 0, module) {
  EnsureCommonControls(ICC_WIN95_CLASSES);
  Attr.Style = WS_POPUP | TTS_NOPREFIX | (alwaysTip ? TTS_ALWAYSTIP : 0);
  Attr.X = Attr.Y = Attr.W = Attr.H = CW_USEDEFAULT;
  DisableAutoCreate();
}

bool TTooltip::PerformCreate(INT_PTR) {
  HWND owner = Parent ? Parent->HWindow : nullptr;
  HWindow = ::CreateWindowExA(WS_EX_TOPMOST, GetClassName(), nullptr, Attr.Style, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                              *GetModule(), nullptr);
  return HWindow != nullptr;
}

bool TTooltip::AddTool(HWND owner, UINT id, const TRect& rect, const char* text) {
  TTTOOLINFOA ti = {};
  ti.cbSize = TTTOOLINFOA_V1_SIZE;
  ti.uFlags = TTF_SUBCLASS;
  ti.hwnd = owner;
  ti.uId = id;
  ti.rect = rect;
  ti.lpszText = const_cast<char*>(text);
  return SendMessage(TTM_ADDTOOLA, 0, (LPARAM)&ti) != 0;
}

bool TTooltip::AddTool(HWND owner, HWND tool, const char* text) {
  TTTOOLINFOA ti = {};
  ti.cbSize = TTTOOLINFOA_V1_SIZE;
  ti.uFlags = TTF_SUBCLASS | TTF_IDISHWND;
  ti.hwnd = owner;
  ti.uId = (UINT_PTR)tool;
  ti.lpszText = const_cast<char*>(text);
  return SendMessage(TTM_ADDTOOLA, 0, (LPARAM)&ti) != 0;
}

void TTooltip::DelTool(HWND owner, UINT id) {
  TTTOOLINFOA ti = {};
  ti.cbSize = TTTOOLINFOA_V1_SIZE;
  ti.hwnd = owner;
  ti.uId = id;
  SendMessage(TTM_DELTOOLA, 0, (LPARAM)&ti);
}
