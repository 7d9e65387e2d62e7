/*
 * A rename passes through one chain: RenameFocusedItem finds the marked entry, RenameItem checks
 * that the entry and its file can be changed, and RunPictRenameDialog asks for the name. The
 * dialog itself renames nothing. It tests the text in CmOk, leaves the full name in newName_ and
 * closes with IDOK, after which RenameItem does the rename, refreshes the entry and redraws it.
 * Photos and parts share this path but differ at nearly each step, because a part's name is looked
 * up in its library and a photo's in its folder.
 */
#include "phx/windows/PictRenameDialog.h"

#include <imm.h>

#include <cstring>
#include <exception>

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxFileSystem.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/imaging/PhxParts.h"
#include "phx/search/PhxAlbumMatching.h"
#include "phx/windows/PhxPane.h"
#include "platform/classlib/TEdit.h"
#include "platform/classlib/TXOwl.h"

namespace {

constexpr unsigned kRenameNoSuchFile = 12007;
constexpr unsigned kRenameWriteProtected = 12010;
constexpr unsigned kRenameNoSuchPart = 12308;
constexpr unsigned kRenameLibraryProtected = 12307;
constexpr unsigned kRenameToolLibrary = 12310;
constexpr unsigned kRenameEnterName = 12811;
constexpr unsigned kRenameNameTooLong = 12812;

constexpr const char* kCaptionPrefix = "名前の変更 - ";
constexpr const char* kClashCaption = "ﾌｧｲﾙ名の変更のｴﾗｰ";
constexpr const char* kClashFirst = "の名前を変更できません。";
constexpr const char* kClashSecond = "指定されたﾌｧｲﾙ名は既に存在します。別の名前を指定してください。";

HWND RenameOwnerHandle(TWindow* w) { return w ? w->HWindow : nullptr; }

// CmOk joins this straight onto the typed text, so the dot must be part of it.
std::string RenameExtension(const std::string& name) { return SplitPath(name.c_str()).ext; }

// The name without folder and extension.
std::string RenameBaseName(const std::string& name) { return SplitPath(name.c_str()).name; }

// Stops every exception here and shows it to the user. The callers don't use the result:
// RunPictRenameDialog keeps its own flag, since a cancelled dialog also ends without an exception.
template <class F>
bool RunRenameStep(HWND owner, F f) {
  try {
    f();
    return true;
  } catch (...) {
    ShowCaughtException(owner);
  }
  return false;
}

}  // namespace

bool PhxFileNameValidator::IsValidInput(char* text, bool) { return text && !HasBadFileNameChar(text); }
bool PhxFileNameValidator::IsValid(const char* text) { return text && !HasBadFileNameChar(text); }

DEFINE_RESPONSE_TABLE1(PictRenameDialog, RDialog)
  EV_COMMAND(IDOK, CmOk),
END_RESPONSE_TABLE;

// A part with a location of its own is found by its own path; other parts take the library path of
// their album.
std::string EntryFilePath(const PhxItemInfo& entry) {
  if (!entry.IsPart() || entry.OwnLocation()) return entry.FullPath();
  std::string library;
  entry.Album()->GetLibraryPath(library);
  return library;
}

// The entry is kept as a bare pointer, so it must outlive the dialog.
PictRenameDialog::PictRenameDialog(PhxItemInfo* entry, TWindow* owner)
    : RDialog(owner, kDialogId), oldName_(entry->Record().name), entry_(entry) {
  // A part's name is edited whole and gets no file name validator. A photo's limit shrinks by its
  // extension: with ".jpg" it is 256 - 4 = 252.
  if (entry_->IsPart()) {
    edit_ = new TEdit(this, kNameEdit, 256);
  } else {
    // Name and extension together never pass 255 bytes.
    edit_ = new TEdit(this, kNameEdit, static_cast<UINT>(256 - RenameExtension(oldName_).size()));
    edit_->SetValidator(new PhxFileNameValidator);
  }
}

void PictRenameDialog::SetupWindow() {
  // The base class goes first because the lines below need the edit control's window.
  RDialog::SetupWindow();
  const std::string text = entry_->IsPart() ? oldName_ : RenameBaseName(oldName_);
  if (!entry_->IsPart())
    ::SetWindowLongA(edit_->HWindow, GWL_STYLE, ::GetWindowLongA(edit_->HWindow, GWL_STYLE) | ES_OEMCONVERT);
  ::SetWindowTextA(edit_->HWindow, text.c_str());
  ::SetWindowTextA(HWindow, (std::string(kCaptionPrefix) + text).c_str());
}

// Each refusal returns with the dialog still open, so the user can correct the text.
void PictRenameDialog::CmOk() {
  // Zeroed, so that a failed read counts as an empty name.
  char text[260] = {};
  ::GetWindowTextA(edit_->HWindow, text, sizeof text);
  if (!*text) {
    ShowMessageRes(kRenameEnterName, HWindow);
    return;
  }
  const std::string name = entry_->IsPart() ? std::string(text) : std::string(text) + RenameExtension(oldName_);
  // An exact match closes as a cancel, and RenameItem then leaves the file alone. It also has to
  // come before the clash test, where a part could be found under its own name.
  if (name == oldName_) {
    CloseWindow(IDCANCEL);
    return;
  }
  // The new path must fit the system's path size: a long folder leaves less room.
  if (!entry_->IsPart() &&
      JoinWithBackslash(GetFolderOf(entry_->FullPath().c_str()).c_str(), name.c_str()).size() >= kPathSize) {
    // size() leaves out the closing null, so a path of exactly kPathSize bytes is refused too.
    ShowMessageRes(kRenameNameTooLong, HWindow);
    return;
  }
  if (NameClashes(name.c_str())) {
    const std::string message = oldName_ + kClashFirst + kClashSecond;
    ShowCaptionedBox(HWindow, message.c_str(), kClashCaption, MB_OK | MB_ICONHAND);
    return;
  }
  newName_ = name;
  CloseWindow(IDOK);
}

bool PictRenameDialog::NameClashes(const char* newName) const {
  if (entry_->IsPart()) {
    PhxParts parts(EntryFilePath(*entry_).c_str(), 0);
    return parts.FindName(newName) >= 0;
  }
  // A change of letter case only is always allowed.
  if (lstrcmpiA(newName, oldName_.c_str()) == 0) return false;
  // Windows ignores letter case in file names, so without the return above, "trip.jpg" to
  // "Trip.jpg" would find the photo itself. A folder bearing the name counts as a clash as well.
  const std::string path = JoinWithBackslash(GetFolderOf(entry_->FullPath().c_str()).c_str(), newName);
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void PictRenameDialog::Destroy(int retVal) {
  if (HWindow && edit_ && edit_->HWindow) {
    // Ends an unfinished composition before the window goes.
    if (HIMC imc = ImmGetContext(edit_->HWindow)) {
      // Closing and reopening leaves the input method open, as the user had it; one that was
      // closed is not touched.
      if (ImmGetOpenStatus(imc)) {
        ImmSetOpenStatus(imc, FALSE);
        ImmSetOpenStatus(imc, TRUE);
      }
      ImmReleaseContext(edit_->HWindow, imc);
    }
  }
  RDialog::Destroy(retVal);
}

// newName is written only on OK. Without an owner the main window takes its place.
bool RunPictRenameDialog(PhxItemInfo* entry, std::string& newName, TWindow* owner) {
  bool ok = false;
  RunRenameStep(RenameOwnerHandle(owner), [&] {
    PictRenameDialog dialog(entry, owner ? owner : TWindow::GetWindowPtr(GetMainWindowHandle()));
    if (dialog.Execute() == IDOK) {
      newName = dialog.NewName();
      ok = true;
    }
  });
  return ok;
}

void RenameItem(PhxItemInfo* entry, TWindow* owner, PhxPane* pane) {
  if (!entry) return;
  // Held until the function returns, so it spans the dialog as well as the rename.
  PhxMonitoringLock lock;
  if (!entry->CheckReachable(true)) return;
  const bool part = entry->IsPart();
  if (!entry->FileExists()) {
    ShowMessageRes(part ? kRenameNoSuchPart : kRenameNoSuchFile);
    return;
  }
  // Renaming a part writes to its library, so the write check is made on that file.
  const std::string file = EntryFilePath(*entry);
  if (!CanWrite(file.c_str())) {
    ShowMessageRes(part ? kRenameLibraryProtected : kRenameWriteProtected, RenameOwnerHandle(owner));
    return;
  }
  if (part && IsToolPartsFile(file.c_str())) {
    ShowMessageRes(kRenameToolLibrary);
    return;
  }
  std::string name;
  if (!RunPictRenameDialog(entry, name, owner)) return;
  RunRenameStep(RenameOwnerHandle(owner), [&] {
    // The order matters: the entry is read again only after the rename, and redrawn with the new
    // data. If the rename throws, both are skipped.
    RenameKeepingReferences(*entry, name.c_str(), true);
    entry->RefreshFromFile(nullptr);
    if (pane)
      for (int i = 0; i < pane->Count(); ++i)
        if (pane->Entry(i) == entry) pane->RedrawItem(i);
  });
}

void RenameFocusedItem(PhxPane& pane) {
  for (int i = 0; i < pane.Count(); ++i)
    if (pane.Entry(i)->IsMarked()) {
      // Stops at the first marked entry; with none marked nothing happens.
      RenameItem(pane.Entry(i), nullptr, &pane);
      return;
    }
}
