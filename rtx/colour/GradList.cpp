/*
 * Draws a list box of stored gradations as colour ramps and runs the dialog in which the user
 * picks one. ListGradations fills the list from the file, reads the records into a vector its
 * caller keeps and points the items' data into it. DrawItem paints from those pointers, so the
 * vector must not be resized or destroyed while the list shows them. SelectGradationFromFile opens
 * the file, runs the dialog over it and has the chosen record copied into the caller's target.
 */
#include "rtx/colour/GradList.h"

#include <cstring>
#include <memory>
#include <vector>

#include "framework/RDialog.h"
#include "rtx/colour/ColourChooser.h"
#include "rtx/colour/PaletteFile.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/raster/ShapePens.h"

// An index into the list, not a slot number in the file, so the dialog checks it against the count
// before using it again.
int gLastChosenGradation = -1;

GradList::GradList(TWindow* parent, int resourceId) : TListBox(parent, resourceId) {}

GradList::GradList(TWindow* parent, int id, int x, int y, int w, int h, bool compact, bool names)
    : TListBox(parent, id, x, y, w, h), compact_(compact), names_(names) {
  // LBS_HASSTRINGS makes the list box keep the names itself, which leaves the item data free for
  // the record pointer; LBS_NOTIFY makes it report LBN_SELCHANGE.
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
               LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
}

void GradList::SetupWindow() {
  TListBox::SetupWindow();
  // The item height asked while the list was being made may not have reached this object.
  ::SendMessageA(HWindow, LB_SETITEMHEIGHT, 0, compact_ ? 11 : 16);
}

void GradList::MeasureItem(MEASUREITEMSTRUCT& mis) { mis.itemHeight = compact_ ? 11 : 16; }

// The ramp is 70 pixels wide, and a compact list keeps that width even without names. An item from
// 0,0 to 200,16 gives 1,1 to 71,15, or 1,1 to 199,15 when it is neither compact nor named.
RECT GradList::RampRect(const RECT& item, bool compact, bool names) {
  RECT r{item.left + 1, item.top + 1, item.left + 71, item.bottom - 1};
  if (!compact && !names) r.right = item.right - 1;
  return r;
}

namespace {

// The gradation laid left to right over the ramp rectangle, as the list's samples show it:
// stops in order, the settings' rotation of the colour table left out.
void DrawRamp(HDC dc, const RECT& r, const GradationDef& gradation) {
  const uint8_t rotation = GradationRampOffset.Get();
  GradationRampOffset.Set(0);
  DrawFillSample(dc, r, kFillLinear, 0, 0, 0, 0, gradation);
  GradationRampOffset.Set(rotation);
}

}  // namespace

void GradList::ListGradations(QuorPalletReadWrite& file, std::vector<GradationDef>& records) {
  file.FillGradationList(HWindow);
  const int count = GetCount();
  // Sized once, before addresses are taken: a later resize could move the records away from the
  // item data. A negative count gives an empty vector.
  records.assign((size_t)(count > 0 ? count : 0), GradationDef{});
  for (int i = 0; i < count; ++i) {
    // Until the pointer replaces it below, the item data is the entry's slot number in the file.
    if (!file.ReadGradation((int)GetItemData(i), records[(size_t)i])) records[(size_t)i] = GradationDef{};
    SetItemData(i, (LPARAM)&records[(size_t)i]);
  }
}

void GradList::DrawItem(DRAWITEMSTRUCT& dis) {
  // Windows sends item -1 when an empty list has the focus.
  if (dis.itemID == (UINT)-1) return;
  HDC dc = dis.hDC;
  const RECT item = dis.rcItem;
  const bool selected = (dis.itemState & ODS_SELECTED) != 0;
  const int background = selected && !compact_ ? COLOR_HIGHLIGHT : COLOR_WINDOW;
  ::FillRect(dc, &item, ::GetSysColorBrush(background));

  const RECT ramp = RampRect(item, compact_, names_);
  const auto* gradation = reinterpret_cast<const GradationDef*>(dis.itemData);
  if (gradation && dis.itemData != (ULONG_PTR)LB_ERR) DrawRamp(dc, ramp, *gradation);
  const RECT frame{ramp.left - 1, ramp.top - 1, ramp.right + 1, ramp.bottom + 1};
  ::FrameRect(dc, &frame, (HBRUSH)::GetStockObject(BLACK_BRUSH));

  if (names_) {
    char text[64] = {};
    ::SendMessageA(dis.hwndItem, LB_GETTEXT, dis.itemID, (LPARAM)text);
    ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    ::TextOutA(dc, ramp.right + 8, item.top + 1, text, (int)std::strlen(text));
    ::SetBkMode(dc, oldMode);
  } else if (selected) {
    DrawDoubleFrame(dc, frame.left - 1, frame.top - 1, frame.right, frame.bottom);
  }
  // Drawn by XOR, so it relies on the background having been filled afresh above.
  if (selected) ::DrawFocusRect(dc, &item);
}

namespace {

class SelectGradDialog : public RDialog {
 public:
  SelectGradDialog(TWindow* parent, QuorPalletReadWrite& file, GradationDef& target)
      : RDialog(parent, IDD_SELECT_GRADATION), file_(file), target_(target) {
    list_ = new GradList(this, IDC_GRADATION_LIST);
  }

  bool Chosen() const { return chosen_; }

  void SetupWindow() override {
    RDialog::SetupWindow();
    list_->ListGradations(file_, gradations_);
    const int count = list_->GetCount();
    if (gLastChosenGradation >= 0 && gLastChosenGradation < count) list_->SetSelIndex(gLastChosenGradation);
  }

  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    // One click chooses.
    if (id == IDC_GRADATION_LIST && code == LBN_SELCHANGE) {
      CmOk();
      return 0;
    }
    return RDialog::EvCommand(id, control, code);
  }

  void CmOk() override {
    const int selected = list_->GetSelIndex();
    // Kept before the check, so closing with no selection stores the negative index, which the
    // next opening ignores.
    gLastChosenGradation = selected;
    if (selected < 0 || (size_t)selected >= gradations_.size()) {
      RDialog::CmCancel();
      return;
    }
    target_ = gradations_[(size_t)selected];
    chosen_ = true;
    RDialog::CmOk();
  }

  void CmCancel() override {
    gLastChosenGradation = list_->GetSelIndex();
    RDialog::CmCancel();
  }

 private:
  QuorPalletReadWrite& file_;
  GradationDef& target_;
  GradList* list_;
  std::vector<GradationDef> gradations_;
  bool chosen_ = false;
};

}  // namespace

bool SelectGradationFromFile(HWND parent, GradationDef& gradation) {
  QuorPalletReadWrite file;
  if (file.Open(true) == 0) {
    ShowMessageId(IDS_GRADATION_FILE_FAILED);
    return false;
  }
  const OwnerWindow owner(parent);
  // Declared after file and owner, so the dialog is destroyed before the objects it was given.
  SelectGradDialog dialog(owner.Get(), file, gradation);
  return dialog.Execute() == IDOK && dialog.Chosen();
}
