// The gadgets of the main window's bars, all drawn flat on the screen design's background
// through an off-screen bitmap: a picture (PhxBitmapGadget), a label (PhxTextGadget), the
// separator the bars recognise (PhxFlatSeparatorGadget), and the flat buttons: a plain one
// that raises a frame under the pointer and sinks while pressed or checked, one with a
// hover cursor (the command bar's help button), one with its own disabled picture (the
// command bar's buttons) and the drop-down button of the sort orders (the tool bar's).
#pragma once
#include <windows.h>

#include <memory>

#include "platform/classlib/TCommCtrl.h"
#include "platform/classlib/TEventHandler.h"
#include "platform/classlib/TGadget.h"

class PhxBitmapGadget : public TGadget {
 public:
  PhxBitmapGadget(int bitmapId, int id, HINSTANCE module);
  void GetDesiredSize(TSize& size) override;
  void Paint(TDC& dc) override;
  HIMAGELIST Picture() const { return *picture_; }

 private:
  std::unique_ptr<TImageList> picture_;
};

// A flat arrow (bitmap 420) on the system face colour. Every instance draws from one image
// list: the first instance loads it and the last one to go deletes it.
class PhxFlatArrowGadget : public TGadget {
 public:
  PhxFlatArrowGadget();
  ~PhxFlatArrowGadget() override;
  PhxFlatArrowGadget(const PhxFlatArrowGadget&) = delete;
  PhxFlatArrowGadget& operator=(const PhxFlatArrowGadget&) = delete;
  void GetDesiredSize(TSize& size) override;
  void Paint(TDC& dc) override;
  // The shared picture and the number of instances using it (none and 0 when none lives).
  static HIMAGELIST SharedPicture();
  static int InstanceCount();
};

class PhxTextGadget : public TTextGadget {
 public:
  explicit PhxTextGadget(const char* text);
  void GetDesiredSize(TSize& size) override;
  void Paint(TDC& dc) override;
  // The bars' label font: "ＭＳ Ｐゴシック", 12-pixel cells; the caller deletes it.
  static HFONT MakeBarFont();
};

class PhxFlatSeparatorGadget : public TSeparatorGadget {
 public:
  PhxFlatSeparatorGadget() : TSeparatorGadget(6) {}
};

class PhxFlatButtonGadget : public TGadget {
 public:
  enum Options {
    kDrawEnabledAlways = 0x01,
    kChamfered = 0x04,
    kRaisedAlways = 0x08,
    kForeignPicture = 0x10,
  };
  // The bitmap of the module (the program's own when none) with mask colour `mask`;
  // `margins` in pixels (left, top, right, bottom) or none.
  PhxFlatButtonGadget(int bitmapId, int command, const RECT* margins, COLORREF mask, HINSTANCE module);
  ~PhxFlatButtonGadget() override;

  void GetDesiredSize(TSize& size) override;
  void CommandEnable() override;
  void Paint(TDC& dc) override;
  void MouseEnter(UINT modKeys, const TPoint& p) override;
  void MouseMove(UINT modKeys, const TPoint& p) override;
  void MouseLeave(UINT modKeys, const TPoint& p) override;
  void LButtonDown(UINT modKeys, const TPoint& p) override;
  void LButtonUp(UINT modKeys, const TPoint& p) override;

  void SetState(int state);
  void SetPressed(bool on);
  bool IsPressed() const { return pressed_; }
  bool IsHot() const { return hot_; }
  unsigned GetOptions() const { return options_; }
  void AddOptions(unsigned options) { options_ |= options; }
  HIMAGELIST Picture() const { return picture_; }

 protected:
  // Draws the flat look into a DC whose (0, 0) is the gadget's corner.
  virtual void Draw(HDC dc, int w, int h);
  void PostCommand(int command);
  static HINSTANCE ProgramModule();

  HIMAGELIST picture_ = nullptr;  // shown; owned through owned_ unless shared
  std::unique_ptr<TImageList> owned_;
  int state_ = 0;
  bool hot_ = false;
  bool pressed_ = false;
  unsigned options_ = 0;
  HINSTANCE module_;
  COLORREF mask_;
};

// Hands the enabling of a flat button's command to the frame's handlers.
class PhxFlatButtonGadgetEnabler : public TCommandEnabler {
 public:
  PhxFlatButtonGadgetEnabler(HWND receiver, PhxFlatButtonGadget* gadget)
      : TCommandEnabler(gadget->GetId(), receiver), gadget_(gadget) {}
  void Enable(bool enable) override;
  void SetText(const char*) override {}
  void SetCheck(int check) override { gadget_->SetState(check); }

 private:
  PhxFlatButtonGadget* gadget_;
};

// A hover cursor while the pointer is over it; no raised frame.
class PhxChangeButtonGadget : public PhxFlatButtonGadget {
 public:
  PhxChangeButtonGadget(int bitmapId, int command, const RECT* margins, COLORREF mask, HINSTANCE module);
  void SetHover(bool on);
  void SetHoverCursor(int cursorId) { hoverCursor_ = cursorId; }
  bool IsHover() const { return hover_ != 0; }
  void MouseEnter(UINT modKeys, const TPoint& p) override;
  void MouseLeave(UINT modKeys, const TPoint& p) override;

 private:
  int hover_ = 0;
  int hoverCursor_ = 0;
};

// A second picture shown in its own state 1 (the checked look stays the base state's).
class PhxStateButtonGadget : public PhxFlatButtonGadget {
 public:
  // secondBitmapId 0: no second picture.
  PhxStateButtonGadget(int bitmapId, int secondBitmapId, int command, const RECT* margins, COLORREF mask,
                       HINSTANCE module);
  ~PhxStateButtonGadget() override;
  void SetPictureState(int state);
  int GetPictureState() const { return pictureState_; }

 private:
  int pictureState_ = 0;
  HIMAGELIST first_;
  std::unique_ptr<TImageList> second_;
};

// Its own picture while disabled; chamfered frames.
class PhxChangeDisableButtonGadget : public PhxFlatButtonGadget {
 public:
  PhxChangeDisableButtonGadget(int bitmapId, int disabledBitmapId, int command, const RECT* margins,
                               COLORREF mask, HINSTANCE module);
  void Paint(TDC& dc) override;
  bool ShowsDisabledPicture() const { return picture_ == disabled_->operator HIMAGELIST(); }

 private:
  HIMAGELIST normal_;
  std::unique_ptr<TImageList> disabled_;
};

// A main part and an arrow part (bitmap 282) with a command of its own; the main picture
// shows the last sort order.
class PhxDropDownButtonGadget : public PhxFlatButtonGadget {
 public:
  PhxDropDownButtonGadget(int bitmapId, int command, int arrowCommand, const RECT* margins, COLORREF mask,
                          HINSTANCE module);
  void GetDesiredSize(TSize& size) override;
  void Paint(TDC& dc) override;
  void MouseMove(UINT modKeys, const TPoint& p) override;
  void LButtonDown(UINT modKeys, const TPoint& p) override;
  void LButtonUp(UINT modKeys, const TPoint& p) override;

  // Shows the picture of a sort command; a command without one, or whose picture does not
  // load, keeps the picture and the key.
  void SetPicture(int sortCommand);
  int PictureKey() const { return key_; }
  void SetPartPressed(int part, bool on);
  bool MainPressed() const { return mainPressed_; }
  bool ArrowPressed() const { return arrowPressed_; }

 private:
  int PartAt(const TPoint& p) const;
  std::unique_ptr<TImageList> arrow_;
  int arrowCommand_;
  bool mainPressed_ = false;
  bool arrowPressed_ = false;
  int key_ = 0;
};
