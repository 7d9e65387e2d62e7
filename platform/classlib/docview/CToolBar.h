// CToolBar: a frame's or panel's bar on the common tool-bar control. Besides the control's
// buttons it keeps windows lying over separators (a separator's width is the window's
// room; the windows follow their separators when the bar changes size), tool tips from a
// list of texts, an image list of its own, and, when asked, colours of its own: the bar's
// background (also behind the windows over separators that are static texts) and the
// buttons' highlight and shadow, kept when the system colours change.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "platform/Scoped.h"
#include "platform/classlib/docview/CToolBarCtrl.h"

#define AFX_IDW_TOOLBAR 0xE800

class CToolBar : public CToolBarCtrl {
 public:
  static constexpr DWORD kDefaultStyle = WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_TOP;
  CToolBar(TWindow* parent, int id = AFX_IDW_TOOLBAR, DWORD style = kDefaultStyle, TModule* module = nullptr);

  // The rectangle of the button or separator at an index, in the bar's client coordinates.
  bool GetItemRect(int index, RECT& rect) const;
  // Gives the separator at an index a new width; false for no separator there.
  bool SetSeparatorWidth(int index, int width);
  // Lays a window over the separator at an index (the window becomes the bar's child and
  // takes the separator's rectangle, now `width` wide); false for no separator there.
  bool SetSeparatorWindow(int index, HWND window, int width);
  // Moves every window over a separator to its separator again.
  void PlaceSeparatorWindows();

  // One text per button, separators included; not copied. False without texts or when the
  // tool-tip window cannot be made (the bar then works without tips).
  bool CreateToolTips(const char* const* texts, int count);
  // Replaces the bar's image list by one loaded from a bitmap of the module; the control's
  // answer, or 0 when loading failed.
  LRESULT SetImageList(int bitmapId, int pictureWidth, COLORREF mask);

  // Colours of the bar's own, from now on; the background brush lives with the bar.
  void SetColours(COLORREF background, COLORREF highlight, COLORREF shadow);
  bool HasOwnColours() const { return static_cast<bool>(brush_); }
  HBRUSH BackgroundBrush() const { return brush_.Get(); }

 protected:
  bool EvEraseBkgnd(HDC dc);
  HBRUSH EvCtlColor(HDC dc, HWND ctl, UINT ctlType);
  void EvSize(UINT sizeType, const TSize& size);
  LRESULT EvCustomDraw(NMHDR& info);

 private:
  struct SeparatorWindow {
    int index;
    HWND window;
  };
  std::vector<SeparatorWindow> separatorWindows_;
  ScopedImageList imageList_;
  ScopedGdiObject<HBRUSH> brush_;
  COLORREF background_ = 0, highlight_ = 0, shadow_ = 0;

  DECLARE_RESPONSE_TABLE(CToolBar);
};
