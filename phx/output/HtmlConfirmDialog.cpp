/*
 * Shows the closing message of an HTML export and returns whether the user pressed OK.
 * ConfirmHtmlExport builds the dialog and runs it; while it opens, SetupWindow gets the figures
 * from CountHtmlListFiles and words the size with HtmlSizeText. If the list cannot be read, the
 * rows are hidden instead of showing zeros. The dialog keeps the path as a bare pointer, so the
 * caller's string must live until the dialog has closed.
 */
#include "phx/output/HtmlConfirmDialog.h"

#include <cstdio>
#include <vector>

#include "phx/controls/PhxStaticText.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "phx/output/HtmlList.h"
#include "phx/windows/DialogRows.h"
#include "platform/classlib/TApplication.h"

namespace {

constexpr int kDialogId = 15260;
constexpr int kMessageId = 15261;
constexpr int kFirstRowId = 15262, kLastRowId = 15265;
constexpr int kCountId = 15263, kSizeId = 15265;

}  // namespace

// Counts only what the export may delete: the list's plain names of plain files in the
// folder, each once.
bool CountHtmlListFiles(const char* path, int* count, uint64_t* total) {
  if (!path) return false;
  std::string folder = WithoutBackslash(GetFolderOf(path));
  // A bare file name has no folder part; its list is then looked for in the current folder.
  if (folder.empty()) folder = ".";
  std::vector<std::string> files;
  if (!ListedExportFiles(folder.c_str(), files)) return false;
  uint64_t sum = 0;
  for (const std::string& file : files) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A file whose attributes cannot be read adds no bytes but stays in the count.
    if (::GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data))
      sum += ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
  }
  if (count) *count = int(files.size());
  if (total) *total = sum;
  return true;
}

std::string HtmlSizeText(uint64_t total) {
  uint64_t unit = 0x100000;
  const char* prefix = "メガ";
  // A total exactly on a limit stays in the smaller unit: 0x40000000 gives 1024.00 in megabytes,
  // one byte more gives 1.00 in gigabytes.
  if (total >= 0x40000001ull) {
    unit = 0x40000000;
    prefix = "ギガ";
  } else if (total <= 0x100000) {
    unit = 1024;
    prefix = "キロ";
  }
  const uint64_t rest = total % unit;
  char text[64];
  std::snprintf(text, sizeof text, "%llu.%llu%llu %sバイト", (unsigned long long)(total / unit),
                (unsigned long long)(rest / (unit / 10)), (unsigned long long)(rest % (unit / 10) / (unit / 100)),
                prefix);
  return text;
}

HtmlConfirmDialog::HtmlConfirmDialog(TWindow* parent, const char* path, int x, int y)
    : PhxDialogBase(kDialogId, parent),
      path_(path),
      message_(new PhxStaticText(this, kMessageId)),
      x_(x),
      y_(y) {}

void HtmlConfirmDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  HWND dialog = GetHandle();
  char message[MAX_PATH + 64];
  // A path too long for the buffer is cut by snprintf, and a null path leaves just the fixed
  // words.
  std::snprintf(message, sizeof message, "%sを作成しました。", path_ ? path_ : "");
  SetFittedText(dialog, *message_, message);
  ::ShowWindow(message_->GetHandle(), SW_SHOW);

  int count = 0;
  uint64_t total = 0;
  if (CountHtmlListFiles(path_, &count, &total)) {
    char text[32];
    std::snprintf(text, sizeof text, "%d個", count);
    ::SetDlgItemTextA(dialog, kCountId, text);
    ::SetDlgItemTextA(dialog, kSizeId, HtmlSizeText(total).c_str());
  } else {
    for (int id = kFirstRowId; id <= kLastRowId; ++id) ::ShowWindow(::GetDlgItem(dialog, id), SW_HIDE);
  }

  // Measured last, because fitting the message can make the dialog taller. x_ and y_ are the
  // centre: a dialog 300 wide placed at x 400 starts at 250.
  RECT r;
  ::GetWindowRect(dialog, &r);
  ::SetWindowPos(dialog, nullptr, x_ - (r.right - r.left) / 2, y_ - (r.bottom - r.top) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool ConfirmHtmlExport(const char* path, int x, int y) {
  TApplication* app = TApplication::Current();
  TWindow* main = app ? app->GetMainWindow() : nullptr;
  HWND owner = main ? main->GetHandle() : nullptr;
  // An exception is shown to the user and then counts as a no.
  try {
    HtmlConfirmDialog dialog(main, path, x, y);
    return dialog.Execute() == IDOK;
  } catch (...) {
    ShowCaughtException(owner);
  }
  return false;
}
