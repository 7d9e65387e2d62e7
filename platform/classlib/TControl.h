// Controls: windows of the platform's control classes, made by code (with position and
// size) or bound to an item of a dialog template by its id (made before the dialog exists
// and bound when it is set up). TControl dispatches owner-draw requests that its parent
// reflects to it: DrawItem calls ODADrawEntire, ODAFocus or ODASelect by the action.
// This file holds the basic controls: static text, push button, check box, radio button,
// group box and scroll bar, and the glyph button.
#pragma once
#include <windows.h>
#include <cstdint>

#include "platform/classlib/TWindow.h"

class TBitmap;
class TGroupBox;

class TControl : public virtual TWindow {
 public:
  TControl(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
           TModule* module = nullptr);
  TControl(TWindow* parent, int resourceId, TModule* module = nullptr);
  ~TControl() override;

  virtual int CompareItem(COMPAREITEMSTRUCT& cis);
  virtual void DeleteItem(DELETEITEMSTRUCT& dis);
  virtual void DrawItem(DRAWITEMSTRUCT& dis);
  virtual void MeasureItem(MEASUREITEMSTRUCT& mis);
  virtual void ODADrawEntire(DRAWITEMSTRUCT& dis);
  virtual void ODAFocus(DRAWITEMSTRUCT& dis);
  virtual void ODASelect(DRAWITEMSTRUCT& dis);

 protected:
  TControl() {}
  void InitControl(int id, int x, int y, int w, int h);
  void InitResource(int resourceId);
};

class TStatic : public TControl {
 public:
  TStatic(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
          UINT textLimit = 0, TModule* module = nullptr);
  TStatic(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);
  const char* GetClassName() override { return "STATIC"; }
  UINT Transfer(void* buffer, TTransferDirection direction) override;
  int GetText(char* buf, int size) const { return GetWindowText(buf, size); }
  void SetText(const char* text) { SetWindowText(text); }
  void Clear() { SetText(""); }

 protected:
  UINT TextLimit;  // bytes of the transfer field, with its terminating zero
};

class TButton : public TControl {
 public:
  TButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h,
          bool isDefault = false, TModule* module = nullptr);
  TButton(TWindow* parent, int resourceId, TModule* module = nullptr);
  const char* GetClassName() override { return "BUTTON"; }
};

class TCheckBox : public TButton {
 public:
  TCheckBox(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
            TGroupBox* group = nullptr, TModule* module = nullptr);
  TCheckBox(TWindow* parent, int resourceId, TGroupBox* group = nullptr, TModule* module = nullptr);
  UINT GetCheck() const { return (UINT)SendMessage(BM_GETCHECK); }
  void SetCheck(UINT check) { SendMessage(BM_SETCHECK, check); }
  void Check() { SetCheck(BST_CHECKED); }
  void Uncheck() { SetCheck(BST_UNCHECKED); }
  void Toggle() { SetCheck(GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); }
  bool IsChecked() const { return GetCheck() == BST_CHECKED; }
  // A 16-bit check state (BST_*) in the transfer buffer.
  UINT Transfer(void* buffer, TTransferDirection direction) override;
  TGroupBox* Group;

 protected:
  void BNClicked();
  DECLARE_RESPONSE_TABLE(TCheckBox);
};

class TRadioButton : public TCheckBox {
 public:
  TRadioButton(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
               TGroupBox* group = nullptr, TModule* module = nullptr);
  TRadioButton(TWindow* parent, int resourceId, TGroupBox* group = nullptr, TModule* module = nullptr);
};

class TGroupBox : public TControl {
 public:
  TGroupBox(TWindow* parent, int id, const char* text, int x, int y, int w, int h,
            TModule* module = nullptr);
  TGroupBox(TWindow* parent, int resourceId, TModule* module = nullptr);
  const char* GetClassName() override { return "BUTTON"; }
  // Called by a member check box or radio button when its state changed; tells the
  // group box's parent with a child notification of the group box's id (code BN_CLICKED).
  virtual void SelectionChanged(int controlId);
  bool NotifyParent;
};

struct TScrollBarData {
  int LowValue;
  int HighValue;
  int Position;
};

class TScrollBar : public TControl {
 public:
  TScrollBar(TWindow* parent, int id, int x, int y, int w, int h, bool isHScrollBar,
             TModule* module = nullptr);
  TScrollBar(TWindow* parent, int resourceId, TModule* module = nullptr);
  const char* GetClassName() override { return "SCROLLBAR"; }
  void SetupWindow() override;
  void GetRange(int& min, int& max) const { ::GetScrollRange(HWindow, SB_CTL, &min, &max); }
  void SetRange(int min, int max, bool redraw = true) { ::SetScrollRange(HWindow, SB_CTL, min, max, redraw); }
  int GetPosition() const { return ::GetScrollPos(HWindow, SB_CTL); }
  void SetPosition(int pos, bool redraw = true);
  int DeltaPos(int delta) { SetPosition(GetPosition() + delta); return GetPosition(); }
  UINT Transfer(void* buffer, TTransferDirection direction) override;
  int LineMagnitude;
  int PageMagnitude;

 protected:
  virtual void SBLineUp() { DeltaPos(-LineMagnitude); }
  virtual void SBLineDown() { DeltaPos(LineMagnitude); }
  virtual void SBPageUp() { DeltaPos(-PageMagnitude); }
  virtual void SBPageDown() { DeltaPos(PageMagnitude); }
  virtual void SBThumbPosition(int pos) { SetPosition(pos); }
  virtual void SBThumbTrack(int pos) { SetPosition(pos); }
  virtual void SBTop() { int a, b; GetRange(a, b); SetPosition(a); }
  virtual void SBBottom() { int a, b; GetRange(a, b); SetPosition(b); }
  void EvThumb(UINT code, UINT pos16);

 private:
  void EvLineUp() { SBLineUp(); }
  void EvLineDown() { SBLineDown(); }
  void EvPageUp() { SBPageUp(); }
  void EvPageDown() { SBPageDown(); }
  void EvTop() { SBTop(); }
  void EvBottom() { SBBottom(); }
  DECLARE_RESPONSE_TABLE(TScrollBar);
};

// An owner-drawn push button showing a picture (and its text beside it when it has one);
// the picture is drawn greyed while the button is disabled.
// A push button that shows a picture (its glyph), drawn by the button itself. Dialog
// templates name it by its window class "OWL_GlyphBtn" (a button with BS_OWNERDRAW),
// registered for the process when the first glyph button is made.
class TGlyphButton : public TButton {
 public:
  static constexpr const char* kClassName = "OWL_GlyphBtn";
  // Registers the class once (a global class built on the system's button); false when it
  // cannot be had.
  static bool RegisterClass();
  TGlyphButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h,
               TModule* module = nullptr);
  TGlyphButton(TWindow* parent, int resourceId, TModule* module = nullptr);
  ~TGlyphButton() override;
  void SetGlyph(TResId resId, TModule* module = nullptr);
  void SetGlyph(HBITMAP bitmap, bool owned);
  // The picture drawn while the button is disabled; none: the glyph drawn greyed.
  void SetDisabledGlyph(HBITMAP bitmap, bool owned);
  HBITMAP Glyph() const { return glyph_; }
  HBITMAP DisabledGlyph() const { return disabledGlyph_; }
  void SetupWindow() override;
  void ODADrawEntire(DRAWITEMSTRUCT& dis) override;
  void ODAFocus(DRAWITEMSTRUCT& dis) override;
  void ODASelect(DRAWITEMSTRUCT& dis) override;

 private:
  HBITMAP glyph_ = nullptr;
  bool owned_ = false;
  HBITMAP disabledGlyph_ = nullptr;
  bool disabledOwned_ = false;
};
