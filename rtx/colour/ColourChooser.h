// The one-colour chooser (dialog 5505) with the pages of the colour palette: palette grid,
// last-used colours, sliders; and the last-used colour dialog (5500).
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>

class TWindow;

// The window object a dialog takes as its owner: the class library's own object of the
// window when it has one, else an alias made for the dialog's run. (An alias of a window
// that has an object would unbind that object when it is dropped, and the window would
// then hear nothing more.)
class OwnerWindow {
 public:
  explicit OwnerWindow(HWND window);
  ~OwnerWindow();
  TWindow* Get() const { return window_; }

 private:
  std::unique_ptr<TWindow> alias_;
  TWindow* window_ = nullptr;
};

// The request the chooser works on.
struct ColorRequest {
  int page = 5714;        // the page to open with; the page shown at OK
  uint32_t colour = 0;    // bits 0-23 the colour (RGB, or an index), bits 24-30 flags
  int index = 0;          // the palette index written back with the colour
  int gradationNumber = 0;
};
enum : uint32_t {
  kRequestBasicColour = 0x40000000,  // a basic colour: the gradation page may be offered
  kRequestOtherColour = 0x20000000,
};

// Every page for a full-colour picture, every page but the map for a grey one, the
// palette and last-used pages for any other picture.
bool PageAllowedForPicture(int page);

// The general chooser: start value (RGB for a full-colour picture, a palette index
// otherwise), title (null: "色選択"), help id, and an anchor control the dialog opens
// beside (null: at the pointer). Answers the chosen colour in the same convention, or -1.
int PickColorDialog(HWND parent, uint32_t start, const char* title, int helpId, HWND anchor);

// The colour wells of dialogs that keep an RGB colour whatever the picture (the mask and
// grid colours): the chooser in the current picture's convention, the answer as RGB.
int64_t PickRgbColour(HWND owner, uint32_t rgb);
// The same with the chooser's title (null: "色選択"), help id and anchor (the filters'
// colour buttons).
int64_t PickTitledRgbColour(HWND owner, uint32_t rgb, const char* title, int helpId, HWND anchor);

// The last-used colours in a small dialog: the first click on a swatch ends it. Answers
// RGB for a full-colour picture, an index otherwise, -1 when cancelled.
int RunLastColorDialog(const char* title, int panelId);

// The chooser's page while the program runs.
extern int gChooserLastPage;

// The chooser of the colour palette's boxes: works on the request (its page, colour and
// flags, its gradation number) and opens below or above the band from top to bottom of
// the anchor's client area, at its left. False when cancelled.
bool PickGradationColor(ColorRequest& request, const char* title, int helpId, HWND anchor, int left, int top,
                        int bottom);
