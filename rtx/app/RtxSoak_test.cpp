// The soak of RTX's documents: random orders of what a user does to pictures (new pictures
// of each depth, BMP, GIF and JPEG files opened, rectangle, freehand, polygon and same-colour
// selections lifted, moved, turned and sized by handle and by number and put down, cut,
// copy, paste, layers made, chosen, hidden, moved, merged and deleted, the mask, strokes,
// fills, figures, filters (with their dialogs and previews too, on the current layer with and
// without a selection, the displayed image the selection's target or not), turns and crops,
// the image and canvas sizes and the colour depth by their dialogs, lines of text typed,
// edited again and left for another picture, undo and redo, switching pictures (by the
// window list too), saving to the program's own file and opening it again, closing), each
// run from a seed, driven through the frame's commands, the view's mouse and keys and the
// layer palette as the program gets them, with what must always hold checked after every
// step:
// - no exception and no fault;
// - every plane has the size of its picture and layer;
// - a layer neither current nor named by the step keeps every byte, and a picture other
//   than the current one is untouched;
// - an undo gives back every layer's pixels, transparency, place, visibility, order and name
//   and the mask as they were before the step it takes back, and a redo as they were after;
//   a selection followed while it floats (lifted, moved, changed by a filter, its own changes
//   taken back) counts as one step from the picture before its lift to its put-down, and
//   gone without a step (taken back, or a filter's copy whose filter was taken back) it
//   leaves the picture as before the lift;
// - undo all the way back gives the planes the chain started from, and redo all the way
//   forward the planes before the undo;
// - the program's own file, written and opened again, gives the same layers, transparency,
//   mask and pixels;
// - the memory in use returns to its start once every picture is closed.
// The test command runs a fixed set of seeds. bench/soak/run-soak.sh runs any number (the
// environment variables SOAK_RUNS and SOAK_FIRST_SEED; SOAK_SEED with SOAK_STEPS replays one
// seed's first steps) and prints a failing seed with the shortest prefix of its steps that
// still fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/classlib/TXOwl.h"
#include "platform/testing/SoakRuns.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/app/QuorCommands.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/app/SharedApplication.h"
#include "rtx/colour/ColourDepth.h"
#include "rtx/colour/ColourDialogIds.h"
#include "rtx/controls/ControlClasses.h"
#include "rtx/controls/DocumentDialogIds.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PlaneRows.h"
#include "rtx/core/base/RDataId.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerList.h"
#include "framework/NumEditCore.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/effects/FilterTable.h"
#include "rtx/text/tools/LetterBase.h"
#include "rtx/text/tools/LetterLineGet.h"
#include "rtx/document/Layers.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/CropTools.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/PaintTools.h"
#include "rtx/tools/SelectTools.h"
#include "rtx/tools/ShapeTools.h"
#include "rtx/toolwindows/palettes/LayerToolWin.h"

namespace {

HWND gUnderPointer = nullptr;
bool NoKey(int) { return false; }
HWND Under() { return gUnderPointer; }
bool NoTimer(HWND, UINT_PTR, UINT) { return true; }
void NoKill(HWND, UINT_PTR) {}
const ViewPlatform kSoakPlatform = {NoKey, Under, NoTimer, NoKill};

using soak::Pump;

// Questions are answered No (close without saving, keep the eraser's picture), the rest OK;
// each is kept for the failure's report.
std::vector<std::string> gBoxes;
// What the class library says when a window or dialog of a command cannot be made.
const char* const kWindowNotMade = "ウィンドウを作成できません。";
int AnswerBox(HWND, const char* text, const char*, UINT type) {
  gBoxes.push_back(text ? text : "");
  const UINT buttons = type & MB_TYPEMASK;
  if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) return IDNO;
  return buttons == MB_OKCANCEL ? IDCANCEL : IDOK;
}

std::string gSavePath;
int AnswerSave(char* path, char* title) {
  (void)title;
  if (gSavePath.empty()) return -1;
  lstrcpynA(path, gSavePath.c_str(), MAX_PATH);
  return 1;
}

// A dialog a step's command opens, answered from a timer as a user answers it: its fields
// filled, then OK. A message box over it is noted and closed with OK; a dialog that stays
// open after its OK (a value it refused) is cancelled.
struct DialogAnswer {
  const char* caption = nullptr;
  std::function<void(HWND)> fill;
  bool seen = false;
  int ticks = 0;
};
DialogAnswer gDialog;

void CALLBACK AnswerDialog(HWND, UINT, UINT_PTR, DWORD) {
  suitetest::CloseThreadBoxes(gDialog.caption, &gBoxes);
  HWND dialog = suitetest::ThreadWindow("#32770", gDialog.caption);
  if (!dialog) return;
  if (!gDialog.seen) {
    gDialog.seen = true;
    gDialog.fill(dialog);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  } else if (++gDialog.ticks == 25) {
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  }
}

// The fixtures a step opens: small files of the tree's test data in each format the
// program reads through its converters.
const char* const kFixtures[] = {
    "plugins/bitmapconv/testdata/full.bmp",   "plugins/bitmapconv/testdata/p16.bmp",
    "plugins/bitmapconv/testdata/p200.bmp",   "plugins/bitmapconv/testdata/bw.bmp",
    "plugins/bitmapconv/testdata/rle8.bmp",   "plugins/lzwconv/testdata/plain.gif",
    "plugins/lzwconv/testdata/four.gif",      "plugins/lzwconv/testdata/interlaced.gif",
    "plugins/lzwconv/testdata/transparent.gif", "phx/imaging/testdata/colour.jpg",
    "phx/imaging/testdata/grey.jpg",          "phx/imaging/testdata/progressive.jpg"};

// ---- the steps ----------------------------------------------------------------------------

enum Op : int32_t {
  kNewPicture, kSwitchPicture, kClosePicture, kSelectRect, kSelectFree, kSelectSameColour,
  kSelectAll, kSelectNone, kLiftMove, kCtrlDrag, kNudge, kScaleByHandle, kTurnByHandle, kEnter,
  kEscape, kDelete, kCut, kCopy, kPaste, kNewLayer, kChooseLayer, kToggleLayer, kMoveLayer,
  kMergeDown, kDeleteLayer, kFlatten, kMaskAdd, kMaskEffective, kBrush, kPencil, kEraser,
  kBucket, kFigure, kFilter, kTurnPicture, kMirrorPicture, kCrop, kUndo, kRedo, kSaveReopen,
  kUndoAllRedoAll, kOpenFile, kSelectPolygon, kImageSize, kCanvasSize, kColourDepth, kScaleTurnByNumber,
  kFilterDialog, kSelectVisible, kTypeText, kReEditText, kWindowList,
  kOpCount
};

const char* const kOpNames[kOpCount] = {
    "new picture", "switch picture", "close picture", "select rectangle", "select freehand",
    "select same colour", "select all", "select none", "lift and move", "Ctrl-drag",
    "arrow key", "scale by handle", "turn by handle", "Enter", "Esc", "Delete", "cut", "copy",
    "paste", "new layer", "choose layer", "hide or show layer", "move layer", "merge down",
    "delete layer", "flatten", "mask from selection", "mask on or off", "brush", "pencil",
    "eraser", "bucket", "figure", "filter", "turn picture", "mirror picture", "crop", "undo",
    "redo", "save and reopen", "undo all, redo all", "open a file", "select polygon", "image size",
    "canvas size", "colour depth", "scale/turn by number", "filter with its dialog",
    "displayed image selected", "type text", "edit text again", "window list"};

// How often each step comes, of the sum.
const int kOpWeights[kOpCount] = {3, 3, 1, 8, 3, 3, 1, 1, 8, 4, 3, 3, 3, 5, 3, 2, 2, 2, 3,
                                  6, 6, 3, 2, 2, 2, 1, 1, 1, 5, 3, 2, 2, 3, 3, 1, 1, 1, 8, 5,
                                  1, 2, 2, 4, 2, 2, 2, 3, 6, 2, 5, 3, 2};

struct Step {
  Op op;
  uint32_t a[6];
};

// Operations kept out of the fixed run until their mends are in; the lead turns them on
// with the environment variable named beside each.
struct Switches {
  // RTX_SOAK_UNDO_ACROSS_PICTURES (on unless "0"): the soak leaves the chain to the program
  // when the picture changes or the last one closes; "0" has the soak clear it itself.
  bool undoAcrossPictures = true;
  // A layer may be chosen while a selection floats (on; RTX_SOAK_LAYER_UNDER_FLOAT=0 keeps it out).
  bool layerUnderFloat = true;
  // Ctrl-drags, cuts and Delete of a selection that floats (on; RTX_SOAK_FLOAT_EDITS=0 keeps them out).
  bool floatEdits = true;
};

Switches SwitchesFromEnvironment() {
  Switches s;
  s.undoAcrossPictures = soak::EnvOnUnlessOff("RTX_SOAK_UNDO_ACROSS_PICTURES");
  s.layerUnderFloat = soak::EnvOnUnlessOff("RTX_SOAK_LAYER_UNDER_FLOAT");
  s.floatEdits = soak::EnvOnUnlessOff("RTX_SOAK_FLOAT_EDITS");
  return s;
}

std::vector<Step> MakeSteps(uint32_t seed, int count) {
  soak::Random r(seed);
  std::vector<Step> steps;
  // Every run starts with a picture.
  steps.push_back(Step{kNewPicture, {r.Next(), r.Next(), r.Next(), r.Next(), r.Next(), r.Next()}});
  while ((int)steps.size() < count) {
    Step s{(Op)r.Pick(kOpWeights, kOpCount), {}};
    for (uint32_t& v : s.a) v = r.Next();
    steps.push_back(s);
  }
  return steps;
}

std::string Describe(const Step& s) {
  char text[160];
  std::snprintf(text, sizeof text, "%s (%u %u %u %u %u %u)", kOpNames[s.op], s.a[0], s.a[1], s.a[2],
                s.a[3], s.a[4], s.a[5]);
  return text;
}

// ---- what the planes hold ----------------------------------------------------------------

// The bytes of a plane's rows that hold pixels (the padding left out).
std::vector<uint8_t> Rows(const unsigned char* plane, uint32_t rowBytes, int32_t width, int32_t height,
                          int32_t bits) {
  std::vector<uint8_t> out;
  if (!plane) return out;
  const size_t used = bits == 1 ? (size_t)(width + 7) / 8 : (size_t)width * (size_t)(bits / 8);
  for (int32_t y = 0; y < height; ++y) {
    const unsigned char* row = plane + (size_t)y * rowBytes;
    out.insert(out.end(), row, row + used);
    if (bits == 1 && (width & 7)) out.back() &= (uint8_t)(0xFF00 >> (width & 7));
  }
  return out;
}

struct LayerShot {
  LayerId id = 0;
  uint32_t flags = 0;
  std::string name;
  int32_t transparency = 0, x = 0, y = 0, width = 0, height = 0;
  std::vector<uint8_t> pixels, alpha;
  bool operator==(const LayerShot& o) const {
    return id == o.id && flags == o.flags && name == o.name && transparency == o.transparency && x == o.x &&
           y == o.y && width == o.width && height == o.height && pixels == o.pixels && alpha == o.alpha;
  }
  bool SameContent(const LayerShot& o) const {  // all but the id
    LayerShot c = o;
    c.id = id;
    return *this == c;
  }
};

struct Shot {
  int32_t bits = 0, width = 0, height = 0;
  uint32_t background = 0;
  std::vector<LayerShot> layers;  // bottom first
  std::vector<uint8_t> mask;
  const LayerShot* Find(LayerId id) const {
    for (const LayerShot& l : layers)
      if (l.id == id) return &l;
    return nullptr;
  }
  bool operator==(const Shot& o) const {
    return bits == o.bits && width == o.width && height == o.height && background == o.background &&
           layers == o.layers && mask == o.mask;
  }
};

// The layer list as the shots see it: a list of the background layer alone, shown, is the
// picture without a list (the program makes the list when a command first needs it).
VDefLayerList* ShotList(VDefData* d) {
  VDefLayerList* list = d->Layers();
  if (list && list->Count() == 1 && list->Background() && list->Background()->IsVisible() &&
      !list->Background()->IsProtected())
    return nullptr;
  return list;
}
// The current layer's id as the shots name it (0 without a list).
LayerId ShotCurrent(VDefData* d) {
  VDefLayerList* list = ShotList(d);
  return list && list->Current() ? list->Current()->Id() : 0;
}

Shot Take(VDefData* d) {
  Shot s;
  vdatadef* p = d->Picture();
  s.bits = (int32_t)p->bits, s.width = p->width, s.height = p->height, s.background = p->background;
  const int32_t maskBits = (p->flags & kPictMask8) ? 8 : 1;
  if (p->mask && p->maskRowBytes) s.mask = Rows(p->mask, p->maskRowBytes, p->width, p->height, maskBits);
  // A mask plane that masks nothing is no mask.
  if (std::all_of(s.mask.begin(), s.mask.end(), [](uint8_t b) { return b == 0; })) s.mask.clear();
  VDefLayerList* list = ShotList(d);
  if (!list) {
    LayerShot l;
    l.width = p->width, l.height = p->height;
    l.pixels = Rows(p->pixels, p->rowBytes, p->width, p->height, (int32_t)p->bits);
    s.layers.push_back(l);
    return s;
  }
  // A text layer edited again is lifted out of the composite (hidden) while the text tool
  // holds it: the shots take it as the picture keeps it, shown.
  const auto* text = dynamic_cast<const LetterBase*>(CurrentTool());
  const LayerId lifted = text && p == gCurrentPicture ? text->ReEditLayer() : 0;
  for (int32_t i = 0; i < list->Count(); ++i) {
    const VDefLayer* layer = list->At(i);
    LayerShot l;
    l.id = layer->Id();
    l.flags = layer->record.flags | (layer->Id() == lifted ? kLayerVisible : 0u);
    l.name = layer->record.name;
    l.transparency = layer->record.transparency;
    l.x = layer->record.x, l.y = layer->record.y, l.width = layer->record.width, l.height = layer->record.height;
    if (layer->IsBackground()) {
      l.pixels = Rows(p->pixels, p->rowBytes, p->width, p->height, (int32_t)p->bits);
    } else {
      const Colorpctldef& c = layer->picture;
      l.pixels = Rows(c.pixels, (uint32_t)c.rowBytes, (int32_t)c.width, (int32_t)c.height, c.bits);
      if (layer->HasAlpha())
        l.alpha = Rows(c.mask, (uint32_t)c.maskRowBytes, (int32_t)c.width, (int32_t)c.height, 8);
    }
    s.layers.push_back(l);
  }
  return s;
}

// The first byte of a layer's pixels that differs, for the report.
std::string PixelDifference(const LayerShot& a, const LayerShot& b) {
  size_t i = 0;
  while (i < a.pixels.size() && i < b.pixels.size() && a.pixels[i] == b.pixels[i]) ++i;
  return "its pixels from byte " + std::to_string(i) + " of " + std::to_string(a.pixels.size());
}

// Where two shots differ first, for the report.
std::string FirstDifference(const Shot& a, const Shot& b) {
  char text[200];
  if (a.bits != b.bits || a.width != b.width || a.height != b.height) {
    std::snprintf(text, sizeof text, "picture %dx%d %d bits, not %dx%d %d bits", b.width, b.height, b.bits,
                  a.width, a.height, a.bits);
    return text;
  }
  if (a.background != b.background) return "the background colour";
  if (a.mask != b.mask) return "the mask plane";
  if (a.layers.size() != b.layers.size()) {
    std::snprintf(text, sizeof text, "%d layers, not %d", (int)b.layers.size(), (int)a.layers.size());
    return text;
  }
  for (size_t i = 0; i < a.layers.size(); ++i) {
    const LayerShot &x = a.layers[i], &y = b.layers[i];
    if (x.SameContent(y)) continue;
    if (x.flags != y.flags) {
      std::snprintf(text, sizeof text, "layer %d: its flags %#x, not %#x", (int)i, y.flags, x.flags);
      return text;
    }
    std::snprintf(text, sizeof text, "layer %d: %s", (int)i,
                  x.x != y.x || x.y != y.y   ? "its place"
                  : x.width != y.width || x.height != y.height ? "its size"
                  : x.alpha != y.alpha         ? "its transparency plane"
                  : x.pixels != y.pixels       ? PixelDifference(x, y).c_str()
                                               : "its name or opacity");
    return text;
  }
  for (size_t i = 0; i < a.layers.size(); ++i)
    if (a.layers[i].id != b.layers[i].id) return "layer " + std::to_string(i) + ": another layer of the same content";
  return "nothing";
}

// Every plane has the size its record gives; empty when they all do.
std::string PlaneSizes(VDefData* d) {
  const vdatadef* p = d->Picture();
  char text[160];
  if (p->width <= 0 || p->height <= 0 || !p->pixels) return "a picture without pixels";
  if (p->rowBytes != PlaneRowBytes(p->width, (int32_t)p->bits) || p->pixelBytes != p->rowBytes * (uint32_t)p->height) {
    std::snprintf(text, sizeof text, "picture %dx%d of %u bits with rows of %u bytes, %u in all", p->width,
                  p->height, p->bits, p->rowBytes, p->pixelBytes);
    return text;
  }
  if (p->mask && p->maskRowBytes && p->maskBytes != p->maskRowBytes * (uint32_t)p->height) return "the mask plane's size";
  VDefLayerList* list = d->Layers();
  if (!list) return "";
  if (list->Count() < 1 || !list->At(0)->IsBackground()) return "no background layer first";
  if (!list->Current() || list->IndexOf(list->Current()) < 0) return "no current layer in the list";
  for (int32_t i = 0; i < list->Count(); ++i) {
    const VDefLayer* l = list->At(i);
    if (i > 0 && l->IsBackground()) return "a second background layer";
    const Colorpctldef& c = l->picture;
    if (l->IsBackground()) {
      if (l->record.width != p->width || l->record.height != p->height) return "the background layer's size";
      continue;
    }
    if (!c.pixels || (int32_t)c.width != l->record.width || (int32_t)c.height != l->record.height ||
        c.rowBytes != (int32_t)PlaneRowBytes((int32_t)c.width, c.bits) || c.planeSize != (uint32_t)c.rowBytes * c.height ||
        c.bits != (p->bits == 24 ? 24 : 8)) {
      std::snprintf(text, sizeof text, "layer %d: %ux%u of %u bits, rows of %d, record %dx%d", (int)i, c.width,
                    c.height, c.bits, c.rowBytes, l->record.width, l->record.height);
      return text;
    }
    if (l->HasAlpha() && c.maskRowBytes != (int32_t)PlaneRowBytes((int32_t)c.width, 8)) return "a layer's transparency rows";
  }
  return "";
}

// How often each kind of step ran and how often it changed the pictures or the picture
// shown, over the process: the script prints it, to show what the runs reached.
std::vector<std::array<int, 3>>& Tally() {
  static std::vector<std::array<int, 3>> tally(kOpCount, std::array<int, 3>{0, 0, 0});
  return tally;
}
// Floating selections followed from their lift: gone without a step (the picture compared
// with the one before the lift), put down by a step kept for undo, and filters' copies put
// down after their filter was taken back (compared with the picture before the filter).
std::array<int, 3>& FloatTally() {
  static std::array<int, 3> tally{0, 0, 0};
  return tally;
}

// ---- the soak ------------------------------------------------------------------------------

// How far the memory in use may stand above its start once every picture is closed: the
// pen tips, the selection's and the undo's work buffers kept for the next picture.
constexpr int64_t kMemoryBound = 512 * 1024;
// The largest number of pictures open at once.
constexpr int kMaxPictures = 3;

class Soak {
 public:
  Soak(QuorAppl& app, const std::vector<RDocData*>& startDocuments, const std::string& folder, Switches switches)
      : app_(app), start_(startDocuments), folder_(folder), switches_(switches) {}

  // Runs the steps; the first that breaks an invariant stops the run: false, with its
  // number (from 1) and what broke. Every picture is closed after.
  bool Run(const std::vector<Step>& steps, int* failedAt, std::string* what) {
    *failedAt = 0;
    what->clear();
    startBytes_ = -1;
    CloseAll();
    // Every run starts as the first: the settings as the start left them (a run's tools
    // remember their options) and an empty clipboard, so that a seed replays alone.
    rtxtest::SharedApplication::PutBackStart();
    SetViewPlatform(&kSoakPlatform);
    UndoCount.Set(99);
    if (OpenClipboard(app_.GetMainWindow()->HWindow)) {
      EmptyClipboard();
      CloseClipboard();
    }
    Pump();
    startBytes_ = BytesInUse();
    baselineValid_ = false;
    ForgetSteps(nullptr);
    for (size_t i = 0; i < steps.size(); ++i) {
      soak::Trace("step " + std::to_string(i + 1) + ": " + Describe(steps[i]));
      std::string broke;
      try {
        broke = Apply(steps[i]);
      } catch (...) {
        broke = "an exception left the step";
      }
      // A window the step's command opens that the class library could not make is the
      // program's failure, whatever the step did instead.
      if (broke.empty() && std::find(gBoxes.begin(), gBoxes.end(), kWindowNotMade) != gBoxes.end())
        broke = std::string("a window could not be made: ") + kWindowNotMade;
      if (broke.empty()) broke = Check(steps[i]);
      if (VDefData* d = Current()) {
        VDefLayerList* list = d->Layers();
        char state[160];
        std::snprintf(state, sizeof state,
                      "  now: %dx%d %u bits, layer %d of %d, %s, tool %d, undo state %d, steps made %u, %d kept",
                      d->Picture()->width, d->Picture()->height, d->Picture()->bits,
                      list ? list->IndexOf(list->Current()) : 0, list ? list->Count() : 1,
                      SelectionLifted() ? "floating" : SelectionExists() ? "selected" : "no selection",
                      CurrentTool() ? CurrentTool()->toolId : -1, GetUndoRedoState(), UndoStepsMade(),
                      (int)done_.size());
        soak::Trace(state);
      }
      if (!broke.empty()) {
        *failedAt = (int)i + 1;
        *what = broke;
        CloseAll();
        return false;
      }
    }
    // The end of every run: the chain back and forth, everything closed.
    std::string broke = UndoAllRedoAll();
    if (broke.empty()) broke = CloseAllAndMeasure();
    if (!broke.empty()) {
      *failedAt = (int)steps.size();
      *what = "at the end: " + broke;
      CloseAll();
      return false;
    }
    return true;
  }

 private:
  // ---- the program's windows ----
  std::vector<VDefData*> Pictures() {
    std::vector<VDefData*> out;
    for (int i = 0; i < app_.CountDocuments(); ++i) {
      RDocData* d = app_.DocumentAt(i);
      bool started = false;
      for (RDocData* s : start_) started |= s == d;
      if (auto* v = dynamic_cast<VDefData*>(d); v && !started && v->FirstWindow()) out.push_back(v);
    }
    return out;
  }
  // The active picture when it is one of the run's: the start's blank picture, active once
  // the run's pictures are closed, is no part of the run (the process keeps it from run to
  // run, so what a run did to it would reach the runs after).
  VDefData* Current() {
    VDefWind* w = GetActiveDocumentWindow();
    auto* d = w ? dynamic_cast<VDefData*>(w->GetDocument()) : nullptr;
    for (VDefData* mine : Pictures())
      if (mine == d) return d;
    return nullptr;
  }
  VDefView* View() {
    VDefWind* w = GetActiveDocumentWindow();
    VDefView* v = w ? w->GetImagePane()->GetImageView() : nullptr;
    gUnderPointer = v ? v->HWindow : nullptr;
    return v;
  }
  void Menu(UINT id) {
    SendMessageA(app_.GetMainWindow()->HWindow, WM_COMMAND, id, 0);
    Pump();
  }
  // A command as a user reaches it: only while the menus offer it.
  bool Offered(UINT id) {
    offered_ = IsQuorCommandEnabled(id);
    if (!offered_) {
      ++Tally()[op_][2];
      return false;
    }
    Menu(id);
    return true;
  }
  void Choose(int32_t tool) {
    PostViewMessage(tool, false);
    Pump();
  }
  LPARAM At(VDefView* view, int32_t x, int32_t y) {
    const int32_t old = gViewScale;
    gViewScale = view->GetZoom();
    int32_t vx, vy;
    PictureToView(x, y, &vx, &vy);
    gViewScale = old;
    return MAKELPARAM((SHORT)(vx + view->GetZoom() / 32), (SHORT)(vy + view->GetZoom() / 32));
  }
  void Drag(const std::vector<POINT>& points, WPARAM keys = 0) {
    VDefView* view = View();
    if (!view) return;
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON | keys, At(view, points[0].x, points[0].y));
    for (size_t i = 1; i < points.size(); ++i)
      SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON | keys, At(view, points[i].x, points[i].y));
    SendMessageA(view->HWindow, WM_LBUTTONUP, keys, At(view, points.back().x, points.back().y));
    Pump();
  }
  void Char(WPARAM ch) {
    if (VDefView* view = View()) SendMessageA(view->HWindow, WM_CHAR, ch, 0);
    Pump();
  }
  void Key(WPARAM key) {
    if (VDefView* view = View()) SendMessageA(view->HWindow, WM_KEYDOWN, key, 0);
    Pump();
  }
  // A point of the current picture from a number: inside, or up to 8 pixels outside.
  POINT Point(uint32_t a, uint32_t b) {
    const vdatadef* p = Current()->Picture();
    return POINT{(LONG)(a % (uint32_t)(p->width + 16)) - 8, (LONG)(b % (uint32_t)(p->height + 16)) - 8};
  }
  POINT Inside(uint32_t a, uint32_t b) {
    const vdatadef* p = Current()->Picture();
    return POINT{(LONG)(a % (uint32_t)p->width), (LONG)(b % (uint32_t)p->height)};
  }
  // A point of the selection, when there is one.
  bool InSelection(uint32_t a, uint32_t b, POINT* at) {
    if (!SelectionExists()) return false;
    const SelectionRegion& s = CurrentSelection();
    if (s.Width() <= 0 || s.Height() <= 0) return false;
    for (int tries = 0; tries < 16; ++tries) {
      const LONG x = s.rect.left + (LONG)((a + tries * 7) % (uint32_t)s.Width());
      const LONG y = s.rect.top + (LONG)((b + tries * 13) % (uint32_t)s.Height());
      const vdatadef* p = Current()->Picture();
      if (s.Contains(x, y) && x >= 0 && y >= 0 && x < p->width && y < p->height) {
        *at = POINT{x, y};
        return true;
      }
    }
    return false;
  }
  LayerToolWin* Palette() {
    if (!TheLayerPalette()) Menu(CM_RTX_LAYER_PALETTE);
    return TheLayerPalette();
  }
  int LayerRow(uint32_t a) {
    LayerToolWin* palette = Palette();
    if (!palette) return -1;
    palette->Refresh();
    const int masks = palette->MaskRowCount(), rows = palette->RowCount() - masks;
    return rows > 0 ? masks + (int)(a % (uint32_t)rows) : -1;
  }

  // ---- the steps ----
  // What the step may change: nothing, the current layer (before or after), the layers it
  // names, or anything of the current picture.
  enum Reach { kReachNothing, kReachCurrent, kReachNamed, kReachPicture };

  std::string Apply(const Step& s) {
    op_ = s.op;
    offered_ = false;
    gBoxes.clear();
    before_ = {};
    for (VDefData* d : Pictures()) before_[d] = Take(d);
    beforeCurrent_ = Current();
    beforeLayer_ = beforeCurrent_ ? ShotCurrent(beforeCurrent_) : 0;
    madeBefore_ = UndoStepsMade();
    positionBefore_ = UndoBackUpChain().position;
    floatBefore_ = SelectionLifted();
    named_.clear();
    // A text layer held for editing again is replaced by the step that ends the edit, which
    // may be any step that changes the tool or the picture, with another layer chosen since.
    if (const auto* text = dynamic_cast<const LetterBase*>(CurrentTool()))
      if (beforeCurrent_ && beforeCurrent_->Picture() == gCurrentPicture && text->ReEditLayer()) named_.push_back(text->ReEditLayer());
    reach_ = kReachCurrent;
    if (s.op != kNewPicture && !Current()) {
      reach_ = kReachNothing;
      return "";
    }
    const uint32_t* a = s.a;
    switch (s.op) {
      case kNewPicture: {
        reach_ = kReachNothing;
        if ((int)Pictures().size() >= kMaxPictures) return "";
        return NewPicture(a);
      }
      case kSwitchPicture: {
        reach_ = kReachNothing;
        std::vector<VDefData*> all = Pictures();
        if (all.empty()) return "";
        VDefData* next = all[a[0] % all.size()];
        if (next == Current()) return "";
        SendMessageA(TheClient->HWindow, WM_MDIACTIVATE, (WPARAM)next->FirstWindow()->HWindow, 0);
        Pump();
        if (Current() != next) return "the picture chosen did not become the active one";
        if (!switches_.undoAcrossPictures) ClearUndoChain();
        return "";
      }
      case kClosePicture:
        reach_ = kReachNothing;
        Menu(CM_RTX_CLOSE);
        if (!switches_.undoAcrossPictures) ClearUndoChain();
        return "";
      case kSelectRect: {
        Choose(kRectSelectTool);
        const POINT p = Point(a[0], a[1]), q = Point(a[2], a[3]);
        Drag({p, q}, a[4] % 4 == 0 ? MK_SHIFT : 0);
        return "";
      }
      case kSelectFree: {
        Choose(kFreeSelectTool);
        std::vector<POINT> points;
        for (int i = 0; i < 3 + (int)(a[5] % 3); ++i) points.push_back(Point(a[i % 5] >> (i / 5), a[(i + 1) % 5] >> 3));
        Drag(points);
        return "";
      }
      case kSelectSameColour:
        Choose(kSameColourSelectTool);
        Drag({Inside(a[0], a[1])});
        return "";
      case kSelectAll: Offered(CM_RTX_SELECT_ALL); return "";
      case kSelectNone: Offered(CM_RTX_SELECT_NONE); return "";
      case kLiftMove:
      case kCtrlDrag: {
        if (!SelectTool()) return "";
        const bool ctrl = s.op == kCtrlDrag;
        if (ctrl && SelectionLifted() && !switches_.floatEdits) return "";
        POINT from;
        if (!InSelection(a[0], a[1], &from)) return "";
        const POINT to{from.x + (LONG)(a[2] % 21) - 10, from.y + (LONG)(a[3] % 21) - 10};
        Drag({from, to}, ctrl ? MK_CONTROL : 0);
        return "";
      }
      case kNudge:
        if (!SelectionLifted()) return "";
        Key(std::vector<WPARAM>{VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN}[a[0] % 4]);
        return "";
      case kScaleByHandle:
      case kTurnByHandle: {
        if (!SelectionExists() || !SelectTool()) return "";
        if (!Offered(s.op == kScaleByHandle ? CM_RTX_SCALE_SELECTION : CM_RTX_ROTATE_SELECTION)) return "";
        const EdRect r = CurrentSelection().rect;
        const POINT corner{r.right, r.bottom};
        Drag({corner, POINT{corner.x + (LONG)(a[0] % 15) - 5, corner.y + (LONG)(a[1] % 15) - 5}});
        return "";
      }
      case kEnter: Char(VK_RETURN); return "";
      case kEscape: Char(VK_ESCAPE); return "";
      case kDelete:
        if (SelectionLifted() && !switches_.floatEdits) return "";
        Key(VK_DELETE);
        return "";
      case kCut:
        if (SelectionLifted() && !switches_.floatEdits) return "";
        Offered(CM_RTX_CUT);
        return "";
      case kCopy: Offered(CM_RTX_COPY); return "";
      case kPaste: Offered(CM_RTX_PASTE); return "";
      case kNewLayer: reach_ = kReachNamed; Offered(CM_RTX_LAYER_NEW); return "";
      case kChooseLayer: {
        // A selection floating over the layer left goes down on it first (its own step):
        // that layer may change, as it does when the selection is put down; no other.
        reach_ = SelectionLifted() ? kReachCurrent : kReachNothing;
        if (SelectionLifted() && !switches_.layerUnderFloat) return "";
        const int row = LayerRow(a[0]);
        if (row >= 0) Palette()->SelectRow(row);
        Pump();
        return "";
      }
      case kToggleLayer: {
        reach_ = kReachNamed;
        const int row = LayerRow(a[0]);
        if (row < 0) return "";
        if (VDefLayer* l = Palette()->LayerOfRow(row)) named_.push_back(l->Id());
        Palette()->ToggleRowVisible(row);
        Pump();
        return "";
      }
      case kMoveLayer:
        reach_ = kReachNamed;
        Offered(std::vector<UINT>{CM_RTX_LAYER_UP, CM_RTX_LAYER_DOWN, CM_RTX_LAYER_TO_TOP,
                                  CM_RTX_LAYER_TO_BOTTOM}[a[0] % 4]);
        return "";
      case kMergeDown: {
        reach_ = kReachNamed;
        VDefLayerList* list = Current()->Layers();
        if (list && list->IndexOf(list->Current()) > 0) named_.push_back(list->At(list->IndexOf(list->Current()) - 1)->Id());
        Offered(CM_RTX_LAYER_MERGE_DOWN);
        return "";
      }
      case kDeleteLayer: reach_ = kReachNamed; Offered(CM_RTX_LAYER_DELETE); return "";
      case kFlatten: reach_ = kReachPicture; Offered(CM_RTX_LAYER_FLATTEN); return "";
      case kMaskAdd: reach_ = kReachPicture; Offered(CM_RTX_MASK_ADD_SELECTION); return "";
      case kMaskEffective: reach_ = kReachPicture; Offered(CM_RTX_MASK_EFFECTIVE); return "";
      case kBrush:
      case kPencil:
      case kEraser: {
        const int32_t tool = s.op == kBrush ? kBrushTool : s.op == kPencil ? kPencilTool : kEraserTool;
        if (!(CurrentTool() && CurrentTool()->toolId == tool)) Choose(tool);
        std::vector<POINT> points;
        for (int i = 0; i < 2 + (int)(a[5] % 4); ++i) points.push_back(Point(a[i % 5], a[(i + 2) % 5]));
        Drag(points);
        return "";
      }
      case kBucket:
        Choose(kPaintBucketTool);
        Drag({Inside(a[0], a[1])});
        return "";
      case kFigure: {
        Choose(std::vector<int32_t>{kLineTool, kRectangleTool, kEllipseTool}[a[0] % 3]);
        Drag({Point(a[1], a[2]), Point(a[3], a[4])});
        if (a[5] % 2) Char(VK_RETURN);
        return "";
      }
      case kFilter:
        // 反転, 浮き彫り and the automatic levels: no dialog.
        Offered(std::vector<UINT>{12020, 12053, CM_RTX_AUTO_LEVEL}[a[0] % 3]);
        return "";
      case kTurnPicture:
        reach_ = kReachPicture;
        Offered(a[0] % 2 ? CM_RTX_ROTATE_LEFT : CM_RTX_ROTATE_RIGHT);
        return "";
      case kMirrorPicture:
        reach_ = kReachPicture;
        Offered(a[0] % 2 ? CM_RTX_MIRROR_HORZ : CM_RTX_MIRROR_VERT);
        return "";
      case kCrop: {
        reach_ = kReachPicture;
        Choose(kTrimmingTool);
        Drag({Point(a[0], a[1]), Point(a[2], a[3])});
        Char(VK_RETURN);
        return "";
      }
      case kUndo: reach_ = kReachPicture; Offered(CM_RTX_UNDO); return "";
      case kRedo: reach_ = kReachPicture; Offered(CM_RTX_REDO); return "";
      case kSaveReopen: reach_ = kReachPicture; return SaveAndReopen(a);
      case kUndoAllRedoAll: reach_ = kReachPicture; return UndoAllRedoAll();
      case kOpenFile:
        reach_ = kReachNothing;
        if ((int)Pictures().size() >= kMaxPictures) return "";
        return OpenFixture(a);
      case kSelectPolygon: {
        Choose(kPolygonSelectTool);
        VDefView* view = View();
        if (!view) return "";
        POINT at{};
        for (int i = 0; i < 3 + (int)(a[5] % 3); ++i) {
          at = Point(a[i % 5] >> (i / 5), a[(i + 2) % 5] >> 5);
          SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(view, at.x, at.y));
          SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(view, at.x, at.y));
        }
        // Closed by a double-click on the last corner or by Enter.
        if (a[5] & 8) {
          SendMessageA(view->HWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, At(view, at.x, at.y));
          SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(view, at.x, at.y));
          Pump();
        } else {
          Char(VK_RETURN);
        }
        return "";
      }
      case kImageSize:
      case kCanvasSize: {
        reach_ = kReachPicture;
        const bool image = s.op == kImageSize;
        const std::string w = std::to_string(4 + a[0] % 80), h = std::to_string(4 + a[1] % 60);
        const uint32_t choice = a[2];
        RunDialog(image ? CM_RTX_IMAGE_SIZE : CM_RTX_CANVAS_SIZE, image ? "画像の拡大縮小" : "画像のサイズ変更",
                  [&](HWND d) {
                    // The ratio kept (the height follows the width) or not; the content
                    // placed in the middle of the new canvas or at its corner.
                    if (choice % 2) SendDlgItemMessageA(d, image ? IDC_KEEP_RATIO : IDC_CANVAS_CENTRE, BM_CLICK, 0, 0);
                    SetDlgItemTextA(d, image ? IDC_SIZE_WIDTH : IDC_CANVAS_WIDTH, w.c_str());
                    SetDlgItemTextA(d, image ? IDC_SIZE_HEIGHT : IDC_CANVAS_HEIGHT, h.c_str());
                  });
        return "";
      }
      case kColourDepth: return ChangeColourDepth(a);
      case kScaleTurnByNumber: {
        // 数値で拡大縮小/回転: the selection fitted to the picture, or sized in per cent (the
        // ratio kept or not), and turned by whole degrees or not at all.
        if (!SelectionExists() || !SelectTool()) return "";
        const uint32_t mode = a[0] % 4;
        const std::string w = std::to_string(20 + a[1] % 281), h = std::to_string(20 + a[2] % 281);
        const std::string angle = a[3] % 3 == 0 ? "0" : std::to_string((int)(a[4] % 361) - 180);
        RunDialog(CM_RTX_NUMERIC_TRANSFORM, "数値で拡大縮小/回転", [&](HWND d) {
          if (mode == 0) {
            SendDlgItemMessageA(d, IDC_SCALE_FIT, BM_CLICK, 0, 0);
          } else {
            if (mode == 1) SendDlgItemMessageA(d, IDC_SCALE_KEEP_RATIO, BM_CLICK, 0, 0);
            SetDlgItemTextA(d, IDC_SCALE_WIDTH, w.c_str());
            SetDlgItemTextA(d, IDC_SCALE_HEIGHT, h.c_str());
          }
          SetDlgItemTextA(d, IDC_ANGLE_FIELD, angle.c_str());
        });
        return "";
      }
      case kFilterDialog: return FilterWithDialog(a);
      case kSelectVisible:
        // レイヤー › 表示イメージを選択対象にする, on or off.
        reach_ = kReachNothing;
        Offered(CM_RTX_SELECT_VISIBLE);
        return "";
      case kTypeText: return TypeText(a);
      case kReEditText: return ReEditText(a);
      case kWindowList: reach_ = kReachNothing; return ChooseFromWindowList(a);
      default: return "";
    }
  }

  // A filter with a dialog, chosen from the menu as a user does: its preview turned on or
  // off, a value set, OK. A deformation among them.
  struct DialogFilter {
    int32_t id;
    const char* caption;
  };
  static UINT FilterCommandOfId(int32_t id) {
    for (int32_t i = 0; i < kBuiltInFilterCount; ++i)
      if (kFilterTable[i].id == id) return (UINT)FilterCommandOfIndex(i);
    return 0;
  }
  // A number typed into a numeric edit, taken at its pause as when typed.
  static void TypeNumber(HWND dialog, int edit, const std::string& text) {
    HWND h = GetDlgItem(dialog, edit);
    SetWindowTextA(h, text.c_str());
    SendMessageA(h, WM_TIMER, NumEditCore::kTimerId, 0);
  }
  std::string FilterWithDialog(const uint32_t* a) {
    static const DialogFilter kFilters[] = {
        {3030, "ぼかし"}, {3080, "ﾓｻﾞｲｸ"}, {3120, "ｶﾞﾝﾏ補正(色み)"}, {3170, "ﾚﾍﾞﾙ補正(色み)"}, {2070, "渦巻き"}};
    const DialogFilter& f = kFilters[a[0] % (sizeof kFilters / sizeof kFilters[0])];
    const UINT command = FilterCommandOfId(f.id);
    if (!command) return std::string("no command for the filter ") + f.caption;
    const bool preview = a[1] % 2 != 0;
    const uint32_t value = a[2];
    soak::Trace(std::string("  ") + f.caption + (preview ? ", the preview switched" : ""));
    RunDialog(command, f.caption, [&](HWND d) {
      if (preview) SendDlgItemMessageA(d, 4506, BM_CLICK, 0, 0);
      switch (f.id) {
        case 3030: SendDlgItemMessageA(d, 3031 + (int)(value % 3), BM_CLICK, 0, 0); break;
        case 3080: TypeNumber(d, 3082, std::to_string(2 + value % 12)); break;
        case 3120: TypeNumber(d, 3123, std::vector<const char*>{"0.40", "0.80", "1.60", "2.50"}[value % 4]); break;
        case 3170: SendDlgItemMessageA(d, value % 2 ? 3178 : 3179, BM_CLICK, 0, 0); break;  // 自動補正, 平坦化
        case 2070: TypeNumber(d, 2072, std::to_string((int)(value % 361) - 180)); break;
        default: break;
      }
    });
    return "";
  }

  // A line of text typed with the line-text tool at a click, the new-layer option on or off;
  // then Enter, a click elsewhere, or nothing (the line left open for the next step).
  std::string TypeText(const uint32_t* a) {
    const uint8_t options = TextOptions.Get();
    TextOptions.Set((uint8_t)(a[5] % 2 ? options | kTextOptNewLayer : options & ~kTextOptNewLayer));
    if (!(CurrentTool() && CurrentTool()->toolId == kLineTextTool)) Choose(kLineTextTool);
    Drag({Inside(a[0], a[1])});
    for (int i = 0, n = 1 + (int)(a[2] % 4); i < n; ++i) Char((WPARAM)('A' + (a[3] >> (5 * i)) % 26));
    if (a[4] % 3 == 0) Char(VK_RETURN);
    else if (a[4] % 3 == 1) Drag({Inside(a[4], a[3])});
    return "";
  }

  // "文字再編集" of the current layer's text, as the layer palette's menu asks for it (its
  // warning answered): a character added or not, then Enter, Esc or nothing.
  std::string ReEditText(const uint32_t* a) {
    VDefLayerList* list = Current()->Layers();
    VDefLayer* layer = list ? list->Current() : nullptr;
    if (!layer || !layer->GetTextObject()) return "";
    Choose(kEditLayerTextCommand);
    if (!dynamic_cast<LetterBase*>(CurrentTool())) return "";
    if (a[0] % 2) Char((WPARAM)('a' + a[1] % 26));
    if (a[2] % 3 == 0) Char(VK_RETURN);
    else if (a[2] % 3 == 1) Char(VK_ESCAPE);
    return "";
  }

  // ウィンドウ › an entry of the window list, as the menu offers it once opened: its picture
  // comes to the front.
  // The window list's first entry: the MDI client's first child id.
  static constexpr UINT kFirstWindowEntry = 0xFF10;
  std::string ChooseFromWindowList(const uint32_t* a) {
    HWND frame = app_.GetMainWindow()->HWindow;
    HMENU bar = GetMenu(frame);
    std::vector<std::pair<UINT, bool>> entries;
    for (int i = 0; bar && i < GetMenuItemCount(bar); ++i) {
      HMENU sub = GetSubMenu(bar, i);
      if (!sub) continue;
      SendMessageA(frame, WM_INITMENUPOPUP, (WPARAM)sub, MAKELPARAM(i, FALSE));
      for (int j = 0; j < GetMenuItemCount(sub); ++j) {
        const UINT id = GetMenuItemID(sub, j);
        if (id >= kFirstWindowEntry && id < kFirstWindowEntry + 9) entries.push_back({id, !(GetMenuState(sub, j, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED))});
      }
      SendMessageA(frame, WM_UNINITMENUPOPUP, (WPARAM)sub, 0);
    }
    soak::Trace("  the window list: " + std::to_string(entries.size()) + " entries, " +
                std::to_string(bar ? GetMenuItemCount(bar) : -1) + " menus");
    if (entries.empty()) return "";
    const auto& entry = entries[a[0] % entries.size()];
    if (!entry.second) {
      ++Tally()[op_][2];
      return "";
    }
    char text[MAX_PATH] = "";
    GetMenuStringA(bar, entry.first, text, sizeof text, MF_BYCOMMAND);
    SendMessageA(frame, WM_COMMAND, entry.first, 0);
    Pump();
    VDefWind* w = GetActiveDocumentWindow();
    char caption[MAX_PATH] = "";
    if (w) GetWindowTextA(w->HWindow, caption, sizeof caption);
    // The entry reads "&1 " and the window's caption.
    const char* name = std::strchr(text, ' ');
    if (!name || std::strcmp(name + 1, caption) != 0)
      return std::string("the window list's entry \"") + text + "\" brought \"" + caption + "\" to the front";
    if (!switches_.undoAcrossPictures) ClearUndoChain();
    return "";
  }

  bool SelectTool() {
    EdBase* tool = CurrentTool();
    return tool && (tool->toolId == kRectSelectTool || tool->toolId == kFreeSelectTool ||
                    tool->toolId == kSameColourSelectTool || tool->toolId == kPolygonSelectTool);
  }

  std::string NewPicture(const uint32_t* a) {
    // 24 bits, grey, 256 colours, 16 colours, one bit; the kinds with layers more often.
    const int kinds[8] = {0, 0, 0, 1, 1, 2, 3, 4};
    const int kind = kinds[a[0] % 8];
    const int32_t w = 8 + (int32_t)(a[1] % 57), h = 8 + (int32_t)(a[2] % 41);
    const int32_t bits = kind == 0 ? 24 : kind == 4 ? 1 : 8;
    const int32_t stride = (int32_t)PlaneRowBytes(w, bits);
    std::vector<unsigned char> plane((size_t)stride * h, 0);
    soak::Random r(a[3]);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        unsigned char* row = plane.data() + (size_t)y * stride;
        // Blocks of a colour with noise, so that same-colour selections find areas.
        const uint32_t c = ((x / 6) * 37 + (y / 5) * 91 + (r.Next() % 8 == 0 ? r.Next() : 0)) & 0xFFFFFF;
        if (bits == 24) row[3 * x] = (unsigned char)c, row[3 * x + 1] = (unsigned char)(c >> 8), row[3 * x + 2] = (unsigned char)(c >> 16);
        else if (bits == 8) row[x] = (unsigned char)(kind == 3 ? c % 16 : c);
        else if (c & 1) row[x / 8] |= (unsigned char)(0x80 >> (x & 7));
      }
    std::vector<PalletDef> palette(PALLET_ENTRIES, PalletDef{});
    for (int i = 0; i < PALLET_ENTRIES; ++i)
      palette[i] = PalletDef{(uint8_t)i, (uint8_t)(i * 3), (uint8_t)(255 - i), (uint8_t)(i * 7)};
    if (bits == 1) palette[0] = PalletDef{0, 0, 0, 0}, palette[1] = PalletDef{1, 255, 255, 255};
    Colorpctldef image{};
    image.bits = (uint16_t)bits;
    image.width = (uint32_t)w;
    image.height = (uint32_t)h;
    image.rowBytes = stride;
    image.planeSize = (uint32_t)plane.size();
    image.pixels = plane.data();
    const uint32_t colours = kind == 1 ? 0x80000100u : kind == 2 ? 256u : kind == 3 ? 16u : 0u;
    VDefData* made = OpenImageAsNewDocument(image, 72, 72, colours, kind == 0 || kind == 1 ? nullptr : palette.data(),
                                            nullptr, false);
    Pump();
    if (!made) return "a new picture could not be made";
    if (Current() != made) return "the new picture is not the active one";
    if (!switches_.undoAcrossPictures) ClearUndoChain();
    return "";
  }

  // A fixture copied to a file of its own (a second window on one file opens read-only)
  // and opened as the Open dialog opens it: it becomes the current picture.
  std::string OpenFixture(const uint32_t* a) {
    const char* fixture = kFixtures[a[0] % (sizeof kFixtures / sizeof kFixtures[0])];
    const std::vector<unsigned char> bytes = suitetest::ReadAll(suitetest::SourcePath(fixture));
    if (bytes.empty()) return std::string("the fixture ") + fixture + " could not be read";
    const char* dot = std::strrchr(fixture, '.');
    const std::string path = folder_ + "\\opened" + std::to_string(++opened_) + dot;
    DeleteFileA(path.c_str());
    if (!suitetest::WriteAll(path, bytes.data(), bytes.size())) return "the fixture could not be written";
    auto* made = dynamic_cast<VDefData*>(app_.OpenDocumentFile(path.c_str(), false, nullptr, nullptr));
    Pump();
    if (!made) return std::string("the fixture ") + fixture + " did not open";
    if (Current() != made) return std::string("the fixture ") + fixture + " opened is not the active picture";
    if (!switches_.undoAcrossPictures) ClearUndoChain();
    return "";
  }

  // A dialog command as a user reaches it (only while the menus offer it), its dialog
  // answered by fill and OK; false when it was greyed or no dialog came.
  bool RunDialog(UINT id, const char* caption, std::function<void(HWND)> fill) {
    if (!IsQuorCommandEnabled(id)) {
      ++Tally()[op_][2];
      return false;
    }
    gDialog = DialogAnswer{caption, std::move(fill), false, 0};
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, AnswerDialog);
    Menu(id);
    KillTimer(nullptr, timer);
    const bool seen = gDialog.seen;
    if (!seen) soak::Trace(std::string("  no dialog \"") + caption + "\" came" + (gBoxes.empty() ? "" : ": " + gBoxes.back()));
    gDialog = DialogAnswer{};
    return seen;
  }

  // 画像の色数変更: a depth and a method the dialog offers; the result is a new picture,
  // which becomes the current one, and the picture converted keeps every byte.
  std::string ChangeColourDepth(const uint32_t* a) {
    reach_ = kReachNothing;
    if ((int)Pictures().size() >= kMaxPictures) return "";
    VDefData* source = Current();
    // The command puts down what the tool holds first: the picture as it is then.
    Choose(CM_RTX_END_TOOL);
    const Shot kept = Take(source);
    const uint32_t target = a[0] % 5, method = a[1];
    RunDialog(CM_RTX_COLOUR_COUNT, "画像の色数変更", [&](HWND d) {
      if (IsWindowEnabled(GetDlgItem(d, IDC_DEPTH_FIRST + (int)target)))
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_DEPTH_FIRST + target, BN_CLICKED), 0);
      std::vector<int> offered;
      for (int id = IDC_METHOD_FIRST; id <= IDC_METHOD_FIRST + kMethodOptimalDiffusion; ++id)
        if (HWND b = GetDlgItem(d, id); b && IsWindowEnabled(b) && IsWindowVisible(b)) offered.push_back(id);
      if (!offered.empty())
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(offered[method % offered.size()], BN_CLICKED), 0);
    });
    if (!(Take(source) == kept)) return "the picture converted changed: " + FirstDifference(kept, Take(source));
    if (!switches_.undoAcrossPictures) ClearUndoChain();
    return "";
  }

  // The current picture written to the program's own file and opened again: the copy has
  // its layers, transparency, mask and pixels. It stays open while there is room.
  std::string SaveAndReopen(const uint32_t* a) {
    VDefData* d = Current();
    Choose(CM_RTX_END_TOOL);  // a floating selection or a figure is put down first
    char name[64];
    std::snprintf(name, sizeof name, "soak%u.qrp", a[0] % 4);
    gSavePath = folder_ + "\\" + name;
    DeleteFileA(gSavePath.c_str());
    Menu(CM_RTX_SAVE_AS);
    if (GetFileAttributesA(gSavePath.c_str()) == INVALID_FILE_ATTRIBUTES) {
      // A picture that the program's own file does not take says so; nothing is written.
      return gBoxes.empty() ? "Save As wrote nothing and said nothing" : "";
    }
    // Saving cuts each layer to its opaque pixels (nothing changes on screen): the file
    // holds the picture as it is after the save.
    const Shot written = Take(d);
    auto* opened = dynamic_cast<VDefData*>(app_.OpenDocumentFile(gSavePath.c_str(), false, nullptr, nullptr));
    Pump();
    if (!opened) return "the file written could not be opened again";
    Shot again = Take(opened);
    Shot expected = written;
    // The file keeps a picture of one layer as its picture alone, without a layer record:
    // that layer's pixels come back, shown and unlocked, as the picture's only layer.
    for (Shot* shot : {&again, &expected})
      if (shot->layers.size() == 1) {
        LayerShot& l = shot->layers[0];
        l.id = 0, l.flags = 0, l.name.clear(), l.transparency = 0;
      }
    // The copy's layers have ids of their own; everything else is the same.
    for (size_t i = 0; i < again.layers.size() && i < expected.layers.size(); ++i) again.layers[i].id = expected.layers[i].id;
    std::string broke;
    if (!SameContent(again, expected)) broke = "the file opened again differs: " + FirstDifference(expected, again);
    if ((int)Pictures().size() > kMaxPictures || !broke.empty()) {
      delete opened;
      Pump();
    }
    if (!switches_.undoAcrossPictures) ClearUndoChain();
    return broke;
  }

  // Puts down what floats, goes to the end of the chain, takes it back to its start and
  // forward again to its end.
  std::string UndoAllRedoAll() {
    VDefData* d = Current();
    if (!d) return "";
    const uint32_t made = UndoStepsMade();
    const bool floated = SelectionLifted();
    const BackUpChainBlock* position = UndoBackUpChain().position;
    Choose(CM_RTX_END_TOOL);
    if (floated && !SelectionLifted() && d == chainPicture_) {
      const BackUpChain& chain = UndoBackUpChain();
      const bool moved = chain.position != position;
      const std::string broke = SettleFloat(d, UndoStepsMade() - made, moved, moved && chain.position == chain.newest, kUndoAllRedoAll);
      if (!broke.empty()) return broke;
    } else if (UndoStepsMade() != made || SelectionLifted() || d != chainPicture_) {
      ForgetSteps(d);
    }
    int redone = 0;
    std::string broke = RedoAll(d, &redone, true);
    if (!broke.empty()) return broke;
    const Shot top = Take(d);
    const bool backToBaseline = baselineValid_ && baselinePicture_ == d &&
                                UndoStepsMade() - baselineSteps_ < (uint32_t)UndoLimit();
    int undone = 0;
    while ((GetUndoRedoState() & 1) && undone < 400) {
      soak::Trace("check: undo " + std::to_string(undone + 1));
      Menu(CM_RTX_UNDO);
      ++undone;
      if (Current() != d) return "undo changed the active picture";
      const std::string sizes = PlaneSizes(d);
      if (!sizes.empty()) return "after an undo: " + sizes;
      if (undone <= (int)done_.size()) {
        broke = Gives(d, done_[done_.size() - (size_t)undone], false, "undo");
        if (!broke.empty()) return broke + " (undo " + std::to_string(undone) + " of all)";
      }
    }
    if (backToBaseline && !SameContent(Take(d), baseline_))
      return "undo all the way back: " + FirstDifference(baseline_, Take(d)) + " (" + std::to_string(undone) + " undone)";
    broke = RedoAll(d, &redone, false, undone);
    if (!broke.empty()) return broke;
    if (redone != undone) return std::to_string(undone) + " steps undone but " + std::to_string(redone) + " redone";
    if (!SameContent(Take(d), top)) return "redo all the way forward: " + FirstDifference(top, Take(d));
    return "";
  }
  // pending: the steps taken back before (the kept ones go back onto the done ones); else
  // the chain's `chain` steps are undone all the way back and the newest are the done ones.
  std::string RedoAll(VDefData* d, int* redone, bool pending, int chain = 0) {
    *redone = 0;
    bool unknown = false;
    while ((GetUndoRedoState() & 2) && *redone < 400) {
      soak::Trace("check: redo " + std::to_string(*redone + 1));
      Menu(CM_RTX_REDO);
      ++*redone;
      if (Current() != d) return "redo changed the active picture";
      const std::string sizes = PlaneSizes(d);
      if (!sizes.empty()) return "after a redo: " + sizes;
      std::string broke;
      if (pending && undone_.empty()) {
        unknown = true;
      } else if (pending) {
        broke = Gives(d, undone_.back(), true, "redo");
        done_.push_back(std::move(undone_.back()));
        undone_.pop_back();
      } else if (!pending && chain - *redone < (int)done_.size()) {
        broke = Gives(d, done_[done_.size() - (size_t)(chain - *redone) - 1], true, "redo");
      }
      if (!broke.empty()) return broke + " (redo " + std::to_string(*redone) + " of all)";
    }
    if (unknown) ForgetSteps(d);
    return "";
  }
  // The same layers, planes and records, whatever ids the layers have now: undo may put a
  // layer back under an id of its own.
  static bool SameContent(Shot a, const Shot& b) {
    if (a.layers.size() != b.layers.size()) return false;
    for (size_t i = 0; i < a.layers.size(); ++i) a.layers[i].id = b.layers[i].id;
    return a == b;
  }

  // ---- the invariants after a step ----
  std::string Check(const Step& s) {
    VDefData* now = Current();
    ++Tally()[s.op][0];
    if (now != beforeCurrent_ || (now && !(Take(now) == before_[now]))) ++Tally()[s.op][1];
    std::vector<VDefData*> all = Pictures();
    for (VDefData* d : all) {
      const std::string sizes = PlaneSizes(d);
      if (!sizes.empty()) return sizes;
    }
    // Pictures other than the one current before the step are untouched: a picture brought
    // forward by it (another window chosen, the current one closed) as well.
    for (VDefData* d : all) {
      auto it = before_.find(d);
      if (it == before_.end() || d == beforeCurrent_) continue;
      if (!(Take(d) == it->second)) return "another picture changed: " + FirstDifference(it->second, Take(d));
    }
    if (now && now == beforeCurrent_) {
      const Shot& was = before_[now];
      const Shot is = Take(now);
      if (reach_ != kReachPicture) {
        const LayerId current = ShotCurrent(now);
        for (const LayerShot& l : was.layers) {
          if (reach_ != kReachNothing && (l.id == beforeLayer_ || l.id == current)) continue;
          bool named = false;
          for (LayerId n : named_) named |= n == l.id;
          if (named) continue;
          const LayerShot* after = is.Find(l.id);
          // The list gone back to the background layer alone: the shot names it 0.
          if (!after && (l.flags & kLayerBackground) && is.layers.size() == 1 && is.layers[0].id == 0) {
            if (is.layers[0].pixels != l.pixels) return "the background layer changed, neither current nor named";
            continue;
          }
          if (!after) return "layer " + l.name + " went, neither current nor named";
          if (!(*after == l)) {
            Shot a, b;
            a.layers = {l};
            b.layers = {*after};
            return "a layer neither current nor named changed: " + FirstDifference(a, b);
          }
        }
        if (reach_ == kReachNothing && !(was.mask == is.mask)) return "the mask changed";
      }
    }
    const std::string undo = TrackSteps(s);
    if (!undo.empty()) return undo;
    // The chain's start: wherever it is empty and nothing floats.
    if (now && GetUndoRedoState() == 0) {
      if (!SelectionLifted()) {
        baseline_ = Take(now);
        baselinePicture_ = now;
        baselineSteps_ = UndoStepsMade();
        baselineValid_ = true;
      } else {
        baselineValid_ = false;
      }
    } else if (!now) {
      baselineValid_ = false;
    }
    return "";
  }

  // ---- what each undo and redo gives back ----
  // The steps of the chain's picture as the soak saw them made, newest last, each with the
  // picture before and after it; and those taken back, next to redo last. Only steps that
  // made one undo step with nothing floating before or after are kept, and the put-down of
  // a selection followed while it floated (below); anything the soak cannot tell apart
  // forgets them all.
  struct Made {
    Op op;
    Shot before, after;
  };
  void ForgetSteps(VDefData* picture) {
    done_.clear();
    undone_.clear();
    chainPicture_ = picture;
    floatFollowed_ = false;
    floatFilterCopy_ = false;
  }
  // A floating selection makes no step of the chain while it is lifted, moved, transformed
  // or changed by a filter, nor when such a change of its own is taken back or done again:
  // the step that puts it down is the one undo takes back, to the picture as it was before
  // the lift. So a selection lifted from a picture nothing floated over is followed through
  // the steps that change only the layer it floats over and make no step, the picture before
  // its lift kept; put down by one step, that step is kept as made from the picture before
  // the lift; gone without a step (taken back, or a filter's copy whose change was taken
  // back), the picture is as it was before the lift. Anything else forgets the steps.
  // A filter on a selection not lifted lifts a copy of it to change: the filter taken back by
  // one undo (and given again by a redo, and taken back again) while it floats, the copy
  // holds again what it took at the lift, and put down as it lies, or taken back, it leaves
  // the picture as it was before the filter.
  bool OnlyFloatLayerChanged(VDefData* d) {
    const Shot& was = before_[d];
    const Shot is = Take(d);
    if (was.bits != is.bits || was.width != is.width || was.height != is.height || was.background != is.background ||
        !(was.mask == is.mask) || was.layers.size() != is.layers.size())
      return false;
    const LayerId current = ShotCurrent(d);
    for (size_t i = 0; i < was.layers.size(); ++i) {
      if (was.layers[i].id != is.layers[i].id) return false;
      if (is.layers[i].id != current && !(was.layers[i] == is.layers[i])) return false;
    }
    return true;
  }
  // The followed selection no longer floats: made steps were made since its lift, the last
  // (when one) kept as the chain's newest.
  std::string SettleFloat(VDefData* d, uint32_t made, bool moved, bool kept, Op op) {
    if (!floatFollowed_) {
      ForgetSteps(d);
      return "";
    }
    floatFollowed_ = false;
    // Steps that put the selection down (or take it back) and change nothing else.
    const bool putDown = op == kEnter || op == kEscape || op == kSelectNone || op == kSelectAll || op == kCopy ||
                         op == kChooseLayer || op == kSelectVisible || op == kSelectRect || op == kSelectFree ||
                         op == kSelectPolygon || op == kSelectSameColour || op == kUndoAllRedoAll;
    if (floatFilterCopy_ && floatAtLift_ && putDown) {
      ++FloatTally()[2];
      if (!SameContent(Take(d), floatStart_))
        return "a filter taken back while its selection floated, the selection put down: the picture not as "
               "before the filter: " + FirstDifference(floatStart_, Take(d));
    }
    // A save cuts the layers to what they show, outside the chain.
    if (op == kSaveReopen) {
      ForgetSteps(d);
      return "";
    }
    if (made == 0 && !moved) {
      ++FloatTally()[0];
      if (!SameContent(Take(d), floatStart_))
        return "the floating selection went without a step, the picture not as before its lift: " +
               FirstDifference(floatStart_, Take(d));
      return "";
    }
    // Only a step that does nothing but put the selection down (or delete it) is kept: one
    // that goes on to leave a tool of its own open (a figure, a line of text) holds pixels
    // that its own undo takes away.
    if (made == 1 && kept && (putDown || op == kDelete || op == kCut)) {
      ++FloatTally()[1];
      done_.push_back(Made{op, floatStart_, Take(d)});
      undone_.clear();
      if ((int32_t)done_.size() > UndoLimit()) done_.erase(done_.begin());
      return "";
    }
    ForgetSteps(d);
    return "";
  }
  std::string TrackFloating(const Step& s, VDefData* now, bool moved, uint32_t made) {
    const bool floats = SelectionLifted();
    if (!floatBefore_) {
      // Lifted by the step.
      if (made == 0 && !moved && OnlyFloatLayerChanged(now)) {
        floatStart_ = before_[now];
        floatFollowed_ = true;
        floatFilterCopy_ = s.op == kFilter || s.op == kFilterDialog;
        floatAtLift_ = false;
      } else {
        ForgetSteps(now);
      }
      return "";
    }
    if (floats) {
      if (!(floatFollowed_ && made == 0 && !moved && OnlyFloatLayerChanged(now))) {
        ForgetSteps(now);
      } else if (s.op == kUndo || s.op == kRedo) {
        // The filter's change taken back, or given again.
        if (offered_) floatAtLift_ = s.op == kUndo;
      } else {
        floatFilterCopy_ = false;
      }
      return "";
    }
    const BackUpChain& chain = UndoBackUpChain();
    return SettleFloat(now, made, moved, moved && chain.position == chain.newest, s.op);
  }
  // The picture is as the step left it (after) or found it.
  std::string Gives(VDefData* d, const Made& m, bool after, const char* what) {
    const Shot is = Take(d);
    const Shot& want = after ? m.after : m.before;
    if (SameContent(is, want)) return "";
    return std::string(what) + " of \"" + kOpNames[m.op] + "\": " + FirstDifference(want, is);
  }
  std::string TrackSteps(const Step& s) {
    VDefData* now = Current();
    if (!now || now != beforeCurrent_ || now != chainPicture_) {
      ForgetSteps(now);
      return "";
    }
    const bool moved = UndoBackUpChain().position != positionBefore_;
    const uint32_t made = UndoStepsMade() - madeBefore_;
    // Undo all and redo all keep their own books, a selection floating before put down.
    if (s.op == kUndoAllRedoAll && !SelectionLifted()) return "";
    if (floatBefore_ || SelectionLifted()) return TrackFloating(s, now, moved, made);
    if ((s.op == kUndo || s.op == kRedo) && made == 0) {
      if (!moved) return "";  // a text's own step
      std::vector<Made>& from = s.op == kUndo ? done_ : undone_;
      std::vector<Made>& to = s.op == kUndo ? undone_ : done_;
      if (from.empty()) {
        ForgetSteps(now);
        return "";
      }
      Made m = std::move(from.back());
      from.pop_back();
      const std::string broke = Gives(now, m, s.op == kRedo, s.op == kUndo ? "undo" : "redo");
      to.push_back(std::move(m));
      return broke;
    }
    // A step made and kept: the chain's position is a new newest block (a step made and
    // dropped again, as a stroke that changed nothing, leaves the position where it was).
    const BackUpChain& chain = UndoBackUpChain();
    const bool kept = moved && chain.position == chain.newest;
    if (made == 1 && kept && !(s.op == kUndo || s.op == kRedo || s.op == kUndoAllRedoAll)) {
      done_.push_back(Made{s.op, before_[now], Take(now)});
      undone_.clear();
      if ((int32_t)done_.size() > UndoLimit()) done_.erase(done_.begin());
      return "";
    }
    if (moved || !(Take(now) == before_[now])) ForgetSteps(now);
    return "";
  }

  // ---- closing ----
  void CloseAll() {
    for (VDefData* d : Pictures()) d->Picture()->flags &= ~0xE0000000u;
    DestroyCurrentTool();
    ForgetSelection();
    rtxtest::SharedApplication::CloseMadeDocuments();
    ClearUndoChain();
    Pump();
  }
  std::string CloseAllAndMeasure() {
    for (VDefData* d : Pictures()) {
      SendMessageA(TheClient->HWindow, WM_MDIACTIVATE, (WPARAM)d->FirstWindow()->HWindow, 0);
      Pump();
      Menu(CM_RTX_CLOSE);
    }
    if (!Pictures().empty()) return "a picture did not close";
    DestroyCurrentTool();
    if (!switches_.undoAcrossPictures) {
      ClearUndoChain();
      FreeUndoBuffers();
    }
    Pump();
    const int64_t now = BytesInUse();
    // The start's blank picture stays open in this process: once it is the current picture
    // again, the undo keeps its save buffer for it, as it does for any picture left open.
    int64_t owed = 0;
    for (RDocData* d : start_)
      if (auto* v = dynamic_cast<VDefData*>(d); v && v->Picture() && v->Picture() == gCurrentPicture)
        owed += v->Picture()->pixelBytes;
    if (startBytes_ >= 0 && now - startBytes_ > kMemoryBound + owed)
      return "every picture closed, " + std::to_string(now - startBytes_) + " bytes more in use than at the start";
    return "";
  }

  QuorAppl& app_;
  std::vector<RDocData*> start_;
  std::string folder_;
  Switches switches_;
  std::map<VDefData*, Shot> before_;
  VDefData* beforeCurrent_ = nullptr;
  LayerId beforeLayer_ = 0;
  std::vector<LayerId> named_;
  Reach reach_ = kReachCurrent;
  Op op_ = kNewPicture;
  Shot baseline_;
  VDefData* baselinePicture_ = nullptr;
  uint32_t baselineSteps_ = 0;
  bool baselineValid_ = false;
  std::vector<Made> done_, undone_;
  VDefData* chainPicture_ = nullptr;
  // The floating selection followed, and the picture before its lift; whether it is a copy a
  // filter lifted, and whether that filter is taken back.
  bool floatFollowed_ = false;
  Shot floatStart_;
  bool floatFilterCopy_ = false, floatAtLift_ = false;
  // Whether the step's command was offered (not greyed).
  bool offered_ = false;
  uint32_t madeBefore_ = 0;
  const BackUpChainBlock* positionBefore_ = nullptr;
  bool floatBefore_ = false;
  int64_t startBytes_ = -1;
  int opened_ = 0;
};

class RtxSoak : public ::testing::Test {
 protected:
  // As the program's start: its own control classes before any dialog template names them.
  static void Prepare() {
    RegisterControlClasses(::GetModuleHandleA(nullptr));
    RegisterFilterDialogClasses(::GetModuleHandleA(nullptr));
    SetMenuMode(2);
  }
  static void SetUpTestSuite() {
    SetUnhandledExceptionFilter(soak::ReportFault);
    rtxtest::SharedApplication::Start("rtxsoak", &kSoakPlatform, Prepare, true);
  }
  static void TearDownTestSuite() { rtxtest::SharedApplication::Stop(); }
  void SetUp() override {
    ASSERT_TRUE(rtxtest::SharedApplication::Running());
    rtxtest::SharedApplication::PutBackStart();
    SetViewPlatform(&kSoakPlatform);
    UndoCount.Set(99);
    keepBox_ = SetClasslibMessageBoxHook(AnswerBox);
    SetSaveDialogRunner(AnswerSave);
    for (int i = 0; i < app().CountDocuments(); ++i) start_.push_back(app().DocumentAt(i));
  }
  void TearDown() override {
    SetSaveDialogRunner(nullptr);
    SetClasslibMessageBoxHook(keepBox_);
    DestroyCurrentTool();
    ForgetSelection();
    rtxtest::SharedApplication::CloseMadeDocuments();
    SetViewPlatform(nullptr);
    gUnderPointer = nullptr;
    ResetSettingsToFactory();
  }
  static QuorAppl& app() { return rtxtest::SharedApplication::App(); }

  // One seed's run: empty when it held, else the report with its shortest failing prefix.
  std::string RunSeed(uint32_t seed, int count) {
    Soak soak(app(), start_, folder_.Path(), SwitchesFromEnvironment());
    return soak::RunSeed<Step>(
        seed, MakeSteps(seed, count),
        [&](const std::vector<Step>& steps, int* at, std::string* what) { return soak.Run(steps, at, what); },
        Describe, gBoxes);
  }

  suitetest::TempFolder folder_{"rtxsoakfiles"};
  RDataIdArray registry_;  // the program's id registry: documents get their layer lists
  std::vector<RDocData*> start_;
  TMessageBoxHook keepBox_ = nullptr;
};

// The steps of a run.
constexpr int kStepsPerRun = 60;

// The fixed run of the test command: a few seconds.
TEST_F(RtxSoak, FixedSeedsKeepEveryInvariant) {
  if (soak::ScriptRunAsked()) GTEST_SKIP() << "the script's run";
  // Seeds whose runs between them reach every kind of step, the files and dialogs included.
  for (uint32_t seed : {2u, 4u, 5u, 6u, 7u}) EXPECT_EQ("", RunSeed(seed, kStepsPerRun));
}

// Faults the soak found, each as the shortest prefix of steps that showed it, replayed.
struct FoundCase {
  const char* what;
  std::vector<Step> steps;
};

TEST_F(RtxSoak, ShortestFailingPrefixesOfMendedFaults) {
  const FoundCase cases[] = {
      // A grey picture, an eraser stroke, a quarter turn, then undo twice: the stroke's step,
      // still in the save buffer at the turn, was packed in the turned size's tile layout and
      // its undo wrote past the picture (seed 8 of the first runs).
      {"stroke, turn, undo, undo",
       {{kNewPicture, {3, 20, 30, 5, 0, 0}},
        {kEraser, {346404798, 827640241, 4246426552, 418077955, 2116314289, 1983372465}},
        {kTurnPicture, {0, 0, 0, 0, 0, 0}},
        {kUndoAllRedoAll, {0, 0, 0, 0, 0, 0}}}},
      // A full-colour picture, a new layer, a rectangle drawn and accepted: the rectangle
      // went into the background layer instead of the current one (seed 8).
      // A stroke on the background, a new layer (which becomes current before its step is
      // recorded), a stroke on it, then undo all the way back: the first stroke's step was
      // left unpacked in the save buffer, the second stroke's tiles went through the same
      // buffer, and the first undo put back the wrong pixels (seed 10).
      {"stroke, new layer, stroke, undo all",
       {{kNewPicture, {0, 20, 20, 7, 0, 0}},
        {kEraser, {222821706, 1100660113, 3564846668, 2000512940, 2161519180, 2146778632}},
        {kNewLayer, {0, 0, 0, 0, 0, 0}},
        {kBrush, {3065151761, 222821706, 1100660113, 3564846668, 2000512940, 2161519181}},
        {kUndoAllRedoAll, {0, 0, 0, 0, 0, 0}}}},
      {"figure on a layer",
       {{kNewPicture, {0, 20, 20, 7, 0, 0}},
        {kNewLayer, {0, 0, 0, 0, 0, 0}},
        {kFigure, {1, 10, 10, 30, 25, 1}}}},
      // A one-bit picture 53 pixels wide, an eraser stroke, a rectangle drawn and accepted:
      // the fill's row of colours, made for a byte a pixel, was sized by the one-bit rows
      // and written far past its end; the heap failed when the picture closed (seed 31).
      {"rectangle on a one-bit picture",
       {{kNewPicture, {3811974223, 3976203366, 1369793334, 1327215351, 3439805951, 2784680694}},
        {kEraser, {222821706, 1100660113, 3564846668, 2000512940, 2161519180, 2146778632}},
        {kFigure, {3155209324, 1546456072, 1906804368, 1681829545, 2761585306, 3716341447}}}},
      // A full-colour picture 50 x 33, a brush stroke, a quarter turn, then undo twice: the
      // turned picture has as many tiles, so the stroke's step was packed in the turned rows'
      // width and its undo wrote past the tiles (seed 37).
      {"stroke, turn of the same tile count, undo, undo",
       {{kNewPicture, {3065151761, 222821706, 1100660113, 3564846668, 2000512940, 2161519180}},
        {kBrush, {893369099, 1321339156, 635757907, 1317635135, 843721623, 2054011724}},
        {kTurnPicture, {594027701, 3508774900, 2326856651, 2189119526, 2314974702, 1269746126}},
        {kUndoAllRedoAll, {0, 0, 0, 0, 0, 0}}}},
      // A picture of 256 colours (no layer list yet), a brush stroke, a crop (which makes the
      // list), then undo all the way back: the stroke's step named no layer and the list's
      // background layer has an id, so undo stopped after the crop and the stroke could not
      // be taken back (seed 12).
      {"stroke on a picture without layers, crop, undo all",
       {{kNewPicture, {14433173, 3336578534, 1558915576, 3211413784, 2382488384, 4113938723}},
        {kBrush, {3958092464, 4013551418, 1256512979, 3776986751, 3361103567, 3190728228}},
        {kCrop, {2489869958, 3671785684, 3531198222, 3207696424, 3169314437, 2140215371}},
        {kUndoAllRedoAll, {0, 0, 0, 0, 0, 0}}}},
      // Three pictures, figures drawn and the pictures switched, then two brush strokes: the
      // new brush had only the first stroke's release, began a stroke on it that stayed open,
      // the second stroke became part of it, and one undo took back both (seed 491).
      {"a release without its press, a stroke, undo",
       {{kNewPicture, {3362584182, 3132487192, 1543014107, 3512101958, 1624867729, 4263105999}},
        {kNewPicture, {1602260625, 1156454029, 246747936, 1345614428, 574939114, 3351830418}},
        {kFigure, {2729979268, 698852820, 4203396583, 2991522097, 3938951286, 431350595}},
        {kSwitchPicture, {1599159099, 3715878896, 2433754494, 1586394439, 1233315841, 1275419733}},
        {kSwitchPicture, {3836614521, 224951523, 2775152549, 313221823, 4063727143, 4130768023}},
        {kNewPicture, {3601989981, 3515348820, 3994035554, 545575269, 3085044129, 2389756752}},
        {kFigure, {429213049, 152491673, 1611240902, 2823358747, 3738227616, 838385071}},
        {kSwitchPicture, {2542242109, 2374119682, 3049640164, 2820746238, 3979736992, 4181410140}},
        {kBrush, {3844042192, 3245737784, 2644591440, 2078618553, 1386613600, 2651611818}},
        {kBrush, {2899746434, 3850038624, 2944497450, 2073591219, 2926262968, 292753111}},
        {kUndoAllRedoAll, {0, 0, 0, 0, 0, 0}}}},
      // A full-colour picture, a rectangle drawn on a new layer, saved and opened again (the
      // layer cut to the rectangle), an eraser stroke on it, everything selected and moved
      // (the layer grew to the picture for the lift), the layer deleted, then undo all the
      // way back: the layer came back grown under the stroke's step, made in its own size,
      // whose undo wrote past its tiles; the heap failed (seed 811).
      {"a layer deleted under a floating selection, undo all",
       {{kNewPicture, {1544730050, 311223627, 2831133487, 471536204, 2947880983, 2172299370}},
        {kFigure, {922258556, 736258199, 3479003639, 1516642702, 846424743, 3885992834}},
        {kNewLayer, {4155127204, 2040320575, 335111997, 1780811557, 2028830279, 1220667101}},
        {kFigure, {45380341, 4184987062, 1700899761, 2678320367, 1715860156, 3549107219}},
        {kSaveReopen, {683062489, 1813756288, 2937900779, 1736387392, 1339596353, 542264837}},
        {kEraser, {3252977913, 3570117973, 1860412422, 1786617643, 789012352, 2350478362}},
        {kSelectAll, {176439643, 3972911644, 1008915047, 3735943819, 2537853730, 2804249332}},
        {kLiftMove, {3805835091, 4200626173, 1975740982, 3149788107, 1040477514, 2981583043}},
        {kDeleteLayer, {3460353135, 2449703086, 3183986898, 2572515848, 939469818, 2548274070}},
        {kUndoAllRedoAll, {0, 0, 0, 0, 0, 0}}}},
      // A full-colour picture, a new layer, a crop, a figure on the layer, saved and opened
      // again (the layer cut to the figure), a fill on the layer, a selection turned by its
      // handle (the layer grew to the picture), the layer hidden in the palette, then undo
      // all the way back: the hiding's step kept the grown layer's place, and its undo put
      // the layer, cut back, at the picture's corner (seed 930).
      {"a layer hidden under a floating selection, undo all",
       {{kNewPicture, {918698690, 634647404, 1524147102, 2991707685, 1739222029, 2794509205}},
        {kNewLayer, {518068028, 1818232725, 1548467070, 71939238, 3760555707, 211715935}},
        {kCrop, {2830662414, 2679621685, 3461905257, 4201675035, 2944298906, 2997838781}},
        {kBucket, {840462266, 2243762548, 2140864979, 1478562341, 2301343697, 415760365}},
        {kUndo, {2288062961, 3454062333, 3675772825, 3409548592, 2202607134, 1272376916}},
        {kFigure, {3260131527, 1612364494, 332310575, 1921276640, 595017992, 4184991144}},
        {kSaveReopen, {4009530691, 955512037, 970849430, 662321549, 135302369, 319937539}},
        {kBucket, {416552892, 2145252624, 2352177487, 2660343689, 167802808, 1103100475}},
        {kSelectRect, {2495201462, 2444218802, 2111668906, 4027715762, 3342863628, 4014856474}},
        {kTurnByHandle, {3062337978, 2779010659, 940483110, 3653472530, 45843243, 1735469867}},
        {kToggleLayer, {2742828952, 1456913373, 157746836, 3901760286, 3191448393, 988478824}},
        {kUndoAllRedoAll, {0, 0, 0, 0, 0, 0}}}},
      // A full-colour picture with a new layer turned into 256 colours (the new picture keeps
      // the layer and its transparency), a fill in the layer's transparent area, then undo:
      // the fill made the area opaque, and the undo of a palette picture kept no
      // transparency, so the area stayed opaque in the background colour (seed 87).
      {"a fill on a palette picture's layer, undo",
       {{kNewPicture, {3484028041, 3968210736, 1935322264, 330453212, 2162096557, 91745491}},
        {kNewLayer, {2043547330, 4171174813, 898711757, 2054094195, 1172810647, 1321308139}},
        {kColourDepth, {2698025742, 169596239, 3035011190, 53801836, 3412409952, 3576071812}},
        {kBucket, {1477961156, 2777532805, 3747137684, 454078022, 2261161277, 3931233366}},
        {kUndoAllRedoAll, {0, 0, 0, 0, 0, 0}}}},
      // A picture of 256 colours, a polygon selection lifted and moved, then the canvas
      // size changed: the command sent the end of the tool's operation to the frame's
      // client, which passed it to nobody, so the canvas grew under the floating selection
      // and its place cut out; undo of the canvas gave back the picture with the hole
      // (seed 1258).
      {"a canvas size under a floating selection, undo all",
       {{kNewPicture, {2913450677, 1138146419, 2341916866, 3118116388, 3408362745, 1458215099}},
        {kCanvasSize, {775457384, 4233438023, 1015709010, 2023262791, 3112081158, 1770405059}},
        {kUndo, {3016959516, 2343586231, 10453016, 563346265, 1570951718, 3164956417}},
        {kUndo, {107940007, 599261896, 2730531262, 1110943362, 4224109178, 3572296244}},
        {kSelectPolygon, {2871663835, 3159211414, 3281780292, 2298831041, 3492378075, 3094208231}},
        {kLiftMove, {2314024773, 2787070742, 2584434521, 3459480613, 2900902489, 2947456576}},
        {kCanvasSize, {875430353, 3614490547, 2147393867, 1490189832, 2312821178, 3853528773}},
        {kUndoAllRedoAll, {0, 0, 0, 0, 0, 0}}}},
  };
  for (const FoundCase& c : cases) {
    Soak soak(app(), start_, folder_.Path(), Switches{});
    int at = 0;
    std::string what;
    EXPECT_TRUE(soak.Run(c.steps, &at, &what)) << c.what << ": step " << at << ": " << what;
  }
}

// Filters with their dialogs and without run on a layer painted on, with and without a
// rectangle selection and with the displayed image the selection's target or not, each
// taken back by one undo: every layer as it was before the filter (the run's invariant after
// each undo), and given again by one redo. On a selection the undo and redo are the lifted
// copy's own, and once the copy is put down the picture is the one before the filter.
TEST_F(RtxSoak, AFilterOnALayerIsTakenBackByOneUndo) {
  const Step picture{kNewPicture, {0, 40, 32, 7, 0, 0}};
  const Step layer{kNewLayer, {0, 0, 0, 0, 0, 0}};
  const Step stroke{kBrush, {20, 30, 25, 35, 28, 1}};
  const Step select{kSelectRect, {18, 18, 38, 38, 1, 0}};
  const Step visible{kSelectVisible, {0, 0, 0, 0, 0, 0}};
  const Step undo{kUndo, {0, 0, 0, 0, 0, 0}};
  const Step redo{kRedo, {0, 0, 0, 0, 0, 0}};
  // The five with their dialogs, then 反転 and 浮き彫り, which have none.
  for (uint32_t filter = 0; filter < 7; ++filter)
    for (int selected = 0; selected < 2; ++selected)
      for (int toggled = 0; toggled < 2; ++toggled) {
        std::vector<Step> steps{picture, layer, stroke};
        if (toggled) steps.push_back(visible);
        if (selected) steps.push_back(select);
        steps.push_back(filter < 5 ? Step{kFilterDialog, {filter, 1, 0, 0, 0, 0}} : Step{kFilter, {filter - 5, 0, 0, 0, 0, 0}});
        steps.push_back(undo);
        steps.push_back(redo);
        steps.push_back(undo);
        Soak soak(app(), start_, folder_.Path(), Switches{});
        int at = 0;
        std::string what;
        const int followed = FloatTally()[2];
        EXPECT_TRUE(soak.Run(steps, &at, &what))
            << "filter " << filter << (selected ? ", a selection" : "") << (toggled ? ", the setting switched" : "")
            << ": step " << at << ": " << what;
        // On a selection the filter changes a copy it lifts, and its undo is the copy's own:
        // the picture is compared with the one before the filter once the copy is put down.
        if (selected) {
          EXPECT_EQ(followed + 1, FloatTally()[2])
              << "filter " << filter << (toggled ? ", the setting switched" : "")
              << ": the copy the filter lifted was not followed to its put-down";
        }
      }
}

// The script's run: SOAK_RUNS seeds from SOAK_FIRST_SEED, or SOAK_SEED's first SOAK_STEPS.
TEST_F(RtxSoak, ScriptRun) {
  if (!soak::ScriptRunAsked()) GTEST_SKIP() << "only run by bench/soak/run-soak.sh";
  const int failed = soak::ScriptRun(kStepsPerRun, [&](uint32_t seed, int steps) { return RunSeed(seed, steps); });
  std::printf("steps run, steps that changed a picture or the picture shown, commands found greyed:\n");
  for (int op = 0; op < kOpCount; ++op)
    std::printf("  %-20s %6d %6d %6d\n", kOpNames[op], Tally()[op][0], Tally()[op][1], Tally()[op][2]);
  std::printf("floating selections followed: %d gone without a step, %d put down by a kept step, %d filters' copies "
              "put down after the filter was taken back\n",
              FloatTally()[0], FloatTally()[1], FloatTally()[2]);
  EXPECT_EQ(0, failed);
}

}  // namespace
