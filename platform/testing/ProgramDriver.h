// Drives one of the suite's programs as a user does, from a test program running under
// Wine beside it: a private copy of the program folder, the program started from it, real
// mouse and key input through SendInput, the program's windows and controls read from the
// outside, screenshots, and the program's menus with their greyed and checked items.
//
// A typical end-to-end test:
//
//   driver::ProgramFolder folder("journey");          // fresh DOC, TMP, ... per test
//   driver::Program phx(folder, "PHX.EXE", "/nologo");
//   HWND frame = phx.WaitForWindow("ov:Phx32Class");
//   driver::ChooseMenu(frame, "FI");                  // Alt, F, I
//   HWND dialog = phx.WaitForWindow("#32770");
//   ...
//   phx.Close();                                      // Alt+F4, waits for the exit
//
// Everything that waits polls a condition with a timeout (kWait unless given); nothing
// sleeps a fixed time where a condition can be asked. Input goes to the foreground
// window, so every input call first brings the target's top-level window to the front.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/testing/DialogTextFit.h"
#include "platform/testing/SuiteTest.h"

namespace driver {

constexpr DWORD kWait = 20000;

// Polls `done` every few milliseconds until it holds or `ms` have passed; whether it held.
bool WaitUntil(const std::function<bool()>& done, DWORD ms = kWait);

// The real program folder the build lays out (build/bin), as a Windows path without a
// trailing '\'.
std::string RealProgramFolder();

// The folder this test program's screenshots and other output go to:
// <build>/test-output/<test program name>, made on first use.
std::string OutputFolder();

// A private program folder for one test: the real folder's programs, libraries and
// plug-ins linked (or copied) into a new temporary folder, with fresh data folders DOC,
// TMP and BUHIN (empty), PRINT and FRAME (a copy of what the program ships), so that no
// two tests share a catalog or settings.
// Test programs in the real folder are left out. Removed when the object ends.
class ProgramFolder {
 public:
  explicit ProgramFolder(const std::string& tag = "prog");
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;
  const std::string& Path() const { return folder_.Path(); }
  std::string File(const std::string& name) const { return folder_.File(name); }

 private:
  suitetest::TempFolder folder_;
};

// Starts a process: `exe` (empty: the command line's first word names it) with the command
// line as given, in `folder` (this program's own current folder when empty). Under load Wine
// now and then fails to start a process at all: it ends before it has run a line of its own
// and CreateProcess says ERROR_INTERNAL_ERROR. It is started once more then, as
// tools/wine-run.sh does with a test program. False when it could not be started (the
// error in GetLastError); the caller closes both handles of what it started.
bool StartProcess(const std::string& exe, const std::string& commandLine, const std::string& folder,
                  PROCESS_INFORMATION* started);

// A program started from a program folder, with the folder as its current directory, as
// a user starts it. The destructor closes it as a user would when it still runs and kills
// it only when it does not end in time.
class Program {
 public:
  // args: everything after the quoted program path on the command line.
  Program(const ProgramFolder& folder, const std::string& exeName, const std::string& args = "");
  // A program outside a program folder (the driver's own test target, a scratch copy of a
  // program), started in `folder` (this program's own current folder when empty).
  Program(const std::string& exePath, const std::string& args, const std::string& folder);
  // The same with the command line given whole, its first word too: as a caller starts it
  // that names the program otherwise on the line, or not at all.
  struct CommandLine {
    std::string text;
  };
  Program(const std::string& exePath, const CommandLine& line, const std::string& folder);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return process_ != nullptr; }
  DWORD ProcessId() const { return processId_; }
  // The process handle, for reading and writing the program's memory (a control's records).
  HANDLE Handle() const { return process_; }
  bool Running() const;
  // The first visible top-level window of this process with the class (and, when given,
  // the caption), once it exists and the program waits for input; null on timeout.
  HWND WaitForWindow(const std::string& cls, const std::string& caption = "", DWORD ms = kWait);
  // The same without waiting.
  HWND FindWindow(const std::string& cls, const std::string& caption = "") const;
  // Waits until the program has nothing more to do with the input given so far.
  void WaitIdle(DWORD ms = kWait) const;
  // Closes the program as a user does (Alt+F4 on its frame, WM_CLOSE if that does not
  // reach it) and waits for it to end; its exit code, or STILL_ACTIVE on timeout.
  DWORD Close(HWND frame, DWORD ms = kWait);
  // Waits for the program to end by itself; its exit code, or STILL_ACTIVE on timeout.
  DWORD WaitForExit(DWORD ms = kWait);
  // Ends a helper program the test has done with by force, at once, and waits for its end:
  // one whose own way of ending is not what the test looks at.
  void Kill();

 private:
  HANDLE process_ = nullptr;
  DWORD processId_ = 0;
};

// ---- Real input (SendInput). Points are in the window's client coordinates.
void BringToFront(HWND window);
void Click(HWND window, POINT at, bool right = false);
// A left click where the window lies now, without bringing its top-level window to the
// front first: a click on a floating palette that must not take the activation.
void ClickInPlace(HWND window, POINT at);
void DoubleClick(HWND window, POINT at);
// The pointer moved over the place, no button pressed (a hover).
void Hover(HWND window, POINT at);
// A hover held until the program shows what it does there (done), or ms pass. Under load
// Wine's display can hand on a move from an earlier place after the hover's own move, and
// the program then answers to the old place; the pointer is moved there again, as a hand
// would, each time a pause goes by without the answer.
bool HoverUntil(HWND window, POINT at, const std::function<bool()>& done, DWORD ms = kWait);
void Drag(HWND window, POINT from, POINT to);
// The same drag with the button held at `to` while `whileHeld` runs (it may look at what the
// program shows mid-drag and move the pointer by Hover); the pointer is back at `to` for the
// drop.
void Drag(HWND window, POINT from, POINT to, const std::function<void()>& whileHeld);
// A key with modifiers held around it: any of MOD_CONTROL, MOD_SHIFT, MOD_ALT.
void Key(HWND window, WORD virtualKey, UINT modifiers = 0);

// ---- Real input made at the display itself (xdotool). Wine takes the keys' state from the
// display whenever a window takes the focus or a click comes: a key held only through
// SendInput is then let go. A key that must stay held (Ctrl through a click, Esc through a
// long run that looks at it now and then) is pressed there. The steps of one command go in
// one run of xdotool, which keeps their order; the run goes on beside the test, so the
// caller waits for what the input makes.
bool DisplayInputAvailable();
void DisplayInput(const std::string& command);
// Types text into the focused control: ASCII as key strokes; a run of Japanese characters,
// which no key makes without an IME, is pasted from the clipboard with Ctrl+V.
void Type(HWND window, const std::string& text);
// Chooses a menu item as a user does with the keyboard: Alt with the first access letter,
// then each further letter ("FI": the File menu's F, then I); '\n' stands for Enter, which
// opens a submenu whose letter another item shares (the letter only selects it then).
// kMenuDown stands for the Down arrow, for items drawn as pictures, which have no letters.
constexpr char kMenuDown = '\x28';
void ChooseMenu(HWND window, const std::string& keys);
// A key for the program's popup menu that is open (a shortcut menu, or a submenu reached
// from it): waits until the menu shows, then presses the key where the menu loop takes it.
// No window is brought to the front first: the program is in its menu loop, which would
// never let the front window's thread out of menu mode. Fails the test when no menu shows.
void MenuKey(HWND window, WORD virtualKey);
// Escape three times: closes a menu left open by a greyed item or a letter that led nowhere
// (an open menu takes every click and key that follow). Only after a menu step whose effect
// did not come: with no menu open the keys reach the focused control.
void CloseMenus(HWND window);

// ---- Windows of the other process.
std::string Text(HWND window);
std::string ClassOf(HWND window);
// The window with the keyboard focus in the thread of the given window; null when none.
HWND FocusOf(HWND window);
// The first (visible) descendant with the class and/or control id (id -1: any).
HWND FindChild(HWND parent, const std::string& cls, int id = -1);
std::vector<HWND> Children(HWND parent, const std::string& cls);
// The window and its visible descendants, one a line (class, id, rectangle on the screen,
// text), for a failure message that shows what was on the screen.
std::string DescribeWindows(HWND top);
// Clicks a dialog's button as a user does (a mouse click at its centre).
void ClickButton(HWND dialog, int id);

// The texts of a list-view's items (column 0, or the column given) and a tree-view's items
// (depth first, each indented two spaces a level), read across processes.
std::vector<std::string> ListViewItems(HWND listView, int column = 0);
// An item's rectangle in the list view's client coordinates (empty when there is none).
RECT ListViewItemRect(HWND listView, int index);
// The folder an open or save dialog of another process shows (CDM_GETFOLDERPATH), empty
// when it does not answer.
std::string FileDialogFolder(HWND dialog);
// The file name field of an open or save dialog (the edit, or the combo box's edit); null
// when it has none.
HWND FileDialogNameField(HWND dialog);
// Types a name into that field as a user does: a click into it, its text selected, the name
// typed over it. False when the dialog has no such field.
bool TypeFileDialogName(HWND dialog, const std::string& name);
std::vector<std::string> TreeViewItems(HWND treeView);
// Chooses a folder in the shell's folder browser of another process as a user does: the
// drive's item opened, then each folder of the path in turn, the last one selected, OK
// clicked. False when an item of the path is not found.
bool ChooseInFolderBrowser(HWND browser, const std::string& folder);
// The selected tree item's text, or "" when none.
std::string TreeViewSelection(HWND treeView);
// Selects the tree item with the text by clicking on it (right: with the right button,
// which opens its shortcut menu); false when no item has it.
bool ClickTreeItem(HWND treeView, const std::string& text, bool right = false);
// The label's rectangle of the tree item with the text, in the tree's client coordinates,
// the item scrolled into view first; false when no item has it.
bool TreeItemRect(HWND treeView, const std::string& text, RECT* rect);
// The rectangles of a tab control's tabs in its client coordinates, read across processes.
std::vector<RECT> TabRects(HWND tabControl);

// ---- Screenshots.
// A 24-bit picture of a screen rectangle (screen coordinates).
class Shot {
 public:
  static Shot OfScreen();
  static Shot OfWindow(HWND window);  // the window rectangle as it shows on the screen
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Distinct colours in a rectangle of the shot (clipped to it): a pane of thumbnails
  // has many hundreds, an empty grey area one or two.
  size_t CountColours(RECT area) const;
  size_t CountColours() const { return CountColours(RECT{0, 0, width_, height_}); }
  // The dots of one colour in a rectangle of the shot (clipped to it), or in all of it.
  size_t CountPixels(COLORREF colour, RECT area) const;
  size_t CountPixels(COLORREF colour) const { return CountPixels(colour, RECT{0, 0, width_, height_}); }
  // Whether the two shots are the same picture, dot for dot.
  bool SameAs(const Shot& other) const {
    return width_ == other.width_ && height_ == other.height_ && bgr_ == other.bgr_;
  }
  COLORREF Pixel(int x, int y) const;
  // Saves the shot as a BMP file named name + ".bmp" in OutputFolder(); the full path.
  std::string Save(const std::string& name) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<unsigned char> bgr_;  // bottom-up rows, 4-byte aligned, as in a DIB
};

// The client rectangle of a child in the coordinates of the Shot::OfWindow(top) picture.
RECT RectInShot(HWND top, HWND child);

// A shot of the window of this thread `top` once its child shows more than `colours`
// colours: the window is raised above the others and repainted before each try, since a
// window of another program on the shared display may lie over it. Tries for `ms`
// milliseconds; `*shown` says whether the child showed them (the last shot is returned).
Shot ShotShowing(HWND top, HWND child, size_t colours, bool* shown, int ms = 5000);

// ---- Menus, read inside the program by a probe library that the driver hooks into the
// window's thread (menus are per-process objects under Wine).
struct MenuItem {
  std::vector<std::string> path;  // item texts from the bar down, without accelerator text
  UINT id = 0;                    // 0 for a submenu
  bool enabled = true;
  bool checked = false;
  std::string key;                // the text after the item's tab ("Del", "Ctrl+F"), or empty
  std::string PathText() const;   // "ファイル(&F) > 開く(&O)..."
};
// Every item of the window's menu bar with its state, after WM_INITMENUPOPUP has been sent
// for each popup as the menu loop sends it. Empty when the probe could not be run.
std::vector<MenuItem> ReadMenus(HWND window);
// Every item of the shortcut menu the window's thread shows now, the path starting with
// "(popup)"; the window is the one that tracks the menu, which gets WM_INITMENUPOPUP for
// the submenus. Empty when none shows or the probe could not be run.
std::vector<MenuItem> ReadOpenPopup(HWND window);
// The item with the id, or null.
const MenuItem* FindMenuItem(const std::vector<MenuItem>& items, UINT id);
// (Not of a list that ends with the call: the item would point into freed memory.)
const MenuItem* FindMenuItem(std::vector<MenuItem>&& items, UINT id) = delete;

// ---- Texts cut off in a window the program shows (a dialog, filled in as it runs), measured
// inside the program by the same probe, in the fonts its controls have there (a font is an
// object of the process that made it): what textfit::MisfitTexts finds among the window's
// controls, then what textfit::ControlsPastTheirGroups and textfit::StaticsCutBelow find.
// Empty too when the probe did not answer, which fails the test.
std::vector<textfit::Misfit> MisfitsIn(HWND window);

// ---- The texts a program puts into the first part of its status bars (a long operation's
// progress text), in their order, recorded inside the program by the probe library hooked
// into the window's thread for the recorder's lifetime; and the looks of the bars' gauge.
class StatusTexts {
 public:
  explicit StatusTexts(HWND window);
  ~StatusTexts();
  StatusTexts(const StatusTexts&) = delete;
  StatusTexts& operator=(const StatusTexts&) = delete;
  bool Hooked() const { return hook_ != nullptr; }
  std::vector<std::string> Texts() const;
  // The gauge's filled dots (the selection colour in the bar's visible controls other than
  // its static texts), looked at inside the program whenever the bar is sent a message (each
  // step's drawing asks the bar for its font): the looks one after the other, each as often
  // as it changed. However slowly this test looks, every step drawn is in it but the last.
  std::vector<long> GaugeLooks() const;

 private:
  HHOOK hook_ = nullptr;
  std::string path_, gaugePath_;
};

// ---- A screen that has settled: what a transition or another drawing over time leaves
// once it is done, for a shot of its end.
// Whether the whole screen stayed the same for `still` milliseconds, asked until `ms` have
// passed.
bool WaitForStillScreen(DWORD still = 400, DWORD ms = kWait);

// ---- Menus opened for a look.
// Escape where the program's menu loop takes it, once for each level that is open (a
// submenu, its popup, the highlighted menu bar), until the window's thread has left menu
// mode and none of its popups shows any more; no key reaches the window itself. Fails the
// test when the mode does not end.
void LeaveMenus(HWND window);

}  // namespace driver
