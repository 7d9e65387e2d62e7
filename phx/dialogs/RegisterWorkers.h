// The two worker threads of the registration dialog (private to phx/dialogs).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "phx/dialogs/RegisterFolders.h"

// Sent by the search worker to the dialog: wParam points to an OfferedEntry; the answer is
// 1 when the list took it.
constexpr UINT kOfferEntryMessage = WM_APP + 0x370;

struct OfferedEntry {
  std::string path;
  int32_t kind;
  int32_t count;
};

class FDialog::Finder : public FDialog::Worker {
 public:
  // choices: bit 0 enter subfolders, bit 1 list parts files.
  Finder(FDialog* dialog, std::string start, int32_t choices, const XTDList* formats);
  uint32_t Run() override;

  std::string startFolder;
  std::string searchingText;  // "を検索中..."
  int32_t foldersListed = 0;
  int32_t partsListed = 0;

 private:
  void Search(const std::string& folder);
  bool IsPartsName(const char* name) const;
  bool Offer(const std::string& path, int32_t kind, int32_t count);

  int32_t choices_;
  const XTDList* formats_;
  std::vector<std::string> partsExtensions_;  // read on the window thread
  std::vector<std::string> texts_;            // 15001-15005, loaded on the window thread
};

class FDialog::Inserter : public FDialog::Worker {
 public:
  Inserter(FDialog* dialog, UINT message);
  ~Inserter() override;
  uint32_t Run() override;

  std::string registeringText;  // "を登録中..."
  std::string alreadyText;      // "%sはすでに登録されています。"
  int32_t foldersRegistered = 0;
  int32_t partsRegistered = 0;
  ScopedHandle handOverEvent;
  UINT requestMessage;

 private:
  std::vector<std::string> texts_;  // 15009-15012
};
