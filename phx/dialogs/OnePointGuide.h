// The start-up guide: a picture book of seven pages introducing the album program, with
// buttons that start the main ways of bringing photos in. Its template and pictures live in
// the optional resource library "PHX_OP.DLL" of the program folder; without it there is no
// guide.
#pragma once
#include <windows.h>

#include <memory>

#include "framework/RDialog.h"
#include "phx/controls/PhxBitmapButton.h"
#include "phx/dialogs/SelectDesign.h"
#include "platform/classlib/TControl.h"
#include "platform/classlib/TDib.h"

enum OnePointIds : int {
  IDD_ONE_POINT = 1000,
  IDC_OP_PICTURE = 1001,
  IDC_OP_SECOND = 1002,
  IDC_OP_NEXT = 1003,
  IDC_OP_PREVIOUS = 1004,
  IDC_OP_NEXT2 = 1005,
  IDC_OP_CLOSE = 1006,
  IDC_OP_REGISTER_MANY = 1007,
  IDC_OP_REGISTER_FOLDER = 1008,
  IDC_OP_IMPORT_CARD = 1009,
  IDC_OP_IMPORT_TWAIN = 1010,
  IDC_OP_FIRST_PAGE = 1011,
  IDC_OP_DONT_SHOW = 1013,
  IDC_OP_DONT_SHOW_PICTURE = 1014,
  IDC_OP_TEXT = 1015,
};

using PhxOnePointIcon = PhxPreviewIcon;

// A picture button whose pictures change with the focus: b (normal), b + 10 (focused) and
// b + 20 (focused and pushed); the button under the mouse takes the focus.
class PhxOnePointButton : public PhxBitmapButton {
 public:
  PhxOnePointButton(TWindow* parent, int id, int bitmapId, TModule* module, int32_t style);
  void ODADrawEntire(DRAWITEMSTRUCT& dis) override;
  void ODAFocus(DRAWITEMSTRUCT& dis) override { ODADrawEntire(dis); }
  void ODASelect(DRAWITEMSTRUCT& dis) override { ODADrawEntire(dis); }
  void SetPalette(HPALETTE palette) { palette_ = palette; }
  void EvMouseMove(UINT keys, const TPoint& point);

 private:
  int32_t style_;
  POINT last_{-1, -1};
  std::unique_ptr<TDib> normal_, focused_, pushed_;
  HPALETTE palette_ = nullptr;
  DECLARE_RESPONSE_TABLE(PhxOnePointButton);
};

// A static control that draws its own text in black over whatever lies behind it.
class TransparentStatic : public TStatic {
 public:
  TransparentStatic(TWindow* parent, int resourceId);
  void EvPaint();
  DECLARE_RESPONSE_TABLE(TransparentStatic);
};

class OnePointDialog : public RDialog {
 public:
  static constexpr int kLastPage = 6;
  OnePointDialog(TWindow* parent, TModule& library, HPALETTE screenPalette);

  void SetupWindow() override;
  int Page() const { return page_; }
  void NextPage();
  void PreviousPage();
  void FirstPage();

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void ShowPicture();
  void ArrangeButtons();
  void CloseAndSend(UINT command);

  TModule& library_;
  HPALETTE palette_;
  int page_ = 0;
  PhxOnePointIcon* picture_;
  PhxOnePointIcon* second_;
  PhxBitmapButton* dontShowPicture_;
  PhxOnePointButton* buttons_[9] = {};
  TransparentStatic* text_;
};

// Shows the guide when the library is there; every failure ends it silently.
void RunOnePointGuide(HPALETTE screenPalette = nullptr);
// For tests: the folder the library is looked for in (none: the program folder).
void SetOnePointFolderForTesting(const char* folder);
