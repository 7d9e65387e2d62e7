/*
 * Turns strings, string resources and exceptions into message boxes and yes/no questions. Texts
 * are formatted first and then go through Box to the function of the installed table, which
 * decides how they are shown. ShowCaptionedBox is the separate, lower path: it ignores the table
 * and calls the replaceable box function directly. Both choices are kept in file-wide pointers, so
 * a change affects all later calls.
 */
#include "albumbase/PhxMessages.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxStrings.h"

namespace {

constexpr size_t kTextSize = 1024;
// Null stands for MessageBoxA, so setting null brings the platform's box back.
MessageBoxFunction gBox = nullptr;

// Only the pointer is kept, so the table must live as long as it is installed.
const PhxMessageTable* gTable = nullptr;

// Without a program's table (no program started) nothing is shown.
int Box(HWND owner, const char* text, UINT style) {
  // 0 is not the id of a button, so the questions, which compare with IDYES, come out as false.
  return gTable && gTable->box ? gTable->box(owner, text, style) : 0;
}

std::string Format(const char* format, va_list args) {
  char text[kTextSize];
  // A longer text is cut to 1023 bytes and its terminator; only a negative result, a formatting
  // error, empties it.
  int n = std::vsnprintf(text, sizeof text, format, args);
  if (n < 0) text[0] = 0;
  return text;
}

// String id formatted with the arguments ("" for a missing string).
std::string FormatRes(unsigned id, va_list args) {
  // The resource text is itself the printf format, so its conversions must match the callers'
  // arguments in number and type.
  std::string format = LoadMessageText(id);
  return format.empty() ? std::string() : Format(format.c_str(), args);
}

HWND OwnerOrMain(HWND owner) { return owner ? owner : GetMainWindowHandle(); }

}  // namespace

void SetMessageBoxFunction(MessageBoxFunction fn) { gBox = fn; }

int ShowCaptionedBox(HWND owner, const char* text, const char* caption, UINT style) {
  return gBox ? gBox(owner, text, caption, style) : MessageBoxA(owner, text, caption, style);
}

void ShowMessage(const char* text, HWND owner) {
  Box(OwnerOrMain(owner), text ? text : "", MB_OK | MB_ICONEXCLAMATION);
}

void ShowMessageRes(unsigned id, HWND owner) {
  std::string text = LoadMessageText(id);
  if (!text.empty()) ShowMessage(text.c_str(), owner);
}

void ShowMessageResFormat(unsigned id, ...) {
  va_list args;
  va_start(args, id);
  std::string text = FormatRes(id, args);
  va_end(args);
  if (!text.empty()) ShowMessage(text.c_str(), nullptr);
}

void InstallMessageTable(const PhxMessageTable* table) { gTable = table; }

// Without a rule of the program's, a failure of ours carries its text; anything else (a
// library's English text among them) is the internal error.
std::string ExceptionText(const std::exception& e) {
  if (gTable && gTable->exceptionText) return gTable->exceptionText(e);
  // The pointer form of dynamic_cast gives null for a foreign exception instead of throwing, which
  // leads on to the internal-error text.
  if (auto* own = dynamic_cast<const PhxException*>(&e)) return own->Text();
  return LoadMessageText(kMsgInternalError);
}

void ShowExceptionMessage(const std::exception& e, HWND owner) {
  const std::string text = ExceptionText(e);
  if (!text.empty()) ShowMessage(text.c_str(), owner);
}

void ShowInternalError(HWND owner) { ShowMessageRes(kMsgInternalError, owner); }

bool AskYesNoFor(HWND owner, UINT style, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Format(format ? format : "", args);
  va_end(args);
  // style may add icon or default-button bits but no other button set: MB_YESNO (4) with
  // MB_OKCANCEL (1) gives 5, MB_RETRYCANCEL, which has no Yes button.
  return Box(owner, text.c_str(), MB_YESNO | style) == IDYES;
}

bool AskYesNoResFor(HWND owner, UINT style, unsigned id, ...) {
  va_list args;
  va_start(args, id);
  std::string text = FormatRes(id, args);
  va_end(args);
  return Box(owner, text.c_str(), MB_YESNO | style) == IDYES;
}

bool AskYesNoResFormat(UINT style, unsigned id, ...) {
  va_list args;
  va_start(args, id);
  std::string text = FormatRes(id, args);
  va_end(args);
  return Box(GetMainWindowHandle(), text.c_str(), MB_YESNO | style) == IDYES;
}

// A variadic function cannot hand its "..." on to another one, so each of these collects its own
// va_list and shares FormatRes instead.
bool AskYesNoRes(unsigned id, ...) {
  va_list args;
  va_start(args, id);
  std::string text = FormatRes(id, args);
  va_end(args);
  return Box(GetMainWindowHandle(), text.c_str(), MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}
