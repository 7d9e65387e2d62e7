#include "phx/core/base/PhxAboutBox.h"

#include "framework/RDialog.h"
#include "platform/Scoped.h"
#include "platform/classlib/TApplication.h"

namespace {

// A dialog of the framework like the program's others (its font, its template kept at the
// designed size, counted among the open dialogs), owned by the main window and centred in
// the usable screen area.
class AboutBox : public RDialog {
 public:
  explicit AboutBox(TWindow* owner) : RDialog(owner, kAboutDialogId) {
    SetPlacementByte(GetPlacement() | kPlaceCentre);
  }

  void SetupWindow() override {
    RDialog::SetupWindow();
    ::SetDlgItemTextA(HWindow, kAboutProductText, kProductName);
    ::SetDlgItemTextA(HWindow, kAboutSecondText, kAboutSecondLine);
    HWND picture = ::GetDlgItem(HWindow, kAboutBitmapControl);
    bitmap_.Reset(LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kAboutBitmap)));
    if (picture && bitmap_.Get()) {
      ::SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap_.Get());
      ::SetWindowPos(picture, nullptr, 1, 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }

 private:
  // The picture control does not own the bitmap it shows: the box frees it after the
  // control is gone.
  ScopedGdiObject<HBITMAP> bitmap_;
};

}  // namespace

void ShowAboutBox() {
  TApplication* app = TApplication::Current();
  AboutBox box(app ? app->GetMainWindow() : nullptr);
  box.Execute();
}
