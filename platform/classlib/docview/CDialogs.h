// Dialogs of the document face on the class library's: a dialog from a template, modal
// (DoModal) or modeless (Create), with OnInitDialog, OnOK and OnCancel to override; the
// platform's file dialog with a child template of the program's and its notifications as
// overridables; and the program's message box, caption the application's name, with a
// Help button when asked.
#pragma once
#include <windows.h>

#include <string>

#include "platform/classlib/TCommonDialog.h"
#include "platform/classlib/TDialog.h"

class CDialog : public TDialog {
 public:
  CDialog(TWindow* parent, int templateId, TModule* module = nullptr)
      : TWindow(parent, nullptr, module), TDialog(parent, TResId(templateId), module) {}
  // The button that ended the dialog (IDOK, IDCANCEL or EndDialog's value), -1 when the
  // dialog could not be made.
  int DoModal();
  // Ends a modal dialog with the value; a modeless one is destroyed.
  void EndDialog(int result) { Destroy(result); }

 protected:
  // After the controls are bound; false when the focus was set here.
  virtual bool OnInitDialog() { return true; }
  // OK takes the controls' data and closes; Cancel closes.
  virtual void OnOK() { TDialog::CmOk(); }
  virtual void OnCancel() { TDialog::CmCancel(); }
  bool EvInitDialog(HWND focus) override;
  void CmOk() override { OnOK(); }
  void CmCancel() override { OnCancel(); }
};

// The record a file dialog is made with, kept beside it for its lifetime.
struct CFileDialogRecord {
  TOpenSaveDialog::TData m_data;
  CFileDialogRecord(DWORD flags, const char* filter, const char* defExt);
};

class CFileDialog : private CFileDialogRecord, public TOpenSaveDialog {
 public:
  // filter: "text|pattern|text|pattern|"; templateId 0 for none (the Explorer style
  // either way).
  CFileDialog(bool openDialog, const char* defExt = nullptr, const char* fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
              TWindow* parent = nullptr, int templateId = 0, TModule* module = nullptr);
  int DoModal() { return Execute(); }
  int DoExecute() override;
  TOpenSaveDialog::TData& Record() { return m_data; }
  // After OK: the chosen path, its name, its extension (without the dot), the filter.
  std::string GetPathName() const { return m_data.FileName ? m_data.FileName : ""; }
  std::string GetFileName() const;
  std::string GetFileExt() const;
  int GetFilterIndex() const { return m_data.FilterIndex; }
  // The file type chosen in the running dialog (1 for the first).
  int CurrentFilterIndex() const { return currentFilter_; }
  // The common dialog around the child template while it runs.
  HWND GetDialogWindow() const { return GetCommonDialogHandle(); }

 protected:
  virtual void OnInitDone() {}
  virtual void OnTypeChange() {}
  virtual void OnFolderChange() {}
  // True when the chosen name may close the dialog (false keeps it open).
  virtual bool OnFileNameOK() { return true; }

 private:
  bool open_;
  int currentFilter_ = 1;
  void InitDone() override { OnInitDone(); }
  void TypeChanged(int filterIndex) override {
    currentFilter_ = filterIndex;
    OnTypeChange();
  }
  void FolderChanged() override { OnFolderChange(); }
  bool FileOk() override { return OnFileNameOK(); }
};

// What the Help button of a message box does with the box's help context; the owner is
// sent WM_HELP when none is given.
using CHelpHandler = void (*)(DWORD helpContext);

// A message box with the application's name as caption (the running TApplication's), owned
// by the owner given or else the application's main window. With MB_HELP in the type it
// carries the help context, and the Help button calls the handler.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpContext = 0, HWND owner = nullptr,
                  CHelpHandler onHelp = nullptr);
