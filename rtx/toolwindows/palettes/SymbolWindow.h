// "記号入力ﾊﾟﾚｯﾄ": a floating window that shows every character of a symbol face in a grid of
// 34 x 34 cells and types the chosen one, into the line-text tool (in the symbol face) or,
// while the 3-D text sheet runs, into that sheet's text.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>

#include "platform/Scoped.h"
#include "rtx/controls/LatticeList.h"
#include "rtx/text/FontChooser.h"
#include "rtx/toolwindows/palettes/ToolWin.h"

class TComboBox;

enum : int {
  kSymbolTypeButton = 5608,
  kSymbolFaceList = 5609,
  kSymbolGrid = 5610,
};
constexpr int kSymbolCell = 34;
constexpr int kSymbolColumns = 6;

// The rows the grid shows: the setting's high word when it holds 5..99, else 5.
int SymbolGridRows(int32_t setting);
// The font height a cell draws a glyph of width w with: the grid's 32 below 33 pixels,
// else 1024 / w so that wide symbols fit.
int SymbolCellFontHeight(int width);

class SymbolList : public LatticeList {
 public:
  SymbolList(TWindow* parent, int id, int x, int y, int rows);
  ~SymbolList() override;
  void SetupWindow() override;
  void DrawCell(int x, int y, int index) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  // Makes the font of the symbol face slot when it differs from the grid's; the cells follow
  // the font's character range (from 32 up).
  void LoadFont();
  int FirstCode() const { return first_; }
  int LastCode() const { return last_; }
  // The width of a code in the grid's font (A + B + C for a TrueType symbol face).
  int CharWidth(int code);

 private:
  ScopedGdiObject<HFONT> font_;
  char face_[33] = {};
  int first_ = 32, last_ = 31;
};

class SymbolWin : public ToolWin {
 public:
  SymbolWin();
  ~SymbolWin() override;
  void SetupWindow() override;
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  // Types the selected character (nothing without a selection); true when one was typed.
  bool TypeSelected();
  void ChooseFace(int comboIndex);
  SymbolList* Grid() const { return grid_; }
  TComboBox* Faces() const { return faces_; }
  const FontList* List() const { return list_.get(); }

 private:
  void FitRows();
  TComboBox* faces_;
  SymbolList* grid_;
  std::unique_ptr<FontList> list_;
  int minHeight_ = 0;
  bool settingUp_ = true;
};

void OpenSymbolWindow();
void CloseSymbolWindow();
SymbolWin* TheSymbolWindow();
// Whether the symbol window can serve now (it can always be opened).
inline bool SymbolWindowAvailable() { return true; }

// While the 3-D text sheet runs it takes the symbols: `type` gets the one-character text
// (in the symbol face), `face` the chosen symbol face. Null hands them back to the tools.
struct SymbolTarget {
  void (*type)(const char* text, const char* face) = nullptr;
  void (*face)(const char* face) = nullptr;
};
void SetSymbolTarget(const SymbolTarget* target);
