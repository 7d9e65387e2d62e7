#include "albumbase/PhxMessages.h"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxStrings.h"
#include "platform/classlib/TXOwl.h"  // xmsg alone, which needs no class library

namespace {

constexpr size_t kTextSize = 1024;
MessageBoxFunction gBox = nullptr;

// The album program's box: captioned with the link's title, nothing without a link.
int AlbumBox(HWND owner, const char* text, UINT style) {
  const PhxAppLink* app = GetAppLink();
  if (!app || !app->title) return 0;
  MessageBoxFunction fn = gBox ? gBox : [](HWND o, const char* t, const char* c, UINT s) {
    return MessageBoxA(o, t, c, s);
  };
  return fn(owner, text, app->title, style);
}

const PhxMessageTable* gTable = nullptr;

int Box(HWND owner, const char* text, UINT style) {
  return gTable && gTable->box ? gTable->box(owner, text, style) : AlbumBox(owner, text, style);
}

std::string Format(const char* format, va_list args) {
  char text[kTextSize];
  int n = std::vsnprintf(text, sizeof text, format, args);
  if (n < 0) text[0] = 0;
  return text;
}

// String id formatted with the arguments ("" for a missing string).
std::string FormatRes(unsigned id, va_list args) {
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

// Both families of failures carry their text: the program's own and the class library's
// (its out-of-memory text among them). A refused allocation is told as the class library
// tells it; only what carries no text of ours is the internal error.
std::string ExceptionText(const std::exception& e) {
  if (gTable && gTable->exceptionText) return gTable->exceptionText(e);
  if (auto* own = dynamic_cast<const PhxException*>(&e)) return own->Text();
  if (auto* library = dynamic_cast<const xmsg*>(&e))
    if (!library->why().empty()) return library->why();
  if (dynamic_cast<const std::bad_alloc*>(&e)) return LoadMessageText(kMsgOutOfMemory);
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

bool AskYesNoRes(unsigned id, ...) {
  va_list args;
  va_start(args, id);
  std::string text = FormatRes(id, args);
  va_end(args);
  return Box(GetMainWindowHandle(), text.c_str(), MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}
