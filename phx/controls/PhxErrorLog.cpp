/*
 * Collects failures as list entries and shows them in a modal ErrorDialog. The Add methods funnel
 * into Record, which builds and appends the entry and, on any exception, switches the log to a
 * state where it takes no more entries. Show hands the log itself to the dialog, so the entries
 * must stay alive until it returns; the destructor therefore shows first and clears afterwards.
 */
#include "phx/controls/PhxErrorLog.h"

#include <cstdio>
#include <memory>

#include "phx/controls/ControlTexts.h"
#include "phx/controls/ErrorDialog.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxMessages.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TXOwl.h"

namespace {

constexpr int32_t kInternalErrorId = 32767;

TWindow* MainWindow() {
  TApplication* app = TApplication::Current();
  return app ? app->GetMainWindow() : nullptr;
}

}  // namespace

// An id is turned into text on the first call and kept in text_. An id whose string is missing
// leaves text_ empty, so it is looked up again on the next call.
const std::string& PhxErrorInfo::Message() {
  if (text_.empty() && id_ != -1) text_ = LoadMessageText((unsigned)id_);
  return text_;
}

PhxErrorLog::PhxErrorLog(bool twoColumns, bool showWhenDestroyed)
    : twoColumns_(twoColumns),
      showWhenDestroyed_(showWhenDestroyed),
      caption_(controltexts::kErrorListCaption),
      title1_(controltexts::kErrorNameColumn),
      title2_(controltexts::kErrorTextColumn),
      owner_(MainWindow()) {}

PhxErrorLog::~PhxErrorLog() {
  if (showWhenDestroyed_ && HasSomethingToShow()) Show();
  Clear();
}

// A failure to record is itself a failure of memory: from then on the list can only say
// so, and the operation goes on.
void PhxErrorLog::Record(const char* name, int32_t id, const char* text) {
  if (outOfMemory_) return;
  std::unique_ptr<PhxErrorInfo> entry;
  try {
    entry.reset(new PhxErrorInfo(name, id, text));
    entries_.Append(entry.get());
    // Ownership passes to the list only after Append has returned; a throw before that leaves the
    // unique_ptr to delete the entry.
    entry.release();
  } catch (...) {
    outOfMemory_ = 1;
  }
}

void PhxErrorLog::Add(const char* name, int32_t id) { Record(name, id, nullptr); }
void PhxErrorLog::AddWithText(const char* name, const char* text) { Record(name, -1, text); }
void PhxErrorLog::AddCode(int32_t id) { Record(nullptr, id, nullptr); }
void PhxErrorLog::AddText(const char* text) { Record(nullptr, -1, text); }

void PhxErrorLog::AddException(const char* text, const char* name) {
  if (name)
    AddWithText(name, text);
  else
    AddText(text);
}

void PhxErrorLog::AddInternalError(const char* name) {
  if (name)
    Add(name, kInternalErrorId);
  else
    AddCode(kInternalErrorId);
}

void PhxErrorLog::SetTitle(const char* format, int kind) {
  const char* word = controltexts::kKindPicture;
  const char* column = controltexts::kColumnPicture;
  if (kind == 0) {
    word = controltexts::kKindFile;
    column = controltexts::kColumnFile;
  } else if (kind == 2) {
    word = controltexts::kKindPart;
    column = controltexts::kColumnPart;
  }
  // A longer caption is cut to 255 bytes. A null format gives the kind word alone.
  char caption[256];
  std::snprintf(caption, sizeof caption, format ? format : "%s", word);
  caption_ = caption;
  title1_ = column;
}

void PhxErrorLog::SetColumnTitles(const char* first, const char* second) {
  title1_ = first ? first : "";
  title2_ = second ? second : "";
}

void PhxErrorLog::Show() {
  HWND owner = owner_ ? owner_->GetHandle() : nullptr;
  // Declared outside the try so that one delete serves both ways out: if the constructor throws,
  // the pointer is still null and the delete does nothing.
  ErrorDialog* dialog = nullptr;
  try {
    dialog = new ErrorDialog(owner_, *this);
    dialog->Execute();
  } catch (...) {
    ShowCaughtException(owner);
  }
  delete dialog;
}

void PhxErrorLog::Clear() {
  while (obj_list_item* item = entries_.First()) {
    // Unlinked before it is deleted, so the list never holds a freed entry and First moves on to
    // the next one.
    entries_.Unlink(item);
    delete item;
  }
}
