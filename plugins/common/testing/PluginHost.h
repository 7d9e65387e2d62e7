// A minimal host of the plug-in contract for tests: loads a plug-in from the program
// folder, keeps its format record, owns the picture records it passes, and drives the
// plug-ins' modal dialogs from a second thread through window messages.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plugins/contract/XtndInterface.h"

namespace xtdtest {

class PluginHost {
 public:
  explicit PluginHost(const char* fileName);
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  bool Loaded() const { return entry_ != nullptr; }
  const XTNDInfo& Info() const { return info_; }
  int32_t Count() const { return count_; }
  XTNDEntry Entry() const { return entry_; }

 private:
  HMODULE module_ = nullptr;
  XTNDInfo info_ = {};
  int32_t count_ = 0;
  XTNDEntry entry_ = nullptr;
};

// A test of one plug-in through its exports, with a request block to send.
class PluginTest : public ::testing::Test {
 protected:
  explicit PluginTest(const char* fileName) : host(fileName) {}
  XTNDRequest& Request(uint16_t command, uint16_t error = 0) {
    request.instance = 0;
    request.command = command;
    request.error = error;
    return request;
  }

  // Reads `path` once with a host whose allocation callback throws std::bad_alloc and once
  // with one that throws something else: each read fails with the memory or read code,
  // and the exception never comes back through the C entry.
  void ExpectThrowingAllocationFailsRead(const std::string& path);

  // The write options dialog (`caption`, opened with `options`) without the help file beside
  // the plug-in and with it: Help greyed and the line `hintId` saying why, readable whole,
  // then Help taking input and the line hidden, the margin below the lowest control shown
  // the same both times.
  void ExpectHelpFollowsTheHelpFile(const char* caption, int hintId, uint32_t options);

  PluginHost host;
  XTNDRequest request = {};
};

// A picture record with host-owned palette and planes (allocated by the callback).
struct HostPicture {
  XTNDPicture record = {};
  uint32_t palette[256] = {};
  std::vector<uint8_t> pixels, mask;
  bool failAllocation = false;
  // A host whose allocation callback is C++ code that throws: 1 std::bad_alloc, 2 an
  // exception of some other kind.
  int throwOnAllocation = 0;
  int allocations = 0;
  int releases = 0;

  HostPicture();
  // For writing: planes laid out by the row rule, filled by the caller.
  void Describe(uint32_t width, uint32_t height, uint32_t colourType, uint32_t bits, uint32_t colours);
  uint8_t* Row(uint32_t y) { return pixels.data() + (size_t)y * record.rowBytes; }
};

// Runs `action` while a second thread waits for a top-level dialog with `caption` of
// this process, calls `drive` with it and returns whether the dialog was found.
bool WithDialog(const char* caption, const std::function<void(HWND)>& drive,
                const std::function<void()>& action);

// An option dialog's line that says why Help is greyed, as the user sees it: shown or not,
// its text, and whether all of it can be read (inside the dialog, over no other control,
// the text drawn in its own font within its box); why not, when it cannot. margin is the
// dialog's space below its lowest control shown.
struct HelpHint {
  bool shown = false;
  std::string text;
  bool fits = false;
  std::string why;
  long margin = -1;
};
HelpHint ReadHelpHint(HWND dialog, int id);

}  // namespace xtdtest
