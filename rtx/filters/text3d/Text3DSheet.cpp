// The 3-D text settings sheet: a live OpenGL preview that the user turns with the mouse
// beside six pages of settings, writing every change into the worker's GlfContext so
// that the preview and the final picture draw the same; on OK the settings are stored.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/core/base/Memory.h"
#include "rtx/filters/text3d/Text3D.h"
#include "rtx/filters/text3d/Text3DAlignList.h"
#include "rtx/filters/text3d/Text3DIds.h"
#include "rtx/filters/text3d/Text3DPatterns.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/filters/dialogs/FilterColour.h"
#include "rtx/filters/dialogs/OneColorBtn.h"
#include "rtx/text/FontChooser.h"
#include "rtx/filters/text3d/Text3DSheet.h"
#include "rtx/toolwindows/palettes/SymbolWindow.h"

namespace {

constexpr UINT_PTR kTextTimer = 10;
constexpr const char* kViewClass = "R3DView";

struct Preset {
  const char* text;
  int16_t x, y, z, angle;
};
const Preset kDirections[5] = {
    {"正面", 0, 0, 100, 0}, {"上前", 30, -90, 30, 24}, {"上後", -30, 90, 30, 24}, {"下前", 30, -90, -30, 24}, {"下後", 30, 90, -30, 24}};

const char* const kShapeNames[kText3DShapeCount] = {"全面あり",   "縁面なし", "側面なし", "表面＋縁面",
                                                    "表面＋背面", "側面のみ", "表面のみ"};
const char* const kEdgeKindNames[3] = {"丸", "平", "くぼみ"};

// The controls of each page (shown only while its tab is selected).
const std::vector<int> kPageControls[6] = {
    {4300, IDC_T3D_TEXT, 4301, IDC_T3D_FONT, 4302, IDC_T3D_SHAPE, 4303, IDC_T3D_ALIGNMENT, IDC_T3D_SAME_FOR_ALL,
     IDC_T3D_COMMON_COLOUR, IDC_T3D_COMMON_SWATCH, IDC_T3D_COMMON_PATTERN, IDC_T3D_COMMON_PART, IDC_T3D_SYMBOLS},
    {IDC_T3D_FACE_ON, IDC_T3D_FACE_COLOUR, IDC_T3D_FACE_SWATCH, IDC_T3D_FACE_PATTERN, IDC_T3D_FACE_PART},
    {IDC_T3D_EDGE_ON, IDC_T3D_EDGE_COLOUR, IDC_T3D_EDGE_SWATCH, IDC_T3D_EDGE_PATTERN, IDC_T3D_EDGE_PART, 4310, IDC_T3D_EDGE_KIND, 4311, IDC_T3D_EDGE_WIDTH,
     IDC_T3D_EDGE_WIDTH_SPIN},
    {IDC_T3D_SIDE_ON, IDC_T3D_SIDE_COLOUR, IDC_T3D_SIDE_SWATCH, IDC_T3D_SIDE_PATTERN, IDC_T3D_SIDE_PART, 4320, IDC_T3D_DEPTH, IDC_T3D_DEPTH_SPIN},
    {IDC_T3D_BACK_ON, IDC_T3D_BACK_COLOUR, IDC_T3D_BACK_SWATCH, IDC_T3D_BACK_PATTERN, IDC_T3D_BACK_PART},
    {4330, IDC_T3D_SPACING, IDC_T3D_SPACING_SPIN, 4331, IDC_T3D_BEND, IDC_T3D_BEND_SPIN, 4332, IDC_T3D_ROTX,
     IDC_T3D_ROTX_SPIN, 4333, IDC_T3D_ROTY, IDC_T3D_ROTY_SPIN, 4334, IDC_T3D_ROTZ, IDC_T3D_ROTZ_SPIN}};
const char* const kPageNames[6] = {"文字", "表面", "縁面", "側面", "背面", "配置"};

// The tab shown when the sheet was last closed with OK, for the program run.
int gLastTab = 0;

void ColourToFloats(uint32_t colour, float out[4]) {
  out[0] = ((colour >> 16) & 0xFF) / 255.0f;
  out[1] = ((colour >> 8) & 0xFF) / 255.0f;
  out[2] = (colour & 0xFF) / 255.0f;
}

// The sheet's window as the parent of its class-library controls while they bind to their
// items. The dialog keeps its own procedure, and once the controls are bound the dialog is
// let go again, so that the choosers it opens see a plain window.
class SheetHost : public TWindow {
 public:
  explicit SheetHost(HWND dialog) : TWindow(static_cast<TWindow*>(nullptr)) {
    SetFlag(wfAlias);
    Bind(dialog, false);
    Attr.Style = GetStyle();
    SetFlag(wfFullyCreated);
  }
  void LetGo() { Unbind(); }
};

struct Sheet;

// The preview, control 4085: paints through the renderer and turns the pose with a
// left-button drag (Shift keeps one axis); shows the guide sphere while the pointer is over
// it, and after a press with Shift and Ctrl the pose in its corner until the sheet closes.
class R3Dviewctl {
 public:
  static constexpr UINT_PTR kHoverTimer = 55;
  static constexpr UINT kHoverPeriod = 600;
  static constexpr int32_t kIdleCursor = 22, kDragCursor = 16;

  static void Register();
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp);
  // The document's fill colour (0xRRGGBB) the pose is written over.
  void SetBackground(uint32_t colour) {
    const uint32_t sum = ((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF);
    background_ = (colour & 0xFFFFFF) | (sum > 128 ? 0x80000000u : 0);
  }
  bool PoseShown() const { return showPose_; }

 private:
  LRESULT Handle(Sheet* sh, HWND w, UINT m, WPARAM wp, LPARAM lp);
  void Paint(Sheet* sh, HWND w);
  // The mouse to the renderer (Shift keeps the axis it moved along most); true to redraw.
  bool SendMouse(Sheet* sh, UINT message, WPARAM keys, LPARAM lp);

  uint32_t background_ = 0;
  bool dragging_ = false;
  bool showPose_ = false;
  bool timerSet_ = false;
};

struct Sheet {
  Text3D* worker;
  GlfContext* c;
  HWND dialog = nullptr;
  HWND view = nullptr;
  bool ready = false;
  uint8_t* background = nullptr;
  Text3DWorkingSettings s;
  int16_t restorePose[4] = {0, 0, 100, 0};
  bool dragRestoreSaved = false;
  bool storeLibraries = false;
  Text3DLibraryChoice* libraries = nullptr;
  R3Dviewctl preview;
  std::unique_ptr<SheetHost> host;  // owns the alignment list's object
  R3DAlignComboBox* alignment = nullptr;
  // The colour swatches: common, face, edge, side, back.
  OneColorBtn* swatches[5] = {};
};

Sheet* SheetOf(HWND w) { return reinterpret_cast<Sheet*>(GetWindowLongPtrA(w, DWLP_USER)); }

void Redraw(Sheet* sh) {
  if (sh->view) InvalidateRect(sh->view, nullptr, FALSE);
}

void Rebuild(Sheet* sh, bool redraw) {
  Text3DRebuildFont(sh->worker);
  if (redraw) Redraw(sh);
}

LRESULT CALLBACK R3Dviewctl::Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  Sheet* sh = reinterpret_cast<Sheet*>(GetWindowLongPtrA(w, GWLP_USERDATA));
  if (!sh) return DefWindowProcA(w, m, wp, lp);
  return sh->preview.Handle(sh, w, m, wp, lp);
}

void R3Dviewctl::Paint(Sheet* sh, HWND w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  if (sh->ready) {
    sh->worker->entry.draw(sh->c);
    if (sh->c->bitmapMode) {
      BITMAPINFO bi{};
      bi.bmiHeader = {sizeof(BITMAPINFOHEADER), sh->c->viewWidth, sh->c->viewHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
      SetDIBitsToDevice(dc, 0, 0, sh->c->viewWidth, sh->c->viewHeight, 0, 0, 0, sh->c->viewHeight, sh->c->pictureBits,
                        &bi, DIB_RGB_COLORS);
    }
    if (showPose_) {
      const std::string pose = Text3DPoseText(*sh->c);
      HFONT font = CreateFontA(12, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, DEFAULT_PITCH, "ＭＳ ゴシック");
      HGDIOBJ old = SelectObject(dc, font);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, (background_ & 0x80000000u) ? RGB(0, 0, 0) : RGB(255, 255, 255));
      TextOutA(dc, 0, 0, pose.c_str(), static_cast<int>(pose.size()));
      SelectObject(dc, old);
      DeleteObject(font);
    }
  }
  EndPaint(w, &ps);
}

bool R3Dviewctl::SendMouse(Sheet* sh, UINT message, WPARAM keys, LPARAM lp) {
  int x = static_cast<short>(LOWORD(lp)), y = static_cast<short>(HIWORD(lp));
  int32_t code = static_cast<int32_t>(message);
  Text3DLockAxis(sh->c, keys, &x, &y, &code);
  sh->c->mouseMessage = static_cast<uint32_t>(code);
  sh->c->mouseX = x;
  sh->c->mouseY = y;
  return sh->worker->entry.event(sh->c) != 0;
}

LRESULT R3Dviewctl::Handle(Sheet* sh, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(sh, w);
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lp) != HTCLIENT) break;
      SetCursor(LoadCursorByCode(dragging_ ? kDragCursor : kIdleCursor));
      return TRUE;
    case WM_LBUTTONDOWN:
      if (!sh->ready) return 0;
      dragging_ = true;
      if ((wp & MK_SHIFT) && (wp & MK_CONTROL)) showPose_ = true;
      if (SendMouse(sh, m, wp, lp)) Redraw(sh);
      SetCapture(w);
      SetCursor(LoadCursorByCode(kDragCursor));
      // "戻す" goes back to the pose before this drag.
      sh->restorePose[0] = static_cast<int16_t>(sh->c->poseAxis[0] * 100);
      sh->restorePose[1] = static_cast<int16_t>(sh->c->poseAxis[1] * 100);
      sh->restorePose[2] = static_cast<int16_t>(sh->c->poseAxis[2] * 100);
      sh->restorePose[3] = static_cast<int16_t>(sh->c->poseAngle);
      if (showPose_) Redraw(sh);
      return 0;
    case WM_MOUSEMOVE:
      if (!sh->ready) return 0;
      if (dragging_ && SendMouse(sh, m, wp, lp)) Redraw(sh);
      // The guide sphere shows at once and goes on the first tick after the pointer left.
      if (!timerSet_) SetTimer(w, kHoverTimer, kHoverPeriod, nullptr);
      timerSet_ = true;
      if (!sh->c->showSphere) {
        sh->c->showSphere = 1;
        Redraw(sh);
      }
      return 0;
    case WM_TIMER:
      if (wp != kHoverTimer) break;
      if (sh->c->showSphere) {
        POINT at;
        GetCursorPos(&at);
        if (WindowFromPoint(at) != w) {
          sh->c->showSphere = 0;
          Redraw(sh);
        }
      }
      KillTimer(w, kHoverTimer);
      timerSet_ = false;
      return 0;
    case WM_LBUTTONUP:
      if (!dragging_) return 0;
      dragging_ = false;
      ReleaseCapture();
      SetCursor(LoadCursorByCode(kIdleCursor));
      if (SendMouse(sh, m, wp, lp)) Redraw(sh);
      SendMessageA(GetParent(w), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w), 0), reinterpret_cast<LPARAM>(w));
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      // The right and middle buttons turn nothing.
      return 0;
    case WM_DESTROY:
      if (timerSet_) KillTimer(w, kHoverTimer);
      timerSet_ = false;
      break;
    default:
      break;
  }
  return DefWindowProcA(w, m, wp, lp);
}

void R3Dviewctl::Register() {
  static bool done = false;
  if (done) return;
  WNDCLASSA wc{};
  wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorByCode(kIdleCursor);
  wc.lpszClassName = kViewClass;
  done = RegisterClassA(&wc) != 0;
}

void SetSpin(HWND d, int spin, int low, int high, int value) {
  SendDlgItemMessageA(d, spin, UDM_SETRANGE32, low, high);
  SendDlgItemMessageA(d, spin, UDM_SETPOS32, 0, value);
}

int EditValue(HWND d, int id, int low, int high, int fallback) {
  char text[32] = {};
  GetDlgItemTextA(d, id, text, sizeof text);
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text) return fallback;
  return v < low ? low : (v > high ? high : static_cast<int>(v));
}

void ShowPage(HWND d, int page) {
  for (int p = 0; p < 6; ++p)
    for (int id : kPageControls[p]) ShowWindow(GetDlgItem(d, id), p == page ? SW_SHOW : SW_HIDE);
}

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
        const uint8_t* from = t.pixels + size_t(t.height - 1 - i) * t.rowBytes;
        uint8_t* to = sh->background + size_t(i) * t.rowBytes;
        for (uint32_t x = 0; x < t.width; ++x) to[3 * x] = from[3 * x + 2], to[3 * x + 1] = from[3 * x + 1], to[3 * x + 2] = from[3 * x];
      }
      c->backgroundPixels = sh->background;
      c->backgroundWidth = static_cast<int32_t>(t.width);
      c->backgroundHeight = static_cast<int32_t>(t.height);
    }
  }
  Redraw(sh);
}

void OnReplace(Sheet* sh) {
  const bool replace = IsDlgButtonChecked(sh->dialog, IDC_T3D_REPLACE) == BST_CHECKED;
  EnableWindow(GetDlgItem(sh->dialog, IDC_T3D_SHOW_BACKGROUND), !replace);
  const bool show = !replace && sh->s.showBackground;
  CheckDlgButton(sh->dialog, IDC_T3D_SHOW_BACKGROUND, show ? BST_CHECKED : BST_UNCHECKED);
  ShowBackgroundPicture(sh, show);
}

constexpr int kSwatchIds[5] = {IDC_T3D_COMMON_SWATCH, IDC_T3D_FACE_SWATCH, IDC_T3D_EDGE_SWATCH, IDC_T3D_SIDE_SWATCH,
                               IDC_T3D_BACK_SWATCH};

// Each swatch shows its part's colour.
void ShowSwatches(Sheet* sh) {
  const uint32_t colours[5] = {sh->s.commonColor, sh->s.faceColor, sh->s.edgeColor, sh->s.sideColor, sh->s.backColor};
  for (int i = 0; i < 5; ++i) {
    if (!sh->swatches[i]) continue;
    sh->swatches[i]->Color = colours[i] & 0xFFFFFF;
    if (HWND b = sh->swatches[i]->GetHandle()) InvalidateRect(b, nullptr, FALSE);
  }
}

void ShowParts(Sheet* sh) {
  HWND d = sh->dialog;
  ShowSwatches(sh);
  const int edgeKind = sh->s.edgeKind > 10 ? sh->s.edgeKind - 10 : sh->s.edgeKind;
  CheckDlgButton(d, IDC_T3D_FACE_ON, sh->s.showFace ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, IDC_T3D_EDGE_ON, sh->s.edgeKind <= 10 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, IDC_T3D_SIDE_ON, sh->s.showSide ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, IDC_T3D_BACK_ON, sh->s.showBack ? BST_CHECKED : BST_UNCHECKED);
  SendDlgItemMessageA(d, IDC_T3D_EDGE_KIND, CB_SETCURSEL, edgeKind >= 1 && edgeKind <= 3 ? edgeKind - 1 : 1, 0);
  const uint32_t* materials[4] = {&sh->s.faceMaterial, &sh->s.edgeMaterial, &sh->s.sideMaterial, &sh->s.backMaterial};
  const int boxes[4] = {IDC_T3D_FACE_COLOUR, IDC_T3D_EDGE_COLOUR, IDC_T3D_SIDE_COLOUR, IDC_T3D_BACK_COLOUR};
  const int patterns[4] = {IDC_T3D_FACE_PATTERN, IDC_T3D_EDGE_PATTERN, IDC_T3D_SIDE_PATTERN, IDC_T3D_BACK_PATTERN};
  const int swatches[4] = {IDC_T3D_FACE_SWATCH, IDC_T3D_EDGE_SWATCH, IDC_T3D_SIDE_SWATCH, IDC_T3D_BACK_SWATCH};
  const int parts[4] = {IDC_T3D_FACE_PART, IDC_T3D_EDGE_PART, IDC_T3D_SIDE_PART, IDC_T3D_BACK_PART};
  const bool common = sh->s.sameForAllFaces != 0;
  const bool on[4] = {sh->s.showFace != 0, sh->s.edgeKind <= 10, sh->s.showSide != 0, sh->s.showBack != 0};
  for (int i = 0; i < 4; ++i) {
    CheckDlgButton(d, boxes[i], (*materials[i] & 1) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(d, patterns[i], (*materials[i] & 2) ? BST_CHECKED : BST_UNCHECKED);
    // A face's own colour and pattern count only while its part shows and the common
    // material is not used; a pattern box means something only once its face has a part.
    const bool own = on[i] && !common;
    EnableWindow(GetDlgItem(d, boxes[i]), own);
    EnableWindow(GetDlgItem(d, swatches[i]), own);
    EnableWindow(GetDlgItem(d, parts[i]), own);
    EnableWindow(GetDlgItem(d, patterns[i]), own && sh->worker->textures[i + 1].pixels != nullptr);
  }
  CheckDlgButton(d, IDC_T3D_SAME_FOR_ALL, common ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, IDC_T3D_COMMON_COLOUR, (sh->s.commonMaterial & 1) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, IDC_T3D_COMMON_PATTERN, (sh->s.commonMaterial & 2) ? BST_CHECKED : BST_UNCHECKED);
  for (int id : {IDC_T3D_COMMON_COLOUR, IDC_T3D_COMMON_SWATCH, IDC_T3D_COMMON_PART}) EnableWindow(GetDlgItem(d, id), common);
  EnableWindow(GetDlgItem(d, IDC_T3D_COMMON_PATTERN), common && sh->worker->textures[kTexCommon].pixels != nullptr);
}

// The face page of a parts button or pattern box: its texture slot and material word.
struct FaceOf {
  int texture;
  uint32_t* material;
};
FaceOf FaceOfControl(Sheet* sh, int id) {
  switch (id) {
    case IDC_T3D_FACE_PART: case IDC_T3D_FACE_PATTERN: return {kTexFace, &sh->s.faceMaterial};
    case IDC_T3D_EDGE_PART: case IDC_T3D_EDGE_PATTERN: return {kTexEdge, &sh->s.edgeMaterial};
    case IDC_T3D_SIDE_PART: case IDC_T3D_SIDE_PATTERN: return {kTexSide, &sh->s.sideMaterial};
    case IDC_T3D_COMMON_PART: case IDC_T3D_COMMON_PATTERN: return {kTexCommon, &sh->s.commonMaterial};
    default: return {kTexBack, &sh->s.backMaterial};
  }
}

Text3DPartChooser gPartChooser = nullptr;

// The parts chooser in its pattern mode, starting at the face's library and record.
bool ChoosePatternPart(HWND owner, char* library, int32_t* record) {
  if (gPartChooser) return gPartChooser(owner, library, record);
  Colorpctldef part{};
  int32_t index = *record;
  if (!SelectLibraryPart(owner, &part, kPartsChoose | kPartsKindPattern, nullptr, &index, library, 1)) return false;
  FreeBlock(part.pixels);
  FreeBlock(part.mask);
  *record = index;
  return true;
}

void ChoosePart(Sheet* sh, int id) {
  const FaceOf face = FaceOfControl(sh, id);
  char library[256];
  std::memcpy(library, sh->libraries->name[face.texture], sizeof library);
  int32_t record = sh->libraries->record[face.texture];
  EnableWindow(sh->dialog, FALSE);
  const bool chosen = ChoosePatternPart(sh->dialog, library, &record);
  EnableWindow(sh->dialog, TRUE);
  if (!chosen) return;
  std::memcpy(sh->libraries->name[face.texture], library, sizeof library);
  sh->libraries->record[face.texture] = record;
  LoadText3DTextures(sh->worker, *sh->libraries);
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
  std::memset(sh->s.fontFace, 0, sizeof sh->s.fontFace);
  std::strncpy(sh->s.fontFace, face, sizeof sh->s.fontFace - 1);
  sh->s.charSetKind = 2;
  sh->c->charSet = 2;
  SetDlgItemTextA(sh->dialog, IDC_T3D_FONT, sh->s.fontFace);
  Text3DSetFontFace(sh->worker, sh->s.fontFace);
  Rebuild(sh, redraw);
}

void TypeSymbol(const char* text, const char* face) {
  Sheet* sh = gSymbolSheet;
  if (!sh || !sh->dialog) return;
  SendDlgItemMessageA(sh->dialog, IDC_T3D_TEXT, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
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

void ShowLayout(Sheet* sh) {
  HWND d = sh->dialog;
  sh->ready = false;
  SetSpin(d, IDC_T3D_SPACING_SPIN, 0, 500, sh->s.spacing);
  SetSpin(d, IDC_T3D_BEND_SPIN, -360, 360, sh->s.bend);
  SetSpin(d, IDC_T3D_ROTX_SPIN, -180, 180, sh->s.rotX);
  SetSpin(d, IDC_T3D_ROTY_SPIN, -180, 180, sh->s.rotY);
  SetSpin(d, IDC_T3D_ROTZ_SPIN, -180, 180, sh->s.rotZ);
  sh->ready = true;
}

// A swatch's colour from the program's colour chooser "文字の色", opened beside the swatch.
constexpr int kColourHelpId = 7092;
void PickColour(Sheet* sh, int swatch, uint32_t* colour, uint32_t* material) {
  const int64_t chosen =
      ChooseFilterColour(sh->dialog, *colour & 0xFFFFFF, "文字の色", kColourHelpId, GetDlgItem(sh->dialog, swatch));
  if (chosen < 0) return;
  *colour = static_cast<uint32_t>(chosen) & 0xFFFFFF;
  *material |= 1;
  Text3DApplyMaterials(sh->worker, sh->s);
  ShowParts(sh);
  Redraw(sh);
}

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

void Setup(Sheet* sh) {
  HWND d = sh->dialog;
  sh->view = GetDlgItem(d, IDC_T3D_PREVIEW);
  SetWindowLongPtrA(sh->view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(sh));
  FitPreview(sh);
  RECT client;
  GetClientRect(sh->view, &client);
  HWND tabs = GetDlgItem(d, IDC_T3D_TABS);
  for (int i = 0; i < 6; ++i) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(kPageNames[i]);
    SendMessageA(tabs, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
  }
  // the page controls lie above the tab control
  SetWindowPos(tabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageA(tabs, TCM_SETCURSEL, gLastTab, 0);
  ShowPage(d, gLastTab);

  SetSpin(d, IDC_T3D_SIZE_SPIN, 1, 100, sh->s.size);
  SetSpin(d, IDC_T3D_BRIGHTNESS_SPIN, 1, 100, sh->s.brightness);
  SetSpin(d, IDC_T3D_EDGE_WIDTH_SPIN, 0, 100, sh->s.edgeWidth);
  SetSpin(d, IDC_T3D_DEPTH_SPIN, 1, 100, sh->s.depth);
  for (const Preset& p : kDirections) SendDlgItemMessageA(d, IDC_T3D_DIRECTION, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.text));
  SendDlgItemMessageA(d, IDC_T3D_DIRECTION, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("戻す"));
  SendDlgItemMessageA(d, IDC_T3D_DIRECTION, CB_SETCURSEL, sh->s.direction, 0);
  for (const char* n : kShapeNames) SendDlgItemMessageA(d, IDC_T3D_SHAPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n));
  SendDlgItemMessageA(d, IDC_T3D_SHAPE, CB_SETCURSEL, sh->s.shape, 0);
  sh->host.reset(new SheetHost(d));
  sh->alignment = new R3DAlignComboBox(sh->host.get(), IDC_T3D_ALIGNMENT, 10);
  sh->alignment->Create();
  for (int i = 0; i < 5; ++i) {
    sh->swatches[i] = new OneColorBtn(sh->host.get(), kSwatchIds[i]);
    sh->swatches[i]->Create();
  }
  sh->host->LetGo();
  sh->alignment->FillAlignments();
  sh->alignment->SetSelIndex(sh->s.alignment);
  for (const char* n : kEdgeKindNames) SendDlgItemMessageA(d, IDC_T3D_EDGE_KIND, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n));
  SetDlgItemTextA(d, IDC_T3D_FONT, sh->s.fontFace);
  SendDlgItemMessageA(d, IDC_T3D_TEXT, EM_LIMITTEXT, 28, 0);
  SetDlgItemTextA(d, IDC_T3D_TEXT, Text3DText());
  ShowParts(sh);
  ShowLayout(sh);
  CheckDlgButton(d, IDC_T3D_REPLACE, sh->s.replace ? BST_CHECKED : BST_UNCHECKED);

  sh->restorePose[0] = sh->s.poseX, sh->restorePose[1] = sh->s.poseY, sh->restorePose[2] = sh->s.poseZ,
  sh->restorePose[3] = sh->s.poseAngle;
  sh->preview.SetBackground(sh->worker->fill);
  GlfContext* c = sh->c;
  c->window = sh->view;
  c->viewWidth = client.right;
  c->viewHeight = client.bottom;
  if (sh->worker->entry.init(c)) {
    if (c->bitmapMode) sh->worker->entry.updatePose(c);
    sh->ready = true;
    c->fontChanging = 1;
    Rebuild(sh, false);
    c->fontChanging = 0;
  }
  OnReplace(sh);
  Redraw(sh);
}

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
  sh->worker->entry.updatePose(sh->c);
  Redraw(sh);
}

void OnCommand(Sheet* sh, int id, int code) {
  HWND d = sh->dialog;
  GlfContext* c = sh->c;
  if (!sh->ready) return;
  switch (id) {
    case IDC_T3D_SIZE:
      if (code == EN_CHANGE) {
        sh->s.size = static_cast<int16_t>(EditValue(d, id, 1, 100, sh->s.size));
        c->scale = sh->s.size * 0.05f;
        Redraw(sh);
      }
      break;
    case IDC_T3D_BRIGHTNESS:
      if (code == EN_CHANGE) {
        sh->s.brightness = static_cast<int16_t>(EditValue(d, id, 1, 100, sh->s.brightness));
        c->ambient[0] = c->ambient[1] = c->ambient[2] = sh->s.brightness * 0.01f;
        Redraw(sh);
      }
      break;
    case IDC_T3D_DIRECTION:
      if (code == CBN_SELCHANGE) {
        const LRESULT item = SendDlgItemMessageA(d, id, CB_GETCURSEL, 0, 0);
        if (item >= 0) SetDirection(sh, static_cast<int>(item));
      }
      break;
    case IDC_T3D_REPLACE:
      sh->s.replace = IsDlgButtonChecked(d, id) == BST_CHECKED;
      OnReplace(sh);
      break;
    case IDC_T3D_SHOW_BACKGROUND:
      sh->s.showBackground = IsDlgButtonChecked(d, id) == BST_CHECKED;
      ShowBackgroundPicture(sh, sh->s.showBackground);
      break;
    case IDC_T3D_TEXT:
      if (code == EN_CHANGE) SetTimer(d, kTextTimer, 900, nullptr);
      break;
    case IDC_T3D_FONT: {
      // The face button opens "ﾌｫﾝﾄ選択" beside itself; the button shows the face.
      char face[33] = {};
      std::strncpy(face, sh->s.fontFace, sizeof face - 1);
      SetFontChooserPlainNames((TextOptions.Get() & kTextOptListsInOneFace) != 0);
      const int32_t chosen = ChooseFontFor3DText(d, face, GetDlgItem(d, id));
      TextOptions.Set(uint8_t(FontChooserPlainNames() ? TextOptions.Get() | kTextOptListsInOneFace
                                                      : TextOptions.Get() & ~kTextOptListsInOneFace));
      if (chosen && face[0] && std::strcmp(face, sh->s.fontFace) != 0) {
        std::memset(sh->s.fontFace, 0, sizeof sh->s.fontFace);
        std::strncpy(sh->s.fontFace, face, sizeof sh->s.fontFace - 1);
        SetDlgItemTextA(d, id, sh->s.fontFace);
        Text3DSetFontFace(sh->worker, sh->s.fontFace);
        Rebuild(sh, true);
      }
      break;
    }
    case IDC_T3D_SHAPE:
      if (code == CBN_SELCHANGE) {
        const int item = static_cast<int>(SendDlgItemMessageA(d, id, CB_GETCURSEL, 0, 0));
        if (Text3DSetShape(sh->worker, &sh->s, item)) {
          SetSpin(d, IDC_T3D_EDGE_WIDTH_SPIN, 0, 100, sh->s.edgeWidth);
          Rebuild(sh, true);
        }
        ShowParts(sh);
        Redraw(sh);
      }
      break;
    case IDC_T3D_ALIGNMENT:
      if (code == CBN_SELCHANGE) {
        Text3DSetAlignment(sh->worker, &sh->s, sh->alignment->GetSelIndex());
        ShowLayout(sh);
        Redraw(sh);
      }
      break;
    case IDC_T3D_FACE_ON:
    case IDC_T3D_EDGE_ON:
    case IDC_T3D_SIDE_ON:
    case IDC_T3D_BACK_ON: {
      const bool face = IsDlgButtonChecked(d, IDC_T3D_FACE_ON) == BST_CHECKED;
      const bool edge = IsDlgButtonChecked(d, IDC_T3D_EDGE_ON) == BST_CHECKED;
      const bool side = IsDlgButtonChecked(d, IDC_T3D_SIDE_ON) == BST_CHECKED;
      const bool back = IsDlgButtonChecked(d, IDC_T3D_BACK_ON) == BST_CHECKED;
      if (Text3DSetFaces(sh->worker, &sh->s, face, edge, side, back)) Rebuild(sh, false);
      Redraw(sh);
      break;
    }
    case IDC_T3D_EDGE_KIND:
      if (code == CBN_SELCHANGE) {
        const int kind = static_cast<int>(SendDlgItemMessageA(d, id, CB_GETCURSEL, 0, 0)) + 1;
        const bool on = sh->s.edgeKind <= 10;
        sh->s.edgeKind = static_cast<int16_t>(on ? kind : kind + 10);
        if (on) {
          c->edgeKind = kind;
          Rebuild(sh, true);
        }
      }
      break;
    case IDC_T3D_EDGE_WIDTH:
      if (code == EN_CHANGE) {
        sh->s.edgeWidth = static_cast<int16_t>(EditValue(d, id, 0, 100, sh->s.edgeWidth));
        c->edgeWidth = sh->s.edgeWidth * 0.0025f;
        Rebuild(sh, true);
      }
      break;
    case IDC_T3D_DEPTH:
      if (code == EN_CHANGE) {
        sh->s.depth = static_cast<int16_t>(EditValue(d, id, 1, 100, sh->s.depth));
        c->depth = sh->s.depth * 0.025f;
        Rebuild(sh, true);
      }
      break;
    case IDC_T3D_FACE_COLOUR:
    case IDC_T3D_EDGE_COLOUR:
    case IDC_T3D_SIDE_COLOUR:
    case IDC_T3D_BACK_COLOUR: {
      uint32_t* material = id == IDC_T3D_FACE_COLOUR   ? &sh->s.faceMaterial
                           : id == IDC_T3D_EDGE_COLOUR ? &sh->s.edgeMaterial
                           : id == IDC_T3D_SIDE_COLOUR ? &sh->s.sideMaterial
                                                       : &sh->s.backMaterial;
      *material = (*material & ~1u) | (IsDlgButtonChecked(d, id) == BST_CHECKED ? 1u : 0u);
      Text3DApplyMaterials(sh->worker, sh->s);
      Redraw(sh);
      break;
    }
    case IDC_T3D_FACE_PART:
    case IDC_T3D_EDGE_PART:
    case IDC_T3D_SIDE_PART:
    case IDC_T3D_BACK_PART:
    case IDC_T3D_COMMON_PART:
      ChoosePart(sh, id);
      break;
    case IDC_T3D_SAME_FOR_ALL:
      sh->s.sameForAllFaces = IsDlgButtonChecked(d, id) == BST_CHECKED ? 1 : 0;
      Text3DApplyMaterials(sh->worker, sh->s);
      ShowParts(sh);
      Redraw(sh);
      break;
    case IDC_T3D_COMMON_COLOUR:
      sh->s.commonMaterial = (sh->s.commonMaterial & ~1u) | (IsDlgButtonChecked(d, id) == BST_CHECKED ? 1u : 0u);
      Text3DApplyMaterials(sh->worker, sh->s);
      Redraw(sh);
      break;
    case IDC_T3D_COMMON_SWATCH:
      PickColour(sh, id, &sh->s.commonColor, &sh->s.commonMaterial);
      break;
    case IDC_T3D_SYMBOLS:
      OpenSheetSymbols(sh);
      break;
    case IDC_T3D_COMMON_PATTERN:
    case IDC_T3D_FACE_PATTERN:
    case IDC_T3D_EDGE_PATTERN:
    case IDC_T3D_SIDE_PATTERN:
    case IDC_T3D_BACK_PATTERN: {
      uint32_t* material = FaceOfControl(sh, id).material;
      *material = (*material & ~2u) | (IsDlgButtonChecked(d, id) == BST_CHECKED ? 2u : 0u);
      Text3DApplyMaterials(sh->worker, sh->s);
      Redraw(sh);
      break;
    }
    case IDC_T3D_FACE_SWATCH:
      PickColour(sh, id, &sh->s.faceColor, &sh->s.faceMaterial);
      break;
    case IDC_T3D_EDGE_SWATCH:
      PickColour(sh, id, &sh->s.edgeColor, &sh->s.edgeMaterial);
      break;
    case IDC_T3D_SIDE_SWATCH:
      PickColour(sh, id, &sh->s.sideColor, &sh->s.sideMaterial);
      break;
    case IDC_T3D_BACK_SWATCH:
      PickColour(sh, id, &sh->s.backColor, &sh->s.backMaterial);
      break;
    case IDC_T3D_SPACING:
    case IDC_T3D_BEND:
    case IDC_T3D_ROTX:
    case IDC_T3D_ROTY:
    case IDC_T3D_ROTZ:
      if (code == EN_CHANGE) {
        sh->s.spacing = static_cast<int16_t>(EditValue(d, IDC_T3D_SPACING, 0, 500, sh->s.spacing));
        sh->s.bend = static_cast<int16_t>(EditValue(d, IDC_T3D_BEND, -360, 360, sh->s.bend));
        sh->s.rotX = static_cast<int16_t>(EditValue(d, IDC_T3D_ROTX, -180, 180, sh->s.rotX));
        sh->s.rotY = static_cast<int16_t>(EditValue(d, IDC_T3D_ROTY, -180, 180, sh->s.rotY));
        sh->s.rotZ = static_cast<int16_t>(EditValue(d, IDC_T3D_ROTZ, -180, 180, sh->s.rotZ));
        c->spacing = sh->s.spacing, c->bendAngle = sh->s.bend;
        c->charRotX = sh->s.rotX, c->charRotY = sh->s.rotY, c->charRotZ = sh->s.rotZ;
        Redraw(sh);
      }
      break;
    default:
      break;
  }
}

INT_PTR CALLBACK SheetProc(HWND d, UINT m, WPARAM wp, LPARAM lp) {
  Sheet* sh = SheetOf(d);
  switch (m) {
    case WM_INITDIALOG:
      sh = reinterpret_cast<Sheet*>(lp);
      sh->dialog = d;
      SetWindowLongPtrA(d, DWLP_USER, lp);
      Setup(sh);
      gSymbolSheet = sh;
      SetSymbolTarget(&kSheetSymbols);
      return TRUE;
    case WM_TIMER:
      if (wp == kTextTimer && sh) {
        char text[64] = {};
        GetDlgItemTextA(d, IDC_T3D_TEXT, text, sizeof text);
        if (text[0] && std::strncmp(text, Text3DText(), 28) != 0) {
          SetText3DText(text);
          Rebuild(sh, true);
        }
      }
      return TRUE;
    case WM_DRAWITEM: {
      // owner-drawn class-library controls draw themselves
      DRAWITEMSTRUCT* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      auto* control = dynamic_cast<TControl*>(TWindow::GetWindowPtr(dis->hwndItem));
      if (!control) return FALSE;
      control->DrawItem(*dis);
      SetWindowLongPtrA(d, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_NCDESTROY:
      // the controls' windows are gone; their objects go with the sheet's window
      if (sh) {
        sh->alignment = nullptr;
        for (OneColorBtn*& swatch : sh->swatches) swatch = nullptr;
        sh->host.reset();
      }
      return FALSE;
    case WM_NOTIFY: {
      const NMHDR* n = reinterpret_cast<const NMHDR*>(lp);
      if (sh && n->idFrom == IDC_T3D_TABS && n->code == TCN_SELCHANGE)
        ShowPage(d, static_cast<int>(SendMessageA(n->hwndFrom, TCM_GETCURSEL, 0, 0)));
      return TRUE;
    }
    case WM_COMMAND:
      if (!sh) return FALSE;
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        KillTimer(d, kTextTimer);
        if (LOWORD(wp) == IDOK) {
          // the text typed just before OK counts
          char text[64] = {};
          GetDlgItemTextA(d, IDC_T3D_TEXT, text, sizeof text);
          if (text[0] && std::strncmp(text, Text3DText(), 28) != 0) {
            SetText3DText(text);
            Text3DRebuildFont(sh->worker);
          }
          gLastTab = static_cast<int>(SendDlgItemMessageA(d, IDC_T3D_TABS, TCM_GETCURSEL, 0, 0));
          Text3DStoreSettings(sh->s, *sh->c);
          sh->storeLibraries = true;
        }
        EndDialog(d, LOWORD(wp) == IDOK ? 1 : 0);
        return TRUE;
      }
      OnCommand(sh, LOWORD(wp), HIWORD(wp));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void SetText3DPartChooser(Text3DPartChooser chooser) { gPartChooser = chooser; }

int32_t RunText3DSheet(Text3D* worker, HWND parent) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TAB_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&icc);
  R3Dviewctl::Register();
  R3DAlignComboBox::RegisterWindowClass(GetModuleHandleA(nullptr));
  Sheet sheet;
  sheet.worker = worker;
  sheet.c = worker->context;
  sheet.s = Text3DLoadSettings();
  Text3DLibraryChoice libraries{};
  ReadText3DLibraries(&libraries);
  sheet.libraries = &libraries;
  LoadText3DTextures(worker, libraries);
  FillText3DContext(worker);
  const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TEXT3D), parent, SheetProc,
                                         reinterpret_cast<LPARAM>(&sheet));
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
  sheet.c->showSphere = 0;
  if (sheet.storeLibraries) WriteText3DLibraries(libraries);
  return result == 1 ? 1 : 0;
}
