// Every dialog template of RTX made as the program makes it, under the program's dialog
// font (its dialogs are RDialogs: the host's font on every control, the template rescaled to
// it), and each static, button and check box text measured against its control by the shared
// checker. A child template (the file dialogs' parts, the pages of a sheet) is made as it
// stands inside a hidden window, in its own font, as the platform's dialog makes it. In
// each made dialog, a control that starts inside a group box ends inside its frame, and a
// static of one line is as high as the letters of its text reach.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/RDialog.h"
#include "platform/testing/DialogTextFit.h"
#include "rtx/app/RtxFrameworkHost.h"
#include "rtx/app/SharedApplication.h"

namespace {

// Texts that do not fit and cannot be widened within the dialog's layout: the control's
// neighbour or the dialog's edge stands where the text would go.
const textfit::NotedMisfits kNoted = {
    {5922, 5913},    // Corvina部品設定: a button at the dialog's right edge
    {5990, 5995},    // ｺﾋﾟｰ >>: the button between the two lists
    {6270, 6275},    // 選択解除...: a button at the dialog's right edge
};

// What is looked at in a made dialog: the texts, the controls over their group's frame, and
// the one-line statics lower than the ink of their letters.
std::vector<textfit::Misfit> TextsAndGroups(HWND dialog) {
  std::vector<textfit::Misfit> found = textfit::MisfitTexts(dialog);
  for (const auto& more : {textfit::ControlsPastTheirGroups(dialog), textfit::StaticsCutBelow(dialog)})
    found.insert(found.end(), more.begin(), more.end());
  return found;
}

// A dialog made from a template and measured as soon as it is set up.
class MeasuredDialog : public RDialog {
 public:
  explicit MeasuredDialog(int id) : RDialog(nullptr, id) {}
  void SetupWindow() override {
    RDialog::SetupWindow();
    misfits = TextsAndGroups(HWindow);
    made = true;
    PostMessage(WM_COMMAND, IDCANCEL, 0);
  }
  std::vector<textfit::Misfit> misfits;
  bool made = false;
};

// The templates the platform's file dialogs make themselves (the old-style open and save
// dialogs), in their own font.
bool MadeByThePlatform(int id) { return id == 5000 || id == 5010 || id == 5020; }

int MakeAsTheProgram(int id, std::vector<textfit::Misfit>* misfits) {
  if (MadeByThePlatform(id)) return -1;
  MeasuredDialog dialog(id);
  try {
    dialog.Execute();
  } catch (...) {
  }
  *misfits = dialog.misfits;
  return dialog.made ? 1 : 0;
}

class RtxDialogTexts : public ::testing::Test {
 protected:
  // The program's own host gives its dialogs their font, as RTX.EXE's start installs it.
  static void SetUpTestSuite() {
    SetFrameworkHost(&RtxFrameworkHost::Instance());
    rtxtest::SharedApplication::Start("dialogtexts", nullptr);
  }
  static void TearDownTestSuite() {
    rtxtest::SharedApplication::Stop();
    SetFrameworkHost(nullptr);
  }
};

TEST_F(RtxDialogTexts, EveryTextOfEveryTemplateFitsItsControl) {
  ASSERT_TRUE(rtxtest::SharedApplication::Running());
  HMODULE module = GetModuleHandleA(nullptr);
  ASSERT_GT(textfit::DialogTemplateIds(module).size(), 50u) << "the program's templates";
  std::string misfits, notMade;
  textfit::MeasureModule(module, MakeAsTheProgram, kNoted, &misfits, &notMade, TextsAndGroups);
  EXPECT_EQ("", notMade) << "templates that could not be made";
  EXPECT_EQ("", misfits);
}

}  // namespace
