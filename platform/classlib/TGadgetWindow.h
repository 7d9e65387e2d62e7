// Gadget windows: a window that lays out and paints gadgets in a row, a column or a
// grid, passes mouse events to the gadget under the pointer (or the one holding the
// capture), shows command hints in the frame's message bar and tool tips, and gives each
// gadget its idle step so that button gadgets follow the command enablers.
// TControlBar is the tool-bar form; TToolBox lays its gadgets out in columns and rows.
#pragma once
#include <memory>

#include "platform/classlib/TGadget.h"
#include "platform/classlib/TGdiObject.h"
#include "platform/classlib/TWindow.h"

class TTooltip;

// The gadget windows' font: the Japanese UI face at a point size.
class TGadgetWindowFont : public TFont {
 public:
  explicit TGadgetWindowFont(int pointSize = 9, bool bold = false, bool italic = false);
};

class TGadgetWindow : public virtual TWindow {
 public:
  enum TTileDirection { Horizontal, Vertical, Rectangular };
  enum THintMode { PressHints, EnterHints, NoHints };
  enum TPlacement { Before, After };

  TGadgetWindow(TWindow* parent = nullptr, TTileDirection direction = Horizontal,
                TFont* font = nullptr, TModule* module = nullptr);
  ~TGadgetWindow() override;

  // Takes ownership of the gadget; placed after (or before) sibling, or at the end.
  virtual void Insert(TGadget& gadget, TPlacement placement = After, TGadget* sibling = nullptr);
  // Gives the gadget back to the caller (not deleted); answers it.
  virtual TGadget* Remove(TGadget& gadget);
  TGadget* FirstGadget() const { return first_; }
  TGadget* NextGadget(TGadget& g) const { return g.Next; }
  TGadget* GadgetWithId(int id) const;
  TGadget* GadgetFromPoint(const TPoint& p) const;
  UINT GadgetCount() const;

  virtual void SetDirection(TTileDirection direction);
  TTileDirection GetDirection() const { return Direction; }
  void SetMargins(const TGadget::TMargins& m);
  TGadget::TMargins Margins;
  TFont& GetFont() const { return *Font; }
  void SetFont(TFont* font, bool redraw = true);  // takes ownership
  int GetFontHeight() const { return fontHeight_; }
  void SetShrinkWrap(bool width, bool height);
  bool ShrinkWrapWidth;
  bool ShrinkWrapHeight;
  void SetHintMode(THintMode mode) { HintMode = mode; }
  // Asks the nearest decorated frame to show the id's hint as it shows a menu item's (id <= 0:
  // as a closed menu).
  virtual void SetHintCommand(int id);
  void EnableTooltip(bool enable);
  void SetTooltip(TTooltip* tooltip);  // not owned
  TTooltip* GetTooltip() const { return Tooltip; }

  virtual void GetDesiredSize(TSize& size);
  // Fits the window to its desired size (when shrink-wrapped) and places the gadgets.
  virtual void LayoutSession();
  virtual void LayoutGadgets();
  void GadgetChangedSize(TGadget& gadget);
  void GadgetSetCapture(TGadget& gadget);
  void GadgetReleaseCapture(TGadget& gadget);
  TGadget* GetCapture() const { return capture_; }
  void GadgetEntered(TGadget& gadget);
  void GadgetLeft(TGadget& gadget);
  // The client area inside the margins (and the border, when the window has one).
  virtual void GetInnerRect(TRect& r);

  void SetupWindow() override;
  bool IdleAction(long idleCount) override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  virtual void PaintGadgets(TDC& dc, bool erase, TRect& rect);

  void EvSize(UINT sizeType, const TSize& size);
  void EvMouseMove(UINT modKeys, const TPoint& p);
  void EvLButtonDown(UINT modKeys, const TPoint& p);
  void EvLButtonUp(UINT modKeys, const TPoint& p);
  void EvLButtonDblClk(UINT modKeys, const TPoint& p);
  void EvRButtonDown(UINT modKeys, const TPoint& p);
  void EvRButtonUp(UINT modKeys, const TPoint& p);
  void EvSysColorChange();
  LRESULT EvMouseLeave(WPARAM, LPARAM);
  LRESULT EvNotify(UINT id, NMHDR& nm) override;
  // The tip of a gadget: the part after '\n' of its id's string, or the whole string.
  virtual LRESULT EvNeedText(NMHDR& nm);

 protected:
  TGadgetWindow() {}
  void InitGadgetWindow(TTileDirection direction, TFont* font);
  // The outer size a gadget needs along and across the direction.
  TSize MaxGadgetSize();
  void RegisterTools();
  TTileDirection Direction;
  std::unique_ptr<TFont> Font;
  THintMode HintMode = PressHints;
  TTooltip* Tooltip = nullptr;
  bool TooltipEnabled = false;
  TGadget* first_ = nullptr;
  TGadget* capture_ = nullptr;
  TGadget* atMouse_ = nullptr;
  int fontHeight_ = 12;

  DECLARE_RESPONSE_TABLE(TGadgetWindow);
};

class TControlBar : public TGadgetWindow {
 public:
  TControlBar(TWindow* parent = nullptr, TTileDirection direction = Horizontal,
              TFont* font = nullptr, TModule* module = nullptr);
};

class TToolBox : public TGadgetWindow {
 public:
  enum { AsManyAsNeeded = -1 };
  TToolBox(TWindow* parent, int numColumns = 2, int numRows = AsManyAsNeeded,
           TTileDirection direction = Horizontal, TModule* module = nullptr);
  void SetDirection(TTileDirection direction) override;
  void GetDesiredSize(TSize& size) override;
  void LayoutGadgets() override;
  int GetColumns() const;
  int GetRows() const;

 protected:
  int NumColumns;
  int NumRows;
};
