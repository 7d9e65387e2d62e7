// PhxDialogBase: the base of the album program's own dialogs.
//
// Every dialog keeps the same size in pixels on screens of any resolution: the dialog is
// created from a copy of its template (DialogTemplate) whose font size is computed from
// the screen's vertical resolution, with the centring style its options ask for. RDialog
// then gives the controls the shared dialog font but neither rescales nor moves them (the
// copy already did both). The dialog may realise a palette of its own choosing
// (CreatePalette, owned from then on), and it ends an unfinished input-method composition
// before its window goes.
//
// Options (the top nibble of RDialog's option word): 0x40000000 centre (wins over the
// next), 0x20000000 centre on the mouse pointer (RDialog's default), 0x10000000 keep the
// template's font size; with neither centring bit the template's own styles stay.
#pragma once
#include <memory>

#include "framework/RDialog.h"
#include "platform/classlib/TGdiObject.h"

class DialogTemplate;

class PhxDialogBase : public RDialog {
 public:
  enum : unsigned {
    kOwnPosition = 0x80000000u,
    kCentre = 0x40000000u,
    kCentreOnPointer = 0x20000000u,
    kKeepFontSize = 0x10000000u,
  };

  // No parent: the application's main window.
  PhxDialogBase(TResId resId, TWindow* parent = nullptr, TModule* module = nullptr);
  ~PhxDialogBase() override;

  HWND DoCreate() override;
  int Execute() override;
  int DoExecute() override;
  void Destroy(int retVal = IDCANCEL) override;
  void SetupWindow() override;
  // The palette the dialog realises, owned by the dialog from then on; none by default.
  virtual TPalette* CreatePalette() { return nullptr; }

  unsigned Options() const { return flags_; }
  void SetOptions(unsigned options) { flags_ = options; }
  void ModifyOptions(unsigned clear, unsigned set) { flags_ = (flags_ & ~clear) | set; }
  TPalette* Palette() const { return palette_.get(); }

  // The centring style a template gets for the options (0x0800 centre, 0x1000 on the
  // pointer); with neither option bit the template's own pair stays.
  static DWORD CentredStyle(DWORD style, unsigned options);

  void EvPaletteChanged(HWND changer);
  bool EvQueryNewPalette();

 private:
  // Steps 1 to 4 of every creation: the palette, the template copy, its font and style.
  void PrepareTemplate(DialogTemplate& t);

  std::unique_ptr<TPalette> palette_;

  DECLARE_RESPONSE_TABLE(PhxDialogBase);
};
