// PhxErrorLog: the failures of an operation over many items, shown together at its end.
//
// An operation records each failing item (a name and a message: a text, or a string id
// whose text is loaded only when the list is shown) and goes on. When recording runs out
// of memory the log stops recording and shows a single out-of-memory row instead. The log
// is usually a local object with `twoColumns` and `showWhenDestroyed` set, shown by its
// destructor; a longer-lived log shows itself with Show and empties itself with Clear.
// Entries are owned by the log. Window thread only.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "phx/core/base/obj_list.h"

class TWindow;

class PhxErrorInfo : public obj_list_item {
 public:
  PhxErrorInfo(const char* name, int32_t id, const char* text)
      : name_(name ? name : ""), id_(id), text_(text ? text : "") {}
  const std::string& Name() const { return name_; }
  int32_t Id() const { return id_; }
  // The message: the text, else the string `id` (loaded once); empty for -1 or a missing
  // string.
  const std::string& Message();

 private:
  std::string name_;
  int32_t id_;
  std::string text_;
};

class PhxErrorLog {
 public:
  PhxErrorLog(bool twoColumns = true, bool showWhenDestroyed = true);
  // Shows the list when asked to and there is something to show, then clears; never throws.
  ~PhxErrorLog();
  PhxErrorLog(const PhxErrorLog&) = delete;
  PhxErrorLog& operator=(const PhxErrorLog&) = delete;

  // Recording; nothing once memory ran out.
  void Add(const char* name, int32_t id);
  void AddWithText(const char* name, const char* text);
  void AddCode(int32_t id);
  void AddText(const char* text);
  // A caught exception's text, with the item name when there is one.
  void AddException(const char* text, const char* name = nullptr);
  // The internal-error message (32767), with the item name when there is one.
  void AddInternalError(const char* name = nullptr);

  // Caption from `format` (one %s) and the kind word of `kind` (-1 and 1 pictures, 0
  // files, 2 parts), and the first column's title to match.
  void SetTitle(const char* format, int kind);
  void SetCaption(const char* caption) { caption_ = caption ? caption : ""; }
  void SetColumnTitles(const char* first, const char* second);
  void SetOwner(TWindow* owner) { owner_ = owner; }

  // Runs the list dialog modally; failures are shown by message box, never thrown.
  void Show();
  // Deletes every entry (the out-of-memory state stays).
  void Clear();

  int Count() const { return entries_.Count(); }
  bool OutOfMemory() const { return outOfMemory_ != 0; }
  bool TwoColumns() const { return twoColumns_ != 0; }
  bool HasSomethingToShow() const { return Count() > 0 || OutOfMemory(); }
  const std::string& Caption() const { return caption_; }
  const std::string& ColumnTitle(int i) const { return i == 0 ? title1_ : title2_; }
  int32_t ColumnWeight(int i) const { return i == 0 ? weight1_ : weight2_; }
  TWindow* Owner() const { return owner_; }
  PhxErrorInfo* First() const { return static_cast<PhxErrorInfo*>(entries_.First()); }
  static PhxErrorInfo* Next(PhxErrorInfo* e) { return static_cast<PhxErrorInfo*>(e->Next()); }

 private:
  void Record(const char* name, int32_t id, const char* text);

  obj_list_base entries_;
  uint8_t outOfMemory_ = 0;
  uint8_t twoColumns_;
  uint8_t showWhenDestroyed_;
  std::string caption_;
  int32_t weight1_ = 1, weight2_ = 2;
  std::string title1_, title2_;
  TWindow* owner_;
};
