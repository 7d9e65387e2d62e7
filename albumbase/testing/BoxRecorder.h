// Message boxes shown through the album program's message functions (albumbase/
// PhxMessages.h), recorded and answered with OK while the recorder lives: it puts a link
// with a title in place, so that the boxes are shown at all, and the box function.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxMessages.h"

namespace albumtest {

class BoxRecorder {
 public:
  BoxRecorder() {
    Current() = this;
    link_.title = "PhxControlsTest";
    SetAppLink(&link_);
    SetMessageBoxFunction(Record);
  }
  ~BoxRecorder() {
    SetMessageBoxFunction(nullptr);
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
  static int Record(HWND, const char* text, const char*, UINT) {
    if (Current()) Current()->texts.push_back(text ? text : "");
    return IDOK;
  }
  PhxAppLink link_;
};

}  // namespace albumtest
