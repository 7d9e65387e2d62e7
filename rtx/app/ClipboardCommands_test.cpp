// The clipboard commands through RTX's frame as the menu sends them: a layer copied (211)
// and pasted as a new layer (194) with their enabling and undo, the clipboard opened as a
// new picture (10024), and oversized or hostile clipboard pictures that change nothing.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/classlib/TXOwl.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/RDataId.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/files/ClipBlock.h"
#include "rtx/files/ClipBoard.h"

namespace {

// Both recorders append here, so one list holds the boxes from either route in the order they were
// shown. It has to be cleared before a step whose boxes are counted, because nothing else
// separates one step from the next.
std::vector<std::string> gClipBoxes;
// Answers IDOK at once, so a command that shows a message returns to the test instead of waiting
// in a modal box.
int RecordClipBox(HWND, const char* text, const char*, UINT) {
  gClipBoxes.push_back(text);
  return IDOK;
}
int RecordProgramBox(const char* text, UINT) {
  gClipBoxes.push_back(text);
  return IDOK;
}

// Each test starts with factory settings, a private program folder, an empty clipboard and both
// message routes recorded. The application itself is built inside each test, after this state is
// in place.
class ClipboardCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
    ASSERT_TRUE(EnsureDocFolder());
    SetMenuMode(2);
    before = SetClasslibMessageBoxHook(RecordClipBox);
    SetProgramMessageShower(RecordProgramBox);
    gClipBoxes.clear();
    // The clipboard belongs to the whole window station and outlives a test, so data left by an
    // earlier one would enable the paste command that the first checks expect greyed.
    EmptyByAnotherProgram();
  }
  void TearDown() override {
    SetClasslibMessageBoxHook(before);
    SetProgramMessageShower(nullptr);
    ResetSettingsToFactory();
  }
  // Opening with a null window and then emptying leaves the clipboard without an owner, so the
  // frame stops being the owner if it was. When the clipboard cannot be opened, nothing changes
  // and no failure is recorded.
  static void EmptyByAnotherProgram() {
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
  }
  // Another program's clipboard: the given formats with their data.
  static void PutForeign(const std::vector<std::pair<UINT, std::vector<unsigned char>>>& formats) {
    // A failed ASSERT leaves only this helper; the calling test runs on with the old clipboard
    // contents.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    for (const auto& f : formats) {
      // SetClipboardData wants memory allocated as moveable, hence the lock around the copy.
      HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, f.second.size());
      std::memcpy(GlobalLock(block), f.second.data(), f.second.size());
      GlobalUnlock(block);
      // On success the system owns the block from here on, so it is neither freed nor touched
      // again.
      SetClipboardData(f.first, block);
    }
    CloseClipboard();
  }
  suitetest::TempFolder dir{"clipcmd"};
  // The hook found at SetUp, put back by TearDown even if a test has installed another one
  // meanwhile.
  TMessageBoxHook before = nullptr;
};

// Finds the first top-level popup holding the command and reads its state as a user opening that
// menu would see it. A missing item is reported as a test failure as well as returning false, so
// EXPECT_FALSE cannot pass on a wrong id.
bool Enabled(HWND frame, UINT id) {
  HMENU menu = GetMenu(frame);
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    HMENU sub = GetSubMenu(menu, i);
    if (!sub || GetMenuState(sub, id, MF_BYCOMMAND) == (UINT)-1) continue;
    // The frame gets its chance to update the items when the popup is about to open; without this
    // message the state read below could be left from an earlier moment.
    SendMessageA(frame, WM_INITMENUPOPUP, (WPARAM)sub, 0);
    return !(GetMenuState(sub, id, MF_BYCOMMAND) & MF_GRAYED);
  }
  ADD_FAILURE() << "no menu item " << id;
  return false;
}

// A packed DIB of w x h 24-bit pixels, every byte value, at 2835 pixels per metre.
std::vector<unsigned char> Dib24(int32_t w, int32_t h, unsigned char value) {
  std::vector<unsigned char> b(40, 0);
  // The three values fill offsets 0 to 11: header size, width, height. Planes follow at 12, bits
  // per pixel at 14, and the two resolutions at 24 and 28.
  const int32_t head[] = {40, w, h};
  std::memcpy(&b[0], head, sizeof head);
  b[12] = 1;
  b[14] = 24;
  const int32_t ppm = 2835;
  std::memcpy(&b[24], &ppm, 4);
  std::memcpy(&b[28], &ppm, 4);
  // Rows are padded to four bytes: 50 pixels take 150 bytes, rounded to 152, so 10 rows add 1520.
  // With a side above 9999 only the 40-byte header is returned, enough to claim the size without
  // allocating it.
  if (w > 0 && w <= 9999 && h > 0 && h <= 9999) b.resize(40 + (size_t)((w * 3 + 3) & ~3) * h, value);
  return b;
}

// Asking for the data makes the owner render a format it had only promised. The handle stays the
// clipboard's, so its bytes are copied out and it is not freed. An absent format gives an empty
// vector, and GlobalSize may exceed the size requested, leaving extra bytes at the end.
std::vector<unsigned char> ClipboardBytes(UINT format) {
  std::vector<unsigned char> out;
  if (!OpenClipboard(nullptr)) return out;
  if (HANDLE h = GetClipboardData(format)) {
    const auto* p = static_cast<const unsigned char*>(GlobalLock(h));
    out.assign(p, p + GlobalSize(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return out;
}

}  // namespace

TEST_F(ClipboardCommands, LayerCopyAndPasteAsANewLayer) {
  // Declared before the application and therefore destroyed after it.
  RDataIdArray registry;
  QuorAppl app;
  app.InitInstance();
  HWND frame = app.GetMainWindow()->HWindow;
  VDefData* document = new VDefData(&app);
  ASSERT_TRUE(document->MakeBlank(40, 30));
  VDefWind* window = new VDefWind(document, 600, 400);
  ASSERT_TRUE(window->Create());
  VDefLayerList* list = document->Layers();
  ASSERT_NE(nullptr, list);

  // Nothing on the clipboard: paste is greyed, copy is there.
  EXPECT_FALSE(Enabled(frame, 194));
  EXPECT_TRUE(Enabled(frame, 211));
  EXPECT_FALSE(Enabled(frame, CM_RTX_OPEN_CLIPBOARD));

  // Adds the second layer, which becomes the current one and the source of the copy.
  SendMessageA(frame, WM_COMMAND, 192, 0);
  ASSERT_EQ(2, list->Count());
  VDefLayer* source = list->Current();
  std::strcpy(source->record.name, "赤ﾚｲﾔｰ");
  for (int y = 5; y < 15; ++y)
    for (int x = 10; x < 30; ++x) {
      // Pixels are stored blue, green, red, so this is red. The alpha varies by column, from 80 at
      // x = 10 to 232 at x = 29, so a shifted or flattened mask would show up in the comparisons.
      unsigned char* p = source->picture.pixels + y * source->picture.rowBytes + x * 3;
      p[0] = 0, p[1] = 0, p[2] = 0xFF;
      source->picture.mask[y * source->picture.maskRowBytes + x] = (unsigned char)(x * 8);
    }

  // Copy: the layer's picture and alpha under the layer's name, rendered when asked.
  SendMessageA(frame, WM_COMMAND, 211, 0);
  EXPECT_EQ(frame, GetClipboardOwner());
  EXPECT_TRUE(ClipboardCacheHeld());
  const std::vector<unsigned char> native = ClipboardBytes(NativeClipboardFormat());
  // Checked before the cast, since the fields below are read straight from these bytes.
  ASSERT_GE(native.size(), 128u);
  const auto* head = reinterpret_cast<const PrivateClipBlock*>(native.data());
  EXPECT_EQ(40, head->width);
  EXPECT_EQ(24, head->bits);
  EXPECT_EQ(kClipHasMask | kClipMask8, head->flags & (kClipHasMask | kClipMask8));
  EXPECT_EQ(0, std::memcmp(ClipBlockBits(head), source->picture.pixels, source->picture.planeSize));
  EXPECT_EQ(0, std::memcmp(ClipBlockMask(head), source->picture.mask, (size_t)head->maskBytes));
  // The name lies directly behind the mask plane and ends with a zero byte.
  EXPECT_EQ(std::string("赤ﾚｲﾔｰ"), reinterpret_cast<const char*>(ClipBlockMask(head) + head->maskBytes));
  EXPECT_FALSE(ClipboardBytes(CF_DIB).empty());
  EXPECT_TRUE(Enabled(frame, 194));
  EXPECT_TRUE(Enabled(frame, CM_RTX_OPEN_CLIPBOARD));

  // Paste as a new layer: the same pixels and alpha, named after the copy, on top and
  // current; one undo step.
  SendMessageA(frame, WM_COMMAND, 194, 0);
  ASSERT_EQ(3, list->Count());
  VDefLayer* pasted = list->Current();
  ASSERT_NE(source, pasted);
  EXPECT_STREQ("赤ﾚｲﾔｰ", pasted->record.name);
  EXPECT_EQ(0, pasted->record.x);
  EXPECT_EQ(0, pasted->record.y);
  for (int y = 0; y < 30; ++y) {
    // Compared row by row over the visible bytes only, 40 x 3 = 120 for colour and 40 for alpha,
    // so the two layers may differ in row padding.
    EXPECT_EQ(0, std::memcmp(pasted->picture.pixels + y * pasted->picture.rowBytes,
                             source->picture.pixels + y * source->picture.rowBytes, 120)) << y;
    EXPECT_EQ(0, std::memcmp(pasted->picture.mask + y * pasted->picture.maskRowBytes,
                             source->picture.mask + y * source->picture.maskRowBytes, 40)) << y;
  }
  SendMessageA(frame, WM_COMMAND, CM_RTX_UNDO, 0);
  EXPECT_EQ(2, list->Count());
  SendMessageA(frame, WM_COMMAND, CM_RTX_REDO, 0);
  EXPECT_EQ(3, list->Count());

  // Another program's DIB 10 pixels wider than the picture: centred at x = -5.
  PutForeign({{CF_DIB, Dib24(50, 10, 0x40)}});
  // PutForeign emptied the clipboard, which ends the program's ownership and with it the held
  // copy.
  EXPECT_FALSE(ClipboardCacheHeld());
  SendMessageA(frame, WM_COMMAND, 194, 0);
  ASSERT_EQ(4, list->Count());
  // Centring gives (40 - 50) / 2 = -5 across and (30 - 10) / 2 = 10 down; a layer may start
  // outside the picture.
  EXPECT_EQ(-5, list->Current()->record.x);
  EXPECT_EQ(10, list->Current()->record.y);
  EXPECT_EQ(0x40, list->Current()->picture.pixels[0]);
  EXPECT_EQ(0, std::strncmp("ﾚｲﾔｰ", list->Current()->record.name, std::strlen("ﾚｲﾔｰ")));  // no name came with it
  EXPECT_TRUE(gClipBoxes.empty());

  // Oversized and hostile clipboard pictures: a message, and the layers as they were.
  struct Case {
    const char* what;
    std::vector<std::pair<UINT, std::vector<unsigned char>>> formats;
    const char* message;
  };
  // The twelve fields cover the first 48 of 144 bytes, and the rest stays zero.
  std::vector<unsigned char> hostile(128 + 16, 0);
  const int32_t fields[] = {0x20001, 0, 0, 2, 2, 16, 72, 72, 0, 4, 0, 8};
  std::memcpy(hostile.data(), fields, sizeof fields);
  const std::vector<Case> cases = {
      {"DIB 10000 wide", {{CF_DIB, Dib24(10000, 1, 0)}}, "データが大きすぎます。"},
      {"DIB 10000 high", {{CF_DIB, Dib24(1, 10000, 0)}}, "データが大きすぎます。"},
      {"DIB of 2 bits", {{CF_DIB, [] { auto b = Dib24(2, 2, 0); b[14] = 2; return b; }()}}, "メモリが確保できません。"},
      {"16-bit private block",
       {{PrivateClipboardFormat(), {0}}, {NativeClipboardFormat(), hostile}},
       "メモリが確保できません。"},
  };
  // Taken after the successful pastes, so each refused one is measured against the same four
  // layers and the same current layer.
  const int32_t count = list->Count();
  const LayerId current = list->Current()->Id();
  for (const Case& c : cases) {
    PutForeign(c.formats);
    // Cleared after the clipboard is filled and just before the command, so exactly one box must
    // come from this paste.
    gClipBoxes.clear();
    SendMessageA(frame, WM_COMMAND, 194, 0);
    EXPECT_EQ(count, list->Count()) << c.what;
    EXPECT_EQ(current, list->Current()->Id()) << c.what;
    // Stops the test here if no box was shown, because the next line reads the first entry.
    ASSERT_EQ(1u, gClipBoxes.size()) << c.what;
    EXPECT_EQ(c.message, gClipBoxes[0]) << c.what;
  }
  // The clipboard documents too: a new picture only from a sound one.
  const int documents = app.CountDocuments();
  gClipBoxes.clear();
  PutForeign({{CF_DIB, Dib24(10000, 1, 0)}});
  SendMessageA(frame, WM_COMMAND, CM_RTX_OPEN_CLIPBOARD, 0);
  EXPECT_EQ(documents, app.CountDocuments());
  ASSERT_EQ(1u, gClipBoxes.size());
  EXPECT_EQ("データが大きすぎます。", gClipBoxes[0]);
  PutForeign({{PrivateClipboardFormat(), {0}}, {NativeClipboardFormat(), hostile}});
  SendMessageA(frame, WM_COMMAND, CM_RTX_OPEN_CLIPBOARD, 0);
  EXPECT_EQ(documents, app.CountDocuments());
  EmptyByAnotherProgram();
  ASSERT_TRUE(TheClient->CanClose());
}

TEST_F(ClipboardCommands, TheClipboardOpensAsANewPicture) {
  RDataIdArray registry;
  QuorAppl app;
  app.InitInstance();
  HWND frame = app.GetMainWindow()->HWindow;
  const int documents = app.CountDocuments();

  // Another program's 8-bit DIB with the grey ramp: a grey picture at 72 dpi, top row first.
  std::vector<unsigned char> dib(40, 0);
  // Three 8-bit pixels a row, padded to four bytes. The positive height means that the rows are
  // stored bottom up.
  const int32_t head[] = {40, 3, 2};
  std::memcpy(&dib[0], head, sizeof head);
  dib[12] = 1;
  dib[14] = 8;
  const int32_t ppm = 2835;
  std::memcpy(&dib[24], &ppm, 4);
  std::memcpy(&dib[28], &ppm, 4);
  // Entries are blue, green, red and a reserved byte. With all three colours equal to the index,
  // the palette is the ramp that earns the grey flag checked below.
  for (int i = 0; i < 256; ++i) dib.insert(dib.end(), {(unsigned char)i, (unsigned char)i, (unsigned char)i, 0});
  dib.insert(dib.end(), {1, 2, 3, 0, 4, 5, 6, 0});  // bottom row, then top row
  PutForeign({{CF_DIB, dib}});
  EXPECT_TRUE(Enabled(frame, CM_RTX_OPEN_CLIPBOARD));
  SendMessageA(frame, WM_COMMAND, CM_RTX_OPEN_CLIPBOARD, 0);
  ASSERT_EQ(documents + 1, app.CountDocuments());
  auto* made = dynamic_cast<VDefEditData*>(app.DocumentAt(app.CountDocuments() - 1));
  ASSERT_NE(nullptr, made);
  const vdatadef& p = *made->Picture();
  EXPECT_EQ(8u, p.bits);
  EXPECT_TRUE(p.flags & kPictGrey);
  EXPECT_EQ(3, p.width);
  // 2835 pixels per metre x 0.0254 is 72.009, rounded to 72.
  EXPECT_EQ(72, p.xDpi);
  EXPECT_EQ((std::vector<unsigned char>{4, 5, 6}), std::vector<unsigned char>(p.pixels, p.pixels + 3));
  // The second row is reached through rowBytes, and only three bytes are compared because the
  // stored fourth is padding.
  EXPECT_EQ((std::vector<unsigned char>{1, 2, 3}), std::vector<unsigned char>(p.pixels + p.rowBytes, p.pixels + p.rowBytes + 3));
  EXPECT_FALSE(p.flags & kPictClipDocument);

  // The program's own copy (closing a clip document offers it) comes back through "Native"
  // with its grey mark.
  made->Picture()->flags |= kPictClipDocument;
  // Answers yes to the offer made on closing, where the fixture's recorder would return IDOK. It
  // stays installed until TearDown.
  SetClasslibMessageBoxHook([](HWND, const char* text, const char*, UINT) {
    gClipBoxes.push_back(text);
    return IDYES;
  });
  // This only asks whether the document may close; it stays open, so its picture can still be
  // compared further down and the count reaches two more than at the start.
  ASSERT_TRUE(made->CanClose(true));
  EXPECT_TRUE(ClipboardCacheHeld());
  const std::vector<unsigned char> native = ClipboardBytes(NativeClipboardFormat());
  ASSERT_GE(native.size(), 128u);
  const auto* block = reinterpret_cast<const PrivateClipBlock*>(native.data());
  EXPECT_EQ(kClipGrey, block->flags & kClipGrey);
  // Named by the title without " (ｸﾘｯﾌﾟ)".
  const std::string name = reinterpret_cast<const char*>(ClipBlockBits(block) + block->imageBytes);
  EXPECT_EQ(0u, name.find("画像"));
  EXPECT_EQ(std::string::npos, name.find("ｸﾘｯﾌﾟ"));
  SendMessageA(frame, WM_COMMAND, CM_RTX_OPEN_CLIPBOARD, 0);
  ASSERT_EQ(documents + 2, app.CountDocuments());
  auto* again = dynamic_cast<VDefEditData*>(app.DocumentAt(app.CountDocuments() - 1));
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(0, std::memcmp(again->Picture()->pixels, p.pixels, p.pixelBytes));
  EXPECT_TRUE(again->Picture()->flags & kPictGrey);
  // Drops the clip mark and the top three flag bits on each picture, so the final CanClose does
  // not meet the clip document's offer again, which the installed hook would accept.
  for (int i = 0; i < app.CountDocuments(); ++i)
    if (auto* d = dynamic_cast<VDefData*>(app.DocumentAt(i))) d->Picture()->flags &= ~(kPictClipDocument | 0xE0000000u);
  EmptyByAnotherProgram();
  ASSERT_TRUE(TheClient->CanClose());
}

// Asks the document for its data twice with a direct pixel edit before each request. Both answers
// must show the latest edit, so a composite kept from before would fail.
TEST_F(ClipboardCommands, GetDataTakesTheLayersAsTheyAreNow) {
  RDataIdArray registry;
  QuorAppl app;
  app.InitInstance();
  // Two rows of four white pixels, 12 bytes each, so whatever the new layer does not cover reads
  // as 0xFF.
  std::vector<unsigned char> plane(2 * 12, 0xFF);
  Colorpctldef image{};
  image.bits = 24;
  image.width = 4;
  image.height = 2;
  image.rowBytes = 12;
  image.planeSize = (uint32_t)plane.size();
  image.pixels = plane.data();
  auto* document = dynamic_cast<VDefEditData*>(OpenImageAsNewDocument(image, 72, 72, 0, nullptr, nullptr, false));
  ASSERT_NE(nullptr, document);
  VDefLayerList* list = document->Layers();
  ASSERT_TRUE(RunLayerCommand(list, CM_RTX_LAYER_NEW));
  // A dot painted into the layer as a tool leaves it, the composite not yet made again.
  VDefLayer* layer = list->Current();
  layer->picture.pixels[0] = 0, layer->picture.pixels[1] = 0, layer->picture.pixels[2] = 0xFF;
  // Only the first pixel becomes opaque; the rest of the new layer lets the white background
  // through.
  layer->picture.mask[0] = 0xFF;

  HANDLE native = nullptr;
  ASSERT_EQ(kOleOk, document->OleGetData((ole1::ClipFormat)NativeClipboardFormat(), &native));
  const auto* head = static_cast<const PrivateClipBlock*>(GlobalLock(native));
  // The first three bytes are the red dot, and the fourth is the blue byte of the next pixel,
  // white from the background.
  EXPECT_EQ((std::vector<unsigned char>{0, 0, 0xFF, 0xFF}), std::vector<unsigned char>(ClipBlockBits(head), ClipBlockBits(head) + 4));
  GlobalUnlock(native);
  // The handle was given to the caller, not to the clipboard, so the test frees it after
  // unlocking.
  GlobalFree(native);
  layer->picture.pixels[0] = 0xFF, layer->picture.pixels[2] = 0;  // blue now
  HANDLE dib = nullptr;
  ASSERT_EQ(kOleOk, document->OleGetData(CF_DIB, &dib));
  // Skips the 40-byte header and the 12-byte bottom row, so the top row starts at byte 52.
  const auto* rows = static_cast<const unsigned char*>(GlobalLock(dib)) + 40 + 12;  // the top row is stored last
  EXPECT_EQ((std::vector<unsigned char>{0xFF, 0, 0, 0xFF}), std::vector<unsigned char>(rows, rows + 4));
  GlobalUnlock(dib);
  GlobalFree(dib);
  // The flag bits and the list's changed state are reset before the client window is asked whether
  // it can close.
  document->Picture()->flags &= ~0xE0000000u;
  list->SetChanged(0);
  ASSERT_TRUE(TheClient->CanClose());
}
