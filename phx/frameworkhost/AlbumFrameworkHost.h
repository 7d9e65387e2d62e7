// AlbumFrameworkHost: the album program's answers to the shared framework. The program
// registers the one instance at start-up, before its first window:
//
//   SetFrameworkHost(&AlbumFrameworkHost::Instance());
//
// and its windows install the help function once the help tables are loaded. What the
// album program does not have (the one-shot mode, rulers, tool windows, a status-bar tool)
// keeps the framework's plain answers.
#pragma once
#include "framework/FrameworkHost.h"

class AlbumFrameworkHost : public FrameworkHost {
 public:
  static AlbumFrameworkHost& Instance();

  // "ＭＳ Ｐゴシック" of 15 pixels (dialogs) and 12 pixels (plain windows), made on first
  // use and deleted at the end of the program.
  HFONT DialogFont() override;
  HFONT WindowFont() override;
  // The screen less the task bar, the cursor code dropping to the centre without a cursor.
  void PlaceWindow(int& x, int& y, int width, int height) override;
  // Up to 30 combo boxes of a dialog, no taller than the work area.
  void FitComboLists(HWND dialog) override;

  // The help function (window, key, command; 0 closes, 2 a topic of the help table, 3 a
  // context pop-up); null until the album windows install it, and then nothing is shown.
  using HelpFunction = int (*)(HWND window, int key, int command);
  void SetHelpFunction(HelpFunction help) { help_ = help; }
  int ShowHelp(HWND window, int key, int command) override;

 private:
  HelpFunction help_ = nullptr;
};
