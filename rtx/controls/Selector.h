// Selector: a grid of equal cells, each a button, a framed cell or an indicator with an
// optional picture, with single or multiple selection (window class "QuorSelector"). A
// completed click on an enabled item selects it and tells the parent (WM_COMMAND, code 0).
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "platform/Scoped.h"
#include "rtx/controls/RControl.h"
#include "rtx/controls/SelectorLayout.h"

class Selector : public RControl {
 public:
  Selector(TWindow* parent, int resourceId, const SelectorLayout& layout, TModule* module = nullptr);
  Selector(TWindow* parent, int id, const SelectorLayout& layout, int x, int y, TModule* module = nullptr);
  ~Selector() override;
  const char* GetClassName() override { return "QuorSelector"; }
  void SetupWindow() override;

  virtual void DrawItem(HDC dc, int index);
  void SetSelection(int index);
  int GetSelection() const { return layout_.selection; }
  bool IsItemSelected(int index) const;
  bool IsEnabled(int index) const { return SelectorEnabledBit(enabled, index); }
  void EnableItem(int index, bool on) { PutSelectorEnabledBit(enabled, index, on); }
  const SelectorCells& Cells() const { return cells_; }
  int PressedItem() const { return pressed_; }

  void EvLButtonDown(UINT keys, const POINT& p);
  void EvLButtonUp(UINT keys, const POINT& p);

  uint8_t enabled[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

 protected:
  void EvPaint();
  void EvSize(UINT type, const SIZE& size);
  void SelectItem(int index);
  void DrawState(HDC dc, int index, bool selected);
  void Redraw(int index, bool selected);
  void LoadPictures();

  SelectorLayout layout_;
  SelectorCells cells_;
  ScopedImageList images_;
  int pressed_ = -1;

  DECLARE_RESPONSE_TABLE(Selector);
};

void RegisterSelectorClass(HINSTANCE module);
