// PHX.EXE started as a user starts it, for the tests that drive the running program: the
// program from its folder, its main window once it waits for input, and the start-up
// guide, which every start shows until its "do not show again" box is ticked, closed with
// its own close button as a user closes it. Every end-to-end test of PHX starts it here.
#pragma once

#include <windows.h>

#include <string>

#include "platform/testing/ProgramDriver.h"

namespace phxdrive {

constexpr const char* kFrameClass = "ov:Phx32Class";

// The start-up guide of the running program, or null when none shows.
HWND StartupGuide(const driver::Program& phx);

// Waits for PHX's main window and, when the start-up guide comes up, closes it with its
// close button (a real click); the main window, or null when it did not come. A start
// whose guide is switched off waits for it no longer than `guideWait`.
HWND WaitForFrame(driver::Program& phx, DWORD guideWait = driver::kWait);

// Waits for a visible message box of the program whose text holds `text`; the box, or null
// when none came.
HWND WaitForBoxSaying(const driver::Program& phx, const std::string& text);

// A visible top-level window of the program other than its main window whose caption holds
// `text` (a quick viewer titled with its photo), or null when none shows.
HWND WindowSaying(const driver::Program& phx, const std::string& text);

// The frame's album area: its largest visible window of the class library's class, the one
// beside the bars and the tree pane.
HWND AlbumArea(HWND frame);
// The pane of the album window in front (the album area holds the album window, which
// holds the pane), or null when none shows.
HWND FrontPane(HWND frame);

// The tree that a group-and-album combo of the program drops, in its popup window: null
// when none shows.
HWND DroppedTree(const driver::Program& phx, HWND frame);
// A target chosen in such a combo as a user chooses it: the combo clicked, the node named
// `text` clicked in the dropped tree and Enter pressed. False when the tree, the node or
// the tree's close did not come.
bool ChooseInGroupCombo(driver::Program& phx, HWND frame, HWND combo, const std::string& text);

// Finds photos by name as a user does: Ctrl+F, the text typed into the find dialog's value
// field in place of the one it offers, OK. False when the dialog or its field did not come.
bool FindPhotosNamed(driver::Program& phx, HWND frame, const std::string& text);

// The album of a folder shown as a user shows it after a restart: its item clicked in the
// folder tree, then its window in front. False when the item or the window did not come.
bool ShowAlbumFromFolderTree(driver::Program& phx, HWND frame, const std::string& name);

// A folder "写真" of the program folder holding the test data's camera photo as
// "camera.jpg": its path, or "" when the copy failed.
std::string CameraPhotoFolder(const driver::ProgramFolder& program);
// PHX's main window once it shows the album (its title starts with the name) and waits for
// input; null when the window or the album did not come.
HWND WaitForAlbumShown(driver::Program& phx, const std::string& name);

// PHX started once on the folder (its album made there) and closed again: the catalog file
// holds the album from then on. False when the program or the album did not come.
bool RegisterFolderAndClose(const driver::ProgramFolder& program, const std::string& folder,
                            const std::string& albumName);

}  // namespace phxdrive
