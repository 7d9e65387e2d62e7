/*
 * Formats facts about a photo into short texts and shows them in a five-pane status bar. Refresh
 * asks the functions in the shared gSource for the layout kind and the photo, stores the texts in
 * the control and then calls Layout, which measures those stored texts to place the pane edges.
 * The control is thus the only store of the texts, and painting reads them back from it. EvPaint
 * draws the panes itself when the current look has a design and otherwise leaves the work to the
 * control. Its width arithmetic repeats that of Layout, so the two must be changed together.
 */
#include "phx/controls/PhxInfoBar.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "phx/controls/BarDrawing.h"
#include "platform/Scoped.h"
#include "platform/Sjis.h"

namespace {

// One source for every bar in the process. Each of its functions may be unset, so Refresh tests
// them before calling.
InfoBarSource gSource;

// The attribute lets the compiler check the arguments against the format at each call.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Results longer than 1023 bytes are cut.
std::string Format(const char* format, ...) {
  char buf[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

constexpr uint32_t kPartFlag = 0x1;
constexpr uint32_t kRotationFlags = 0x18;

}  // namespace

void SetInfoBarSource(const InfoBarSource& source) { gSource = source; }

// `colors` counts only for type 2; the other types ignore it, and an unknown type gives an empty
// text.
std::string ColourKindText(int32_t colorType, int32_t colors) {
  switch (colorType) {
    case 0: return "ﾓﾉｸﾛ";
    case 1: return "ｸﾞﾚｰ";
    case 2: return Format("%d色", colors);
    case 3: return "ﾌﾙｶﾗｰ";
    default: return "";
  }
}

const char* RotationMark(uint32_t flags) { return (flags & kRotationFlags) ? "※ " : ""; }

// The separator itself is dropped: C:\a\b.jpg gives C:\a, and C:\b.jpg gives C: alone. A path
// without a separator, or one with the part flag, is shown whole.
std::string InfoFolderText(const InfoBarPhoto& photo) {
  if (photo.path.empty()) return "";
  std::string shown = photo.path;
  if (!(photo.flags & kPartFlag)) {
    // The folder: up to the last backslash that is not the second byte of a character.
    if (const char* last = sjis::LastSeparator(shown.c_str())) shown.resize(last - shown.c_str());
  }
  return "ﾊﾟｽ：" + shown + " ";
}

std::string InfoPictureText(const InfoBarPhoto& photo) {
  return Format(" %s   %s%d x %d ﾄﾞｯﾄ   %d x %d dpi ", ColourKindText(photo.colorType, photo.colors).c_str(),
                RotationMark(photo.flags), photo.width, photo.height, photo.xResolution, photo.yResolution);
}

std::string InfoFileText(const InfoBarPhoto& photo) {
  if (photo.flags & kPartFlag) return "";
  // Rounded down but never below 1: 0 and 1023 bytes both show 1 KB, and so do 2047.
  const unsigned kb = std::max(1u, photo.fileSize / 1024u);
  // Packed date and time, read as they are (no change of time zone).
  const int year = 1980 + (photo.date >> 9), month = (photo.date >> 5) & 0x0F, day = photo.date & 0x1F;
  // The fields are bit ranges: date 0x2867 is 20, 3 and 7, shown as 2000/03/07, and time 0x68A0 is
  // 13 and 5, shown as 13:05. The low five bits of the time, the seconds, are not shown.
  const int hour = photo.time >> 11, minute = (photo.time >> 5) & 0x3F;
  return Format(" %u KB   %04d/%02d/%02d %2d:%02d ", kb, year, month, day, hour, minute);
}

std::string InfoTypeText(const InfoBarPhoto& photo) {
  static const struct {
    uint32_t flag;
    const char* text;
  } kKinds[] = {{0x1000000, "ﾋﾞｯﾄﾏｯﾌﾟ画像"},
                {0x2000000, "ﾍﾞｸﾄﾙ図形"},
                {0x4000000, "ﾋﾞﾃﾞｵ ｸﾘｯﾌﾟ"},
                {0x8000000, "ｻｳﾝﾄﾞ ﾃﾞｰﾀ"},
                {0x10000000, "ｱﾆﾒｰｼｮﾝ"}};
  if (!(photo.flags & kPartFlag)) {
    // The first matching flag in table order wins. With no match, or for a part, the type name
    // stands alone.
    for (const auto& k : kKinds)
      if (photo.flags & k.flag) return " " + photo.typeName + "（" + k.text + "） ";
  }
  return " " + photo.typeName + " ";
}

std::string InfoShootingText(const InfoBarPhoto& photo) {
  std::string text = photo.exif;
  for (char& c : text)
    if ((unsigned char)c < 32) c = ' ';
  return text;
}

std::string StatusPhotoText(const InfoBarPhoto& photo) {
  return Format(" %s   %s%d x %d ﾄﾞｯﾄ ", ColourKindText(photo.colorType, photo.colors).c_str(), RotationMark(photo.flags),
                photo.width, photo.height);
}

std::string StatusMediumText(int32_t driveType) {
  // Stays for every drive type without a case of its own. -1 is taken as a network drive, like
  // DRIVE_REMOTE.
  const char* word = "不明";
  switch (driveType) {
    case DRIVE_FIXED: word = "ﾊｰﾄﾞﾃﾞｨｽｸ"; break;
    case DRIVE_CDROM: word = "CD-ROM"; break;
    case DRIVE_REMOVABLE: word = "ﾘﾑｰﾊﾞﾌﾞﾙ ﾒﾃﾞｨｱ"; break;
    case DRIVE_REMOTE:
    case -1: word = "ﾈｯﾄﾜｰｸ"; break;
    case DRIVE_RAMDISK: word = "RAMﾃﾞｨｽｸ"; break;
    default: break;
  }
  return Format(" ﾒﾃﾞｨｱ：%s ", word);
}

std::string StatusCountText(int count) { return Format(" %d 個 ", count); }

// ---- the bar ------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(PhxInfoBar, TControl)
  EV_WM_SIZE,
  EV_WM_PAINT,
  EV_WM_ERASEBKGND,
END_RESPONSE_TABLE;

PhxInfoBar::PhxInfoBar(TWindow* parent, int id) : TWindow(parent, nullptr) {
  InitControl(id, 0, 0, 0, 0);
  Attr.Style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CCS_NOMOVEY;
}

void PhxInfoBar::SetupWindow() {
  TControl::SetupWindow();
  // The control keeps texts only for parts it has: make the five before the first texts.
  const int none[kPanes] = {-1, 0, 0, 0, 0};
  ::SendMessageA(GetHandle(), SB_SETPARTS, kPanes, (LPARAM)none);
  // Pane 0 stays empty and without borders: it takes whatever width the other panes leave on the
  // left.
  SetPane(0, "", false);
  Refresh();
}

// The control takes the pane index and the drawing style in one value, so the no-border flag is
// combined with the index. Does nothing before the window exists.
void PhxInfoBar::SetPane(int index, const std::string& text, bool borders) {
  if (!GetHandle()) return;
  ::SendMessageA(GetHandle(), SB_SETTEXTA, index | (borders ? 0 : SBT_NOBORDERS), (LPARAM)text.c_str());
}

std::string PhxInfoBar::PaneText(int index) const {
  if (!GetHandle()) return "";
  const LRESULT r = ::SendMessageA(GetHandle(), SB_GETTEXTLENGTHA, index, 0);
  // The low word of the reply is the text length without its terminator, hence the extra byte.
  std::vector<char> buf(LOWORD(r) + 1, 0);
  ::SendMessageA(GetHandle(), SB_GETTEXTA, index, (LPARAM)buf.data());
  return buf.data();
}

bool PhxInfoBar::PaneBorderless(int index) const {
  const LRESULT r = ::SendMessageA(GetHandle(), SB_GETTEXTLENGTHA, index, 0);
  return (HIWORD(r) & SBT_NOBORDERS) != 0;
}

// Kind 0 fills folder, picture, file and type; any other kind fills only shooting data and type.
// The viewer's photo comes first and the focused one is the fallback, but in kind 0 the folder is
// shown for the viewer's photo alone. Every pane is set on every path, so no text from an earlier
// photo remains.
void PhxInfoBar::Refresh() {
  if (!GetHandle()) return;
  const int kind = gSource.layoutKind ? gSource.layoutKind() : 0;
  InfoBarPhoto photo;
  bool have = gSource.viewerPhoto && gSource.viewerPhoto(photo);
  if (kind == 0) {
    if (have) {
      const std::string folder = InfoFolderText(photo);
      SetPane(1, folder, !folder.empty());
    } else {
      SetPane(1, "", false);
      // Reset so that nothing a failed viewerPhoto call may have written mixes with the focused
      // photo.
      photo = InfoBarPhoto();
      have = gSource.focusedPhoto && gSource.focusedPhoto(photo);
    }
    SetPane(2, have ? InfoPictureText(photo) : "", have);
    SetPane(3, have ? InfoFileText(photo) : "", have);
    SetPane(4, have ? InfoTypeText(photo) : "", have);
  } else {
    if (!have) {
      photo = InfoBarPhoto();
      have = gSource.focusedPhoto && gSource.focusedPhoto(photo);
    }
    const std::string shooting = have ? InfoShootingText(photo) : "";
    SetPane(1, shooting, !shooting.empty());
    SetPane(2, have ? InfoTypeText(photo) : "", have);
    SetPane(3, "", false);
    SetPane(4, "", false);
  }
  Layout();
}

// One character cell more than the text, as every status pane measures.
int PhxInfoBar::TextWidth(HDC dc, const std::string& text) const {
  // Zero is what tells Layout to leave the pane out; any other text measures at least one
  // character cell.
  if (text.empty()) return 0;
  SIZE s{};
  ::GetTextExtentPoint32A(dc, text.c_str(), (int)text.size(), &s);
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc, &tm);
  return s.cx + tm.tmAveCharWidth;
}

// Places the panes from right to left. With 600 usable pixels, a gap of 2 and text widths 0, 196,
// 0 and 96 for panes 1 to 4, pane 4 ends at 600 and takes 100, pane 2 ends at 500 and takes 200,
// and pane 0 keeps the first 300. The empty panes 1 and 3 keep the edge 0.
void PhxInfoBar::Layout() {
  if (!GetHandle()) return;
  int borders[3] = {};
  ::SendMessageA(GetHandle(), SB_GETBORDERS, 0, (LPARAM)borders);
  RECT cr;
  ::GetClientRect(GetHandle(), &cr);
  int d = std::max(0, (int)(cr.right - cr.left) - 2 * borders[0]);
  int edges[kPanes] = {};
  {
    ScopedGetDC dc(GetHandle());
    // A fresh device context does not carry the control's font, so it is selected before
    // measuring.
    ScopedSelectObject font(dc.Get(), (HFONT)::SendMessageA(GetHandle(), WM_GETFONT, 0, 0));
    for (int i = kPanes - 1; i >= 1; --i) {
      const int w = TextWidth(dc.Get(), PaneText(i));
      if (w == 0) continue;
      edges[i] = d;
      // The min keeps the remaining width from going negative when the texts need more room than
      // the bar has.
      d -= std::min(d, w + borders[2] + 2);
    }
  }
  edges[0] = d;
  ::SendMessageA(GetHandle(), SB_SETPARTS, kPanes, (LPARAM)edges);
  ::InvalidateRect(GetHandle(), nullptr, FALSE);
  ::UpdateWindow(GetHandle());
}

void PhxInfoBar::EvSize(UINT, const TSize&) {
  // The control handles the new size first; Layout then measures the client area that results.
  DefaultProcessing();
  Layout();
}

bool PhxInfoBar::EvEraseBkgnd(HDC) {
  if (CurrentBarLook().design) return true;  // the paint covers everything
  return DefaultProcessing() != 0;
}

void PhxInfoBar::EvPaint() {
  const BarLook look = CurrentBarLook();
  if (!look.design) {
    DefaultProcessing();
    return;
  }
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(GetHandle(), &ps);
  RECT cr;
  ::GetClientRect(GetHandle(), &cr);
  PaintPaneBackground(dc, cr, MainWindowOffset(GetHandle()));
  int borders[3] = {};
  ::SendMessageA(GetHandle(), SB_GETBORDERS, 0, (LPARAM)borders);
  {
    // The inner block ends before EndPaint, so the old font is back in the device context before
    // it is released.
    ScopedSelectObject font(dc, (HFONT)::SendMessageA(GetHandle(), WM_GETFONT, 0, 0));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, look.text);
    // The same starting width and the same steps as in Layout, so the frames fall on the edges set
    // there. Drawing stops once no width is left.
    int right = std::max(0, (int)cr.right - 2 * borders[0]);
    for (int i = kPanes - 1; i >= 1 && right > 0; --i) {
      const std::string text = PaneText(i);
      if (text.empty()) continue;
      const int w = std::min(right, TextWidth(dc, text) + borders[2] + 2);
      // Reaches one pixel below the client area, so the lowest row of the rectangle is clipped
      // away.
      RECT r{right - w, cr.top + borders[1] + 1, right, cr.bottom + 1};
      right -= w;
      DrawButtonFrame(dc, r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT), false);
      ::ExtTextOutA(dc, r.left + 2, cr.top + borders[1] + 3, ETO_CLIPPED, &r, text.c_str(), (UINT)text.size(), nullptr);
    }
  }
  ::EndPaint(GetHandle(), &ps);
}

// The id 200 is how RefreshInfoBar finds the bar again among the frame's children, so both must
// use the same number.
TWindow* MakeInfoBar(TWindow* frame, PhxData*) { return new PhxInfoBar(frame, 200); }

void RefreshInfoBar(TWindow* frame) {
  if (!frame || !frame->GetHandle()) return;
  // The cast gives null for a child of another class, and the call then does nothing.
  if (auto* bar = dynamic_cast<PhxInfoBar*>(TWindow::GetWindowPtr(::GetDlgItem(frame->GetHandle(), 200)))) bar->Refresh();
}
