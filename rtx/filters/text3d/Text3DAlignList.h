// The 3-D text sheet's alignment list: an owner-drawn list whose items show a picture of
// the alignment beside its name, as a list box or, on the text page, a drop-down list.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "platform/classlib/TListBox.h"

constexpr int kText3DAlignItems = 10;
// The pictures of the alignments, 60 x 20 on light grey, one per item from this id on.
constexpr int kText3DAlignFirstPicture = 7120;
constexpr int kText3DAlignPictureWidth = 60;
constexpr int kText3DAlignPictureHeight = 20;
// The item's name starts this far right of the item's left edge.
constexpr int kText3DAlignTextLeft = 83;

// The alignments' names, item by item.
const char* Text3DAlignName(int item);

// A list box holding the image list of its items' icons (deleted with it). It takes no
// part in its dialog's data transfer.
class RIconTextListBox : public TListBox {
 public:
  RIconTextListBox(TWindow* parent, int id);
  RIconTextListBox(TWindow* parent, int id, int x, int y, int w, int h);
  ~RIconTextListBox() override;
  // Takes the image list over; the one held before is deleted.
  void SetImageList(HIMAGELIST images);
  HIMAGELIST GetImageList() const { return images_; }

 protected:
  RIconTextListBox() {}

 private:
  HIMAGELIST images_ = nullptr;
};

// Item i shows icon i of the image list and the name of alignment i.
class R3DAlignListBox : public RIconTextListBox {
 public:
  R3DAlignListBox(TWindow* parent, int id);
  R3DAlignListBox(TWindow* parent, int id, int x, int y, int w, int h);
  void DrawItem(DRAWITEMSTRUCT& dis) override;

 protected:
  R3DAlignListBox() {}
};

// The same items in a combo box of the class "ITCOMBOBOX" (the platform's combo box under
// a name of its own): every list operation goes to the combo box's message.
class R3DAlignComboBox : public TComboListOps<R3DAlignListBox> {
 public:
  // Bound to a dialog's drop-down list.
  R3DAlignComboBox(TWindow* parent, int id, UINT textLimit);
  // Made by position: child, visible, vertical scroll bar, group, tab stop and automatic
  // horizontal scrolling are added to style.
  R3DAlignComboBox(TWindow* parent, int id, int x, int y, int w, int h, DWORD style, UINT textLimit);
  const char* GetClassName() override { return "ITCOMBOBOX"; }
  void GetWindowClass(WNDCLASSA& wc) override;
  void SetupWindow() override;
  // Registers the class in the module so that a dialog template can name it.
  static bool RegisterWindowClass(HINSTANCE module);

  // Ten items, the icons 7120.. (light grey transparent), items 20 pixels high.
  void FillAlignments();

  UINT TextLimit;
};
