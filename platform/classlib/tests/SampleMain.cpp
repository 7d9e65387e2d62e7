// The sample as a program: the frame with its bars, two MDI children, the floating
// palette, the settings dialog (modeless here, so that everything shows at once) and the
// search dialog. "/close N" ends it after N milliseconds (for screenshots).
#include <cstdlib>
#include <cstring>

#include "platform/classlib/tests/SampleApp.h"

namespace {

class TShowcaseApp : public TSampleApp {
 public:
  explicit TShowcaseApp(int closeAfter) : closeAfter_(closeAfter) {}
  void InitInstance() override {
    TSampleApp::InitInstance();
    TSampleFrame* frame = Frame();
    static TListBoxData list;
    static TComboBoxData combo;
    static TSampleTransfer t = {};
    std::strcpy(t.Name, "山田 太郎");
    std::strcpy(t.Number, "12");
    t.Check = BST_CHECKED;
    t.Small = BST_CHECKED;
    list.AddString("風景写真");
    list.AddString("人物写真", true);
    list.AddString("表ソ能");
    combo.AddString("ＪＰＥＧ形式", true);
    combo.AddString("ビットマップ");
    t.List = &list;
    t.Combo = &combo;
    t.Scroll = {0, 100, 40};
    auto* settings = new TSampleDialog(frame, &t, false);
    settings->Create();
    ::SetWindowPos(settings->HWindow, nullptr, 300, 260, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    auto* search = new TSearchDialog(frame);
    search->Create();
    ::SetWindowPos(search->HWindow, nullptr, 60, 420, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    frame->Palette->SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    frame->StatusBar->SetText("準備完了：写真を選んでください");
    if (closeAfter_ > 0) ::SetTimer(nullptr, 0, closeAfter_, CloseTimer);
  }

 private:
  static void CALLBACK CloseTimer(HWND, UINT, UINT_PTR, DWORD) { ::PostQuitMessage(0); }
  int closeAfter_;
};

}  // namespace

int OwlMain(int argc, char* argv[]) {
  int closeAfter = 0;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "/close") == 0) closeAfter = std::atoi(argv[i + 1]);
  TShowcaseApp app(closeAfter);
  return app.Run();
}
