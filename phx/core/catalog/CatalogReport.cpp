/*
 * Turns an exception or a message id into text, keeps the text and its id in two file-wide
 * variables, and then opens a message box with it. The report functions meet in Show; the yes/no
 * question keeps its text itself and uses its own box.
 */
#include "phx/core/catalog/CatalogReport.h"

#include <windows.h>

#include <cstdio>

#include "albumbase/PhxException.h"
#include "albumbase/PhxStrings.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumpicture/ImagingError.h"

namespace {

std::string gLastText;
unsigned gLastId = 0;

// Text and id are stored before the box opens, so they can already be read while it is up. An
// empty text still replaces the last report but opens no box.
void Show(unsigned id, const std::string& text) {
  gLastId = id;
  gLastText = text;
  if (!text.empty()) ShowMessage(text.c_str());
}

}  // namespace

unsigned FailureMessageId(const std::exception& failure) { return ExceptionMessageId(failure); }

std::string FailureText(const std::exception& failure) {
  if (dynamic_cast<const ImagingCancel*>(&failure)) return std::string();
  return ExceptionText(failure);
}

void ReportCatalogFailure(const std::exception& failure) {
  // A cancelled operation leaves the previous report as it was, since Show is not reached.
  if (dynamic_cast<const ImagingCancel*>(&failure)) return;
  Show(FailureMessageId(failure), FailureText(failure));
}

void ReportCatalogFailure() { Show(kMsgInternalError, LoadMessageText(kMsgInternalError)); }

void ReportCatalogMessage(unsigned messageId, const std::string& argument) {
  const std::string format = LoadMessageText(messageId);
  char text[1024];
  // Text beyond 1023 bytes is cut off, still ending in a zero.
  std::snprintf(text, sizeof text, format.c_str(), argument.c_str());
  Show(messageId, text);
}

void ReportCatalogText(const std::string& text, unsigned messageId) { Show(messageId, text); }

bool AskCatalogQuestion(unsigned messageId) {
  gLastId = messageId;
  gLastText = LoadMessageText(messageId);
  return AskYesNoResFormat(MB_ICONEXCLAMATION | MB_DEFBUTTON2, messageId);
}

const std::string& LastCatalogReport() { return gLastText; }
unsigned LastCatalogReportId() { return gLastId; }
void ClearCatalogReport() {
  gLastText.clear();
  gLastId = 0;
}
