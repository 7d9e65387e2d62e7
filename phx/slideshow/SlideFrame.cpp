// Loading a slide frame picture by name.
#include "albumbase/PhxStrings.h"
#include "phx/slideshow/SlideFrame.h"

#include <windows.h>

#include <cstring>

#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxException.h"
#include "phx/imaging/PhxParts.h"
#include "platform/Scoped.h"

namespace {
}  // namespace

// Beside the other frame libraries the program ships ("frame\PaneWall.DLB" and
// "frame\PictFrame.DLB").
std::string SlideFrameLibraryPath() { return GetProgramFolder() + "frame\\slideframe.dlb"; }

// The library file is looked up before PhxParts opens it, so its absence gives kMsgNoFrameLibrary,
// while kMsgFrameNotInLibrary is left for a library that was read without finding the name.
void LoadSlideFramePicture(ImageRecord& picture, const char* name) {
  std::memset(&picture, 0, sizeof picture);
  const std::string path = SlideFrameLibraryPath();
  WIN32_FIND_DATAA found;
  ScopedFindHandle find(FindFirstFileA(path.c_str(), &found));
  if (find.Get() == INVALID_HANDLE_VALUE) throw PhxException(kMsgNoFrameLibrary);
  PhxParts parts(path.c_str(), 0);
  for (int i = 0; i < parts.Count(); ++i) {
    // A null name is compared as an empty string. The loop returns at the first match, so among
    // equal names the one with the lowest index is loaded.
    if (lstrcmpA(name ? name : "", parts.ItemName(i).c_str()) != 0) continue;
    parts.LoadPicture(i, picture);
    return;
  }
  throw PhxException(kMsgFrameNotInLibrary);
}
