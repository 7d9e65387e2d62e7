// Text controls: line breaking by width with the closing-mark rule (every line takes at
// least one character), free-form and path texts, the combo box's filling and transfer,
// and the name edit's refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/controls/PhxComboBox.h"
#include "phx/controls/PhxDialogBase.h"
#include "phx/controls/PhxFreeFormText.h"
#include "phx/controls/PhxItemNameEdit.h"
#include "phx/controls/PhxStaticText.h"

namespace {

// Every byte ten pixels wide (a double-byte character twenty).
int TenPerByte(const char*, int length) { return length * 10; }

// Starts and lengths are in bytes, and the width is in the measure's unit: 60 holds six
// single-byte or three double-byte characters.
std::vector<std::string> Break(const std::string& text, int width) {
  std::vector<std::string> out;
  for (const TextLine& l : BreakTextLines(text, width, TenPerByte))
    out.push_back(text.substr(l.start, l.length));
  return out;
}

using Lines = std::vector<std::string>;

// In the first case three characters fill the 60, but "。" may not begin a line, so the break moves
// back before "う". In "ab」c" at 30 the mark would end at 40, so "b" goes down with it and "b」"
// fills the second line exactly; an exact fit is allowed. Empty text gives no line at all, not one
// empty line.
TEST(LineBreaking, ByWidthAndClosingMarks) {
  const struct { const char* text; int width; Lines want; } cases[] = {
      {"あいう。", 60, {"あい", "う。"}},      // "。" takes the character before it along
      {"あいうえ", 60, {"あいう", "え"}},
      {"ab\ncd", 100, {"ab\n", "cd"}},         // the LF belongs to its line
      {"ab\n\ncd", 100, {"ab\n", "\n", "cd"}},
      {"ｱｲ｡", 20, {"ｱ", "ｲ｡"}},                // single-byte closing mark
      {"ab」c", 30, {"a", "b」", "c"}},
      {"", 50, {}},
      {"表ソ", 40, {"表ソ"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Break(c.text, c.width), c.want) << c.text;
}

// A line that would take no character still takes one, so breaking always ends.
TEST(LineBreaking, EveryLineTakesAtLeastOneCharacter) {
  const struct { const char* text; int width; Lines want; } cases[] = {
      {"あい", 10, {"あ", "い"}},        // each character wider than the line
      {"あ。い", 25, {"あ。", "い"}},    // only the first fits, the second may not begin a line
      {"。。", 5, {"。。"}},             // a closing mark hangs on
      {"a", 0, {"a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Break(c.text, c.width), c.want) << c.text;
}

// CR LF has to become one LF, not two, or an empty line would appear; a lone CR is a line end as
// well.
TEST(LineBreaking, LineEndsMadeUniform) {
  EXPECT_EQ(UniformLineEnds("a\r\nb\rc\nd"), "a\nb\nc\nd");
  EXPECT_EQ(Break(UniformLineEnds("あい\r\nう"), 100), Break("あい\nう", 100));
}

// The argument points at the start of a character, which may be one or two bytes long. Opening
// brackets may begin a line, and the empty string counts as no mark.
TEST(LineBreaking, ClosingMarks) {
  for (const char* mark : {"、", "。", "，", "．", "？", "！", "）", "〕", "］", "｝", "〉", "》",
                           "」", "』", "】", "､", "｡", ",", ".", "?", "!", ")", "]", "}", "｣",
                           "ﾞ", "ﾟ"})
    EXPECT_TRUE(IsNoLineStart(mark)) << mark;
  for (const char* other : {"あ", "（", "「", "a", "ｱ", "表", "(", ""})
    EXPECT_FALSE(IsNoLineStart(other)) << other;
}

// The control objects are attached to the dialog in its constructor, before Create makes any
// window, and are matched to controls 111 to 115 by id. Of the two combo boxes, 113 has an edit
// field and 114 has none.
class Host : public PhxDialogBase {
 public:
  Host() : PhxDialogBase(110) {
    text = new PhxStaticText(this, 111);
    path = new PhxPathNameText(this, 112);
    combo = new PhxComboBox(this, 113);
    list = new PhxComboBox(this, 114);
    name = new PhxItemNameEdit(this, 115, false);
  }
  PhxStaticText* text;
  PhxPathNameText* path;
  PhxComboBox* combo;
  PhxComboBox* list;
  PhxItemNameEdit* name;
};

class TextControls : public ::testing::Test {
 protected:
  // The host and its control objects already exist when SetUp runs; their windows exist only after
  // Create, so tests can use handles from then on.
  void SetUp() override {
    ctltest::App();
    host.Create();
  }
  Host host;
};

TEST_F(TextControls, StaticTextHeightIsItsLinesTimesTheLineHeight) {
  host.text->SetText("あいうえおかきくけこさしすせそたちつてと。なにぬねの\nはひふへほ");
  const Lines lines = host.text->Lines();
  ASSERT_GE(lines.size(), 3u);
  HDC dc = ::GetDC(host.text->GetHandle());
  // A DC from GetDC starts with the system font, so the control's own font is selected; otherwise
  // the widths and heights below would belong to another font.
  HGDIOBJ old = ::SelectObject(dc, (HFONT)host.text->SendMessage(WM_GETFONT));
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc, &tm);
  const int width = host.text->GetClientRect().Width();
  for (const std::string& l : lines) {
    SIZE s{};
    std::string shown = l;
    // The LF belongs to its line but is not drawn, so it is taken off before measuring.
    if (!shown.empty() && shown.back() == '\n') shown.pop_back();
    ::GetTextExtentPoint32A(dc, shown.c_str(), (int)shown.size(), &s);
    EXPECT_LE(s.cx, width) << l;
    EXPECT_FALSE(IsNoLineStart(l.c_str())) << l;
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(host.text->GetHandle(), dc);
  EXPECT_EQ(host.text->LayoutLines(), (int)lines.size() * (tm.tmHeight + tm.tmExternalLeading));
  // Empty text has no lines and so no height; the forced redraw then runs the paint code with
  // nothing to lay out.
  host.text->SetText("");
  EXPECT_EQ(host.text->LayoutLines(), 0);
  ::RedrawWindow(host.text->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

TEST_F(TextControls, PathTextDrawsItselfOnTheFaceColour) {
  EXPECT_EQ(host.path->Format(), 0x4800u);
  EXPECT_EQ(host.path->GetStyle() & SS_TYPEMASK, (DWORD)SS_OWNERDRAW);
  host.path->SetText("C:\\写真\\表ソ\\とても長いフォルダの名前\\さらに深いところ\\最後");
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // Made compatible with the screen: a fresh memory DC holds a one-bit bitmap, and one made to
  // match it would be monochrome.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 120, 16);
  HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
  // Filled in by hand so that the drawing can be called directly on a memory DC, without a
  // WM_DRAWITEM from the parent.
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_STATIC;
  dis.itemAction = ODA_DRAWENTIRE;
  dis.hwndItem = host.path->GetHandle();
  dis.hDC = dc;
  dis.rcItem = {0, 0, 120, 16};
  host.path->ODADrawEntire(dis);
  const COLORREF face = ::GetSysColor(COLOR_3DFACE);
  int text = 0;
  for (int x = 0; x < 120; ++x)
    for (int y = 0; y < 16; ++y) text += ::GetPixel(dc, x, y) != face;
  EXPECT_GT(text, 20);
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
}

// The fill calls this with rising indexes until it returns false. The counter goes up only for
// accepted indexes, so it ends at 3 although index 3 is asked for too.
bool AddThree(int index, PhxComboBox& combo, void* arguments) {
  if (index >= 3) return false;
  ++*static_cast<int*>(arguments);
  combo.AddString(std::to_string(index).c_str());
  return true;
}
bool None(int, PhxComboBox&, void*) { return false; }

TEST_F(TextControls, ComboFindsItsEditAndFillsItself) {
  EXPECT_NE(host.combo->EditWindow(), nullptr);
  EXPECT_EQ(::GetParent(host.combo->EditWindow()), host.combo->GetHandle());
  EXPECT_EQ(host.list->EditWindow(), nullptr);
  // The null pointer ends the list; there is no count.
  const char* const texts[] = {"赤", "緑", "青", nullptr};
  host.combo->FillStrings(texts);
  EXPECT_EQ(host.combo->GetCount(), 3);
  EXPECT_EQ(host.combo->GetString(2), "青");
  int calls = 0;
  host.combo->FillFromCallback(AddThree, &calls);
  EXPECT_EQ(calls, 3);
  // Still 3 and not 6: a fill replaces the former strings, so a callback that refuses at once
  // leaves the box empty.
  EXPECT_EQ(host.combo->GetCount(), 3);
  EXPECT_EQ(host.combo->GetString(0), "0");
  host.combo->FillFromCallback(None, nullptr);
  EXPECT_EQ(host.combo->GetCount(), 0);
}

TEST_F(TextControls, ComboTransfersItemData) {
  PhxComboBoxData in;
  in.AddString("一");
  in.AddString("二", true);
  in.AddString("三");
  in.ItemDatas = {11, 22, 33};
  // Transfer is given the address of a pointer to the data, not the data itself.
  PhxComboBoxData* p = &in;
  host.combo->Transfer(&p, tdSetData);
  EXPECT_EQ(host.combo->GetSelIndex(), 1);
  EXPECT_EQ(host.combo->GetItemData(2), 33);
  PhxComboBoxData out;
  // Old contents that must be gone after the transfer, not stand before the new ones.
  out.AddString("stale");
  out.ItemDatas = {99};
  p = &out;
  host.combo->Transfer(&p, tdGetData);
  EXPECT_EQ(out.Strings, in.Strings);
  EXPECT_EQ(out.ItemDatas, in.ItemDatas);
  EXPECT_EQ(out.SelIndex, 1);
  EXPECT_EQ(out.Selection, "二");
  // Nothing selected: the typed text.
  host.combo->SetSelIndex(-1);
  host.combo->SetWindowText("自由入力");
  host.combo->Transfer(&p, tdGetData);
  EXPECT_EQ(out.SelIndex, -1);
  EXPECT_EQ(out.Selection, "自由入力");
}

// Sends the text byte by byte as typed characters, so the edit can refuse each one. Without the
// cast, bytes above 0x7F would be sign-extended in wParam.
void Type(HWND edit, const char* text) {
  for (const char* p = text; *p; ++p) ::SendMessageA(edit, WM_CHAR, (unsigned char)*p, 1);
}

// A refused character is dropped and typing goes on. The dot is refused only at the start:
// "photo1.jpg" keeps its own, while ".a" loses it. The second byte of "表" and of "ソ" in Shift-JIS
// has the code of a backslash, so the check has to go by whole characters. Empty text is valid.
TEST_F(TextControls, NameEditRefusesWhatFileNamesCannotHold) {
  HWND edit = host.name->GetHandle();
  Type(edit, "photo?1*.jpg");
  EXPECT_EQ(ctltest::WindowText(edit), "photo1.jpg");
  ::SetWindowTextA(edit, "");
  Type(edit, ".a");
  EXPECT_EQ(ctltest::WindowText(edit), "a");
  PhxItemNameValidator strict(false), lenient(true);
  const struct { const char* text; bool valid; } cases[] = {
      {"表ソ.jpg", true}, {".hidden", false}, {"a:b", false}, {"a<b", false}, {"", true},
      {"a|b", false},     {"ｱｲｳ", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(strict.IsValid(c.text), c.valid) << c.text;
    EXPECT_TRUE(lenient.IsValid(c.text)) << c.text;
  }
}

// The strict edit is deleted and replaced before Create, so just one object stands for control 115
// when the windows are made.
TEST_F(TextControls, LenientNameEditTakesEverything) {
  Host lenientHost;
  delete lenientHost.name;
  lenientHost.name = new PhxItemNameEdit(&lenientHost, 115, true);
  lenientHost.Create();
  Type(lenientHost.name->GetHandle(), "a?b");
  EXPECT_EQ(ctltest::WindowText(lenientHost.name->GetHandle()), "a?b");
}

}  // namespace
