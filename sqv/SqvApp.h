// The slide-show player SQV.EXE: plays one slide-show data file full screen on a machine
// without the album program. Plain Win32 on a few program-wide records: the start-up and
// main window (SqvMain.cpp), the show on the window thread (SqvShow.cpp), the floating
// controller with its tick labels (SqvController.cpp) and the making of one slide on the
// preparation thread (SqvSlides.cpp). The slide-show engine's threads, effects, sound and
// slider services and the data-file reader are the album program's, built without its
// class library (see sqv/CMakeLists.txt).
#pragma once
#include <windows.h>

#include <string>

#include "albumbase/PhxMessages.h"
#include "slidefiles/SqvDocData.h"

class PhxSlideDraw;
class PhxSlideThread;
class MciSound;

// Texts of the player's string table.
enum SqvStringId : unsigned {
  kSqvWrongFrame = 11200,      // "スライドの縁に使用する画像の形式が違います。"
  kSqvCannotShowSlide = 11202,  // "スライド表示できません。"
  kSqvCannotPlaySound = 11203,
  kSqvNoFrameFile = 11204,      // "額縁ファイルが見つかりません。"
  kSqvUnknownError = 32763,
  kSqvInternalError = 32767,
};

constexpr int kSqvLogoBitmap = 611;
constexpr int kSqvToolBitmap = 600;
constexpr int kSqvControllerDialog = 12100;

extern const char kSqvCaption[];          // the message boxes' caption
extern const char kSqvMainClass[];        // "PhxSlideShowClass"
extern const char kSqvMainTitle[];        // "Phx Slide Show"
extern const char kSqvMutexName[];        // "OvMtxSqvLockObj"
extern const char kSqvCannotRun[];        // "スライドショーを実行できませんでした。"
extern const char kSlideCommandMessage[];  // "Phx_Slide_Command"
extern const char kSoundNotifiedMessage[];  // "Phx_Sound_Notified"

struct SqvEnvironment {
  std::string programFolder;  // with a trailing backslash
  std::string dataFile;
  HINSTANCE instance = nullptr;
  HWND mainWindow = nullptr;
  SqvDocData* document = nullptr;
};
SqvEnvironment& Sqv();

// Ends an operation without a message.
struct SqvCancel {};
// A resource bitmap or its palette cannot be had.
struct SqvCannot {};

// The player's message boxes answer the album program's message services (ShowMessage,
// ShowExceptionMessage, ShowInternalError), which the engine's code calls: captioned with the
// player's name, owned by the main window unless given, after closing the logo.
// The player's boxes and failure texts in place of the album program's (albumbase/
// PhxMessages.h); the player's start installs them.
void InstallPlayerMessages();
void ShowResourceMessage(unsigned id, HWND owner = nullptr);
// A PhxException with string id (or the text saying it could not be loaded).
[[noreturn]] void ThrowResourceMessage(unsigned id);
void CloseLogo();

// The data file a command-line argument names: a full path (a relative path is taken from
// the current folder, a UNC path kept) with the extension ".SQV".
std::string PlayerDataPath(const std::string& argument);
// The only "*.SQV" of the folder: true when there is exactly one; path then holds it. With
// several, path holds the first; with none, the folder.
bool FindOnlyDataFile(const std::string& folder, std::string& path);

// The whole run of the program; its exit code.
int RunPlayer(HINSTANCE instance);

// The show (SqvShow.cpp).
struct PhxSlideLayout;
// The part of the screen a transition from old to new changes (either may be none), on the
// 8-pixel grid.
RECT TransitionRect(const PhxSlideLayout* old, const PhxSlideLayout* fresh);
bool StartShow(HWND window);
void EndShow();
bool IsShowMessage(UINT message);
LRESULT HandleShowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void OnShowTimer();
void PaintShow(HWND window);
LRESULT RealiseShowPalette(HWND window);
void OnShowPaletteChanged(HWND window, HWND changer);
UINT SlideCommandId();
MciSound* ShowSound();
const SlideSettings* FirstSettings();
HWND ControllerWindow();
void SetControllerWindow(HWND controller);
// The nesting input lock: the outermost one disables the window and its direct children.
class SqvInputLock {
 public:
  explicit SqvInputLock(HWND window);
  ~SqvInputLock();
  SqvInputLock(const SqvInputLock&) = delete;
  SqvInputLock& operator=(const SqvInputLock&) = delete;
  static bool Held();
};

// The controller (SqvController.cpp).
bool RegisterTicText(HINSTANCE instance);
void UnregisterTicText(HINSTANCE instance);
void CreateController(HWND main);
void DestroyControllerServices();
void ToggleController(POINT at);
void ShowControllerWindow();
void HandFocusToController(HWND previous);
// The tick-label control's operations.
void TicTextLink(HWND control, HWND trackbar);
void TicTextClear(HWND control);
void TicTextSet(HWND control, int index, const char* text);
// The free span's label placement: which labels of n ticks are drawn and where (left edges),
// given each label's width and its tick's x. Exposed for the tests.
struct TicPlacement {
  int index;
  int left;
};
int PlaceTicLabels(int spanLeft, int spanRight, const int* tickX, const int* widths, int labels,
                   TicPlacement* out);

// The slide maker of the preparation thread (SqvSlides.cpp).
PhxSlideDraw* MakePlayerSlide(const SqvDocData& doc, const SlideCursor& cursor, HPALETTE palette, int width,
                              int height, PhxSlideThread* thread);
// The tile count a frame picture's name gives: its last digit before the extension (1-9);
// 11200 for none or 0.
int FrameTileCount(const std::string& name);
