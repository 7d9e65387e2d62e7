// PhxFreeFormText: an owner-drawn static text drawn by the platform's extended text drawing
// with the control's own format flags (DT_ values) and tab length, on the 3-D face colour.
// PhxPathNameText is one that shows a folder path shortened in the middle (path ellipsis,
// no prefix processing).
#pragma once
#include "platform/classlib/TControl.h"

class PhxFreeFormText : public TStatic {
 public:
  PhxFreeFormText(TWindow* parent, int resourceId, UINT format = 0, int tabLength = 0,
                  TModule* module = nullptr);

  void SetupWindow() override;
  void ODADrawEntire(DRAWITEMSTRUCT& dis) override;
  void ODAFocus(DRAWITEMSTRUCT& dis) override { ODADrawEntire(dis); }
  void ODASelect(DRAWITEMSTRUCT& dis) override { ODADrawEntire(dis); }

  UINT Format() const { return format_; }
  void SetFormat(UINT format) { format_ = format; }

 private:
  UINT format_;
  int tabLength_;
};

class PhxPathNameText : public PhxFreeFormText {
 public:
  static constexpr UINT kPathFormat = DT_PATH_ELLIPSIS | DT_NOPREFIX;  // 0x4800
  PhxPathNameText(TWindow* parent, int resourceId, TModule* module = nullptr)
      : PhxFreeFormText(parent, resourceId, kPathFormat, 0, module) {}
};
