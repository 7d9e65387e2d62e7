/*
 * Turns the current picture into a new document of another colour depth and leaves the source's
 * own pixels as they were. RunColorDepthDialog works out the present depth, lets the user choose,
 * and hands target, method and palette to ConvertColorDepth. ApplyDepthRules is the one place that
 * decides which combinations are allowed, and the dialog passes its state through it after each
 * click. ConvertColorDepth converts the background or the flattened picture, opens the result as a
 * document, and only then has CarryLayers rebuild the other layers in that document's palette. The
 * last choice is kept in three globals, which are written only on OK.
 */
#include "rtx/colour/ColourDepth.h"

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <vector>

#include "framework/RDialog.h"
#include "rtx/colour/ColourDialogIds.h"
#include "rtx/colour/PaletteFile.h"
#include "rtx/controls/ProgressIndicator.h"
#include "rtx/raster/ConvertCPCL.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/core/base/Messages.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/files/TextObject.h"
#include "rtx/raster/Geometry.h"

namespace {

// Remembered while the program runs.
int gTarget = kDepth256, gMethod = kMethodOptimalDiffusion, gPalette = kPaletteWeb;


// Holds one DepthChoice and edits it. Each handler changes a field, has ApplyDepthRules correct
// the rest, then calls Show to redraw the controls, so the screen follows choice_ and not the
// other way round.
class DocXcolorDialog : public RDialog {
 public:
  DocXcolorDialog(TWindow* parent, int current) : RDialog(parent, IDD_DOC_XCOLOR), current_(current) {}

  void SetupWindow() override {
    RDialog::SetupWindow();
    ::EnableWindow(Item(IDC_DEPTH_FIRST + current_), false);
    // The source's own depth is disabled as a target, so a remembered target equal to it has to
    // move: grey goes to full colour, the others to the next depth.
    if (gTarget == current_) gTarget = current_ == kDepthGrey ? kDepthFull : current_ + 1;
    ::SendDlgItemMessageA(HWindow, IDC_DEPTH_THRESHOLD_SPIN, UDM_SETRANGE32, 0, 255);
    ::SendDlgItemMessageA(HWindow, IDC_DEPTH_THRESHOLD_SPIN, UDM_SETPOS32, 0, DepthThreshold.Get());
    ::SetDlgItemInt(HWindow, IDC_DEPTH_THRESHOLD, DepthThreshold.Get(), false);
    // The built-in palettes, in the order of the palette kinds.
    const QuorPalletReadWrite builtins;
    // The position in the box is used directly as the palette kind, both when it is read and when
    // it is set, so entries must stay in slot order.
    for (int i = 0; i < kBuiltinPaletteCount; ++i)
      ::SendDlgItemMessageA(HWindow, IDC_DEPTH_PALETTE, CB_ADDSTRING, 0, (LPARAM)builtins.Slot(i).name);
    // The remembered method and palette may come from a picture of another depth, so they are
    // corrected for this one before anything is shown.
    choice_ = ApplyDepthRules(current_, gTarget, gMethod, gPalette);
    Show();
  }

  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    if (id >= IDC_DEPTH_FIRST && id <= IDC_DEPTH_FIRST + 4 && code == BN_CLICKED) {
      // Method and palette are passed on unchanged, so they survive a change of depth wherever the
      // rules still allow them.
      choice_ = ApplyDepthRules(current_, int(id - IDC_DEPTH_FIRST), choice_.method, choice_.palette);
      Show();
      return 0;
    }
    if (id >= IDC_METHOD_FIRST && id <= IDC_METHOD_FIRST + 10 && code == BN_CLICKED) {
      choice_.method = int(id - IDC_METHOD_FIRST);
      // From full colour to 256 colours a dither or threshold method needs the web palette.
      if (current_ == kDepthFull && choice_.target == kDepth256 && choice_.method != kMethodNearest &&
          choice_.method != kMethodOptimal && choice_.method != kMethodOptimalDiffusion)
        choice_.palette = kPaletteWeb;
      // The palette has to be switched before this call. With another palette still set, the rules
      // would put a clicked diffusion or pattern method back to nearest and undo the click.
      choice_ = ApplyDepthRules(current_, choice_.target, choice_.method, choice_.palette);
      Show();
      return 0;
    }
    if (id == IDC_DEPTH_PALETTE && code == CBN_SELCHANGE) {
      choice_.palette = int(::SendDlgItemMessageA(HWindow, IDC_DEPTH_PALETTE, CB_GETCURSEL, 0, 0));
      // The reverse of the method case: a palette other than web works only with nearest. The
      // rules leave the two optimal methods alone whatever the palette, so without this step the
      // pick would have no effect under them.
      if (current_ == kDepthFull && choice_.target == kDepth256 && choice_.palette != kPaletteWeb)
        choice_.method = kMethodNearest;
      choice_ = ApplyDepthRules(current_, choice_.target, choice_.method, choice_.palette);
      Show();
      return 0;
    }
    return RDialog::EvCommand(id, control, code);
  }

  // Stores the choice for the next time the dialog opens. The threshold is read only when its
  // method is chosen; an empty field or a value such as 300 is stored as 128.
  void CmOk() override {
    gTarget = choice_.target, gMethod = choice_.method, gPalette = choice_.palette;
    if (choice_.method == kMethodThreshold) {
      BOOL ok = false;
      const UINT t = ::GetDlgItemInt(HWindow, IDC_DEPTH_THRESHOLD, &ok, false);
      DepthThreshold.Set(uint8_t(ok && t <= 255 ? t : 128));
    }
    RDialog::CmOk();
  }

  const DepthChoice& Choice() const { return choice_; }

 private:
  HWND Item(int id) const { return ::GetDlgItem(HWindow, id); }
  // Writes choice_ to the controls and reads nothing back. Setting a check mark or a list
  // selection from code sends no click or change notice, so this does not set off EvCommand again.
  void Show() {
    for (int i = 0; i < 5; ++i) ::CheckDlgButton(HWindow, IDC_DEPTH_FIRST + i, i == choice_.target ? BST_CHECKED : BST_UNCHECKED);
    for (int i = 0; i < 11; ++i) {
      ::EnableWindow(Item(IDC_METHOD_FIRST + i), choice_.methodEnabled[i]);
      ::CheckDlgButton(HWindow, IDC_METHOD_FIRST + i, i == choice_.method ? BST_CHECKED : BST_UNCHECKED);
    }
    ::EnableWindow(Item(IDC_DEPTH_PALETTE), choice_.paletteEnabled);
    ::SendDlgItemMessageA(HWindow, IDC_DEPTH_PALETTE, CB_SETCURSEL, choice_.palette, 0);
    for (int id : {IDC_DEPTH_THRESHOLD, IDC_DEPTH_THRESHOLD_SPIN, IDC_DEPTH_THRESHOLD_LABEL})
      ::EnableWindow(Item(id), choice_.thresholdEnabled);
  }

  int current_;
  // Filled by SetupWindow; it stays readable after the dialog has closed, which is how the caller
  // gets the result.
  DepthChoice choice_;
};

// An image record over a buffer of its own.
struct OwnedImage {
  // image.pixels points into the vector below. Moving the struct keeps that pointer good because
  // the buffer moves along; a copy would still point at the first one's buffer.
  Colorpctldef image{};
  std::vector<unsigned char> pixels;
  // Gives a zeroed buffer, or false when memory runs out, so that callers can report the failure
  // instead of handling an exception.
  bool Make(uint32_t width, uint32_t height, int bits) {
    image.bits = uint16_t(bits);
    image.width = width, image.height = height;
    // Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 =
    // 8 units, so 32 bytes instead of 30.
    image.rowBytes = int32_t(((width * uint32_t(bits) + 31) / 32) * 4);
    image.planeSize = uint32_t(image.rowBytes) * height;
    try {
      pixels.assign(image.planeSize, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    image.pixels = pixels.data();
    return true;
  }
};

// Makes index and grey level the same number, so an 8-bit grey pixel can be looked up as if it
// were a palette index. The array must have room for 256 entries.
void GreyRamp(PalletDef* palette) {
  for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(i)};
}

// The command's engine shows its work as "処理中...".
class DepthEngine : public ConvertCPCL {
 public:
  using ConvertCPCL::ConvertCPCL;
  // Closes the progress window however the conversion ends, but only if this engine opened it.
  ~DepthEngine() override {
    if (shown_) CloseProgress();
  }
  void BeginProgress(int total) override {
    ShowProgress("処理中...", 0, total, 0);
    ShowProgressWindow();
    shown_ = true;
  }
  int Progress(int row) override {
    if (shown_) SetProgressPosition(row);
    return 0;
  }

 private:
  bool shown_ = false;
};

// The picture's mask plane in the image convention (the inverse of a picture's), for the
// new picture to take; nothing without a mask.
void LendInvertedMask(const vdatadef& p, std::vector<unsigned char>& mask, Colorpctldef& image) {
  // The image only borrows the inverted copy, so the caller's vector must live, unchanged, until
  // the new document has been opened.
  if (!p.mask || !p.maskRowBytes) return;
  mask.assign(p.mask, p.mask + (size_t)p.maskRowBytes * (uint32_t)p.height);
  for (unsigned char& m : mask) m = (unsigned char)~m;
  image.mask = mask.data();
  image.maskRowBytes = int32_t(p.maskRowBytes);
  image.flags |= CPF_MASK | ((p.flags & kPictMask8) ? CPF_MASK8 : 0);
}

// An image of the source picture (its pixels read through reading, grey levels with
// greySource, or RGB) in the target depth: RGB, grey levels, or the nearest entries of
// colours (count entries), with diffuse the error spread.
bool ConvertInto(const Colorpctldef& image, const PalletDef* reading, bool greySource, int target, const PalletDef* colours,
                 int count, bool diffuse, OwnedImage& out) {
  // Works in two steps: whatever is not 24-bit is first read into RGB through its palette, then
  // RGB is taken to the target. A 24-bit image skips the first step and never uses reading.
  OwnedImage rgb;
  if (image.bits != 24) {
    if (!rgb.Make(image.width, image.height, 24)) return false;
    PalletDef through[256];
    std::memcpy(through, reading, sizeof through);
    // A plain engine, so this preparatory pass opens no progress window; only the second one does.
    ConvertCPCL engine(image, 256, through, greySource);
    if (!engine.RemapToPalette(rgb.image)) return false;
  }
  const Colorpctldef& full = image.bits == 24 ? image : rgb.image;
  // A 16-colour result also takes 8 bits per pixel. Black and white is not handled here, as layers
  // are never kept for that target.
  if (!out.Make(image.width, image.height, target == kDepthFull ? 24 : 8)) return false;
  PalletDef into[256];
  std::memcpy(into, colours, sizeof into);
  DepthEngine engine(full, target == kDepthFull || target == kDepthGrey ? 256 : count, into);
  if (target == kDepthFull) return engine.RemapToPalette(out.image);
  if (target == kDepthGrey) return engine.ToGrey(out.image);
  return diffuse ? engine.ToPaletteErrorDiffusion(out.image) : engine.ToPaletteExactColors(out.image);
}

// Every layer above the background goes to the new picture in the new depth, with its
// alpha plane, name, flags, transparency and text: read in the source's colours (its
// palette, grey levels or RGB) and written as RGB, as grey levels or as the nearest entries
// of the new palette (count entries of colours). The background layer keeps whether it is
// shown, the current layer stays current.
bool CarryLayers(const vdatadef& source, VDefLayerList& from, VDefLayerList& to, int target, const PalletDef* colours,
                 int count) {
  const bool greySource = (source.flags & kPictGrey) != 0;
  PalletDef reading[256];
  std::memcpy(reading, source.palette, sizeof reading);
  // A grey picture's pixels are levels, so the ramp takes the place of its stored palette.
  if (greySource) GreyRamp(reading);
  for (int32_t i = 0; i < from.Count(); ++i) {
    const VDefLayer* layer = from.At(i);
    // The new picture already has its background from the main conversion.
    if (layer->IsBackground()) continue;
    OwnedImage converted;
    // Layers are matched to the nearest entries even if the background was diffused. A failure
    // stops here and leaves the layers made so far in the new list.
    if (!ConvertInto(layer->picture, reading, greySource, target, colours, count, false, converted)) return false;
    if (target == kDepthGrey) converted.image.flags |= CPF_GREY;
    if (layer->HasAlpha()) {
      converted.image.flags |= layer->picture.flags & (CPF_MASK | CPF_MASK8);
      // The alpha plane does not depend on colour depth, so the source layer's own plane is lent
      // as it is.
      converted.image.mask = layer->picture.mask;
      converted.image.maskRowBytes = layer->picture.maskRowBytes;
    }
    VDefLayer* made = to.NewLayerFromPicture(layer->record.x, layer->record.y, &converted.image, true);
    if (!made) return false;
    std::memcpy(made->record.name, layer->record.name, sizeof made->record.name);
    // The copied flags must not turn this layer into a second background.
    made->record.flags = layer->record.flags & ~kLayerBackground;
    made->record.transparency = layer->record.transparency;
    made->SetTextObject(TextObjectCopy(layer->GetTextObject()));
    made->UpdateThumbnail();
  }
  if (from.Background() && to.Background())
    to.Background()->record.flags = (to.Background()->record.flags & ~kLayerVisible) |
                                    (from.Background()->record.flags & kLayerVisible);
  // The source's index is used in the new list, which relies on layers being added in the same
  // order, with the new background in the place of the skipped one.
  if (from.Current() && !from.Current()->IsBackground()) to.SetCurrent(to.At(from.IndexOf(from.Current())));
  to.Composite(nullptr, false);
  return true;
}

}  // namespace

// The grey flag is tested first, since an 8-bit grey picture would otherwise count as 256 colours.
// Whatever is neither 8 nor 24 bits counts as black and white.
int CurrentColourDepth(const vdatadef& p) {
  if (p.flags & kPictGrey) return kDepthGrey;
  if (p.bits == 8) return p.colourCount == 16 ? kDepth16 : kDepth256;
  if (p.bits == 24) return kDepthFull;
  return kDepthMono;
}

// Here b is the source depth and a the target. The target is never altered; method and palette are
// moved to allowed values where needed. For full colour or grey the method is kept though
// disabled, so it is still there when the user goes back to another depth.
DepthChoice ApplyDepthRules(int b, int a, int method, int palette) {
  DepthChoice c;
  c.target = a, c.method = method, c.palette = palette;
  // Cases where no method is offered, mostly because the source's colours all fit in the target.
  // Full colour to 256 is listed too, but gets its own set of methods back below.
  const bool none = a == kDepthFull || a == kDepthGrey || (b == kDepthFull && a == kDepth256) ||
                    (b == kDepthMono && (a == kDepth16 || a == kDepth256)) || (b == kDepth16 && a == kDepth256);
  for (bool& e : c.methodEnabled) e = !none;
  c.paletteEnabled = a == kDepth256 && b != kDepth16;
  if (b == kDepthFull && a == kDepth256) {
    for (int m : {2, 3, 4, 5, 6, 7, 9, 10}) c.methodEnabled[m] = true;
    // The optimal methods make their own palette, so they stand with any palette choice. Of the
    // others, a palette other than web allows only nearest.
    if (c.method != kMethodOptimal && c.method != kMethodOptimalDiffusion) {
      if (c.palette != kPaletteWeb && c.method != kMethodNearest) c.method = kMethodNearest;
      if (c.palette == kPaletteWeb &&
          (c.method == kMethodAdaptive || c.method == kMethodAutoThreshold || c.method == kMethodThreshold))
        c.method = kMethodNearest;
    }
  } else {
    // The 16 most used colours are a choice only from full or 256 colours.
    c.methodEnabled[kMethodOptimal] = !none && a == kDepth16 && (b == kDepthFull || b == kDepth256);
    c.methodEnabled[kMethodOptimalDiffusion] = false;
    if (a == kDepthMono || a == kDepth16) {
      c.methodEnabled[kMethodNearest] = false;
      // Methods that cannot be used here fall back to the automatic threshold: nearest, kept from
      // a 256-colour target, becomes that when the user switches to black and white.
      if (c.method == kMethodNearest || c.method == kMethodOptimalDiffusion ||
          (c.method == kMethodOptimal && !c.methodEnabled[kMethodOptimal]))
        c.method = kMethodAutoThreshold;
      if (a == kDepth16) {
        // The 16-colour conversion has no adaptive variant.
        if (c.method == kMethodAdaptive) c.method = kMethodAutoThreshold;
        c.methodEnabled[kMethodAdaptive] = false;
      }
    }
  }
  c.thresholdEnabled = c.methodEnabled[kMethodThreshold] && c.method == kMethodThreshold;
  return c;
}

// Returns true once the new document is open, even if its layers could not all be carried over;
// that case only shows a message. A conversion that fails opens nothing.
bool ConvertColorDepth(int target, int method, int palette) {
  VDefWind* window = GetActiveDocumentWindow();
  vdatadef* p = gCurrentPicture;
  if (!window || !p) return false;
  VDefData* sourceDocument = dynamic_cast<VDefData*>(window->GetDocument());
  BeginWaitCursor();
  struct EndWait {
    ~EndWait() { EndWaitCursor(); }
  } endWait;

  Colorpctldef source{};
  source.bits = uint16_t(p->bits);
  source.width = uint32_t(p->width), source.height = uint32_t(p->height);
  source.rowBytes = int32_t(p->rowBytes);
  source.pixels = p->pixels;
  const bool greySource = (p->flags & kPictGrey) != 0;
  const int bits = target == kDepthMono ? 1 : target == kDepthFull ? 24 : 8;
  // The layers go to the new picture one by one, each in the new depth; a black-and-white
  // picture holds none, so it takes them as they are seen, flattened. A file has no
  // checkerboard: a hidden background layer counts in the background colour.
  VDefLayerList* layers = LayerListOf(p);
  // A list holding a single layer needs no flattening and is converted straight from the picture's
  // pixels.
  const bool layered = layers && layers->Count() > 1;
  const bool keepLayers = layered && target != kDepthMono;
  // Flattening for the conversion overwrites the source's composite. With a hidden background this
  // draws it again for display, on whichever path the function returns.
  struct Recomposite {
    VDefLayerList* list = nullptr;
    ~Recomposite() {
      if (list && !list->IsBackgroundVisible()) list->Composite(nullptr, false);
    }
  } recomposite;
  // A palette made for the picture is made from what it shows, so that the layers' colours
  // have their entries too; the background then takes its nearest entries like the layers.
  const bool madePalette = (target == kDepth16 && method == kMethodOptimal) ||
                           (target == kDepth256 && p->bits == 24 &&
                            (method == kMethodOptimal || method == kMethodOptimalDiffusion));
  // Taken before source.pixels may be switched to the composite, because the background alone is
  // needed again once the palette exists.
  const Colorpctldef backgroundPixels = source;
  if (layered && (!keepLayers || madePalette)) {
    layers->Composite(nullptr, true);
    recomposite.list = layers;
    if (p->composite) source.pixels = p->composite;
  }
  OwnedImage out;
  PalletDef colours[256];
  vdatadef standard{};
  standard.bits = uint32_t(bits), standard.colourCount = target == kDepth16 ? 16 : target == kDepthMono ? 2 : 256;
  MakeStandardPalette(&standard);
  std::memcpy(colours, standard.palette, sizeof colours);
  // An 8-bit picture with a colour count of 0 has 256 entries; RGB gives 0, meaning no source
  // palette.
  const int sourceCount = p->bits == 1 ? 2 : p->bits == 8 ? int(p->colourCount ? p->colourCount : 256) : 0;
  // The source's entries go over the standard ones. A 16-colour picture going to 256 keeps its
  // colours at 0 to 15 and has standard ones from 16 on, so its pixels still mean the same.
  for (int i = 0; i < sourceCount && i < 256; ++i) colours[i] = p->palette[i];
  if (greySource) GreyRamp(colours);
  const int targetCount = target == kDepthMono ? 2 : target == kDepth16 ? 16 : 256;
  bool done = out.Make(source.width, source.height, bits);
  if (done) {
    DepthEngine engine(source, sourceCount > 0 ? sourceCount : targetCount, colours, greySource);
    const bool fromPalette = p->bits != 24;
    if (target == kDepthMono) {
      switch (method) {
        case kMethodAdaptive: done = engine.ToMonoAdaptive(out.image); break;
        case kMethodThreshold: done = engine.ToMonoThreshold(out.image, DepthThreshold.Get()); break;
        case kMethodDiffusion: done = engine.ToMonoErrorDiffusion(out.image); break;
        // Methods 4 to 7 are the four patterns, passed to the engine as 0 to 3.
        case 4: case 5: case 6: case 7: done = engine.ToMonoPatternDither(out.image, method - 4); break;
        default: done = engine.ToMonoAutoThreshold(out.image); break;
      }
      // Until the conversion is over, colours holds the source's entries; the new ones replace
      // them only now. The 16-colour and grey branches keep the same order.
      colours[0] = {0, 0, 0, 0};
      colours[1] = {1, 255, 255, 255};
    } else if (target == kDepthFull || (fromPalette && !greySource && sourceCount < targetCount && target != kDepthGrey)) {
      // Reached when nothing has to be reduced, for example 16 colours to 256. A 1-bit source is
      // read as plain black and white, whatever its stored palette holds.
      if (p->bits == 1) {
        colours[0] = {0, 0, 0, 0};
        colours[1] = {1, 255, 255, 255};
      }
      done = engine.RemapToPalette(out.image);
    } else if (target == kDepth16) {
      switch (method) {
        case kMethodThreshold: done = engine.ToEightColorsThreshold(out.image, DepthThreshold.Get()); break;
        case kMethodDiffusion: done = engine.ToEightColorsDiffusion(out.image); break;
        case 4: case 5: case 6: case 7: done = engine.ToEightColorsDither(out.image, method - 4); break;
        case kMethodOptimal: done = engine.ToOptimal16Palette(out.image); break;
        default: done = engine.ToEightColorsAutoThreshold(out.image); break;
      }
      // The optimal method leaves the palette it made in colours, which must not be overwritten.
      if (method != kMethodOptimal) SetEightColorPalette(colours);
    } else if (target == kDepthGrey) {
      done = engine.ToGrey(out.image);
      GreyRamp(colours);
    } else if (p->bits == 8) {  // a grey picture to 256 colours keeps its values
      done = engine.RemapToPalette(out.image);
    } else if (method == kMethodOptimal || method == kMethodOptimalDiffusion) {
      done = engine.ToOptimalPalette(out.image, method == kMethodOptimalDiffusion);
    } else if (palette == kPaletteBasic) {
      std::memcpy(colours, standard.palette, sizeof colours);
      done = engine.ToPaletteExactColors(out.image);
    } else if (palette == kPaletteGrey) {
      GreyRamp(colours);
      done = engine.ToGrey(out.image);
    } else {
      // Here the palette is filled before the conversion: a 24-bit source has no entries to lose,
      // and its pixels are matched against these.
      FillWebPalette(colours);
      if (method == kMethodNearest) done = engine.ToPaletteExactColors(out.image);
      else if (method == kMethodDiffusion) done = engine.ToWebPaletteErrorDiffusion(out.image);
      else done = engine.ToWebPaletteDither(out.image, method >= 4 && method <= 7 ? method - 4 : 0);
    }
  }
  // So far out holds the flattened picture, which was needed only to make the palette. Laying the
  // layers over it would show them twice, so the background is converted alone with that palette
  // and takes its place.
  if (done && keepLayers && madePalette) {
    PalletDef reading[256];
    std::memcpy(reading, p->palette, sizeof reading);
    OwnedImage mapped;
    done = ConvertInto(backgroundPixels, reading, greySource, target, colours, targetCount,
                       method == kMethodOptimalDiffusion, mapped);
    if (done) out = std::move(mapped);
  }
  if (!done) {
    // Nothing is opened for a conversion that failed: the user hears why.
    ShowMessageId(10201);
    return false;
  }
  // Grey and 256 colours both have 256 entries; the top bit tells them apart, so grey gives
  // 0x80000100.
  const uint32_t parameter = target == kDepthGrey ? 0x80000000u | 256 : target == kDepthFull ? 0 : uint32_t(targetCount);
  std::vector<unsigned char> mask;
  LendInvertedMask(*p, mask, out.image);
  VDefData* made = OpenImageAsNewDocument(out.image, p->xDpi, p->yDpi, parameter, colours, nullptr, false);
  if (!made) return false;
  vdatadef* result = made->Picture();
  result->flags |= p->flags & (kPictSelectionActive | kPictMaskShown);
  if (keepLayers) {
    VDefLayerList* kept = made->MakeLayers();
    bool carried = false;
    // An exception, such as running out of memory, is treated like a failed layer: the document
    // stays open and the user gets the message.
    try {
      // Uses the palette of the opened picture, since the layers' indices will be looked up there.
      carried = kept && CarryLayers(*p, *layers, *kept, target, result->palette, int(targetCount));
    } catch (...) {
    }
    if (!carried) ShowMessageId(10201);
  }
  // The background colour carries over: as RGB, or as the nearest palette entry.
  const uint32_t background =
      p->bits == 24 ? p->background
                    : uint32_t(p->palette[p->background & 0xFF].red) << 16 | uint32_t(p->palette[p->background & 0xFF].green) << 8 |
                          p->palette[p->background & 0xFF].blue;
  // An RGB background is split by bytes: 0xFF8000 is red 255, green 128, blue 0. A palette result
  // stores the index of the closest entry instead, searching only the entries in use.
  result->background = result->bits == 24
                           ? background
                           : uint32_t(NearestColorIndex(result->bits == 1 ? 2 : int(targetCount), result->palette,
                                                        background >> 16, background >> 8 & 0xFF, background & 0xFF));
  SetupPictureFillColours(result);
  DeriveCopyName(made, sourceDocument);
  result->flags |= kPictPixelsChanged;
  return true;
}

// Refuses linked pictures. Returns true only if a new document was opened, so cancelling and
// failing look the same to the caller.
bool RunColorDepthDialog(TWindow* parent) {
  vdatadef* p = gCurrentPicture;
  if (!p || (p->flags & kPictLinked)) return false;
  DocXcolorDialog dialog(parent, CurrentColourDepth(*p));
  if (dialog.Execute() != IDOK) return false;
  if (!SuppressMessages.Get()) ShowMessageId(IDS_NEW_STYLE_IMAGE);
  const DepthChoice& c = dialog.Choice();
  return ConvertColorDepth(c.target, c.method, c.palette);
}
