/*
 * Passes each title and failure to the base list and then to the referenced dialog log, which
 * Report shows.
 */
#include "phx/app/AlbumErrorLog.h"

void AlbumErrorLog::SetTitle(const char* format, int kind) {
  AlbumErrorList::SetTitle(format, kind);
  log_.SetTitle(format, kind);
}

void AlbumErrorLog::Add(const std::string& item, const std::string& message) {
  AlbumErrorList::Add(item, message);
  log_.AddWithText(item.c_str(), message.c_str());
}

void AlbumErrorLog::Report() const { log_.Show(); }
