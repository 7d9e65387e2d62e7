/*
 * Runs template dialogs, the platform's file dialog and the message box. For files, the
 * constructor fills a record, DoExecute turns it into an OPENFILENAME and takes the result back,
 * and the getters then read the path from that record. The message box passes its Help handler to
 * a callback through a thread-local variable.
 */
#include "platform/classlib/docview/CDialogs.h"

#include <cstring>

#include "platform/Sjis.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TXOwl.h"

int CDialog::DoModal() {
  try {
    return Execute();
  } catch (const TXOwl&) {
    // Only the library's own exception becomes -1; others pass on to the caller.
    return -1;
  }
}

bool CDialog::EvInitDialog(HWND focus) {
  // The base's result is dropped: OnInitDialog alone decides about the focus.
  TDialog::EvInitDialog(focus);
  return OnInitDialog();
}

CFileDialogRecord::CFileDialogRecord(DWORD flags, const char* filter, const char* defExt)
    : m_data(flags, filter, nullptr, nullptr, defExt) {}

// CFileDialogRecord stands before TOpenSaveDialog in the class's base list, so m_data is already
// built when it is handed over. Swapping the bases would pass an unbuilt record.
CFileDialog::CFileDialog(bool openDialog, const char* defExt, const char* fileName, DWORD flags, const char* filter,
                         TWindow* parent, int templateId, TModule* module)
    : TWindow(parent, nullptr, module),
      CFileDialogRecord(flags | OFN_EXPLORER, filter, defExt),
      TOpenSaveDialog(parent, m_data, templateId ? TResId(templateId) : TResId(), nullptr, module),
      open_(openDialog) {
  if (fileName && m_data.FileName && m_data.MaxPath > 0) {
    // A name longer than the buffer is cut on a whole character.
    const size_t n = sjis::WholeCharsLength(fileName, std::strlen(fileName), static_cast<size_t>(m_data.MaxPath) - 1);
    std::memcpy(m_data.FileName, fileName, n);
    m_data.FileName[n] = 0;
  }
}

int CFileDialog::DoExecute() {
  OPENFILENAMEA ofn;
  FillOfn(ofn);
  // An index of 0 counts as the first filter; TypeChanged keeps the value current while the dialog
  // runs.
  currentFilter_ = m_data.FilterIndex > 0 ? m_data.FilterIndex : 1;
  const BOOL ok = open_ ? ::GetOpenFileNameA(&ofn) : ::GetSaveFileNameA(&ofn);
  TakeResult(ofn, ok);
  // A failed call and a cancelled dialog both end as IDCANCEL.
  return ok ? IDOK : IDCANCEL;
}

std::string CFileDialog::GetFileName() const {
  const std::string path = GetPathName();
  // In Shift-JIS a trail byte can equal a backslash, so a plain byte search could split a
  // character.
  return sjis::FileNamePart(path.c_str());
}

std::string CFileDialog::GetFileExt() const {
  const std::string path = GetPathName();
  const char* dot = sjis::ExtensionDot(path.c_str());
  return dot ? dot + 1 : "";
}

namespace {

// The box's callback gets no pointer of the caller's, so the handler waits here, one for each
// thread.
thread_local CHelpHandler gHelpHandler = nullptr;

void CALLBACK HelpFromBox(LPHELPINFO info) {
  if (gHelpHandler && info) gHelpHandler(static_cast<DWORD>(info->dwContextId));
}

}  // namespace

int AfxMessageBox(const char* text, UINT type, UINT helpContext, HWND owner, CHelpHandler onHelp) {
  TApplication* app = TApplication::Current();
  if (!owner && app && app->GetMainWindow()) owner = app->GetMainWindow()->HWindow;
  MSGBOXPARAMSA p = {};
  p.cbSize = sizeof p;
  p.hwndOwner = owner;
  p.hInstance = ::GetModuleHandleA(nullptr);
  p.lpszText = text ? text : "";
  p.lpszCaption = app ? app->GetName() : nullptr;
  p.dwStyle = type;
  if (type & MB_HELP) {
    p.dwContextHelpId = helpContext;
    p.lpfnMsgBoxCallback = onHelp ? HelpFromBox : nullptr;
  }
  // A box inside a Help handler's box keeps the outer handler afterwards.
  const CHelpHandler outer = gHelpHandler;
  gHelpHandler = onHelp;
  const int answer = ::MessageBoxIndirectA(&p);
  gHelpHandler = outer;
  return answer;
}
