// ExToolBar: the class library's tool bar for the built-in picture viewers, made at once
// from a button table (not copied: it must outlive the bar) and a bitmap of pictures, with
// the buttons' enabled and checked states kept in step at idle time with the
// command-enabling handlers of its parent. Tips and an image list of its own are the
// library bar's.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <cstddef>

#include "platform/classlib/docview/CToolBar.h"

// The common control reads the button table with the record size it is given: 20 bytes on
// 32-bit Windows, where the table layout is fixed.
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(TBBUTTON) == 20, "a tool-bar button record is 20 bytes");
static_assert(offsetof(TOOLINFOA, lpszText) + sizeof(char*) == 40,
              "the first tool-tip record is 40 bytes");
#endif

class ExToolBar : public CToolBar {
 public:
  static constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                  TBSTYLE_FLAT | CCS_NODIVIDER | CCS_NOPARENTALIGN |
                                  CCS_NORESIZE | CCS_TOP;  // 0x5600084D

  ExToolBar(TWindow* parent, int id, const TBBUTTON* buttons, int buttonCount, int bitmapId,
            int pictureCount, int pictureWidth = 0, int pictureHeight = 0,
            TModule* module = nullptr);
  ~ExToolBar() override;

  bool PerformCreate(INT_PTR menuOrId) override;
  void SetupWindow() override;
  bool IdleAction(long idleCount) override;

  // One text per entry of the button table, separators included; not copied.
  bool CreateToolTips(const char* const* texts) { return CToolBar::CreateToolTips(texts, buttonCount_); }

  // The enabler of one of the bar's buttons: the class library's button enabler.
  class CommandEnabler : public CToolBarButtonUI {
   public:
    CommandEnabler(UINT id, HWND receiver, ExToolBar& bar) : CToolBarButtonUI(id, receiver, bar.GetHandle()) {}
  };

 private:
  const TBBUTTON* buttons_;
  int buttonCount_;
  int bitmapId_;
  int pictureCount_;
  int pictureWidth_, pictureHeight_;
};
