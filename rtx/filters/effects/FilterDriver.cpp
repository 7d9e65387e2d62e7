#include "rtx/filters/effects/FilterDriver.h"
#include "rtx/filters/effects/FilterToolWin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "framework/RDocAppl.h"
#include "platform/Sjis.h"
#include "platform/classlib/TWindow.h"
#include "rtx/controls/ProgressIndicator.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/raster/Geometry.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/raster/Selection.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/SelectTools.h"
#include "rtx/toolwindows/palettes/SimpleMenuTool.h"
#include "rtxcom3/rtxcom3.h"

namespace {

constexpr int32_t kFilterUndoBase = 2816;
constexpr uint32_t kMaskFlags = 0x1000 | 0x200;
constexpr size_t kRepeatTextBytes = 99;
constexpr char kRepeatKey[] = "\tCtrl+F";

// ---- the surroundings ----

HWND MainWindow() {
  RDocAppl* app = GetDocAppl();
  TWindow* main = app ? app->GetMainWindow() : nullptr;
  return main ? main->HWindow : nullptr;
}

void SetMenuRepeatText(const char* text) {
  HWND main = MainWindow();
  HMENU menu = main ? ::GetMenu(main) : nullptr;
  if (!menu) return;
  ::ModifyMenuA(menu, CM_RTX_REPEAT_FILTER, MF_BYCOMMAND | MF_STRING, CM_RTX_REPEAT_FILTER, text);
  ::DrawMenuBar(main);
}

const FilterRunHost kDefaultHost = {PlainProgressCallback, MainWindow, SetMenuRepeatText};
FilterRunHost gHost = kDefaultHost;
FilterSelectedHook gSelected = nullptr;

// ---- remembered state ----

struct RememberedFilter {
  int32_t index;
  char name[1];
};
RememberedFilter* gLast = nullptr;

SettingsField<int16_t> GroupPosition(int32_t group) {
  return SettingsField<int16_t>{ProgramSettings, kFilterGroupPositionsOffset + 2 * group};
}

// ---- the picture ----

int32_t KindOfPicture(const vdatadef* p) {
  if (p->bits == 1) return kFilterKindOneBit;
  if (p->bits == 8) return (p->flags & kPictGrey) ? kFilterKindGrey : kFilterKindPalette;
  if (p->bits == 24) return kFilterKindRgb;
  return 0;
}

bool DocumentMaskActive(const vdatadef* p) {
  return p->mask && (p->flags & kPictHasMask) && (p->flags & kPictSelectionActive);
}

// The document mask at (x, y): 0 .. 255 for an 8-bit mask, 0 or 255 for a 1-bit one.
int32_t DocumentMaskAt(const vdatadef* p, int32_t x, int32_t y) {
  const uint8_t* row = p->mask + (size_t)y * p->maskRowBytes;
  if (p->flags & kPictMask8) return row[x];
  return (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
}

bool BackgroundCurrent(VDefLayerList* list) {
  return !list || !list->Current() || list->Current()->IsBackground();
}

// What one run works on.
struct FilterTarget {
  vdatadef* document = nullptr;
  VDefLayerList* list = nullptr;
  VDefLayer* layer = nullptr;  // null: the document's own planes
  Colorpctldef picture{};
  uint8_t* unfiltered = nullptr;
  Colorpctldef saved{};        // a layer's planes as they were; owned until undo takes them
  LayerRecord savedRecord{};
  uint8_t* ownMask = nullptr;  // the filter's mask plane, always owned here
  bool stepOpen = false;
  bool floating = false;       // the floating selection's pixels
  uint8_t* floatingSaved = nullptr;

  ~FilterTarget() {
    FreeImagePlanes(&saved);
    std::free(ownMask);
    std::free(floatingSaved);
  }
};

// The document's own planes: the undo step saves the whole plane, whose saved copy is the
// filter's backup; the filter's mask is the document mask inverted (the document mask says
// how strongly a pixel is protected, the filter's how strongly it changes).
bool SnapshotDocument(FilterTarget& t, int32_t index) {
  vdatadef* p = t.document;
  DescribePictAsImage(&t.picture, p);
  t.picture.flags &= ~kMaskFlags;
  t.picture.mask = nullptr;
  t.picture.maskRowBytes = 0;
  if (DocumentMaskActive(p)) {
    t.ownMask = static_cast<uint8_t*>(std::malloc(p->maskBytes ? p->maskBytes : 1));
    if (!t.ownMask) return false;
    for (uint32_t i = 0; i < p->maskBytes; ++i) t.ownMask[i] = (uint8_t)~p->mask[i];
    t.picture.mask = t.ownMask;
    t.picture.maskRowBytes = (int32_t)p->maskRowBytes;
    t.picture.flags |= 0x1000 | ((p->flags & kPictMask8) ? 0x200 : 0);
  }
  if (!EnsureUndoBuffers(p->width, p->height, (int32_t)p->bits)) return false;
  BeginUndoStep(kFilterUndoBase + index);
  SaveAreaForUndo(1, nullptr);
  t.stepOpen = true;
  t.unfiltered = LiveSaveBuffer();
  return t.unfiltered != nullptr;
}

// The current layer's planes, filtered in place from a copy; the filter's mask is the
// layer's alpha (all 255 without one) merged with the inverted document mask.
bool SnapshotLayer(FilterTarget& t) {
  VDefLayer* layer = t.layer;
  if (!layer->picture.pixels || !CopyLayerImage(&t.saved, &layer->picture)) return false;
  t.savedRecord = layer->record;
  t.unfiltered = t.saved.pixels;
  t.picture = layer->picture;
  t.picture.flags = (layer->picture.flags & ~kMaskFlags) | (t.document->flags & kPictGrey);
  const int32_t maskRowBytes = layer->HasAlpha() ? layer->picture.maskRowBytes
                                                 : (int32_t)((layer->picture.width + 3) & ~3u);
  const size_t bytes = (size_t)maskRowBytes * layer->picture.height;
  t.ownMask = static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));
  if (!t.ownMask) return false;
  if (layer->HasAlpha()) std::memcpy(t.ownMask, layer->picture.mask, bytes);
  else std::memset(t.ownMask, 255, bytes);
  t.picture.mask = t.ownMask;
  t.picture.maskRowBytes = maskRowBytes;
  t.picture.flags |= kMaskFlags;
  if (DocumentMaskActive(t.document)) MergeMaskInverted(t.document, &t.picture, layer->record.x, layer->record.y);
  return true;
}

// The layer's alpha from the filter's mask, where the document mask does not protect the
// pixel; a protected pixel of a new alpha plane is opaque.
void UpdateLayerAlphaFromMask(const FilterTarget& t, bool alphaIsNew) {
  const vdatadef* p = t.document;
  VDefLayer* layer = t.layer;
  if (!layer->HasAlpha()) return;
  const bool masked = DocumentMaskActive(p);
  const bool protect = (p->flags & kPictProtectTransparent) != 0;
  for (uint32_t y = 0; y < layer->picture.height; ++y) {
    uint8_t* a = layer->picture.mask + (size_t)y * (uint32_t)layer->picture.maskRowBytes;
    const uint8_t* m = t.picture.mask + (size_t)y * (uint32_t)t.picture.maskRowBytes;
    const int32_t dy = layer->record.y + (int32_t)y;
    for (uint32_t x = 0; x < layer->picture.width; ++x) {
      if (!a[x] && protect) continue;
      const int32_t dx = layer->record.x + (int32_t)x;
      const bool outside = dx < 0 || dy < 0 || dx >= p->width || dy >= p->height;
      if (!masked || outside || DocumentMaskAt(p, dx, dy) == 0) a[x] = m[x];
      else if (alphaIsNew) a[x] = 255;
    }
  }
}

// The floating selection's pixels, filtered in a working copy with the selection's shape as
// the filter's mask; the document is not touched until the selection is put down.
bool SnapshotFloating(FilterTarget& t) {
  FloatingPixelsView view;
  if (!BeginFloatingChange(&view)) return false;
  t.floating = true;
  const size_t bytes = (size_t)view.rowBytes * view.height;
  t.floatingSaved = static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));
  if (!t.floatingSaved) {
    EndFloatingChange(false);
    return false;
  }
  std::memcpy(t.floatingSaved, view.pixels, bytes);
  t.unfiltered = t.floatingSaved;
  t.picture = Colorpctldef{};
  t.picture.flags = kMaskFlags | (t.document->flags & kPictGrey);
  t.picture.bits = (uint16_t)(view.bpp * 8);
  t.picture.width = (uint32_t)view.width;
  t.picture.height = (uint32_t)view.height;
  t.picture.rowBytes = view.rowBytes;
  t.picture.maskRowBytes = view.maskRowBytes;
  t.picture.planeSize = (uint32_t)bytes;
  t.picture.pixels = view.pixels;
  t.picture.mask = view.mask;
  return true;
}

// Whether the target of a run is the floating selection.
bool FloatingTarget() {
  return TheToolHost.floatingSelectionExists && TheToolHost.floatingSelectionExists();
}

void Redraw(FilterTarget& t) {
  if (t.list) t.list->CompositeAndRefresh(nullptr);
  InvalidatePictRect(nullptr);
}

void Restore(FilterTarget& t) {
  if (t.floating) {
    std::memcpy(t.picture.pixels, t.floatingSaved, (size_t)t.picture.rowBytes * t.picture.height);
    EndFloatingChange(false);
    return;
  }
  if (!t.layer) {
    if (t.stepOpen) RevertPendingChange();
    t.stepOpen = false;
  } else if (t.saved.pixels) {
    std::memcpy(t.layer->picture.pixels, t.saved.pixels, (size_t)t.saved.rowBytes * t.saved.height);
  }
  Redraw(t);
}

void Commit(FilterTarget& t, int32_t result) {
  if (t.floating) {
    // The filtered pixels float on (mask and all) until the selection is put down, which
    // saves the area below for undo; Esc still gives the picture back as it was. The move
    // tool takes them as they are: Undo while it floats takes the filter back.
    EndFloatingChange(true);
    ForwardCommandToMoveTool(MoveToolStep::kAccept);
    return;
  }
  vdatadef* p = t.document;
  p->flags |= kPictPixelsChanged | kPictChangedSinceBackup | kPictRefreshViews;
  if (!t.layer) {
    PushPixelUndoStep();
    t.stepOpen = false;
  } else {
    VDefLayer* layer = t.layer;
    if (result == 2) {
      bool alphaIsNew = false;
      if (!layer->HasAlpha() && layer->AddAlphaPlane()) {
        alphaIsNew = true;
        p->layerAlpha = layer->picture.mask;
        p->layerAlphaRowBytes = (uint32_t)layer->picture.maskRowBytes;
      }
      UpdateLayerAlphaFromMask(t, alphaIsNew);
    }
    // The step keeps the planes as they were; without memory for it the change stays
    // without undo.
    t.list->RecordLayerPlanes(layer, t.savedRecord, &t.saved);
    layer->changed = 1;
    layer->UpdateThumbnail();
  }
  Redraw(t);
  // A one-shot run's simple menu offers the step just made for taking back.
  RefreshSimpleMenuTool();
}

// The progress display around the application: "処理中..." with its stop button.
int32_t ApplyUnderProgress(FilterClass* filter) {
  if (gHost.progress == PlainProgressCallback) {
    Progress shown("処理中...", true);
    return ApplyFilter(filter, gHost.progress);
  }
  return ApplyFilter(filter, gHost.progress);
}

}  // namespace

void CutFilterText(std::string& text, size_t bytes) {
  text.resize(sjis::WholeCharsLength(text.data(), text.size(), bytes));
}

void SetFilterRunHost(const FilterRunHost* host) { gHost = host ? *host : kDefaultHost; }

bool CanRunFilter() {
  VDefData* document = ActiveImageDocument();
  if (!document) return false;
  const vdatadef* p = document->Picture();
  if (!p || !p->pixels) return false;
  if (p->flags & (kPictReadOnly | kPictLinked | kPictMaskEdit | kPictAlphaEdit)) return false;
  // The target is the floating selection when there is one.
  if (FloatingTarget()) {
    const SelectionRegion& region = CurrentSelection();
    return region.Width() >= 2 && region.Height() >= 2;
  }
  return p->width >= 2 && p->height >= 2;
}

bool FilterSupportsPicture(const FilterEntry& entry) {
  VDefData* document = ActiveImageDocument();
  if (!document) return false;
  return (entry.kinds & KindOfPicture(document->Picture())) != 0;
}

int32_t LastFilterIndex() { return gLast ? gLast->index : -1; }
int32_t CurrentFilterGroup() { return FilterGroup.Get() < kFilterGroups ? FilterGroup.Get() : 0; }
int32_t FilterGroupPosition(int32_t group) {
  return group >= 0 && group < kFilterGroups ? GroupPosition(group).Get() : 0;
}
void SetCurrentFilterGroup(int32_t group) {
  if (group >= 0 && group < kFilterGroups) FilterGroup.Set((uint8_t)group);
}
void SetFilterGroupPosition(int32_t group, int32_t position) {
  if (group >= 0 && group < kFilterGroups) GroupPosition(group).Set((int16_t)position);
}

void FormatRepeatFilterText(const char* name, char* out, size_t size) {
  std::string text = name ? name : "";
  CutFilterText(text, kRepeatTextBytes - (sizeof kRepeatKey - 1));
  text += kRepeatKey;
  std::snprintf(out, size, "%s", text.c_str());
}

void RememberLastFilter(int32_t index, const char* name) {
  std::free(gLast);
  gLast = nullptr;
  if (index < 0) return;
  const size_t length = name ? std::strlen(name) : 0;
  gLast = static_cast<RememberedFilter*>(std::malloc(sizeof(int32_t) + length + 1));
  if (!gLast) return;
  gLast->index = index;
  std::memcpy(gLast->name, name ? name : "", length + 1);
  RefreshRepeatFilterMenu();
}

void RefreshRepeatFilterMenu() {
  if (!gLast || !gHost.setRepeatText) return;
  char text[kRepeatTextBytes + 1];
  FormatRepeatFilterText(gLast->name, text, sizeof text);
  gHost.setRepeatText(text);
}

int32_t RunFilter(int32_t index) {
  if (!CanRunFilter()) return 0;
  VDefData* document = ActiveImageDocument();
  document->MakeCurrent();
  EndTemporaryTool();
  FilterTarget t;
  t.document = document->Picture();
  t.list = document->Layers();
  bool ready = false;
  // A selection on a layer that takes the displayed image is filtered as it shows and goes
  // into the layer so: the status line says so while the filter runs.
  const bool displayed = FloatingTarget() && SelectionTakesDisplayedImage();
  if (displayed) SetStatusGuideId(kGuideFilterOnDisplayedImage);
  struct GuideBack {
    bool on;
    ~GuideBack() {
      if (on) SetStatusGuideId(CurrentTool() ? CurrentTool()->guideId : 0);
    }
  } guideBack{displayed};
  if (FloatingTarget()) {
    ready = SnapshotFloating(t);
  } else {
    ExecuteEditCommand(CM_RTX_END_TOOL);  // the current tool's operation ends before the picture changes
    if (!CanRunFilter()) return 0;
    t.layer = BackgroundCurrent(t.list) ? nullptr : t.list->Current();
    ready = t.layer ? SnapshotLayer(t) : SnapshotDocument(t, index);
  }
  if (!ready) {
    if (t.stepOpen) RevertPendingChange();
    t.stepOpen = false;
    ShowMessageId(kMsgNoWorkMemory);
    return 0;
  }

  int32_t result = 0;
  FilterClass* filter = nullptr;
  // A failure while the filter is made, in its dialog or in its work is told here, once,
  // after the picture came back (ShowFailure).
  std::exception_ptr failure;
  try {
    filter = CreateFilter(index, &t.picture, t.document->palette, t.unfiltered);
    if (filter) {
      filter->grey = t.picture.bits == 8 && (t.document->flags & kPictGrey) ? 1 : 0;
      filter->fill = (int32_t)t.document->background;
      filter->paletteCount = (int32_t)t.document->colourCount;
      filter->wholeDocument = t.layer || t.floating ? 0 : 1;
      filter->floating = t.floating ? 1 : 0;
      result = RunFilterDialog(filter, gHost.owner ? gHost.owner() : nullptr);
      if (result && !filter->appliedByPreview) result = ApplyUnderProgress(filter);
    }
  } catch (...) {
    result = 0;
    failure = std::current_exception();
  }
  DeleteFilter(filter);
  if (result == 0) Restore(t);
  else Commit(t, result);
  ShowFailure(failure);
  return result ? 1 : 0;
}

namespace {

// A filter command of the menus, the repeat command or the letters. remember: the filter
// becomes the remembered one even when the run did not apply.
void OnFilterCommand(int32_t command, bool remember) {
  if (!ActiveImageDocument()) return;
  const int32_t index = command == CM_RTX_REPEAT_FILTER ? LastFilterIndex() : FilterIndexOfCommand(command);
  if (index < 0) return;
  FilterEntry entry{};
  if (!GetFilterEntry(index, &entry) || !FilterSupportsPicture(entry)) return;
  // The entry's group becomes the current group; its place among the group's entries the
  // group's last position.
  SetCurrentFilterGroup(entry.group);
  int32_t position = 0;
  const int32_t count = FilterCount();
  for (int32_t i = 0; i < count && i < index; ++i) {
    FilterEntry other{};
    if (GetFilterEntry(i, &other) && other.group == entry.group) ++position;
  }
  SetFilterGroupPosition(entry.group, position);
  if (gSelected) gSelected(index);
  const std::string name = entry.name ? entry.name : "";
  if (RunFilter(index) || remember) RememberLastFilter(index, name.c_str());
}

int32_t FilterIdOfImageItem(int32_t command) {
  switch (command) {
    case CM_RTX_PHOTO_ADJUST: return 4000;
    case CM_RTX_AUTO_LEVEL: return 1070;
    case CM_RTX_MIRROR_HORZ: return 2000;
    case CM_RTX_MIRROR_VERT: return 2010;
    case CM_RTX_PHOTO_CUTOUT: return 3330;
    default: return 0;
  }
}

bool IndexSupported(int32_t index) {
  FilterEntry entry{};
  return index >= 0 && GetFilterEntry(index, &entry) && FilterSupportsPicture(entry);
}

// What the enablers offer: a supported filter that this build makes.
bool IndexRunnable(int32_t index) { return IndexSupported(index) && FilterIsBuilt(index); }

// The image menu's own items through RunFilter.
void RunImageMenuFilter(int32_t command) {
  const int32_t id = FilterIdOfImageItem(command);
  if (!id || !ActiveImageDocument()) return;
  const int32_t index = FilterIndexOfMenuItem(id, -1);
  if (IndexSupported(index)) RunFilter(index);
}

// A filter the effect palette chose: the palette marked it and keeps its place. The active
// picture may have changed since the click, so the filter must still suit it.
void RunPaletteFilter(int32_t command) {
  const int32_t index = FilterIndexOfCommand(command);
  if (!ActiveImageDocument() || !IndexSupported(index)) return;
  FilterEntry entry{};
  GetFilterEntry(index, &entry);
  const std::string name = entry.name ? entry.name : "";
  if (RunFilter(index)) RememberLastFilter(index, name.c_str());
}

}  // namespace

bool IsFilterCommandId(int32_t command) {
  return (command >= CM_RTX_REPEAT_FILTER && command <= CM_RTX_LAST_FILTER) || FilterIdOfImageItem(command) != 0;
}

bool IsFilterCommandEnabled(int32_t command) {
  if (!IsFilterCommandId(command) || !CanRunFilter()) return false;
  if (const int32_t id = FilterIdOfImageItem(command)) return IndexRunnable(FilterIndexOfMenuItem(id, -1));
  // The group places past each group's last entry stand for the group itself.
  if (command == CM_RTX_COLOUR_FILTERS || command == CM_RTX_SHARPEN_FILTERS || command == CM_RTX_TOUCH_FILTERS)
    return !(command == CM_RTX_COLOUR_FILTERS && ActiveImageDocument()->Picture()->bits == 1);
  return IndexRunnable(command == CM_RTX_REPEAT_FILTER ? LastFilterIndex() : FilterIndexOfCommand(command));
}

bool SendFilterCommand(int32_t command, FilterCommandSource source) {
  HWND main = MainWindow();
  if (!main) return false;
  ::SendMessageA(main, kRunFilterCommandMessage, (WPARAM)command, (LPARAM)source);
  return true;
}

bool RunFilterCommand(int32_t command, FilterCommandSource source) {
  if (command >= CM_RTX_REPEAT_FILTER && command <= CM_RTX_LAST_FILTER) {
    if (source == FilterCommandSource::kPalette) RunPaletteFilter(command);
    else OnFilterCommand(command, source == FilterCommandSource::kCommandLine);
    return true;
  }
  if (!FilterIdOfImageItem(command)) return false;
  RunImageMenuFilter(command);
  return true;
}

void InstallFilterCommands() {
  if (!gSelected) gSelected = [](int32_t index) {
      if (FilterToolWin* palette = TheFilterToolWin()) palette->SelectEntry(index);
    };
}
