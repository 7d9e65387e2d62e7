/*
 * Creates modeless and modal dialogs from a private copy of the template, which is scaled and
 * given its centring style before Windows sees it. DoCreate and DoExecute share these steps and
 * differ in the final call, which for a modal dialog returns when the dialog ends. The options are
 * read while the template is prepared, so they must be set before creation.
 */
#include "phx/controls/PhxDialogBase.h"

#include <imm.h>

#include "phx/controls/DialogTemplate.h"
#include "platform/Scoped.h"
#include "platform/classlib/TApplication.h"

namespace {

TWindow* ParentOrMainWindow(TWindow* parent) {
  if (parent) return parent;
  TApplication* app = TApplication::Current();
  return app ? app->GetMainWindow() : nullptr;
}

}  // namespace

DEFINE_RESPONSE_TABLE1(PhxDialogBase, RDialog)
  EV_WM_PALETTECHANGED,
  EV_WM_QUERYNEWPALETTE,
END_RESPONSE_TABLE;

PhxDialogBase::PhxDialogBase(TResId resId, TWindow* parent, TModule* module)
    : RDialog(ParentOrMainWindow(parent), resId, module) {}

PhxDialogBase::~PhxDialogBase() = default;

DWORD PhxDialogBase::CentredStyle(DWORD style, unsigned options) {
  // The opposite bit is cleared as well, so a template carrying both styles ends up with DS_CENTER
  // alone.
  if (options & kCentre) return (style | DS_CENTER) & ~DWORD(DS_CENTERMOUSE);
  if (options & kCentreOnPointer) return (style | DS_CENTERMOUSE) & ~DWORD(DS_CENTER);
  return style;
}

void PhxDialogBase::PrepareTemplate(DialogTemplate& t) {
  if (!(flags_ & kKeepFontSize)) t.ScaleFontToScreen();
  t.SetStyle(CentredStyle(t.Style(), flags_));
}

HWND PhxDialogBase::DoCreate() {
  // Made before the window, so messages that arrive during creation already find the palette; a
  // repeated creation replaces the earlier one.
  palette_.reset(CreatePalette());
  DialogTemplate t(ResId, GetModule());
  PrepareTemplate(t);
  PrepareCreation();
  HWND h = ::CreateDialogIndirectParamA(*GetModule(), t.Get(), Parent ? Parent->GetHandle() : nullptr,
                                        StdDlgProc, GetCreationParam());
  SetCreationWindow(nullptr);
  return h;
}

int PhxDialogBase::DoExecute() {
  palette_.reset(CreatePalette());
  DialogTemplate t(ResId, GetModule());
  PrepareTemplate(t);
  PrepareCreation();
  INT_PTR r = ::DialogBoxIndirectParamA(*GetModule(), t.Get(), Parent ? Parent->GetHandle() : nullptr,
                                        StdDlgProc, GetCreationParam());
  SetCreationWindow(nullptr);
  return (int)r;
}

int PhxDialogBase::Execute() {
  try {
    return RDialog::Execute();
  } catch (...) {
    // The dialog is cancelled before the exception travels on to the caller.
    CmCancel();
    throw;
  }
}

// Closing and reopening the input-method context ends a pending composition without
// leaving the input method switched off for the next window.
void PhxDialogBase::Destroy(int retVal) {
  if (HWND h = GetHandle()) {
    if (HIMC imc = ImmGetContext(h)) {
      if (ImmGetOpenStatus(imc)) {
        ImmSetOpenStatus(imc, FALSE);
        ImmSetOpenStatus(imc, TRUE);
      }
      ImmReleaseContext(h, imc);
    }
  }
  RDialog::Destroy(retVal);
}

// The template copy has already been scaled and placed: RDialog only hands out the font.
void PhxDialogBase::SetupWindow() {
  const unsigned saved = flags_;
  flags_ = (flags_ | kKeepFontSize) & ~(kOwnPosition | kCentre | kCentreOnPointer);
  try {
    RDialog::SetupWindow();
  } catch (...) {
    // The caller's options come back on this path too, so a failed set-up does not leave the
    // temporary ones behind.
    flags_ = saved;
    throw;
  }
  flags_ = saved;
}

void PhxDialogBase::EvPaletteChanged(HWND changer) {
  DefaultProcessing();
  // Answering a change this dialog caused itself could make it realise its palette over and over.
  if (!palette_ || changer == GetHandle()) return;
  ScopedGetDC dc(GetHandle());
  if (!dc.Get()) return;
  HPALETTE old = ::SelectPalette(dc.Get(), *palette_, TRUE);
  // UpdateColors adapts the pixels already on the screen, so no repaint is needed here.
  if (::RealizePalette(dc.Get()) > 0) ::UpdateColors(dc.Get());
  ::SelectPalette(dc.Get(), old, TRUE);
}

bool PhxDialogBase::EvQueryNewPalette() {
  if (!palette_) return DefaultProcessing() != 0;
  ScopedGetDC dc(GetHandle());
  if (dc) {
    HPALETTE old = ::SelectPalette(dc.Get(), *palette_, FALSE);
    if (::RealizePalette(dc.Get()) > 0) ::InvalidateRect(GetHandle(), nullptr, FALSE);
    ::SelectPalette(dc.Get(), old, FALSE);
  }
  // With a palette the answer is true even when no device context could be had.
  return true;
}
