// The catalog's per-file failures recorded into the program's error list dialog, which
// shows them as one list when the operation has ended.
#pragma once
#include <string>

#include "phx/controls/PhxErrorLog.h"
#include "phx/core/catalog/PhxCategory.h"

class AlbumErrorLog : public AlbumErrorList {
 public:
  explicit AlbumErrorLog(PhxErrorLog& log) : log_(log) {}
  using AlbumErrorList::SetTitle;
  void SetTitle(const char* format, int kind) override;
  void Add(const std::string& item, const std::string& message) override;
  void Report() const override;
  PhxErrorLog& Log() const { return log_; }

 private:
  PhxErrorLog& log_;
};
