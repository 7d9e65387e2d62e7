/*
 * Drives a running PHX.EXE by clicks and keys and finds its windows by process, class and text.
 * WaitForFrame comes first in a run: it yields the main window that many of the other helpers
 * take, and gets the guide out of the way of later clicks. WaitForAlbumShown builds on it, and
 * RegisterFolderAndClose on that. A window or step that does not come is reported as null, false
 * or an empty string, so callers test the result before going on.
 */
#include "phx/app/PhxUserStart.h"

#include "phx/dialogs/OnePointGuide.h"
#include "platform/testing/SuiteTest.h"

namespace phxdrive {

HWND StartupGuide(const driver::Program& phx) {
  HWND dialog = phx.FindWindow("#32770");
  // Told from the program's other dialogs by its close button's id.
  return dialog && GetDlgItem(dialog, IDC_OP_CLOSE) ? dialog : nullptr;
}

HWND WaitForFrame(driver::Program& phx, DWORD guideWait) {
  HWND frame = phx.WaitForWindow(kFrameClass);
  if (!frame) return nullptr;
  // The guide comes after the folders on the command line are opened, which may take a
  // while; a start without it answers sooner only by the timeout.
  HWND guide = nullptr;
  // The wait also ends when the program exits, so an early exit does not use up the whole of
  // guideWait.
  if (!driver::WaitUntil([&] { return (guide = StartupGuide(phx)) != nullptr || !phx.Running(); }, guideWait))
    return frame;
  // Null here means that the program ended during the wait, not that the guide was late.
  if (!guide) return frame;
  phx.WaitIdle();
  // On a loaded machine a click may close the guide only after the wait below gave up: a
  // guide gone by the next attempt is not clicked again.
  for (int attempt = 0; attempt < 3 && IsWindow(guide) && GetDlgItem(guide, IDC_OP_CLOSE); ++attempt) {
    HWND close = GetDlgItem(guide, IDC_OP_CLOSE);
    RECT r{};
    if (!close || !GetClientRect(close, &r)) break;  // the last click closed it meanwhile
    // A client rectangle starts at (0, 0), so half of right and bottom is the centre: a button of
    // 80 x 24 is clicked at (40, 12).
    driver::Click(close, POINT{r.right / 2, r.bottom / 2});
    driver::WaitUntil([&] { return !IsWindow(guide) || !IsWindowVisible(guide); }, 3000);
  }
  phx.WaitIdle();
  // The frame comes back whether or not the guide closed within the three attempts.
  return frame;
}

// Each poll walks the top-level windows afresh, so a box that opens during the wait is found. The
// text is looked for in the box's Static controls, not in its caption, and a part of it is enough.
HWND WaitForBoxSaying(const driver::Program& phx, const std::string& text) {
  HWND found = nullptr;
  driver::WaitUntil([&] {
    struct Search {
      DWORD pid;
      const std::string* text;
      HWND found;
    } s{phx.ProcessId(), &text, nullptr};
    ::EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
          // A callback for EnumWindows cannot capture, so the search state travels through the
          // LPARAM.
          Search& s = *reinterpret_cast<Search*>(lp);
          DWORD pid = 0;
          ::GetWindowThreadProcessId(w, &pid);
          if (pid != s.pid || !::IsWindowVisible(w) || driver::ClassOf(w) != "#32770") return TRUE;
          for (HWND c : driver::Children(w, "Static"))
            if (driver::Text(c).find(*s.text) != std::string::npos) {
              s.found = w;
              // FALSE stops the walk at the first match; EnumWindows then returns FALSE too, so
              // its result tells nothing here.
              return FALSE;
            }
          return TRUE;
        },
        LPARAM(&s));
    found = s.found;
    return found != nullptr;
  });
  return found;
}

// Looks once, without waiting, and compares captions where WaitForBoxSaying reads the controls
// inside.
HWND WindowSaying(const driver::Program& phx, const std::string& text) {
  struct Search {
    DWORD process;
    const std::string* text;
    HWND found;
  } search{phx.ProcessId(), &text, nullptr};
  ::EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(w, &pid);
        if (pid == s->process && ::IsWindowVisible(w) && driver::Text(w).find(*s->text) != std::string::npos &&
            driver::ClassOf(w) != kFrameClass) {
          s->found = w;
          return FALSE;
        }
        return TRUE;
      },
      LPARAM(&search));
  return search.found;
}

HWND AlbumArea(HWND frame) {
  HWND best = nullptr;
  long bestArea = 0;
  // Walks the frame's direct children only; windows of the same class nested deeper are not
  // weighed.
  for (HWND c = GetWindow(frame, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!IsWindowVisible(c) || driver::ClassOf(c) != "ClasslibWindow") continue;
    RECT r;
    GetWindowRect(c, &r);
    const long area = (r.right - r.left) * (r.bottom - r.top);
    // 800 x 600 (480000) beats 200 x 600 (120000). On a tie the earlier window in Z order stays,
    // and one without area is not chosen.
    if (area > bestArea) best = c, bestArea = area;
  }
  return best;
}

HWND FrontPane(HWND frame) {
  HWND area = AlbumArea(frame);
  HWND window = area ? driver::FindChild(area, "ClasslibWindow") : nullptr;
  return window ? driver::FindChild(window, "ClasslibWindow") : nullptr;
}

HWND DroppedTree(const driver::Program& phx, HWND frame) {
  struct Search {
    DWORD pid;
    HWND frame, tree;
  } s{phx.ProcessId(), frame, nullptr};
  ::EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        Search& s = *reinterpret_cast<Search*>(lp);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(w, &pid);
        // The frame is skipped because its own folder tree has the same class and id 100 and would
        // be taken for the dropped one.
        if (pid != s.pid || w == s.frame || !::IsWindowVisible(w)) return TRUE;
        if (HWND tree = driver::FindChild(w, "SysTreeView32", 100)) s.tree = tree;
        return s.tree ? FALSE : TRUE;
      },
      LPARAM(&s));
  return s.tree;
}

bool ChooseInGroupCombo(driver::Program& phx, HWND frame, HWND combo, const std::string& text) {
  driver::Click(combo, POINT{10, 8});
  HWND tree = nullptr;
  if (!driver::WaitUntil([&] { return (tree = DroppedTree(phx, frame)) != nullptr; }, 5000)) return false;
  phx.WaitIdle();
  if (!driver::ClickTreeItem(tree, text)) return false;
  driver::Key(tree, VK_RETURN);
  // Success means that the popup has gone; what the program does with the choice is not checked.
  return driver::WaitUntil([&] { return DroppedTree(phx, frame) == nullptr; }, 5000);
}

bool FindPhotosNamed(driver::Program& phx, HWND frame, const std::string& text) {
  driver::Key(frame, 'F', MOD_CONTROL);
  HWND find = phx.WaitForWindow("#32770", "検索", 5000);
  if (!find) return false;
  HWND value = driver::FindChild(find, "Edit", 10516);
  // The value field may be either control, so the combo box is tried when there is no such edit.
  if (!value) value = driver::FindChild(find, "ComboBox", 10515);
  if (!value) return false;
  driver::Click(value, POINT{10, 6});
  // The dialog offers the last find's text: the new one takes its place.
  driver::Key(value, VK_HOME);
  // Home followed by Shift+End selects the whole line, which the typing then replaces.
  driver::Key(value, VK_END, MOD_SHIFT);
  driver::Type(value, text);
  driver::ClickButton(find, IDOK);
  // Returns once OK is clicked; waiting for the results is left to the caller.
  return true;
}

bool ShowAlbumFromFolderTree(driver::Program& phx, HWND frame, const std::string& name) {
  if (!driver::ClickTreeItem(driver::FindChild(frame, "SysTreeView32", 100), name)) return false;
  // rfind from position 0 tests for a prefix, so the name "A" is also met by a title that starts
  // with "AB".
  if (!driver::WaitUntil([&] { return driver::Text(frame).rfind(name, 0) == 0; }, 8000)) return false;
  phx.WaitIdle();
  return true;
}

std::string CameraPhotoFolder(const driver::ProgramFolder& program) {
  const std::string photos = program.File("写真");
  ::CreateDirectoryA(photos.c_str(), nullptr);
  // This result covers the folder too: an existing folder is fine, and without one the copy fails.
  // FALSE lets the copy replace an earlier camera.jpg.
  const bool copied = ::CopyFileA(suitetest::SourcePath("phx/output/testdata/camera.jpg").c_str(),
                                  (photos + "\\camera.jpg").c_str(), FALSE) != FALSE;
  return copied ? photos : std::string();
}

HWND WaitForAlbumShown(driver::Program& phx, const std::string& name) {
  HWND frame = WaitForFrame(phx);
  if (!frame || !driver::WaitUntil([&] { return driver::Text(frame).rfind(name, 0) == 0; }, 8000)) return nullptr;
  phx.WaitIdle();
  return frame;
}

bool RegisterFolderAndClose(const driver::ProgramFolder& program, const std::string& folder,
                            const std::string& albumName) {
  // The quotes keep a path with spaces together as one argument.
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + folder + "\"");
  HWND frame = WaitForAlbumShown(phx, albumName);
  return frame && phx.Close(frame) == 0;
}

}  // namespace phxdrive
