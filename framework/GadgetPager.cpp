/*
 * Wraps the system pager control around a gadget bar. SetChild hands the bar to the control, fits
 * the pager's size across the bar and can measure the scroll step. Later the control asks for
 * sizes and steps by notifications, which the owner forwards to HandleNotify; the answers come
 * from the bar's current gadgets and the stored step.
 */
#include "framework/GadgetPager.h"

#include "platform/classlib/TGadget.h"
#include "platform/classlib/TGadgetWindow.h"

void GadgetPager::EnsurePagerClass() {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PAGESCROLLER_CLASS};
  InitCommonControlsEx(&icc);
}

GadgetPager::GadgetPager(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
                         TModule* module)
    : TControl(parent, id, title, x, y, w, h, module) {
  EnsurePagerClass();
  Attr.Style = WS_CHILD | WS_VISIBLE | PGS_HORZ;
  SetBkgndColor(TColor::Sys(COLOR_BTNFACE));
}

GadgetPager::GadgetPager(TWindow* parent, int id, bool vertical)
    : TControl(parent, id, nullptr, 0, 0, 100, 30) {
  EnsurePagerClass();
  // Vertical is the absence of PGS_HORZ, which is also what IsVertical tests.
  Attr.Style = WS_CHILD | WS_VISIBLE | (vertical ? 0 : PGS_HORZ);
  SetBkgndColor(TColor::Sys(COLOR_BTNFACE));
}

void GadgetPager::SetChild(TGadgetWindow* child, bool takeStep) {
  // Both windows must exist already. A call made too early changes nothing and has to be repeated
  // after creation.
  if (!child || !GetHandle() || !child->GetHandle()) return;
  child_ = child;
  if (child->GetParentO() != this) child->SetParent(this);
  ::SendMessageA(GetHandle(), PGM_SETCHILD, 0, (LPARAM)child->GetHandle());
  TSize desired(0, 0);
  child->GetDesiredSize(desired);
  // Only the size across the bar is set. A horizontal bar wanting 230 x 26 leaves the pager 0 wide
  // and 26 high until the owner's layout gives it a width.
  if (IsVertical()) {
    ::SetWindowPos(GetHandle(), nullptr, 0, 0, desired.cx, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    ::SetWindowPos(GetHandle(), nullptr, 0, 0, 0, desired.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (takeStep) {
    // The first gadget's size stands for all of them: 23 pixels wide gives a step of 23. An empty
    // bar keeps the previous step.
    if (TGadget* first = child->FirstGadget()) {
      const TRect b = first->GetBounds();
      step_ = IsVertical() ? b.Height() : b.Width();
    }
  }
}

int GadgetPager::GetContentExtent() {
  if (!child_) return 0;
  TGadget* last = nullptr;
  // The far edge of the last gadget counts any margin before the first: ten 23 pixel gadgets
  // starting at 3 give 233. This relies on the last gadget lying furthest along the bar.
  for (TGadget* g = child_->FirstGadget(); g; g = child_->NextGadget(*g)) last = g;
  if (!last) return 0;
  const TRect b = last->GetBounds();
  return IsVertical() ? b.bottom : b.right;
}

bool GadgetPager::HandleNotify(NMHDR& notification) {
  switch (notification.code) {
    case PGN_CALCSIZE: {
      NMPGCALCSIZE& calc = reinterpret_cast<NMPGCALCSIZE&>(notification);
      if (calc.dwFlag == PGF_CALCWIDTH) calc.iWidth = GetContentExtent();
      if (calc.dwFlag == PGF_CALCHEIGHT) calc.iHeight = GetContentExtent();
      return true;
    }
    case PGN_SCROLL: {
      NMPGSCROLL& scroll = reinterpret_cast<NMPGSCROLL&>(notification);
      if (scroll.iDir == PGF_SCROLLUP || scroll.iDir == PGF_SCROLLDOWN ||
          scroll.iDir == PGF_SCROLLLEFT || scroll.iDir == PGF_SCROLLRIGHT) {
        // The pager scrolls by the amount left in this field, so overwriting it replaces the
        // control's own step.
        scroll.iScroll = step_;
      }
      return true;
    }
    default:
      return false;
  }
}

// Buttons inside the pager are enabled by the same handlers as everywhere else.
void GadgetPager::EvCommandEnable(TCommandEnabler& enabler) {
  TWindow* parent = GetParentO();
  if (!parent || !parent->GetHandle()) return;
  enabler.SetReceiver(parent->GetHandle());
  parent->EvCommandEnable(enabler);
}

int GadgetPager::GetPagerPos() {
  return GetHandle() ? (int)::SendMessageA(GetHandle(), PGM_GETPOS, 0, 0) : 0;
}

void GadgetPager::SetPagerPos(int position) {
  // A position set before the window exists is dropped, not remembered.
  if (GetHandle()) ::SendMessageA(GetHandle(), PGM_SETPOS, 0, position);
}
