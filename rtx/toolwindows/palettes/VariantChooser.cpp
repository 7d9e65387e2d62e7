/*
 * Lets the user switch between the two variants of a tool from a small pop-up at its button.
 * ChooseCurrentToolAgain decides by tool id whether anything opens; ShowToolVariantChooser then
 * looks up the ToolVariants record and runs the pop-up in its own message loop until a click. The
 * choice lives in a byte of DrawSettings: CurrentVariant reads it to mark the present item, and
 * ApplyVariant writes it and posts the command of the chosen tool.
 */
#include "rtx/toolwindows/palettes/VariantChooser.h"

#include "rtx/controls/Selector.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/toolwindows/WindowPlacement.h"
#include "rtx/toolwindows/palettes/CommandTool.h"
#include "rtx/toolwindows/palettes/SameColourSettings.h"
#include "rtx/toolwindows/palettes/ToolWin.h"
#include "rtx/tools/EdBase.h"

namespace {

constexpr int kSelectorId = 5758;

// The pop-up: a row of two picture buttons that keeps the mouse until a click.
class CommandSelectWin : public TWindow {
 public:
  CommandSelectWin(const ToolVariants& v, TWindow* parent) : TWindow(parent, nullptr), variants_(v) {
    pictures_[0] = (uint16_t)v.pictures[0];
    pictures_[1] = (uint16_t)v.pictures[1];
    layout_ = SelectorLayout{2, 1, 2, kSelectorPictures | kSelectorButtons, pictures_, 0, 0, CurrentVariant(v),
                             kPictureButtonWidth, kPictureButtonHeight};
    Attr.Style = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_DLGFRAME;
    Attr.W = 64;
    Attr.H = 2 * ::GetSystemMetrics(SM_CYBORDER) + 32;
    const uint32_t at = GetCommandButtonPoint(v.tools[0] == ToolEvents.toolId ? v.tools[0] : ToolEvents.toolId);
    Attr.X = (int16_t)(at & 0xFFFF);
    // The point comes packed, x in the low word and y in the high; the signed casts keep negative
    // coordinates, so 0x0040FFF6 gives x = -10, y = 64.
    Attr.Y = (int16_t)(at >> 16);
    RECT area{};
    if (!::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0))
      area = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    PlaceWindowInArea(Attr.X, Attr.Y, Attr.W, Attr.H, area, nullptr);
    selector_ = new Selector(this, kSelectorId, layout_, 1, 0);
  }
  const char* GetClassName() override { return "RtxVariantChooser"; }
  // The capture needs an existing window, so it is taken after the base setup; Run relies on it to
  // receive clicks made outside the pop-up.
  void SetupWindow() override {
    TWindow::SetupWindow();
    ::SetCapture(HWindow);
  }
  // Until a click: the item under it is applied, anywhere else nothing.
  void Run() {
    MSG msg;
    // Other messages are still dispatched, so painting goes on while the caller waits here.
    while (!done_ && HWindow && ::GetMessageA(&msg, nullptr, 0, 0)) {
      if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN ||
          msg.message == WM_NCRBUTTONDOWN || (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)) {
        int item = -1;
        if (msg.message == WM_LBUTTONDOWN && selector_->GetHandle()) {
          // With the mouse captured, a click left of or above the window has negative coordinates,
          // hence the signed words.
          POINT p{(short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam)};
          ::MapWindowPoints(msg.hwnd, selector_->GetHandle(), &p, 1);
          RECT c{};
          ::GetClientRect(selector_->GetHandle(), &c);
          // The rectangle test must come first: the division truncates towards zero, so a point
          // just left of the row would otherwise count as item 0.
          if (::PtInRect(&c, p)) item = p.x / kPictureButtonWidth;
          if (item > 1) item = -1;
        }
        done_ = true;
        ::ReleaseCapture();
        if (item >= 0) ApplyVariant(variants_, item);
        break;
      }
      if (msg.message == WM_CAPTURECHANGED && msg.hwnd == HWindow) break;
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    if (::GetCapture() == HWindow) ::ReleaseCapture();
  }

 private:
  ToolVariants variants_;
  uint16_t pictures_[2];
  SelectorLayout layout_;
  Selector* selector_;
  bool done_ = false;
};

}  // namespace

// Index 0 or 1 selects both picture and tool, and is the variant number too. For an unlisted tool
// *out stays untouched.
bool VariantsOfTool(int toolId, ToolVariants* out) {
  switch (toolId) {
    case 18: case 19: *out = ToolVariants{82, 0xFF, {18, 19}, {18, 19}}; return true;
    case 69: case 87: *out = ToolVariants{84, 0x01, {5002, 5003}, {69, 87}}; return true;
    case 78: *out = ToolVariants{33, 0xFF, {5048, 5047}, {78, 78}}; return true;
    default: return false;
  }
}

int CurrentVariant(const ToolVariants& v) { return (DrawSettings[v.offset] & v.mask) ? 1 : 0; }

void ApplyVariant(const ToolVariants& v, int item) {
  // A full mask gives the whole byte to the variant; otherwise only the masked bits change: with
  // mask 0x01, item 0 turns 0x05 into 0x04.
  if (v.mask == 0xFF) DrawSettings[v.offset] = (uint8_t)item;
  else DrawSettings[v.offset] = (uint8_t)(item ? DrawSettings[v.offset] | v.mask : DrawSettings[v.offset] & ~v.mask);
  // The tool is chosen anew, also when it stays the same.
  ToolEvents.toolId = 0;
  if (TheToolHost.postViewCommand) TheToolHost.postViewCommand(v.tools[item]);
}

void ShowToolVariantChooser(int toolId) {
  CloseDetailToolWindow();
  ToolVariants v{};
  if (!VariantsOfTool(toolId, &v)) return;
  TWindow* palette = ToolWindowAt(kCommandToolSlot);
  CommandSelectWin chooser(v, palette ? palette : ToolWindowOwner());
  if (!chooser.Create()) return;
  chooser.Run();
  chooser.Destroy();
}

bool ChooseCurrentToolAgain(int32_t toolId) {
  switch (toolId) {
    case 20:
      OpenSameColorPickupSettings();
      return true;
    case 69: case 78: case 87:
      ShowToolVariantChooser(toolId);
      return true;
    case 18: case 19:
      // This pair has a chooser only in menu mode 1; otherwise false tells the caller that nothing
      // was opened.
      if (MenuModeByte.Get() != 1) return false;
      ShowToolVariantChooser(toolId);
      return true;
    default:
      return false;
  }
}
