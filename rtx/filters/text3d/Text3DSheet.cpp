// The 3-D text settings sheet: a live OpenGL preview that the user turns with the mouse
// beside six pages of settings, writing every change into the worker's GlfContext so
// that the preview and the final picture draw the same; on OK the settings are stored.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/FrameworkIds.h"
#include "framework/RNumEdit.h"
#include "platform/classlib/TCommCtrl.h"
#include "rtx/controls/PrefsSheet.h"
#include "rtx/controls/RSlider.h"
#include "rtx/controls/Selector.h"
#include "rtx/controls/RControl.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/filters/text3d/Text3D.h"
#include "rtx/filters/text3d/Text3DAlignList.h"
#include "rtx/filters/text3d/Text3DIds.h"
#include "rtx/filters/dialogs/FilterColour.h"
#include "rtx/filters/dialogs/LinkedValue.h"
#include "rtx/filters/dialogs/OneColorBtn.h"
#include "rtx/filters/text3d/Text3DPatterns.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/text/FontChooser.h"
#include "rtx/filters/text3d/Text3DSheet.h"
#include "rtx/toolwindows/palettes/SymbolWindow.h"

namespace {

constexpr UINT_PTR kTextTimer = 10;
constexpr const char* kViewClass = "R3DView";

// A viewing direction: the rotation axis in hundredths and the angle about it. The order is that
// of the direction list, whose sixth entry, "戻す", has no row here.
struct Preset {
  const char* text;
  int16_t x, y, z, angle;
};
const Preset kDirections[5] = {
    {"正面", 0, 0, 100, 0}, {"上前", 30, -90, 30, 24}, {"上後", -30, 90, 30, 24}, {"下前", 30, -90, -30, 24}, {"下後", 30, 90, -30, 24}};

const char* const kShapeNames[kText3DShapeCount] = {"全面あり",   "縁面なし", "側面なし", "表面＋縁面",
                                                    "表面＋背面", "側面のみ", "表面のみ"};
// The edge page's selector: three picture cells in a row, the edge kinds 1, 2 and 3.
const uint16_t kEdgeKindPictures[3] = {IDB_T3D_EDGE_ROUND, IDB_T3D_EDGE_ROUND + 1, IDB_T3D_EDGE_ROUND + 2};
const SelectorLayout kEdgeKindLayout{3, 1, 3, kSelectorPictures | kSelectorButtons, kEdgeKindPictures, 6, 0, 0, 32, 32};

// The colour chooser's title and help id for the swatches.
constexpr const char* kSwatchTitle = "文字の色";
constexpr int kSwatchHelp = 7092;

// The tab shown when the sheet was last closed with OK, for the program run.
int gLastTab = 0;

void ColourToFloats(uint32_t colour, float out[4]) {
  out[0] = ((colour >> 16) & 0xFF) / 255.0f;
  out[1] = ((colour >> 8) & 0xFF) / 255.0f;
  out[2] = (colour & 0xFF) / 255.0f;
}

// The state of one run of the sheet, shared by the dialog, its pages and the preview. It lives in
// RunText3DSheet and outlasts the dialog. The control pointers do not own anything; the dialog's
// destructor sets them to null.
struct Sheet {
  Text3D* worker;
  GlfContext* c;
  HWND dialog = nullptr;
  HWND view = nullptr;
  // True once the renderer has started. Handlers ignore most notifications while it is false, so
  // code that fills controls lowers it for the moment to keep its own changes from coming back as
  // user input.
  bool ready = false;
  // An allocated copy of the target that the context borrows. Clear the context's pointer whenever
  // this is freed.
  uint8_t* background = nullptr;
  // The working copy: changed by each control, written to the stored settings only on OK.
  Text3DWorkingSettings s;
  // The pose "戻す" returns to, as axis in hundredths and angle. It starts as the opening pose and
  // is replaced at each press in the preview.
  int16_t restorePose[4] = {0, 0, 100, 0};
  // Set on OK and read after the dialog is gone, so a cancelled sheet leaves the library names in
  // the INI file alone.
  bool storeLibraries = false;
  Text3DLibraryChoice* libraries = nullptr;
  // the pages' windows (each searched for its controls) and the controls kept as objects
  TDialog* pages[6] = {};
  R3DAlignComboBox* alignment = nullptr;
  LinkedValue* size = nullptr;
  LinkedValue* brightness = nullptr;
  LinkedValue* edgeWidth = nullptr;
  LinkedValue* depth = nullptr;
  LinkedValue* layout[5] = {};
  OneColorBtn* swatches[5] = {};  // common, face, edge, side, back
  Selector* edgeKinds = nullptr;
};

// A control of the sheet or of one of its pages.
HWND Item(const Sheet* sh, int id) {
  // The controls of a page are children of that page, not of the sheet, so the sheet is searched
  // first and then each page that has a window. When nothing is found the null result is harmless
  // to the helpers below: Checked gives false, and Check and Enable do nothing.
  if (HWND w = GetDlgItem(sh->dialog, id)) return w;
  for (TDialog* page : sh->pages)
    if (page && page->GetHandle())
      if (HWND w = GetDlgItem(page->GetHandle(), id)) return w;
  return nullptr;
}
void Check(const Sheet* sh, int id, bool on) { SendMessageA(Item(sh, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
bool Checked(const Sheet* sh, int id) { return SendMessageA(Item(sh, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
void Enable(const Sheet* sh, int id, bool on) { EnableWindow(Item(sh, id), on); }

void Redraw(Sheet* sh) {
  // No erasing is asked for, because the paint covers the whole preview.
  if (sh->view) InvalidateRect(sh->view, nullptr, FALSE);
}

// Rebuilds the letters' geometry, which is needed when text, font, edge or depth change. Changes
// of pose, colour, size or layout need only Redraw.
void Rebuild(Sheet* sh, bool redraw) {
  Text3DRebuildFont(sh->worker);
  if (redraw) Redraw(sh);
}

// The preview: paints through the renderer and turns the pose with a left-button drag.
// Shift+Ctrl at a press shows the pose in the corner until the sheet closes.
class R3Dviewctl : public RControl {
 public:
  R3Dviewctl(TWindow* parent, int id, Sheet* sh) : RControl(parent, id), sh_(sh) {}
  const char* GetClassName() override { return kViewClass; }
  void SetupWindow() override {
    RControl::SetupWindow();
    SetWindowCursorByCode(GetHandle(), kViewCursor);
  }
  // The fill colour the renderer clears to, with the light bit when it is a light colour.
  void SetBackground(uint32_t colour) {
    // The three channels are simply added: 0x303030 gives 144 and counts as light, 0x202040 gives
    // 128 and does not. The flag fits in the top bit because the colour uses the lower 24 only.
    const uint32_t sum = ((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF);
    background_ = (colour & 0xFFFFFF) | (sum > 128 ? kLight : 0);
  }

  static bool RegisterWindowClass(HINSTANCE module) {
    WNDCLASSA wc{};
    if (::GetClassInfoA(module, kViewClass, &wc)) return true;
    // CS_OWNDC gives the preview a device context of its own that keeps its state between paints,
    // as OpenGL windows need.
    wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ClasslibInitWindowProc;
    wc.hInstance = module;
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kViewClass;
    return ::RegisterClassA(&wc) != 0;
  }

 protected:
  // Claiming the erase as done stops the background from flashing between two frames.
  bool EvEraseBkgnd(HDC) { return true; }
  void EvPaint() {
    PAINTSTRUCT ps;
    // BeginPaint runs even when the renderer is not ready. Without it the area would stay invalid
    // and the paint message would come again and again.
    HDC dc = ::BeginPaint(GetHandle(), &ps);
    if (sh_->ready) {
      GlfContext* c = sh_->c;
      // The order matters: the renderer draws first, in picture mode its pixels are then copied to
      // the window, and the pose text goes on top last.
      sh_->worker->entry.draw(c);
      if (c->bitmapMode) {
        BITMAPINFO bi{};
        // A positive height tells Windows that the rows run from the bottom up, at 24 bits a
        // pixel.
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), c->viewWidth, c->viewHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        ::SetDIBitsToDevice(dc, 0, 0, c->viewWidth, c->viewHeight, 0, 0, 0, c->viewHeight, c->pictureBits, &bi,
                            DIB_RGB_COLORS);
      }
      if (showPose_) PaintPose(dc);
    }
    ::EndPaint(GetHandle(), &ps);
  }
  void EvLButtonDown(UINT keys, const TPoint& p) {
    if (!sh_->ready) return;
    dragging_ = true;
    if ((keys & MK_SHIFT) && (keys & MK_CONTROL)) showPose_ = true;
    // "戻す" goes back to the pose before this drag.
    GlfContext* c = sh_->c;
    // Cut to hundredths in the same way as the stored pose, so going back can differ from the true
    // pose by less than 0.01 in each axis value.
    sh_->restorePose[0] = static_cast<int16_t>(c->poseAxis[0] * 100);
    sh_->restorePose[1] = static_cast<int16_t>(c->poseAxis[1] * 100);
    sh_->restorePose[2] = static_cast<int16_t>(c->poseAxis[2] * 100);
    sh_->restorePose[3] = static_cast<int16_t>(c->poseAngle);
    // The press has to reach Text3DLockAxis before any move, since it sets the point from which a
    // Shift drag is measured.
    SendMouse(WM_LBUTTONDOWN, keys, p);
    ::SetCapture(GetHandle());
    SetWindowCursorByCode(GetHandle(), kDragCursor);
    Redraw(sh_);
  }
  void EvMouseMove(UINT keys, const TPoint& p) {
    if (!sh_->ready) return;
    // The renderer hears of moves only during a drag begun here; other moves just bring up the
    // guide sphere.
    if (dragging_) SendMouse(WM_MOUSEMOVE, keys, p);
    // One timer at a time. It is started again by the first move after it has run out, so one is
    // always pending after the last move and can notice that the mouse has left.
    if (!timerSet_) timerSet_ = ::SetTimer(GetHandle(), kHoverTimer, 600, nullptr) != 0;
    if (!sh_->c->showSphere) {
      sh_->c->showSphere = 1;
      Redraw(sh_);
    }
  }
  void EvLButtonUp(UINT keys, const TPoint& p) {
    // A release whose press was not taken here, for example one before the renderer was ready, is
    // ignored.
    if (!dragging_) return;
    dragging_ = false;
    ::ReleaseCapture();
    SetWindowCursorByCode(GetHandle(), kViewCursor);
    SendMouse(WM_LBUTTONUP, keys, p);
    if (HWND parent = ::GetParent(GetHandle()))
      ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(GetHandle()), 0), reinterpret_cast<LPARAM>(GetHandle()));
  }
  // The guide sphere goes once the mouse has left the preview.
  void EvTimer(UINT id) {
    if (id != kHoverTimer) return TWindow::EvTimer(id);
    ::KillTimer(GetHandle(), kHoverTimer);
    // The timer fires once. If the mouse is still over the preview the sphere stays, and the next
    // move starts a new wait of 600 ms.
    timerSet_ = false;
    POINT at{};
    ::GetCursorPos(&at);
    if (sh_->ready && sh_->c->showSphere && ::WindowFromPoint(at) != GetHandle()) {
      sh_->c->showSphere = 0;
      Redraw(sh_);
    }
  }
  // Right and middle buttons do nothing here.
  void EvRButtonDown(UINT, const TPoint&) {}
  void EvMButtonDown(UINT, const TPoint&) {}

 private:
  static constexpr int32_t kViewCursor = 22, kDragCursor = 16;
  static constexpr UINT_PTR kHoverTimer = 55;
  static constexpr uint32_t kLight = 0x80000000u;

  // Passes one mouse message to the renderer through the context's mouse fields. The axis lock
  // works on local copies of the point, so the context only sees the corrected one. The preview is
  // redrawn when the renderer's event call returns nonzero.
  void SendMouse(UINT message, UINT keys, const TPoint& p) {
    GlfContext* c = sh_->c;
    int x = p.x, y = p.y;
    int32_t m = static_cast<int32_t>(message);
    Text3DLockAxis(c, keys, &x, &y, &m);
    c->mouseMessage = static_cast<uint32_t>(m);
    c->mouseX = x;
    c->mouseY = y;
    if (sh_->worker->entry.event(c)) Redraw(sh_);
  }
  void PaintPose(HDC dc) {
    const std::string text = Text3DPoseText(*sh_->c);
    ScopedGdiObject<HFONT> font(::CreateFontA(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "ＭＳ ゴシック"));
    // The old font is selected back before the function ends, because the new one is deleted on
    // leaving and must not be selected in a device context then.
    HGDIOBJ old = ::SelectObject(dc, font.Get());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, (background_ & kLight) ? RGB(0, 0, 0) : RGB(255, 255, 255));
    ::TextOutA(dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
    ::SelectObject(dc, old);
  }

  Sheet* sh_;
  uint32_t background_ = 0;
  bool dragging_ = false;
  bool showPose_ = false;
  bool timerSet_ = false;
  DECLARE_RESPONSE_TABLE(R3Dviewctl);
};

DEFINE_RESPONSE_TABLE1(R3Dviewctl, RControl)
  EV_WM_ERASEBKGND,
  EV_WM_PAINT,
  EV_WM_LBUTTONDOWN,
  EV_WM_MOUSEMOVE,
  EV_WM_LBUTTONUP,
  EV_WM_RBUTTONDOWN,
  EV_WM_MBUTTONDOWN,
  EV_WM_TIMER,
END_RESPONSE_TABLE;

// Gives the renderer a copy of the target to draw behind the letters, or takes it away. The
// context is cleared first, so a failed allocation simply leaves no background.
void ShowBackgroundPicture(Sheet* sh, bool on) {
  GlfContext* c = sh->c;
  FreeBlock(sh->background);
  sh->background = nullptr;
  c->backgroundPixels = nullptr;
  c->backgroundWidth = c->backgroundHeight = 0;
  const Colorpctldef& t = *sh->worker->target;
  if (on && t.pixels) {
    sh->background = static_cast<uint8_t*>(AllocZeroed(static_cast<uint32_t>(t.rowBytes) * t.height));
    if (sh->background) {
      for (uint32_t i = 0; i < t.height; ++i) {
        // The rows are turned over: for a height of 480, row 0 of the copy is row 479 of the
        // target. Both use the same rowBytes, so the padding at the row ends fits.
        const uint8_t* from = t.pixels + size_t(t.height - 1 - i) * t.rowBytes;
        uint8_t* to = sh->background + size_t(i) * t.rowBytes;
        // The first and third byte of each pixel change places, turning the target's
        // blue-green-red order into red-green-blue.
        for (uint32_t x = 0; x < t.width; ++x) to[3 * x] = from[3 * x + 2], to[3 * x + 1] = from[3 * x + 1], to[3 * x + 2] = from[3 * x];
      }
      c->backgroundPixels = sh->background;
      c->backgroundWidth = static_cast<int32_t>(t.width);
      c->backgroundHeight = static_cast<int32_t>(t.height);
    }
  }
  Redraw(sh);
}

// While the background is to be replaced, the show-background box is cleared and disabled, but the
// setting behind it is kept. Clearing the replace box therefore brings the user's earlier choice
// back.
void OnReplace(Sheet* sh) {
  const bool replace = Checked(sh, IDC_T3D_REPLACE);
  Enable(sh, IDC_T3D_SHOW_BACKGROUND, !replace);
  const bool show = !replace && sh->s.showBackground;
  Check(sh, IDC_T3D_SHOW_BACKGROUND, show);
  ShowBackgroundPicture(sh, show);
}

// Brings the switches, boxes and buttons of the part pages and the common material into line with
// the working copy. Call it after any change to parts, materials or textures; it changes no
// settings.
void ShowParts(Sheet* sh) {
  const int edgeKind = sh->s.edgeKind > 10 ? sh->s.edgeKind - 10 : sh->s.edgeKind;
  Check(sh, IDC_T3D_FACE_ON, sh->s.showFace != 0);
  Check(sh, IDC_T3D_EDGE_ON, sh->s.edgeKind <= 10);
  Check(sh, IDC_T3D_SIDE_ON, sh->s.showSide != 0);
  Check(sh, IDC_T3D_BACK_ON, sh->s.showBack != 0);
  if (sh->edgeKinds && sh->edgeKinds->GetHandle()) {
    // Kinds 1 to 3 are cells 0 to 2. A hidden edge, stored as 11 to 13, still shows its remembered
    // cell, but the selector is disabled.
    if (edgeKind >= 1 && edgeKind <= 3) sh->edgeKinds->SetSelection(edgeKind - 1);
    EnableWindow(sh->edgeKinds->GetHandle(), sh->s.edgeKind <= 10);
  }
  // These arrays all run face, edge, side, back. That is the texture order without the common
  // slot, hence textures[i + 1] below.
  const uint32_t* materials[4] = {&sh->s.faceMaterial, &sh->s.edgeMaterial, &sh->s.sideMaterial, &sh->s.backMaterial};
  const int boxes[4] = {IDC_T3D_FACE_COLOUR, IDC_T3D_EDGE_COLOUR, IDC_T3D_SIDE_COLOUR, IDC_T3D_BACK_COLOUR};
  const int patterns[4] = {IDC_T3D_FACE_PATTERN, IDC_T3D_EDGE_PATTERN, IDC_T3D_SIDE_PATTERN, IDC_T3D_BACK_PATTERN};
  const int swatches[4] = {IDC_T3D_FACE_SWATCH, IDC_T3D_EDGE_SWATCH, IDC_T3D_SIDE_SWATCH, IDC_T3D_BACK_SWATCH};
  const int parts[4] = {IDC_T3D_FACE_PART, IDC_T3D_EDGE_PART, IDC_T3D_SIDE_PART, IDC_T3D_BACK_PART};
  const bool common = sh->s.sameForAllFaces != 0;
  const bool on[4] = {sh->s.showFace != 0, sh->s.edgeKind <= 10, sh->s.showSide != 0, sh->s.showBack != 0};
  for (int i = 0; i < 4; ++i) {
    Check(sh, boxes[i], (*materials[i] & 1) != 0);
    Check(sh, patterns[i], (*materials[i] & 2) != 0);
    // A face's own colour and pattern count only while its part shows and the common
    // material is not used; a pattern box means something only once its face has a part.
    const bool own = on[i] && !common;
    Enable(sh, boxes[i], own);
    Enable(sh, swatches[i], own);
    Enable(sh, parts[i], own);
    Enable(sh, patterns[i], own && sh->worker->textures[i + 1].pixels != nullptr);
  }
  Check(sh, IDC_T3D_SAME_FOR_ALL, common);
  Check(sh, IDC_T3D_COMMON_COLOUR, (sh->s.commonMaterial & 1) != 0);
  Check(sh, IDC_T3D_COMMON_PATTERN, (sh->s.commonMaterial & 2) != 0);
  for (int id : {IDC_T3D_COMMON_COLOUR, IDC_T3D_COMMON_SWATCH, IDC_T3D_COMMON_PART}) Enable(sh, id, common);
  Enable(sh, IDC_T3D_COMMON_PATTERN, common && sh->worker->textures[kTexCommon].pixels != nullptr);
}

// The face page of a parts button or pattern box: its texture slot and material word.
struct FaceOf {
  // The pointer leads into the sheet's working copy, so writing through it changes the setting
  // itself.
  int texture;
  uint32_t* material;
};
FaceOf FaceOfControl(Sheet* sh, int id) {
  switch (id) {
    case IDC_T3D_FACE_PART: case IDC_T3D_FACE_PATTERN: return {kTexFace, &sh->s.faceMaterial};
    case IDC_T3D_EDGE_PART: case IDC_T3D_EDGE_PATTERN: return {kTexEdge, &sh->s.edgeMaterial};
    case IDC_T3D_SIDE_PART: case IDC_T3D_SIDE_PATTERN: return {kTexSide, &sh->s.sideMaterial};
    case IDC_T3D_COMMON_PART: case IDC_T3D_COMMON_PATTERN: return {kTexCommon, &sh->s.commonMaterial};
    // Any other id falls to the back face, so pass only ids of parts buttons and pattern boxes.
    default: return {kTexBack, &sh->s.backMaterial};
  }
}

Text3DPartChooser gPartChooser = nullptr;

// The parts chooser in its pattern mode, starting at the face's library and record.
bool ChoosePatternPart(HWND owner, char* library, int32_t* record) {
  if (gPartChooser) return gPartChooser(owner, library, record);
  Colorpctldef part{};
  int32_t index = *record;
  // Only the library and the record are wanted. The picture the chooser hands over is freed, and
  // the part is loaded afresh with the textures. The index is a copy, so a cancel leaves the
  // caller's record alone.
  if (!SelectLibraryPart(owner, &part, kPartsChoose | kPartsKindPattern, nullptr, &index, library, 1)) return false;
  FreeBlock(part.pixels);
  FreeBlock(part.mask);
  *record = index;
  return true;
}

void ChoosePart(Sheet* sh, int id) {
  const FaceOf face = FaceOfControl(sh, id);
  char library[256];
  // The chooser works on a copy of the name, so a cancel cannot disturb the current choice.
  std::memcpy(library, sh->libraries->name[face.texture], sizeof library);
  int32_t record = sh->libraries->record[face.texture];
  // The sheet is disabled while the chooser is open, so no second command can start, and it is
  // enabled again before the result is looked at.
  EnableWindow(sh->dialog, FALSE);
  const bool chosen = ChoosePatternPart(sh->dialog, library, &record);
  EnableWindow(sh->dialog, TRUE);
  if (!chosen) return;
  std::memcpy(sh->libraries->name[face.texture], library, sizeof library);
  sh->libraries->record[face.texture] = record;
  // This releases all five textures, not just the chosen one. The context points at freed pixels
  // until Text3DApplyMaterials has run, so nothing may be drawn between the two.
  LoadText3DTextures(sh->worker, *sh->libraries);
  // The pattern is switched on only if the part really became a texture; otherwise the material
  // stays as it was.
  if (sh->worker->textures[face.texture].pixels) *face.material |= 2;
  Text3DApplyMaterials(sh->worker, sh->s);
  ShowParts(sh);
  Redraw(sh);
}

// While the sheet runs, the symbol window types into its text and sets its face.
Sheet* gSymbolSheet = nullptr;

// The symbol face becomes the text's face (every byte a character); nothing when it is
// the face already.
void SetSheetFontFace(Sheet* sh, const char* face, bool redraw) {
  if (!face[0] || std::strncmp(face, sh->s.fontFace, sizeof sh->s.fontFace) == 0) return;
  // The whole array is cleared first: it is later copied to the settings as a block, and no rest
  // of a longer name should go along. The copy leaves one byte for the terminator.
  std::memset(sh->s.fontFace, 0, sizeof sh->s.fontFace);
  std::strncpy(sh->s.fontFace, face, sizeof sh->s.fontFace - 1);
  sh->s.charSetKind = 2;
  sh->c->charSet = 2;
  SetWindowTextA(Item(sh, IDC_T3D_FONT), sh->s.fontFace);
  Text3DSetFontFace(sh->worker, sh->s.fontFace);
  Rebuild(sh, redraw);
}

void TypeSymbol(const char* text, const char* face) {
  Sheet* sh = gSymbolSheet;
  if (!sh || !sh->dialog) return;
  // The symbol replaces the selection in the edit. That sends EN_CHANGE and so starts the text
  // timer, which later rebuilds and redraws; the face change below can therefore do without a
  // redraw.
  SendMessageA(Item(sh, IDC_T3D_TEXT), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
  SetSheetFontFace(sh, face, false);
}

void SymbolFaceChosen(const char* face) {
  if (gSymbolSheet && gSymbolSheet->dialog) SetSheetFontFace(gSymbolSheet, face, true);
}

const SymbolTarget kSheetSymbols{TypeSymbol, SymbolFaceChosen};

// "記号(&Y)...": the symbol window stays usable beside the modal sheet.
void OpenSheetSymbols(Sheet*) {
  OpenSymbolWindow();
  if (SymbolWin* w = TheSymbolWindow())
    if (w->GetHandle()) EnableWindow(w->GetHandle(), TRUE);
}


// The layout page's five rows show the settings (the handlers stay quiet meanwhile).
void ShowLayout(Sheet* sh) {
  // The earlier value is restored instead of plain true, so a call before the renderer has started
  // does not make the sheet ready.
  const bool ready = sh->ready;
  sh->ready = false;
  const int16_t values[5] = {sh->s.spacing, sh->s.bend, sh->s.rotX, sh->s.rotY, sh->s.rotZ};
  for (int i = 0; i < 5; ++i)
    if (sh->layout[i]) sh->layout[i]->Set(values[i]);
  sh->ready = ready;
}

// A swatch's click: the colour chooser beside the swatch; the chosen colour turns the
// colour on and goes into the context (the common one through the materials).
void PickColour(Sheet* sh, int slot, uint32_t* colour, uint32_t* material, float* target) {
  // Colour and material point into the working copy, target at the face's colour in the context.
  // The common colour has no single target: null sends it through Text3DApplyMaterials, which
  // writes it to all four faces.
  OneColorBtn* swatch = sh->swatches[slot];
  HWND page = GetParent(swatch->GetHandle());
  EnableWindow(page, FALSE);
  const int64_t chosen = ChooseFilterColour(sh->dialog, *colour, kSwatchTitle, kSwatchHelp, swatch->GetHandle());
  EnableWindow(page, TRUE);
  // A negative result means that the chooser was cancelled. The page has already been enabled
  // again by then.
  if (chosen < 0) return;
  *colour = static_cast<uint32_t>(chosen) & 0xFFFFFF;
  *material |= 1;
  swatch->Color = *colour;
  InvalidateRect(swatch->GetHandle(), nullptr, TRUE);
  if (target) ColourToFloats(*colour, target);
  else Text3DApplyMaterials(sh->worker, sh->s);
  ShowParts(sh);
  Redraw(sh);
}

// Shrinks the preview to the target's proportions and centres it in its place. In a place of 200 x
// 200 a 640 x 480 target gives 200 x 150, moved down by 25. The rectangle is first mapped to the
// dialog's coordinates, which is what SetWindowPos expects for a child.
void FitPreview(Sheet* sh) {
  RECT r;
  GetWindowRect(sh->view, &r);
  MapWindowPoints(nullptr, sh->dialog, reinterpret_cast<POINT*>(&r), 2);
  const int wp = r.right - r.left, hp = r.bottom - r.top;
  int w = wp, h = hp;
  Text3DFitPreview(wp, hp, static_cast<int>(sh->worker->target->width), static_cast<int>(sh->worker->target->height), &w, &h);
  SetWindowPos(sh->view, nullptr, r.left + (wp - w) / 2, r.top + (hp - h) / 2, w, h,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

// Items 0 to 4 are the presets; item 1, for example, gives the axis (0.3, -0.9, 0.3) and the angle
// 24. Anything else is "戻す" and takes restorePose.
void SetDirection(Sheet* sh, int item) {
  sh->s.direction = static_cast<int16_t>(item);
  int16_t x, y, z, angle;
  if (item >= 0 && item < 5) {
    x = kDirections[item].x, y = kDirections[item].y, z = kDirections[item].z, angle = kDirections[item].angle;
  } else {
    x = sh->restorePose[0], y = sh->restorePose[1], z = sh->restorePose[2], angle = sh->restorePose[3];
  }
  sh->c->poseAxis[0] = x * 0.01f, sh->c->poseAxis[1] = y * 0.01f, sh->c->poseAxis[2] = z * 0.01f;
  sh->c->poseAngle = angle;
  // The renderer has to be told of a pose set from outside its own mouse handling; a redraw alone
  // is not enough of a signal.
  sh->worker->entry.updatePose(sh->c);
  Redraw(sh);
}

// Size and brightness follow every move of their sliders and never rebuild the text.
void SetSize(Sheet* sh, int value) {
  sh->s.size = static_cast<int16_t>(value);
  const float scale = value * 0.05f;
  // The setting is stored before this test, so it is right even when the scale does not change.
  // The same multiplication made the old value, so the comparison is exact.
  if (scale == sh->c->scale) return;
  sh->c->scale = scale;
  Redraw(sh);
}

void SetBrightness(Sheet* sh, int value) {
  if (value == sh->s.brightness) return;
  sh->s.brightness = static_cast<int16_t>(value);
  sh->c->ambient[0] = sh->c->ambient[1] = sh->c->ambient[2] = value * 0.01f;
  Redraw(sh);
}

// The edge width and the depth change the letters' geometry: rebuilt when they changed.
void SetGeometryValue(Sheet* sh, int16_t* setting, float* field, float unit, int value) {
  *setting = static_cast<int16_t>(value);
  // Equal values stop here, which saves a rebuild when a control reports the same number again.
  if (value * unit == *field) return;
  *field = value * unit;
  Rebuild(sh, true);
}

// Row i of the layout page: spacing, bend, rotation about x, y, z.
void SetLayoutValue(Sheet* sh, int row, int value) {
  // Both arrays must keep the row order of the layout page, since one index picks the setting and
  // the context field.
  int16_t* settings[5] = {&sh->s.spacing, &sh->s.bend, &sh->s.rotX, &sh->s.rotY, &sh->s.rotZ};
  int32_t* context[5] = {&sh->c->spacing, &sh->c->bendAngle, &sh->c->charRotX, &sh->c->charRotY, &sh->c->charRotZ};
  *settings[row] = static_cast<int16_t>(value);
  if (*context[row] == value) return;
  *context[row] = value;
  Redraw(sh);
}

// A numeric value of a slider row taken in, whether the slider moved or the edit was
// committed; every is false for the rows that ignore the thumb being dragged.
bool SetLinkedValue(Sheet* sh, const LinkedValue* value, int v) {
  // Rows are recognised by their pointer, and the factors repeat those of FillText3DContext. A
  // value that is none of the sheet's rows gives false.
  if (value == sh->size) SetSize(sh, v);
  else if (value == sh->brightness) SetBrightness(sh, v);
  else if (value == sh->edgeWidth) SetGeometryValue(sh, &sh->s.edgeWidth, &sh->c->edgeWidth, 0.0025f, v);
  else if (value == sh->depth) SetGeometryValue(sh, &sh->s.depth, &sh->c->depth, 0.025f, v);
  else {
    for (int i = 0; i < 5; ++i)
      if (value == sh->layout[i]) {
        SetLayoutValue(sh, i, v);
        return true;
      }
    return false;
  }
  return true;
}

std::vector<LinkedValue*> LinkedValues(Sheet* sh) {
  // Entries can be null, because the pages fill them in as they are made; callers have to skip
  // those.
  return {sh->size, sh->brightness, sh->edgeWidth, sh->depth, sh->layout[0], sh->layout[1], sh->layout[2], sh->layout[3], sh->layout[4]};
}

// A slider's scroll message on the sheet or a page. Size and brightness take every
// notification, the others all but the thumb being dragged. False when no slider of the
// sheet sent it.
bool OnSlider(Sheet* sh, TWindow* window, UINT code, UINT position, HWND control) {
  for (LinkedValue* value : LinkedValues(sh)) {
    if (!value || !value->IsSlider(control)) continue;
    int32_t v = 0;
    const bool ended = value->SliderMoved(window, code, position, control, &v);
    const bool every = value == sh->size || value == sh->brightness;
    // Code 5 is TB_THUMBTRACK, sent while the thumb is being dragged. A depth slider therefore
    // rebuilds the letters when the thumb is let go and not at each step, while size and
    // brightness follow at once.
    if (sh->ready && (every || (code != 5 && ended))) SetLinkedValue(sh, value, v);
    return true;
  }
  return false;
}

// True when the command was the sheet's.
bool OnCommand(Sheet* sh, int id, int code) {
  GlfContext* c = sh->c;
  // A committed number is claimed even before the renderer is ready, but its value is taken in
  // only afterwards.
  if (code == kNumEditCommitted) {
    for (LinkedValue* value : LinkedValues(sh))
      if (value && value->edit->GetId() == id) {
        if (sh->ready) SetLinkedValue(sh, value, value->Value());
        return true;
      }
  }
  // Notifications caused by filling the controls at the start end here and go to the base class.
  if (!sh->ready) return false;
  switch (id) {
    case IDC_T3D_DIRECTION:
      if (code == CBN_SELCHANGE) {
        const LRESULT item = SendMessageA(Item(sh, id), CB_GETCURSEL, 0, 0);
        if (item >= 0) SetDirection(sh, static_cast<int>(item));
      }
      return true;
    case IDC_T3D_REPLACE:
      sh->s.replace = Checked(sh, id);
      OnReplace(sh);
      return true;
    case IDC_T3D_SHOW_BACKGROUND:
      // Only a click arrives here. Setting the box from code, as OnReplace does, sends no
      // notification, so the stored choice survives it.
      sh->s.showBackground = Checked(sh, id);
      ShowBackgroundPicture(sh, sh->s.showBackground);
      return true;
    case IDC_T3D_TEXT:
      // Each change starts the 900 ms again under the same timer id, so the letters are rebuilt
      // after a pause in typing and not for each key.
      if (code == EN_CHANGE && sh->pages[0]) SetTimer(sh->pages[0]->GetHandle(), kTextTimer, 900, nullptr);
      return true;
    case IDC_T3D_FONT: {
      // The face button opens "ﾌｫﾝﾄ選択" beside itself; the button shows the face.
      char face[33] = {};
      std::strncpy(face, sh->s.fontFace, sizeof face - 1);
      // The chooser's name style is set from the text options before it opens and written back
      // afterwards, even when no font was chosen.
      SetFontChooserPlainNames((TextOptions.Get() & kTextOptListsInOneFace) != 0);
      const int32_t chosen = ChooseFontFor3DText(sh->dialog, face, Item(sh, id));
      TextOptions.Set(uint8_t(FontChooserPlainNames() ? TextOptions.Get() | kTextOptListsInOneFace
                                                      : TextOptions.Get() & ~kTextOptListsInOneFace));
      if (chosen && face[0] && std::strcmp(face, sh->s.fontFace) != 0) {
        std::memset(sh->s.fontFace, 0, sizeof sh->s.fontFace);
        std::strncpy(sh->s.fontFace, face, sizeof sh->s.fontFace - 1);
        SetWindowTextA(Item(sh, id), sh->s.fontFace);
        Text3DSetFontFace(sh->worker, sh->s.fontFace);
        Rebuild(sh, true);
      }
      return true;
    }
    case IDC_T3D_SHAPE:
      if (code == CBN_SELCHANGE) {
        const int item = static_cast<int>(SendMessageA(Item(sh, id), CB_GETCURSEL, 0, 0));
        if (Text3DSetShape(sh->worker, &sh->s, item)) {
          // Setting the edge width from code must not come back as a user's change, so the
          // handlers are silenced around it.
          sh->ready = false;
          if (sh->edgeWidth) sh->edgeWidth->Set(sh->s.edgeWidth);
          sh->ready = true;
          Rebuild(sh, true);
        }
        ShowParts(sh);
        Redraw(sh);
      }
      return true;
    case IDC_T3D_ALIGNMENT:
      if (code == CBN_SELCHANGE) {
        Text3DSetAlignment(sh->worker, &sh->s, sh->alignment->GetSelIndex());
        ShowLayout(sh);
        Redraw(sh);
      }
      return true;
    case IDC_T3D_FACE_ON:
    case IDC_T3D_EDGE_ON:
    case IDC_T3D_SIDE_ON:
    case IDC_T3D_BACK_ON: {
      // All four switches are read together, because Text3DSetFaces takes the complete state and
      // compares only the edge with what was there.
      const bool face = Checked(sh, IDC_T3D_FACE_ON);
      const bool edge = Checked(sh, IDC_T3D_EDGE_ON);
      const bool side = Checked(sh, IDC_T3D_SIDE_ON);
      const bool back = Checked(sh, IDC_T3D_BACK_ON);
      if (Text3DSetFaces(sh->worker, &sh->s, face, edge, side, back)) Rebuild(sh, false);
      ShowParts(sh);
      Redraw(sh);
      return true;
    }
    case IDC_T3D_EDGE_KIND: {
      // a cell of the selector: that kind, with the edge on
      const int cell = sh->edgeKinds ? sh->edgeKinds->GetSelection() : -1;
      if (cell < 0 || cell > 2) return true;
      // Cells 0 to 2 are kinds 1 to 3. The selector is enabled only while the edge is on, so no 10
      // is added, and the context gets the same number.
      sh->s.edgeKind = static_cast<int16_t>(cell + 1);
      c->edgeKind = cell + 1;
      Rebuild(sh, true);
      return true;
    }
    case IDC_T3D_FACE_COLOUR:
    case IDC_T3D_EDGE_COLOUR:
    case IDC_T3D_SIDE_COLOUR:
    case IDC_T3D_BACK_COLOUR: {
      uint32_t* material = id == IDC_T3D_FACE_COLOUR   ? &sh->s.faceMaterial
                           : id == IDC_T3D_EDGE_COLOUR ? &sh->s.edgeMaterial
                           : id == IDC_T3D_SIDE_COLOUR ? &sh->s.sideMaterial
                                                       : &sh->s.backMaterial;
      *material = (*material & ~1u) | (Checked(sh, id) ? 1u : 0u);
      // Bit 1 alone was changed above; the pattern bit stays. The context is then worked out
      // afresh from all the materials.
      Text3DApplyMaterials(sh->worker, sh->s);
      Redraw(sh);
      return true;
    }
    case IDC_T3D_FACE_PART:
    case IDC_T3D_EDGE_PART:
    case IDC_T3D_SIDE_PART:
    case IDC_T3D_BACK_PART:
    case IDC_T3D_COMMON_PART:
      ChoosePart(sh, id);
      return true;
    case IDC_T3D_SAME_FOR_ALL:
      // The faces' own materials are kept; only which ones reach the context changes.
      sh->s.sameForAllFaces = Checked(sh, id) ? 1 : 0;
      Text3DApplyMaterials(sh->worker, sh->s);
      ShowParts(sh);
      Redraw(sh);
      return true;
    case IDC_T3D_COMMON_COLOUR:
      sh->s.commonMaterial = (sh->s.commonMaterial & ~1u) | (Checked(sh, id) ? 1u : 0u);
      Text3DApplyMaterials(sh->worker, sh->s);
      Redraw(sh);
      return true;
    case IDC_T3D_SYMBOLS:
      OpenSheetSymbols(sh);
      return true;
    case IDC_T3D_COMMON_PATTERN:
    case IDC_T3D_FACE_PATTERN:
    case IDC_T3D_EDGE_PATTERN:
    case IDC_T3D_SIDE_PATTERN:
    case IDC_T3D_BACK_PATTERN: {
      uint32_t* material = FaceOfControl(sh, id).material;
      *material = (*material & ~2u) | (Checked(sh, id) ? 2u : 0u);
      Text3DApplyMaterials(sh->worker, sh->s);
      Redraw(sh);
      return true;
    }
    case IDC_T3D_COMMON_SWATCH:
      PickColour(sh, 0, &sh->s.commonColor, &sh->s.commonMaterial, nullptr);
      return true;
    case IDC_T3D_FACE_SWATCH:
      PickColour(sh, 1, &sh->s.faceColor, &sh->s.faceMaterial, c->faceColor);
      return true;
    case IDC_T3D_EDGE_SWATCH:
      PickColour(sh, 2, &sh->s.edgeColor, &sh->s.edgeMaterial, c->edgeColor);
      return true;
    case IDC_T3D_SIDE_SWATCH:
      PickColour(sh, 3, &sh->s.sideColor, &sh->s.sideMaterial, c->sideColor);
      return true;
    case IDC_T3D_BACK_SWATCH:
      PickColour(sh, 4, &sh->s.backColor, &sh->s.backMaterial, c->backColor);
      return true;
    default:
      return false;
  }
}

// The text typed so far (at most 28 bytes) becomes the rendered text; an empty text or
// the same text changes nothing.
void TakeText(Sheet* sh, bool rebuildRedraws) {
  // Room for the 28 bytes the edit allows and more. Since an unchanged text returns early, the
  // repeating text timer costs no rebuild while nobody types.
  char text[64] = {};
  GetWindowTextA(Item(sh, IDC_T3D_TEXT), text, sizeof text);
  if (!text[0] || std::strncmp(text, Text3DText(), 28) == 0) return;
  SetText3DText(text);
  Rebuild(sh, rebuildRedraws);
}

// ---- the pages ----

// A page of the sheet: its controls write into the sheet's working copy and context.
class Text3DPage : public prefs_page {
 public:
  Text3DPage(TWindow* sheet, Sheet* sh, int resId) : prefs_page(sheet, resId), sh_(sh) {}
  void StoreSettings() override {}  // the sheet stores everything on OK
  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    // A command the sheet has handled stops here; the rest goes to the page's base class.
    if (OnCommand(sh_, static_cast<int>(id), static_cast<int>(code))) return 0;
    return prefs_page::EvCommand(id, control, code);
  }
  void EvHScroll(UINT code, UINT position, HWND control) {
    if (!OnSlider(sh_, this, code, position, control)) TWindow::EvHScroll(code, position, control);
  }

 protected:
  // A swatch of the page, kept by the sheet in slot (0 common, 1..4 the faces).
  void MakeSwatch(int slot, int id) { sh_->swatches[slot] = new OneColorBtn(this, id); }
  void ShowSwatch(int slot, uint32_t colour) {
    sh_->swatches[slot]->Color = colour;
    ::InvalidateRect(sh_->swatches[slot]->GetHandle(), nullptr, TRUE);
  }

  Sheet* sh_;
  DECLARE_RESPONSE_TABLE(Text3DPage);
};

DEFINE_RESPONSE_TABLE1(Text3DPage, prefs_page)
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

class MojiPage : public Text3DPage {
 public:
  MojiPage(TWindow* sheet, Sheet* sh) : Text3DPage(sheet, sh, IDD_T3D_MOJI) {
    sh->alignment = new R3DAlignComboBox(this, IDC_T3D_ALIGNMENT, 10);
    MakeSwatch(0, IDC_T3D_COMMON_SWATCH);
  }
  void LoadSettings() override {
    HWND h = GetHandle();
    ::SetDlgItemTextA(h, IDC_T3D_FONT, sh_->s.fontFace);
    ::SendDlgItemMessageA(h, IDC_T3D_TEXT, EM_LIMITTEXT, 28, 0);
    ::SetDlgItemTextA(h, IDC_T3D_TEXT, Text3DText());
    // The order gives each name the index that Text3DSetShape looks up in its table, so names and
    // table rows must move together.
    for (const char* n : kShapeNames) ::SendDlgItemMessageA(h, IDC_T3D_SHAPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n));
    ::SendDlgItemMessageA(h, IDC_T3D_SHAPE, CB_SETCURSEL, sh_->s.shape, 0);
    // The items have to exist before one can be selected.
    sh_->alignment->FillAlignments();
    sh_->alignment->SetSelIndex(sh_->s.alignment);
    ShowSwatch(0, sh_->s.commonColor);
  }
  void EvTimer(UINT id) {
    if (id == kTextTimer) TakeText(sh_, true);
    else TWindow::EvTimer(id);
  }
  DECLARE_RESPONSE_TABLE(MojiPage);
};

DEFINE_RESPONSE_TABLE1(MojiPage, Text3DPage)
  EV_WM_TIMER,
END_RESPONSE_TABLE;

// The pages of the four parts of the letters: switch, colour, swatch, pattern, parts.
class PartPage : public Text3DPage {
 public:
  PartPage(TWindow* sheet, Sheet* sh, int resId, int slot, int swatch) : Text3DPage(sheet, sh, resId), slot_(slot) {
    MakeSwatch(slot, swatch);
  }
  void LoadSettings() override {
    // Indexed by slot, with the common colour first, like the sheet's swatches.
    const uint32_t colours[5] = {sh_->s.commonColor, sh_->s.faceColor, sh_->s.edgeColor, sh_->s.sideColor, sh_->s.backColor};
    ShowSwatch(slot_, colours[slot_]);
  }

 private:
  int slot_;
};

class FacePage : public PartPage {
 public:
  FacePage(TWindow* sheet, Sheet* sh) : PartPage(sheet, sh, IDD_T3D_FACE, 1, IDC_T3D_FACE_SWATCH) {}
};

// A part page with a slider row below (edit id, with the slider before it and the
// up-down after it): the edge width, the depth.
class SliderPartPage : public PartPage {
 public:
  SliderPartPage(TWindow* sheet, Sheet* sh, int resId, int slot, int swatch, int edit, int minimum, LinkedValue** kept,
                 int16_t* setting)
      : PartPage(sheet, sh, resId, slot, swatch),
        value_(new LinkedValue(this, edit, edit + 1, edit - 1)),
        minimum_(minimum),
        setting_(setting) {
    *kept = value_.get();
  }
  void LoadSettings() override {
    PartPage::LoadSettings();
    // The value is read from the working copy now, not when the page was made. The pointer stays
    // good because the sheet's state outlasts its pages.
    value_->Setup(minimum_, 100, *setting_);
  }

 private:
  std::unique_ptr<LinkedValue> value_;
  int minimum_;
  const int16_t* setting_;
};

class EdgePage : public SliderPartPage {
 public:
  // The edge width may go down to 0, which the shapes without an edge use, while the depth on the
  // next page starts at 1.
  EdgePage(TWindow* sheet, Sheet* sh)
      : SliderPartPage(sheet, sh, IDD_T3D_EDGE, 2, IDC_T3D_EDGE_SWATCH, IDC_T3D_EDGE_WIDTH, 0, &sh->edgeWidth, &sh->s.edgeWidth) {
    sh->edgeKinds = new Selector(this, IDC_T3D_EDGE_KIND, kEdgeKindLayout, 37, 42);
  }
};

class SidePage : public SliderPartPage {
 public:
  SidePage(TWindow* sheet, Sheet* sh)
      : SliderPartPage(sheet, sh, IDD_T3D_SIDE, 3, IDC_T3D_SIDE_SWATCH, IDC_T3D_DEPTH, 1, &sh->depth, &sh->s.depth) {}
};

class BackPage : public PartPage {
 public:
  BackPage(TWindow* sheet, Sheet* sh) : PartPage(sheet, sh, IDD_T3D_BACK, 4, IDC_T3D_BACK_SWATCH) {}
};

// Letter spacing, bend and the rotations of the letters, each a slider row.
class LinePage : public Text3DPage {
 public:
  LinePage(TWindow* sheet, Sheet* sh) : Text3DPage(sheet, sh, IDD_T3D_LINE) {
    for (int i = 0; i < 5; ++i) {
      // Each row takes three ids in a run: slider, edit, up-down. Row 2 gives 4141 + 6 = 4147, the
      // x rotation, with its slider at 4146 and its up-down at 4148.
      const int edit = IDC_T3D_SPACING + 3 * i;
      rows_[i].reset(new LinkedValue(this, edit, edit + 1, edit - 1));
      sh->layout[i] = rows_[i].get();
    }
  }
  void LoadSettings() override {
    const int16_t values[5] = {sh_->s.spacing, sh_->s.bend, sh_->s.rotX, sh_->s.rotY, sh_->s.rotZ};
    for (int i = 0; i < 5; ++i) rows_[i]->Setup(kRanges[i][0], kRanges[i][1], values[i]);
  }

 private:
  // Lowest and highest value per row: spacing, bend, then the three rotations.
  static constexpr int kRanges[5][2] = {{0, 500}, {-360, 360}, {-180, 180}, {-180, 180}, {-180, 180}};
  std::unique_ptr<LinkedValue> rows_[5];
};

// ---- the sheet ----

class DlgText3D : public base_prefs_sheet {
 public:
  DlgText3D(Sheet* sh) : base_prefs_sheet(nullptr, IDD_TEXT3D, false), sh_(sh) {
    // The sheet's state keeps the plain pointer for lookups, while the unique_ptr beside it owns
    // the object.
    sh->size = new LinkedValue(this, IDC_T3D_SIZE, IDC_T3D_SIZE_SPIN, IDC_T3D_SIZE_SLIDER);
    size_.reset(sh->size);
    sh->brightness = new LinkedValue(this, IDC_T3D_BRIGHTNESS, IDC_T3D_BRIGHTNESS_SPIN, IDC_T3D_BRIGHTNESS_SLIDER);
    brightness_.reset(sh->brightness);
    view_ = new R3Dviewctl(this, IDC_T3D_PREVIEW, sh);
    pages_[0] = new MojiPage(this, sh);
    pages_[1] = new FacePage(this, sh);
    pages_[2] = new EdgePage(this, sh);
    pages_[3] = new SidePage(this, sh);
    pages_[4] = new BackPage(this, sh);
    pages_[5] = new LinePage(this, sh);
    pageCount_ = 6;
    // Item finds the pages' controls through this array, so each page has to be entered here.
    for (int i = 0; i < 6; ++i) sh->pages[i] = pages_[i];
    selectedPage_ = static_cast<uint32_t>(gLastTab);
    moveButtons_ = false;
  }
  // The controls go with the sheet: nothing may reach them through the working copy.
  ~DlgText3D() override {
    for (TDialog*& page : sh_->pages) page = nullptr;
    // The symbol callbacks test this handle, so once it is null a symbol chosen later is ignored
    // and does not reach a destroyed window.
    sh_->dialog = sh_->view = nullptr;
    sh_->alignment = nullptr;
    sh_->edgeKinds = nullptr;
    for (OneColorBtn*& swatch : sh_->swatches) swatch = nullptr;
    sh_->size = sh_->brightness = sh_->edgeWidth = sh_->depth = nullptr;
    for (LinkedValue*& row : sh_->layout) row = nullptr;
  }
  void SetupWindow() override;
  void CloseWindow(int result) override;
  // The symbol window of the text tools closes when another page comes up.
  void OnTabChanged() override {
    if (SymbolWin* w = TheSymbolWindow())
      if (w->GetHandle()) CloseSymbolWindow();
    base_prefs_sheet::OnTabChanged();
  }
  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    // OK, Cancel and Help are left to the base class and never reach the shared handler.
    if (id != IDOK && id != IDCANCEL && id != IDHELP && OnCommand(sh_, static_cast<int>(id), static_cast<int>(code))) return 0;
    return base_prefs_sheet::EvCommand(id, control, code);
  }
  void EvHScroll(UINT code, UINT position, HWND control) {
    if (!OnSlider(sh_, this, code, position, control)) TWindow::EvHScroll(code, position, control);
  }

 private:
  Sheet* sh_;
  R3Dviewctl* view_;
  std::unique_ptr<LinkedValue> size_, brightness_;
  DECLARE_RESPONSE_TABLE(DlgText3D);
};

DEFINE_RESPONSE_TABLE1(DlgText3D, base_prefs_sheet)
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

// Prepares the controls and then the renderer. The window handles exist only after the base class
// has run, and the preview must have its final size before the renderer starts, because the
// context takes its picture size from it.
void DlgText3D::SetupWindow() {
  Sheet* sh = sh_;
  sh->dialog = GetHandle();
  base_prefs_sheet::SetupWindow();
  HWND d = sh->dialog;
  sh->view = view_->GetHandle();
  view_->SetBackground(sh->worker->fill);
  FitPreview(sh);
  RECT client;
  ::GetClientRect(sh->view, &client);

  // The renderer is not ready yet, so the notifications these calls may cause change nothing.
  size_->Setup(1, 100, sh->s.size);
  brightness_->Setup(1, 100, sh->s.brightness);
  for (const Preset& p : kDirections) ::SendDlgItemMessageA(d, IDC_T3D_DIRECTION, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.text));
  ::SendDlgItemMessageA(d, IDC_T3D_DIRECTION, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("戻す"));
  ::SendDlgItemMessageA(d, IDC_T3D_DIRECTION, CB_SETCURSEL, sh->s.direction, 0);
  ShowParts(sh);
  ::CheckDlgButton(d, IDC_T3D_REPLACE, sh->s.replace ? BST_CHECKED : BST_UNCHECKED);

  sh->restorePose[0] = sh->s.poseX, sh->restorePose[1] = sh->s.poseY, sh->restorePose[2] = sh->s.poseZ,
  sh->restorePose[3] = sh->s.poseAngle;
  GlfContext* c = sh->c;
  c->window = sh->view;
  c->viewWidth = client.right;
  c->viewHeight = client.bottom;
  // When the renderer cannot start, the sheet still opens: ready stays false, the preview stays
  // undrawn, and most commands go to the base class unhandled.
  if (sh->worker->entry.init(c)) {
    if (c->bitmapMode) sh->worker->entry.updatePose(c);
    sh->ready = true;
    // The flag is up only for this first rebuild and is lowered at once, so later rebuilds run
    // without it.
    c->fontChanging = 1;
    Rebuild(sh, false);
    c->fontChanging = 0;
  }
  // Comes after the start of the renderer and also loads the background picture if the settings
  // ask for it.
  OnReplace(sh);
  Redraw(sh);
  // Set only when the window is complete, since from here on a symbol can be typed into the text
  // at any moment.
  gSymbolSheet = sh;
  SetSymbolTarget(&kSheetSymbols);
}

void DlgText3D::CloseWindow(int result) {
  // The timer is stopped first, so that it cannot take in a text while the sheet is closing.
  if (sh_->pages[0] && sh_->pages[0]->GetHandle()) ::KillTimer(sh_->pages[0]->GetHandle(), kTextTimer);
  if (result == IDOK) {
    // the text typed just before OK counts
    TakeText(sh_, false);
    // Text and settings are taken before the base class closes the window, while the controls can
    // still be read. The pose comes from the context.
    Text3DStoreSettings(sh_->s, *sh_->c);
    sh_->storeLibraries = true;
  }
  base_prefs_sheet::CloseWindow(result);
  if (result == IDOK) gLastTab = static_cast<int>(selectedPage_);
}

}  // namespace

void SetText3DPartChooser(Text3DPartChooser chooser) { gPartChooser = chooser; }

// Runs the sheet from loading to cleaning up. The settings are stored when the dialog closes with
// OK; the library choices are written afterwards. The result is 1 for OK and 0 for anything else.
int32_t RunText3DSheet(Text3D* worker, HWND) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TAB_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&icc);
  // The dialog's template may name these two window classes, so they have to be registered before
  // the dialog is created.
  R3Dviewctl::RegisterWindowClass(GetModuleHandleA(nullptr));
  R3DAlignComboBox::RegisterWindowClass(GetModuleHandleA(nullptr));
  Sheet sheet;
  sheet.worker = worker;
  sheet.c = worker->context;
  sheet.s = Text3DLoadSettings();
  Text3DLibraryChoice libraries{};
  ReadText3DLibraries(&libraries);
  sheet.libraries = &libraries;
  // The textures come before the context is filled, because filling applies the materials, and
  // these point at the textures' pixels.
  LoadText3DTextures(worker, libraries);
  FillText3DContext(worker);
  int result = IDCANCEL;
  {
    // The inner block destroys the dialog, and with it the preview, before the background it draws
    // from is freed below.
    DlgText3D dialog(&sheet);
    result = dialog.Execute();
  }
  // The symbols go back to the text tools; the window opened for the sheet closes with it.
  if (gSymbolSheet == &sheet) {
    SetSymbolTarget(nullptr);
    gSymbolSheet = nullptr;
    CloseSymbolWindow();
  }
  // the preview window is gone: nothing may draw into it again
  sheet.c->backgroundPixels = nullptr;
  sheet.c->backgroundWidth = sheet.c->backgroundHeight = 0;
  FreeBlock(sheet.background);
  // The same context draws the final picture, and the guide sphere must not appear in it.
  sheet.c->showSphere = 0;
  if (sheet.storeLibraries) WriteText3DLibraries(libraries);
  return result == IDOK ? 1 : 0;
}
