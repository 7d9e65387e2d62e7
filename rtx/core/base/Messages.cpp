#include "rtx/core/base/Messages.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "framework/RDialog.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/core/base/BaseTexts.h"
#include "rtx/core/base/RtxIds.h"
#include "rtxcom3/rtxcom3.h"

namespace {

constexpr size_t kMessageBytes = 256;  // composed text and terminator
HINSTANCE gMessageModule = nullptr;

HINSTANCE MessageModule() { return gMessageModule ? gMessageModule : GetModuleHandleA(nullptr); }

// The string resource into buffer (empty when missing).
void LoadMessage(UINT id, char* buffer, int size) {
  buffer[0] = 0;
  if (LoadStringA(MessageModule(), id, buffer, size) <= 0) buffer[0] = 0;
}

// The message, bounded so that it and the question (when asked) fit 255 bytes.
void Compose(uint32_t flags, const char* text, char (&out)[kMessageBytes]) {
  const int question = static_cast<int>(sizeof kConfirmQuestion) - 1;
  out[0] = 0;
  if (flags & kMsgQuestionOnly) {
    std::memcpy(out, kConfirmQuestion, sizeof kConfirmQuestion);
    return;
  }
  const int room = static_cast<int>(kMessageBytes) - 1 - ((flags & kMsgAskQuestion) ? question : 0);
  rstrncpy(out, text ? text : "", room);
  if (flags & kMsgAskQuestion) std::strcat(out, kConfirmQuestion);
}

HWND MainFrameWindow() {
  TApplication* app = TApplication::Current();
  TWindow* main = app ? app->GetMainWindow() : nullptr;
  return main ? main->GetHandle() : nullptr;
}

// The windows that belong to the frame: its children (document area, bars) and the
// floating tool windows it owns. They are disabled while the box is up and those that were
// enabled are enabled again afterwards; a window the program had disabled stays disabled.
struct FrameWindows {
  HWND frame;
  std::vector<HWND> disabled;
};

void DisableIfEnabled(FrameWindows* f, HWND w) {
  if (IsWindowEnabled(w)) {
    EnableWindow(w, FALSE);
    f->disabled.push_back(w);
  }
}

BOOL CALLBACK DisableOwned(HWND w, LPARAM param) {
  auto* f = reinterpret_cast<FrameWindows*>(param);
  if (w != f->frame && GetWindow(w, GW_OWNER) == f->frame) DisableIfEnabled(f, w);
  return TRUE;
}

}  // namespace

bool ProgramMessageBox(uint32_t flags, const char* text) {
  char composed[kMessageBytes];
  Compose(flags, text, composed);
  const UINT type = ((flags & kMsgOkOnly) ? MB_OK : MB_YESNO) | MB_ICONEXCLAMATION | MB_SETFOREGROUND;

  if (RDialog* dialog = RDialog::TopDialog()) {
    const int answer = ShowClasslibMessage(dialog->GetHandle(), composed, kProgramTitle, type);
    return answer == IDOK || answer == IDYES;
  }
  FrameWindows f{MainFrameWindow(), {}};
  if (f.frame) {
    for (HWND c = GetWindow(f.frame, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      DisableIfEnabled(&f, c);
    EnumThreadWindows(GetWindowThreadProcessId(f.frame, nullptr), DisableOwned,
                      reinterpret_cast<LPARAM>(&f));
  }
  const int answer = ShowClasslibMessage(f.frame, composed, kProgramTitle, type);
  for (HWND w : f.disabled)
    if (IsWindow(w)) EnableWindow(w, TRUE);
  return answer == IDOK || answer == IDYES;
}

bool ShowMessageText(const char* text) { return ProgramMessageBox(kMsgOkOnly, text); }

void ShowMessageId(UINT id) {
  char text[kMessageBytes];
  LoadMessage(id, text, sizeof text);
  if (text[0]) ProgramMessageBox(kMsgOkOnly, text);
}

// The format is the program's own string resource; the argument is only ever the one text
// its "%s" takes. The result is cut to the message size by ProgramMessageBox.
void ShowMessageIdFormat(UINT id, const char* argument) {
  char format[kMessageBytes];
  LoadMessage(id, format, sizeof format);
  if (!format[0]) return;
  char text[512];
  std::snprintf(text, sizeof text, format, argument ? argument : "");
  ProgramMessageBox(kMsgOkOnly, text);
}

namespace {

// A text of the standard library (or of any library) is plain English: seven-bit bytes only.
bool WrittenForTheUser(const char* text) {
  if (!text) return false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p >= 0x80) return true;
  return false;
}

}  // namespace

void ShowFailure(std::exception_ptr failure) {
  if (!failure) return;
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    ShowMessageId(kMsgNoWorkMemory);
  } catch (const TXOutOfMemory&) {
    ShowMessageId(kMsgNoWorkMemory);
  } catch (const xmsg& x) {
    // The class library's own failures (a bitmap or a module that will not load) carry
    // English texts too: only a text in the user's language is shown as it stands.
    if (WrittenForTheUser(x.why().c_str())) ShowMessageText(x.why().c_str());
    else ShowMessageId(IDS_RTX_UNKNOWN_EXCEPTION);
  } catch (const std::exception& e) {
    if (WrittenForTheUser(e.what())) ShowMessageText(e.what());
    else ShowMessageId(IDS_RTX_UNKNOWN_EXCEPTION);
  } catch (...) {
    ShowMessageId(IDS_RTX_UNKNOWN_EXCEPTION);
  }
}

bool AskId(uint32_t flags, UINT id) {
  if (flags & kMsgQuestionOnly) return ProgramMessageBox(flags, nullptr);
  char text[kMessageBytes];
  LoadMessage(id, text, sizeof text);
  if (!text[0]) return false;
  return ProgramMessageBox(flags, text);
}
