// Gadgets: the light-weight parts of a gadget window (tool bars, status bars, tool
// boxes). A gadget is no window of its own: it has bounds in its gadget window, a border
// style, margins, a desired size, and receives painting (with the origin at its own
// top-left corner) and mouse events (in its own coordinates) from the window. A gadget
// belongs to the window it is inserted into, which deletes it.
// TButtonGadget is a picture button that posts its command to the gadget window; it asks
// the command enablers whether it is enabled and pressed, once per idle period.
#pragma once
#include <windows.h>
#include <memory>
#include <string>

#include "platform/classlib/TDC.h"
#include "platform/classlib/TDib.h"
#include "platform/classlib/TEventHandler.h"
#include "platform/classlib/TModule.h"
#include "platform/classlib/TRect.h"

class TGadgetWindow;

class TGadget {
 public:
  enum TBorderStyle {
    None, Plain, Raised, Recessed, Embossed, Grooved, ButtonUp, ButtonDn, WndRaised,
    WndRecessed, WellSet
  };
  struct TBorders {
    UINT Left = 0, Right = 0, Top = 0, Bottom = 0;
  };
  struct TMargins {
    enum TUnits { Pixels, LayoutUnits, BorderUnits };
    TMargins() {}
    TMargins(TUnits u, int l, int r, int t, int b) : Units(u), Left(l), Right(r), Top(t), Bottom(b) {}
    TUnits Units = BorderUnits;
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
  };

  explicit TGadget(int id = 0, TBorderStyle style = None);
  virtual ~TGadget();
  TGadget(const TGadget&) = delete;
  TGadget& operator=(const TGadget&) = delete;

  int GetId() const { return Id; }
  void SetId(int id) { Id = id; }
  const TRect& GetBounds() const { return Bounds; }
  virtual void SetBounds(const TRect& r);
  TGadgetWindow* GetGadgetWindow() const { return Window; }
  TGadget* NextGadget() const { return Next; }

  void SetBorderStyle(TBorderStyle style);
  void SetMargins(const TMargins& m);
  const TMargins& GetMargins() const { return Margins; }
  void SetShrinkWrap(bool width, bool height);
  bool ShrinkWrapWidth = true;
  bool ShrinkWrapHeight = true;
  bool WideAsPossible = false;  // takes the room the other gadgets leave
  bool TrackMouse = false;      // captures the mouse on a left press
  bool Clip = false;

  virtual void SetEnabled(bool enabled);
  bool GetEnabled() const { return Enabled; }
  void SetVisible(bool visible);
  bool IsVisible() const { return Visible; }

  // Borders and margins in pixels, and the desired size (borders and margins included).
  void GetOuterSizes(int& left, int& right, int& top, int& bottom) const;
  virtual void GetDesiredSize(TSize& size);
  // The area inside borders and margins, in the gadget's own coordinates.
  virtual void GetInnerRect(TRect& r);
  virtual void Paint(TDC& dc);
  virtual void PaintBorder(TDC& dc);
  void Invalidate(bool erase = true);
  void InvalidateRect(const TRect& r, bool erase = true);
  void Update();
  virtual bool PtIn(const TPoint& p) const;

  virtual void MouseEnter(UINT modKeys, const TPoint& p);
  virtual void MouseMove(UINT modKeys, const TPoint& p);
  virtual void MouseLeave(UINT modKeys, const TPoint& p);
  virtual void LButtonDown(UINT modKeys, const TPoint& p);
  virtual void LButtonUp(UINT modKeys, const TPoint& p);
  virtual void RButtonDown(UINT modKeys, const TPoint& p);
  virtual void RButtonUp(UINT modKeys, const TPoint& p);
  virtual void CommandEnable() {}
  virtual bool IdleAction(long idleCount);
  virtual void SysColorChange() {}
  virtual void Inserted() {}
  virtual void Removed() {}
  virtual void Created() {}

 protected:
  int Id;
  TRect Bounds;
  TBorderStyle BorderStyle;
  TBorders Borders;
  TMargins Margins;
  bool Enabled = true;
  bool Visible = true;
  TGadgetWindow* Window = nullptr;
  TGadget* Next = nullptr;
  friend class TGadgetWindow;
};

class TSeparatorGadget : public TGadget {
 public:
  explicit TSeparatorGadget(int size = 6);
  void GetDesiredSize(TSize& size) override;
  int GetSize() const { return size_; }

 private:
  int size_;
};

class TTextGadget : public TGadget {
 public:
  enum TAlign { Left, Center, Right };
  TTextGadget(int id = 0, TBorderStyle style = Recessed, TAlign align = Left,
              UINT numChars = 10, const char* text = nullptr, HFONT font = nullptr);
  const char* GetText() const { return text_.c_str(); }
  void SetText(const char* text);
  void GetDesiredSize(TSize& size) override;
  void Paint(TDC& dc) override;
  TAlign Align;

 protected:
  HFONT GetFont() const;
  std::string text_;
  UINT numChars_;
  HFONT font_;  // borrowed; none = the window's font
};

class TButtonGadget : public TGadget {
 public:
  enum TType { Command, Exclusive, NonExclusive, RepeatCmd };
  enum TState { Up, Down, Indeterminate };
  TButtonGadget(TResId glyphResId, int id, TType type = Command, bool enabled = false,
                TState state = Up, bool repeat = false);
  ~TButtonGadget() override;

  TState GetButtonState() const { return State; }
  void SetButtonState(TState state);
  bool IsPressed() const { return Pressed; }
  void SetGlyph(const TDib& dib);
  void GetDesiredSize(TSize& size) override;
  void Paint(TDC& dc) override;
  void CommandEnable() override;
  void SysColorChange() override;
  void Inserted() override;
  void LButtonDown(UINT modKeys, const TPoint& p) override;
  void MouseMove(UINT modKeys, const TPoint& p) override;
  void LButtonUp(UINT modKeys, const TPoint& p) override;

 protected:
  // The click: exclusive buttons go down (popping the others of their group), non-
  // exclusive ones toggle, and the command is posted to the gadget window.
  virtual void Activate(const TPoint& p);
  void PopExclusiveNeighbours();
  void PaintDisabledGlyph(TDC& dc, const TRect& g);
  TResId GlyphResId;
  std::unique_ptr<TDib> Glyph;
  TType Type;
  TState State;
  bool Pressed = false;
  bool Repeat;
};

// The enabler a button gadget hands to the command-enable handlers.
class TButtonGadgetEnabler : public TCommandEnabler {
 public:
  TButtonGadgetEnabler(HWND receiver, TButtonGadget* gadget)
      : TCommandEnabler(gadget->GetId(), receiver), Gadget(gadget) {}
  void Enable(bool enable) override;
  void SetText(const char*) override {}
  void SetCheck(int check) override;

 protected:
  TButtonGadget* Gadget;
};
