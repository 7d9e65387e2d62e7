// The album program's message boxes, which the code it shares with the slide-show player
// calls too. Every box is owned by the given window, else the main window, else none. Texts
// are formatted into 1024 bytes; string resources come from the application's module.
// How a box is shown and what a failure's text is are the running program's: each program
// installs its table at its start (the album program's, phx/core/base/AlbumMessages.h; the
// slide-show player's, sqv/). Without a table nothing is shown and questions answer false.
#pragma once
#include <windows.h>

#include <exception>
#include <string>

class PhxException;

// A program's rule for its boxes and failure texts.
struct PhxMessageTable {
  // Shows a box (MB_* style) and answers its result: caption, owner when none is given,
  // what must close first.
  int (*box)(HWND owner, const char* text, UINT style);
  // The text a failure is told with (ExceptionText); null: the failure's own text, else
  // the internal error.
  std::string (*exceptionText)(const std::exception& e);
};
// The table stays in use until another is installed; null: none.
void InstallMessageTable(const PhxMessageTable* table);

void ShowMessage(const char* text, HWND owner = nullptr);
// An empty or missing string shows nothing.
void ShowMessageRes(unsigned id, HWND owner = nullptr);
void ShowMessageResFormat(unsigned id, ...);
// A failure's text, by the installed table's rule (the album program's: the message of the
// program's own exceptions, the imaging errors among them, and of the class library's, the
// out-of-memory text 32761 for a refused allocation, the internal-error text for anything
// else). Every place that tells the user of a failure takes its text from here.
std::string ExceptionText(const std::exception& e);
void ShowExceptionMessage(const std::exception& e, HWND owner = nullptr);
void ShowInternalError(HWND owner = nullptr);  // 32767
// Inside a catch block: the caught failure's text, or the internal error for anything else.
// The one handler of a command that shows its failure: `catch (...) { ShowCaughtException(); }`.
inline void ShowCaughtException(HWND owner = nullptr) {
  try {
    throw;
  } catch (const std::exception& e) {
    ShowExceptionMessage(e, owner);
  } catch (...) {
    ShowInternalError(owner);
  }
}

// Yes/No with the caller's icon style bits; owner none means no owner. True on Yes.
bool AskYesNoFor(HWND owner, UINT style, const char* format, ...);
bool AskYesNoResFor(HWND owner, UINT style, unsigned id, ...);
bool AskYesNoResFormat(UINT style, unsigned id, ...);
// Yes/No with the exclamation icon on the main window.
bool AskYesNoRes(unsigned id, ...);

// The box function in use (the platform's MessageBoxA unless a test puts its own).
using MessageBoxFunction = int (*)(HWND owner, const char* text, const char* caption, UINT style);
void SetMessageBoxFunction(MessageBoxFunction fn);
// A box with a caption of its own, through the box function in use.
int ShowCaptionedBox(HWND owner, const char* text, const char* caption, UINT style);
