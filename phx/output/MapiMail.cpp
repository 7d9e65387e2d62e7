/*
 * Passes prepared files to the system's MAPI mail as attachments. MapiSendMail splits the argument
 * text into paths, builds file records that point into those strings, makes the call and then
 * gives the focus back to the owner window. With the MAPI setting off it sends nothing and still
 * answers true.
 */
#include "phx/output/MapiMail.h"

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/output/OpenAssociated.h"
#include "platform/Scoped.h"

namespace {

// While this is null, MapiSendMail loads the system library.
MapiSendMailFunction gMapiForTesting = nullptr;

constexpr const char kMapiSuffix[] = ".mapimail";

}  // namespace

bool IsMapiOn() { return ::GetProfileIntA("Mail", "MAPI", 0) != 0; }

bool IsMapiTarget(const std::string& parsingName) {
  const size_t n = sizeof kMapiSuffix - 1;
  // The length test keeps the suffix pointer from starting before the text; a name that is just
  // the suffix matches.
  return IsMapiOn() && parsingName.size() >= n && ::lstrcmpiA(parsingName.c_str() + parsingName.size() - n, kMapiSuffix) == 0;
}

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    std::string word;
    if (text[i] == '"') {
      const size_t close = text.find('"', i + 1);
      // A quote that is not closed takes the rest of the text. A quote counts only at the start of
      // a word, so a"b c gives a"b and c.
      const size_t end = close == std::string::npos ? text.size() : close;
      word = text.substr(i + 1, end - i - 1);
      i = close == std::string::npos ? end : close + 1;
    } else {
      const size_t space = text.find(' ', i);
      const size_t end = space == std::string::npos ? text.size() : space;
      word = text.substr(i, end - i);
      i = end;
    }
    words.push_back(word);
  }
  return words;
}

bool MapiSendMail(const std::string& arguments, HWND owner, const char* caption) {
  if (!IsMapiOn()) return true;
  ScopedModule library;
  MapiSendMailFunction send = gMapiForTesting;
  if (!send) {
    // From the system folder only: a mapi32.dll beside a photo must never be loaded.
    library.Reset(::LoadLibraryA(SystemLibraryPath("mapi32.dll").c_str()));
    if (library) send = reinterpret_cast<MapiSendMailFunction>(::GetProcAddress(library.Get(), "MAPISendMail"));
    if (!send) {
      library.Reset();
      ShowProgramNotStarted(caption, owner);
      return false;
    }
  }
  std::vector<std::string> paths = SplitWords(arguments);
  // The records hold pointers into paths, so neither vector may change or go away before the send
  // call returns.
  std::vector<MapiFileDesc> files(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    files[i] = MapiFileDesc{};
    files[i].nPosition = 0xFFFFFFFFu;
    files[i].lpszPathName = &paths[i][0];
    files[i].lpszFileName = const_cast<char*>("");
  }
  MapiMessage message{};
  message.nFileCount = static_cast<ULONG>(files.size());
  message.lpFiles = files.empty() ? nullptr : files.data();
  if (!owner) owner = GetMainWindowHandle();
  // With no owner and no main window the answer is false without a message.
  if (!owner) return false;
  ::SetFocus(nullptr);
  // The owner is enabled and activated again after the call whatever the result, so the
  // application can be used even when sending failed.
  const ULONG result = send(0, reinterpret_cast<ULONG_PTR>(owner), &message, MAPI_LOGON_UI | MAPI_DIALOG, 0);
  ::EnableWindow(owner, TRUE);
  ::SetActiveWindow(nullptr);
  ::SetActiveWindow(owner);
  ::SetFocus(owner);
  // Released only after the call has returned, since the function's code lies in the library; the
  // result is a plain number and stays valid.
  library.Reset();
  if (result == SUCCESS_SUCCESS || result == MAPI_USER_ABORT || result == MAPI_E_LOGIN_FAILURE) return true;
  ShowProgramNotStarted(caption, owner);
  return false;
}

void SetMapiSendMailForTesting(MapiSendMailFunction fn) { gMapiForTesting = fn; }
