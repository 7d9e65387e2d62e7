// ExToolBar: a thin wrapper of the platform's common tool-bar control for the built-in
// picture viewers: made from a button table (not copied: it must outlive the bar), with
// tool tips, an optional image list of its own, and the buttons' enabled and checked states
// kept in step at idle time with the command-enabling handlers of its parent. Drawing, hot
// tracking and clicks are the common control's; clicks reach the parent as WM_COMMAND.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <cstddef>

#include "platform/Scoped.h"
#include "platform/classlib/TControl.h"
#include "platform/classlib/docview/CToolBarCtrl.h"

// The common control reads the button table with the record size it is given: 20 bytes on
// 32-bit Windows, where the table layout is fixed.
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(TBBUTTON) == 20, "a tool-bar button record is 20 bytes");
static_assert(offsetof(TOOLINFOA, lpszText) + sizeof(char*) == 40,
              "the first tool-tip record is 40 bytes");
#endif

class ExToolBar : public TControl {
 public:
  static constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                  TBSTYLE_FLAT | CCS_NODIVIDER | CCS_NOPARENTALIGN |
                                  CCS_NORESIZE | CCS_TOP;  // 0x5600084D

  ExToolBar(TWindow* parent, int id, const TBBUTTON* buttons, int buttonCount, int bitmapId,
            int pictureCount, int pictureWidth = 0, int pictureHeight = 0,
            TModule* module = nullptr);
  ~ExToolBar() override;

  const char* GetClassName() override { return TOOLBARCLASSNAMEA; }
  bool PerformCreate(INT_PTR menuOrId) override;
  void SetupWindow() override;
  bool IdleAction(long idleCount) override;

  // One text per button, separators included; not copied. False without texts or when the
  // tool-tip window cannot be made (the bar then works without tips).
  bool CreateToolTips(const char* const* texts);
  // Replaces the bar's image list by one loaded from a bitmap of the module; the control's
  // answer, or 0 when loading failed.
  LRESULT SetImageList(int bitmapId, int pictureWidth, COLORREF mask);

  // The enabler of one of the bar's buttons: the class library's button enabler.
  class CommandEnabler : public CToolBarButtonUI {
   public:
    CommandEnabler(UINT id, HWND receiver, ExToolBar& bar) : CToolBarButtonUI(id, receiver, bar.GetHandle()) {}
  };

 private:
  ScopedImageList imageList_;
  const TBBUTTON* buttons_;
  int buttonCount_;
  int bitmapId_;
  int pictureCount_;
  int pictureWidth_, pictureHeight_;
};
