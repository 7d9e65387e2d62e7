// Message boxes shown through the message functions (albumbase/PhxMessages.h), recorded and
// answered with OK while the recorder lives: it installs a table of its own, whose failure
// texts follow the program's rule it is given (none: the shared rule), and the box function
// of the boxes with a caption of their own, and puts a link with a title in place, as the
// running program has one.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxMessages.h"

namespace albumtest {

class BoxRecorder {
 public:
  explicit BoxRecorder(const PhxMessageTable* rule = nullptr) {
    Current() = this;
    link_.title = "PhxControlsTest";
    SetAppLink(&link_);
    table_.box = Record;
    table_.exceptionText = rule ? rule->exceptionText : nullptr;
    InstallMessageTable(&table_);
    SetMessageBoxFunction(RecordCaptioned);
  }
  ~BoxRecorder() {
    SetMessageBoxFunction(nullptr);
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
    Current() = nullptr;
  }
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  std::vector<std::string> texts;

 private:
  static BoxRecorder*& Current() {
    static BoxRecorder* current = nullptr;
    return current;
  }
  static int Record(HWND, const char* text, UINT) {
    if (Current()) Current()->texts.push_back(text ? text : "");
    return IDOK;
  }
  static int RecordCaptioned(HWND owner, const char* text, const char*, UINT style) {
    return Record(owner, text, style);
  }
  PhxAppLink link_;
  PhxMessageTable table_ = {};
};

}  // namespace albumtest
