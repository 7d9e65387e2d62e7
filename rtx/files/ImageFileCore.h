// The arithmetic of the image open and save dialogs, apart from their windows: the file
// name kept in step with the chosen file type, the check for an extension, where a reduced
// preview sits in its pane, and when a deferred preview load is due.
#pragma once
#include <cstdint>
#include <string>

// The name with its extension replaced by extension (given with or without its dot; put in
// lower case). A name without extension gets it appended; an empty extension leaves the
// name as it is. Double-byte characters are stepped over whole.
std::string NameWithTypeExtension(const char* name, const char* extension);
// Whether the name part of a path has an extension (a dot followed by at least one
// character).
bool NameHasExtension(const char* path);

// A preview reduced to fit its pane: the largest n/1000 (n = 1000 down to 1, no enlarging,
// sides at least 1 pixel) whose width fits the box width less 2 and height the box height
// less 2, where the box is the client area less 2 pixels on each side; centred in the box.
struct PreviewPlacement {
  bool fits = false;
  int32_t width = 0;
  int32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;
};
PreviewPlacement PlacePreview(uint32_t pictureWidth, uint32_t pictureHeight, int32_t clientWidth,
                              int32_t clientHeight);

// The deferred load of a preview: a new file makes the load due 700 ms later, so scrolling
// quickly through a folder loads only the file the user stops on. Times in milliseconds.
class PreviewSchedule {
 public:
  static constexpr uint32_t kDelay = 700;
  // A path equal to the current one changes nothing (answers false); otherwise the path is
  // taken and the load is due kDelay after now (none for an empty path).
  bool SetFile(const char* path, uint32_t now);
  // Whether the pending load is due at now; a due load is taken off the schedule.
  bool TakeDue(uint32_t now);
  void Cancel() { due_ = 0; pending_ = false; }
  bool Pending() const { return pending_; }
  const std::string& Path() const { return path_; }
  void ClearPath() { path_.clear(); Cancel(); }

 private:
  std::string path_;
  uint32_t due_ = 0;
  bool pending_ = false;
};
