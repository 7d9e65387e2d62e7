// Every dialog template of PHX made as the program makes it (its dialogs are PhxDialogBases:
// a copy of the template with the font size of the screen, the shared dialog font on every
// control), and those of the libraries it shows made as they stand, each library showing
// its own from its own template; each static, button and check box text is measured against
// its control by the shared checker. A child template (a part of a file dialog, a page of a
// sheet) is made as it stands inside a hidden window, as the platform's dialog makes it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "phx/app/PhxAppl.h"
#include "phx/app/PhxLock.h"
#include "phx/controls/PhxDialogBase.h"
#include "framework/RDialog.h"
#include "albumbase/PhxEnvironment.h"
#include "platform/testing/DialogTextFit.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

// Texts that do not fit and cannot be widened within the dialog's layout: the control's
// neighbour or the dialog's edge stands where the text would go.
const textfit::NotedMisfits kNoted = {
    {17600, 17627}, {17600, 17628},  // 横を合わせる, 縦を合わせる: small buttons of a narrow page
    {17900, 17905}, {17900, 17910},  // the "100" of the page's ( 1 ～ 100 ) rows, full to their end
    {19900, 19905}, {19900, 19906},  // 全追加, 全削除 of the bar customisation: at the dialog's edge
    {20000, 20005}, {20000, 20006},
};

// A dialog made from a template and measured as soon as it is set up.
class MeasuredDialog : public PhxDialogBase {
 public:
  explicit MeasuredDialog(int id) : PhxDialogBase(id) {}
  void SetupWindow() override {
    PhxDialogBase::SetupWindow();
    misfits = textfit::MisfitTexts(HWindow);
    made = true;
    PostMessage(WM_COMMAND, IDCANCEL, 0);
  }
  std::vector<textfit::Misfit> misfits;
  bool made = false;
};

// The dialogs the program makes on the framework's dialog base itself, not as PhxDialogBases:
// their templates are not copied first, and the framework scales them as they stand.
// (The bar customisation sheet and its pages, TWAIN's save dialog, the card import, the
// screen designs, the tree icons, the folder registration and the rename dialog.)
const std::set<int> kFrameworkDialogs = {19800, 19900, 20000, 14200, 14600, 19300, 19200, 19610, 13800};

class MeasuredFrameworkDialog : public RDialog {
 public:
  explicit MeasuredFrameworkDialog(int id) : RDialog(nullptr, id) {}
  void SetupWindow() override {
    RDialog::SetupWindow();
    misfits = textfit::MisfitTexts(HWindow);
    made = true;
    PostMessage(WM_COMMAND, IDCANCEL, 0);
  }
  std::vector<textfit::Misfit> misfits;
  bool made = false;
};

template <class Dialog>
int MakeAs(int id, std::vector<textfit::Misfit>* misfits) {
  Dialog dialog(id);
  try {
    dialog.Execute();
  } catch (...) {
  }
  *misfits = dialog.misfits;
  return dialog.made ? 1 : 0;
}

int MakeAsTheProgram(int id, std::vector<textfit::Misfit>* misfits) {
  return kFrameworkDialogs.count(id) ? MakeAs<MeasuredFrameworkDialog>(id, misfits)
                                     : MakeAs<MeasuredDialog>(id, misfits);
}

TEST(PhxDialogTexts, EveryTextOfEveryTemplateOfTheProgramAndItsLibrariesFitsItsControl) {
  suitetest::TempFolder dir("dialogtexts");
  CreateDirectoryA(dir.File("DOC").c_str(), nullptr);
  SetProgramFilePath(dir.File("PHX.EXE").c_str());
  PhxLock lock;
  PhxAppl app;
  app.InitInstance();
  ASSERT_NE(nullptr, app.Frame());
  std::string misfits, notMade;
  textfit::MeasureModule(GetModuleHandleA(nullptr), MakeAsTheProgram, kNoted, &misfits, &notMade);
  // The libraries of the program folder that show dialogs of their own.
  const std::string bin = driver::RealProgramFolder();
  int libraries = 0;
  for (const char* name : {"PHXCDR.DLL", "PHX_OP.DLL", "PHXMOVIE.DLL", "PHXVIDEO.DLL", "Riffconv.DLL",
                           "BITMAPCONV.XTD", "LZWCONV.XTD", "JPEGXTD.XTD", "PNGXTD.XTD", "RTXCOM3.DLL"}) {
    HMODULE library = LoadLibraryExA((bin + "\\" + name).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!library) continue;
    ++libraries;
    std::string found, missing;
    textfit::MeasureModule(library, nullptr, kNoted, &found, &missing);
    if (!found.empty()) misfits += std::string(name) + ":\n" + found;
    if (!missing.empty()) notMade += std::string(name) + ": " + missing;
    FreeLibrary(library);
  }
  EXPECT_GT(libraries, 3) << bin;
  EXPECT_EQ("", notMade) << "templates that could not be made";
  EXPECT_EQ("", misfits);
}

// The online disk has one name wherever the program speaks of it: the button that takes its
// mirror folder in each dialog that has one, and the message for a missing client (12831).
TEST(PhxDialogTexts, TheOnlineDiskHasOneNameInEveryButtonAndItsMessage) {
  HMODULE module = GetModuleHandleA(nullptr);
  char message[512] = {};
  ASSERT_GT(LoadStringA(module, 12831, message, sizeof message), 0);
  EXPECT_EQ(std::string("クラウドボルトが見つかりません。\nCloudvaultツールをセットアップしてください。\n"
                        "※クラウドボルトについて詳しくは、\n［ヘルプ-クラウドボルトの紹介］のWebページをご覧ください。"),
            message);
  const std::vector<int> buttons = {13064, 15257, 20104, 19509, 15723, 10821};
  std::set<int> seen;
  std::string others;
  for (int id : textfit::DialogTemplateIds(module)) {
    textfit::StandInClasses standIns(module, id);
    HWND dialog = textfit::MakeTemplateAsItStands(module, id);
    if (!dialog) continue;
    for (int button : buttons) {
      HWND control = GetDlgItem(dialog, button);
      if (!control) continue;
      char text[128] = {};
      GetWindowTextA(control, text, sizeof text);
      seen.insert(button);
      if (std::string(text).rfind("ｸﾗｳﾄﾞﾎﾞﾙﾄを選択", 0) != 0)
        others += "template " + std::to_string(id) + ", button " + std::to_string(button) + ": " + text + "\n";
    }
    textfit::DestroyMadeDialog(dialog);
  }
  EXPECT_EQ(buttons.size(), seen.size()) << "each button is in a template of the program";
  EXPECT_EQ("", others);
}

}  // namespace
