// The platform's common dialogs run as class-library dialogs: the object is bound to the
// dialog through the dialog's hook (the child dialog of an Explorer-style file dialog,
// with the program's own child template and its controls when one is named), so that
// response tables, control objects made before the dialog and SetupWindow work as in any
// TDialog. TFileOpenDialog and TFileSaveDialog take their settings from and give their
// result back in an TOpenSaveDialog::TData record; TPrintDialog in a TPrintDialog::TData.
#pragma once
#include <windows.h>
#include <commdlg.h>
#include <string>

#include "platform/Scoped.h"
#include "platform/classlib/TDialog.h"

class TPrintDC;

class TCommonDialog : public TDialog {
 public:
  TCommonDialog(TWindow* parent, const char* title = nullptr, TModule* module = nullptr);
  int Execute() override;
  // The platform's dialog window around the hook (child) dialog.
  HWND GetCommonDialogHandle() const;
  static UINT_PTR CALLBACK StdHookProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

 protected:
  std::string CdTitle;
};

class TOpenSaveDialog : public TCommonDialog {
 public:
  class TData {
   public:
    // The filter is "text|pattern|text|pattern|" (or already zero-separated when it has
    // no '|'); maxPath is the size of the file-name buffer.
    TData(DWORD flags = 0, const char* filter = nullptr, char* customFilter = nullptr,
          const char* initialDir = nullptr, const char* defExt = nullptr, int maxPath = 0,
          int filterIndex = 0);
    ~TData();
    TData(const TData&) = delete;
    TData& operator=(const TData&) = delete;
    void SetFilter(const char* filter);
    void SetInitialDir(const char* dir);
    DWORD Flags;
    DWORD Error;
    char* FileName;
    char* Filter;
    char* CustomFilter;
    int FilterIndex;
    char* InitialDir;
    char* DefExt;
    int MaxPath;
  };

  TOpenSaveDialog(TWindow* parent, TData& data, TResId templateId = TResId(),
                  const char* title = nullptr, TModule* module = nullptr);
  TData& GetData() { return Data; }
  // Explorer-style notifications (CDN_*): override to react. FileOk answers whether the
  // chosen name may close the dialog.
  virtual bool FileOk() { return true; }
  virtual void SelChanged() {}
  virtual void FolderChanged() {}
  virtual void TypeChanged(int filterIndex) { (void)filterIndex; }
  virtual void InitDone() {}
  LRESULT EvNotify(UINT id, NMHDR& nm) override;
  // The current file name and folder while the dialog runs.
  std::string GetFilePath() const;
  std::string GetFolderPath() const;
  void SetControlText(int id, const char* text);

 protected:
  void FillOfn(OPENFILENAMEA& ofn);
  void TakeResult(const OPENFILENAMEA& ofn, BOOL ok);
  TData& Data;
  TResId TemplateId;
};

class TFileOpenDialog : public TOpenSaveDialog {
 public:
  TFileOpenDialog(TWindow* parent, TData& data, TResId templateId = TResId(),
                  const char* title = nullptr, TModule* module = nullptr)
      : TWindow(parent, nullptr, module), TOpenSaveDialog(parent, data, templateId, title, module) {}
  int DoExecute() override;
};

class TFileSaveDialog : public TOpenSaveDialog {
 public:
  TFileSaveDialog(TWindow* parent, TData& data, TResId templateId = TResId(),
                  const char* title = nullptr, TModule* module = nullptr)
      : TWindow(parent, nullptr, module), TOpenSaveDialog(parent, data, templateId, title, module) {}
  int DoExecute() override;
};

// The platform's font chooser. DialogFunction (the hook) may be overridden to watch the
// chooser's own controls; the result is in the TData record.
class TChooseFontDialog : public TCommonDialog {
 public:
  class TData {
   public:
    DWORD Flags = 0;
    DWORD Error = 0;
    HDC DC = nullptr;
    LOGFONTA LogFont{};
    int PointSize = 0;
    COLORREF Color = 0;
    WORD FontType = 0;
    int SizeMin = 0, SizeMax = 0;
  };
  TChooseFontDialog(TWindow* parent, TData& data, const char* title = nullptr, TModule* module = nullptr)
      : TWindow(parent, nullptr, module), TCommonDialog(parent, title, module), Data(data) {}
  int DoExecute() override;

 protected:
  TData& Data;
};

class TPrintDialog : public TCommonDialog {
 public:
  // The print data: what the print and page-setup dialogs read and return, with the
  // device mode and device names as movable global blocks owned by the record.
  class TData {
   public:
    TData();
    ~TData();
    TData(const TData&) = delete;
    TData& operator=(const TData&) = delete;
    DWORD Flags;
    DWORD Error;
    int FromPage, ToPage, MinPage, MaxPage, Copies;
    DWORD PageSetupFlags;
    TPoint PaperSize;
    TRect MinMargin;
    TRect Margin;
    HGLOBAL HDevMode;
    HGLOBAL HDevNames;
    HDC HDc;  // the device context the print dialog returned (PD_RETURNDC)
    // Locks both blocks (counted); the pointers are valid while locked.
    void Lock();
    void Unlock();
    const DEVMODEA* GetDevMode() const { return devModeLock_.As<DEVMODEA>(); }
    const DEVNAMES* GetDevNames() const { return devNamesLock_.As<DEVNAMES>(); }
    const char* GetDriverName() const;
    const char* GetDeviceName() const;
    const char* GetOutputName() const;
    void SetDevMode(const DEVMODEA* devMode);
    void SetDevNames(const char* driver, const char* device, const char* output);
    // Takes blocks the platform returned (the old ones are freed).
    void SetBlocks(HGLOBAL devMode, HGLOBAL devNames);
    // Release unlocks the blocks for a platform call; Adopt takes what the call returned.
    void Release();
    void Adopt(HGLOBAL devMode, HGLOBAL devNames);
    void ClearDevMode();
    void ClearDevNames();
    // The device context the dialog returned, handed over to the caller (who owns it).
    TPrintDC* TransferPrintDC();

   private:
    ScopedGlobalLock devModeLock_;
    ScopedGlobalLock devNamesLock_;
    int lockCount_ = 0;
  };

  TPrintDialog(TWindow* parent, TData& data, TResId printTemplateId = TResId(),
               TResId setupTemplateId = TResId(), const char* title = nullptr,
               TModule* module = nullptr);
  int DoExecute() override;
  // The default printer's data without showing anything.
  bool GetDefaultPrinter();
  TData& GetData() { return Data; }

 protected:
  TData& Data;
  TResId PrintTemplateId;
  TResId SetupTemplateId;
};
