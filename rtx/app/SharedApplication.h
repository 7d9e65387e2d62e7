// One running retouch application for a whole test suite. Starting the application (its
// frame, menus, tool bar and palettes) is most of the time of a case that needs it, so a
// suite whose cases change only what can be put back starts it once (SetUpTestSuite) and
// puts it back between cases: the settings and the settings file as the start left them,
// and no document but the ones the start made.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/DocumentMaker.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/ImageDocumentMaker.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/PenOptions.h"
#include "framework/RDocData.h"

namespace rtxtest {

class SharedApplication {
 public:
  // Starts the application in a program folder of its own (named by tag), with the view
  // platform the suite's cases use (null: the system's); prepare, when given, sets what the
  // start is to find other than the factory settings.
  // withMaker: the documents are made by the program's document maker, in place from the
  // start on (Maker()).
  static void Start(const char* tag, const ViewPlatform* platform, void (*prepare)() = nullptr,
                    bool withMaker = false) {
    Stop();
    State& s = TheState();
    ResetSettingsToFactory();
    if (prepare) prepare();
    s.folder.reset(new suitetest::TempFolder(tag));
    SetProgramFolderFromPath(s.folder->File("RTX.EXE").c_str());
    EnsureDocFolder();
    SetViewPlatform(platform);
    s.app.reset(new QuorAppl);
    if (withMaker) {
      s.maker.reset(new ImageDocumentMaker(s.app.get()));
      SetDocumentMaker(s.maker.get());
    }
    s.app->InitInstance();
    SetViewPlatform(nullptr);
    std::memcpy(s.draw, DrawSettings, sizeof s.draw);
    std::memcpy(s.program, ProgramSettings, sizeof s.program);
    std::memcpy(s.pen, PenSettings, sizeof s.pen);
    std::memcpy(s.filter, FilterSettings, sizeof s.filter);
    s.documents.clear();
    for (int i = 0; i < s.app->CountDocuments(); ++i) s.documents.push_back(s.app->DocumentAt(i));
    s.ini.clear();
    const std::string& ini = ProgramIniPath();
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());  // written out
    s.iniFound = ReadWholeFile(ini, &s.ini);
  }
  static void Stop() {
    State& s = TheState();
    if (s.maker) SetDocumentMaker(nullptr);
    s.app.reset();
    s.maker.reset();
    s.documents.clear();
    ResetSettingsToFactory();
    s.folder.reset();
  }
  static bool Running() { return TheState().app != nullptr; }
  static QuorAppl& App() { return *TheState().app; }
  static ImageDocumentMaker* Maker() { return TheState().maker.get(); }
  // The program folder the application started in.
  static const suitetest::TempFolder& Folder() { return *TheState().folder; }
  // The settings as the start left them (the pen option sets and the cursor choice as the
  // factory's, as the start found them; no pen group out yet), the program's settings
  // file as the start left it, and no undo steps.
  static void PutBackStart() {
    const State& s = TheState();
    const std::string& ini = ProgramIniPath();
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
    if (s.iniFound) {
      if (FILE* f = std::fopen(ini.c_str(), "wb")) {
        std::fwrite(s.ini.data(), 1, s.ini.size(), f);
        std::fclose(f);
      }
    } else {
      DeleteFileA(ini.c_str());
    }
    // No undo steps, as at the start: the ones a case left belonged to its pictures.
    ClearUndoChain();
    // The cases choose their tools themselves: none comes back by itself with a case's first
    // window (the start's brush, or the tool an earlier case's last window closed on).
    RememberedToolCommand = 0;
    // The frame is the active window, as a start leaves it: the keys of a case's new
    // document window go to its view, not to a window an earlier case left active.
    if (s.app && s.app->GetMainWindow() && s.app->GetMainWindow()->HWindow) {
      SetForegroundWindow(s.app->GetMainWindow()->HWindow);
      SetActiveWindow(s.app->GetMainWindow()->HWindow);
    }
    ResetSettingsToFactory();
    ResetPenSettingsGroups();  // which group's pen is out, kept beside the settings
    std::memcpy(DrawSettings, s.draw, sizeof s.draw);
    std::memcpy(ProgramSettings, s.program, sizeof s.program);
    std::memcpy(PenSettings, s.pen, sizeof s.pen);
    std::memcpy(FilterSettings, s.filter, sizeof s.filter);
    // A file a case opened over the start's untouched blank picture took its place: the
    // start's picture is made again.
    for (RDocData*& start : TheState().documents) {
      bool there = false;
      for (int i = 0; s.app && i < s.app->CountDocuments(); ++i) there = there || s.app->DocumentAt(i) == start;
      if (!there && s.app) start = s.app->NewBlankDocument();
    }
  }
  // Every document the cases made or opened goes, with its windows.
  static void CloseMadeDocuments() {
    State& s = TheState();
    if (!s.app) return;
    for (int i = s.app->CountDocuments() - 1; i >= 0; --i) {
      RDocData* made = s.app->DocumentAt(i);
      if (std::find(s.documents.begin(), s.documents.end(), made) == s.documents.end()) delete made;
    }
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

 private:
  struct State {
    std::unique_ptr<suitetest::TempFolder> folder;
    std::unique_ptr<QuorAppl> app;
    std::unique_ptr<ImageDocumentMaker> maker;
    uint8_t draw[sizeof DrawSettings];
    uint8_t program[sizeof ProgramSettings];
    uint8_t pen[sizeof PenSettings];
    uint8_t filter[sizeof FilterSettings];
    std::vector<RDocData*> documents;
    bool iniFound = false;
    std::string ini;
  };
  static bool ReadWholeFile(const std::string& path, std::string* out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) out->append(buffer, n);
    std::fclose(f);
    return true;
  }
  static State& TheState() {
    static State state;
    return state;
  }
};

}  // namespace rtxtest
