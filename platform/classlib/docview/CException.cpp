/*
 * Turns the exceptions of the document face into Japanese text for the user. Each GetErrorMessage
 * picks its message and leaves the copying to CopyMessage, which cuts it to the caller's buffer
 * and sets the help context.
 */
#include "platform/classlib/docview/CException.h"

#include <cstring>

#include "platform/Sjis.h"

DOCVIEW_IMPLEMENT_DYNAMIC(CException, CObject)
DOCVIEW_IMPLEMENT_DYNAMIC(CMemoryException, CException)
DOCVIEW_IMPLEMENT_DYNAMIC(CFileException, CException)

BOOL CException::CopyMessage(const CString& message, char* text, UINT maxLength,
                             UINT* helpContext) {
  // Cleared before the buffer is tested, so it is set even when FALSE is returned.
  if (helpContext) *helpContext = 0;
  if (!text || maxLength == 0) return FALSE;
  // Whole characters only: a lead byte never ends the copy without its trail byte.
  const char* src = message.c_str();
  // With maxLength 4 and three double-byte characters, the first ends at 2 and is taken; the
  // second would end at 4, leaving no room for the null, so 2 bytes are copied.
  const char* end = src;
  while (*end && (UINT)(sjis::Next(end) - src) < maxLength) end = sjis::Next(end);
  size_t n = (size_t)(end - src);
  std::memcpy(text, src, n);
  text[n] = 0;
  // Tells whether there was a message, not whether it fitted.
  return !message.IsEmpty();
}

BOOL CException::GetErrorMessage(char* text, UINT maxLength, UINT* helpContext) const {
  // The call is made for its effect: it empties the buffer. The result is FALSE in every case.
  return CopyMessage(CString(), text, maxLength, helpContext) && FALSE;
}

BOOL CMemoryException::GetErrorMessage(char* text, UINT maxLength, UINT* helpContext) const {
  return CopyMessage("メモリが不足しています。", text, maxLength, helpContext);
}

BOOL CFileException::GetErrorMessage(char* text, UINT maxLength, UINT* helpContext) const {
  // Stays in use for none, generic and any value the switch does not list.
  const char* what = "ファイルの操作に失敗しました。";
  switch (m_cause) {
    case fileNotFound: what = "ファイルが見つかりません。"; break;
    case badPath: what = "パスが正しくありません。"; break;
    case accessDenied: what = "ファイルにアクセスできません。"; break;
    case endOfFile: what = "ファイルの終わりを越えて読もうとしました。"; break;
    case diskFull: what = "ディスクがいっぱいです。"; break;
    default: break;
  }
  CString message;
  if (m_strFileName.IsEmpty())
    message = what;
  else
    message.Format("%s\n%s", m_strFileName.c_str(), what);
  return CopyMessage(message, text, maxLength, helpContext);
}
