// Exceptions of the document face: thrown as pointers and deleted by the catcher with
// Delete(). The text of each comes from GetErrorMessage.
#pragma once
#include <windows.h>

#include "platform/classlib/docview/CObject.h"
#include "platform/classlib/docview/CString.h"

class CException : public CObject {
  DOCVIEW_DECLARE_DYNAMIC(CException)
 public:
  CException() {}
  void Delete() { delete this; }
  // Copies the text (cut to maxLength − 1 bytes, never inside a double-byte character);
  // false when there is none. helpContext receives 0.
  virtual BOOL GetErrorMessage(char* text, UINT maxLength, UINT* helpContext = nullptr) const;

 protected:
  static BOOL CopyMessage(const CString& message, char* text, UINT maxLength, UINT* helpContext);
};

class CMemoryException : public CException {
  DOCVIEW_DECLARE_DYNAMIC(CMemoryException)
 public:
  BOOL GetErrorMessage(char* text, UINT maxLength, UINT* helpContext = nullptr) const override;
};

class CFileException : public CException {
  DOCVIEW_DECLARE_DYNAMIC(CFileException)
 public:
  enum Cause { none, generic, fileNotFound, badPath, accessDenied, endOfFile, diskFull };
  CFileException(int cause = none, const char* fileName = nullptr)
      : m_cause(cause), m_strFileName(fileName) {}
  BOOL GetErrorMessage(char* text, UINT maxLength, UINT* helpContext = nullptr) const override;
  int m_cause;
  CString m_strFileName;
};
