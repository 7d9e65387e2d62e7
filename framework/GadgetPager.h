// GadgetPager: the platform's pager control ("SysPager") wrapped around a tool bar, so a
// bar wider (or higher) than the room it gets scrolls with the pager's arrows, one gadget
// at a time. The owner passes the pager's notifications to HandleNotify.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "platform/classlib/TControl.h"

class TGadgetWindow;

class GadgetPager : public TControl {
 public:
  GadgetPager(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
              TModule* module = nullptr);
  GadgetPager(TWindow* parent, int id, bool vertical);

  virtual int GetContentExtent();
  virtual bool HandleNotify(NMHDR& notification);
  const char* GetClassName() override { return WC_PAGESCROLLERA; }
  void EvCommandEnable(TCommandEnabler& enabler) override;

  void SetChild(TGadgetWindow* child, bool takeStep);
  TGadgetWindow* GetChild() const { return child_; }
  int GetScrollStep() const { return step_; }
  int GetPagerPos();
  void SetPagerPos(int position);
  bool IsVertical() const { return (Attr.Style & PGS_HORZ) == 0; }

 private:
  static void EnsurePagerClass();
  TGadgetWindow* child_ = nullptr;
  int step_ = 8;
};

