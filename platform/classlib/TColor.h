// A colour as the class library passes it around: a COLORREF with two special values,
// None (leave the background alone: the window is not erased) and Transparent (the
// background shows through), which are never handed to GDI as colours.
#pragma once
#include <windows.h>

class TColor {
 public:
  TColor() : value_(0) {}
  TColor(COLORREF c) : value_(c) {}
  TColor(int r, int g, int b) : value_(RGB(r, g, b)) {}

  // A system colour is kept by its index and read when used, so it follows changes of the
  // user's colour scheme.
  static TColor Sys(int index) { TColor c; c.value_ = kSysFlag | (COLORREF)index; return c; }
  bool IsSysColor() const { return (value_ & 0xFF000000) == kSysFlag; }
  bool IsNone() const { return value_ == kNone; }
  bool IsTransparent() const { return value_ == kTransparent; }
  BYTE Red() const { return GetRValue(GetValue()); }
  BYTE Green() const { return GetGValue(GetValue()); }
  BYTE Blue() const { return GetBValue(GetValue()); }
  COLORREF GetValue() const {
    return IsSysColor() ? ::GetSysColor((int)(value_ & 0xFF)) : value_;
  }
  operator COLORREF() const { return GetValue(); }
  bool operator==(const TColor& o) const { return value_ == o.value_; }
  bool operator!=(const TColor& o) const { return value_ != o.value_; }

  static const COLORREF kSysFlag = 0x80000000;
  static const COLORREF kNone = 0xFF000001;
  static const COLORREF kTransparent = 0xFF000002;
  static const COLORREF kDefault = 0xFF000003;  // a window's class background
  static const TColor None;
  static const TColor Transparent;
  static const TColor Black, White, LtGray, Gray, LtRed, LtGreen, LtBlue, LtYellow;
  static const TColor Sys3dFace, Sys3dShadow, Sys3dHilight, SysWindow, SysWindowText,
      SysBtnText, SysGrayText, SysHighlight, SysHighlightText, SysWindowFrame,
      SysAppWorkspace;

 private:
  COLORREF value_;
};
