// The dialogs of the format conversion: the settings (format, folder, heading, size limit,
// deletion of sources, options per file), the result list the run fills one photo per
// half second, and the question asked for a target that exists, with its rename dialog.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "phx/controls/PhxDialogBase.h"
#include "phx/controls/PhxSizableDialog.h"
#include "phx/output/ConvertRun.h"

class PhxPane;
class TStaticIcon;

enum ConvertDialogIds : int {
  kConvertSettingsDialog = 10800,
  kConvertFormat = 10802,
  kConvertFolder = 10804,
  kConvertBrowse = 10805,
  kConvertNewHeading = 10806,
  kConvertHeadingLabel = 10807,
  kConvertHeading = 10808,
  kConvertDeleteSource = 10809,
  kConvertPerFile = 10810,
  kConvertSizeLimit = 10811,
  kConvertWidth = 10813,
  kConvertWidthSpin = 10814,
  kConvertHeight = 10817,
  kConvertHeightSpin = 10818,
  kConvertMirror = 10821,
  kConvertResultDialog = 10900,
  kConvertResultList = 101,
  kConvertOverwriteDialog = 10950,
  kConvertExistingPicture = 101,
  kConvertNewPicture = 111,
  kConvertRenameButton = 121,
  kConvertRenameDialog = 10960,
  kConvertRenameEdit = 101,
};

class DataConversionDialog : public PhxDialogBase {
 public:
  DataConversionDialog(TWindow* parent, PhxPane& pane, ConversionSettings& settings);

  void SetupWindow() override;
  void CmOk() override;
  void CmBrowse();
  void CmMirror();
  void CmHeadingBox();
  void CmSizeBox();
  void EnFolderChange();
  void CbnFormatChange();

 private:
  void FillFormatList();
  void UpdateOk();
  void UpdateHeading();
  void UpdateSize();
  std::string ItemText(int id) const;

  PhxPane& pane_;
  ConversionSettings& settings_;

  DECLARE_RESPONSE_TABLE(DataConversionDialog);
};

// The run's window: one row per converted entry, sortable by either column once the run
// has ended.
class ConvertResultDialog : public PhxSizableDialog, public ConversionView {
 public:
  ConvertResultDialog(TWindow* parent, PhxPane& pane, const ConversionSettings& settings);
  ~ConvertResultDialog() override;

  void SetupWindow() override;
  void LayoutControls(int dx, int dy) override;
  void CmOk() override;
  void CmCancel() override;
  void EvTimer(UINT id);
  LRESULT EvCloseMessage(WPARAM, LPARAM);
  LRESULT LvnColumnClick(NMHDR& header);

  // ConversionView
  void AddRow(const std::string& name, const std::string& result) override;
  void SetLastResult(const std::string& result) override;
  bool ConfirmDeletion() override;
  bool AskOverwrite(PhxItemInfo& entry, const std::string& folder, std::string& name) override;
  HWND Owner() override { return GetHandle(); }

  // Sorting: 0 none, 1 by name, 2 by result, 0x80 added for descending.
  int SortKey() const { return sortKey_; }
  void SortBy(int column);

  struct Row {
    std::string name;
    std::string result;
  };
  static int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM key);

 private:
  PhxItemInfo* NextMarked();
  void FinishRun();
  HWND List() const { return ::GetDlgItem(GetHandle(), kConvertResultList); }

  PhxPane& pane_;
  const ConversionSettings& settings_;
  std::unique_ptr<ConversionRun> run_;
  std::vector<std::unique_ptr<Row>> rows_;
  int cursor_ = 0;
  bool cancelled_ = false;
  bool running_ = true;
  int sortKey_ = 0;

  DECLARE_RESPONSE_TABLE(ConvertResultDialog);
};

class ConvertOverwriteDialog : public PhxDialogBase {
 public:
  ConvertOverwriteDialog(TWindow* parent, XTDList& formats, PhxItemInfo& entry, const std::string& folder,
                         const std::string& name);
  ~ConvertOverwriteDialog() override;

  void SetupWindow() override;
  void CmRename();
  const std::string& Name() const { return name_; }

 private:
  XTDList& formats_;
  PhxItemInfo& entry_;
  std::string folder_;
  std::string name_;
  TStaticIcon* existing_ = nullptr;
  TStaticIcon* incoming_ = nullptr;

  DECLARE_RESPONSE_TABLE(ConvertOverwriteDialog);
};

class ConvertRenameDialog : public PhxDialogBase {
 public:
  ConvertRenameDialog(TWindow* parent, const std::string& name);

  void SetupWindow() override;
  void CmOk() override;
  void EvTimer(UINT id);
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  std::string extension_;

  DECLARE_RESPONSE_TABLE(ConvertRenameDialog);
};

// The command: the settings dialog over the pane's marked entries, then the run. True when
// the settings were confirmed.
bool RunDataConversion(PhxPane& pane);
