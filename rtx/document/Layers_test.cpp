#include "rtx/document/LayerList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/RDataId.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/files/TextObject.h"
#include "rtx/core/base/PlaneRows.h"

namespace {

RDataIdArray& Ids() {
  static RDataIdArray ids;
  return ids;
}

// A 24-bit (or grey) document picture of its own planes, current, with its layer list.
struct Doc {
  vdatadef picture{};
  VDefLayerList* list = nullptr;
  Doc(int32_t width, int32_t height, uint32_t background = 0xFFFFFF, bool grey = false) {
    Ids();
    SetMenuMode(2);
    picture.bits = grey ? 8 : 24;
    picture.width = width;
    picture.height = height;
    picture.rowBytes = PlaneRowBytes(width, (int32_t)picture.bits);
    picture.pixelBytes = picture.rowBytes * (uint32_t)height;
    picture.pixels = static_cast<unsigned char*>(AllocZeroed(picture.pixelBytes));
    picture.background = grey ? (background & 0xFF) : background;
    if (grey) picture.flags |= kPictGrey;
    picture.xDpi = picture.yDpi = 72;
    Fill(background);
    SetCurrentPicture(&picture);
    ClearUndoChain();
    EnsureUndoBuffers(width, height, (int32_t)picture.bits);
    list = new VDefLayerList(&picture);
  }
  ~Doc() {
    ClearUndoChain();
    delete list;
    FreeUndoBuffers();
    SetCurrentPicture(nullptr);
    FreeBlock(picture.pixels);
    FreeBlock(picture.mask);
  }
  void Fill(uint32_t colour) {
    const int bpp = picture.bits / 8;
    for (int32_t y = 0; y < picture.height; ++y)
      for (int32_t x = 0; x < picture.width; ++x) {
        unsigned char* p = picture.pixels + y * picture.rowBytes + x * bpp;
        p[0] = (unsigned char)colour;
        if (bpp == 3) {
          p[1] = (unsigned char)(colour >> 8);
          p[2] = (unsigned char)(colour >> 16);
        }
      }
  }
  // A composite pixel as 0xRRGGBB.
  uint32_t Shown(int x, int y) const {
    const unsigned char* p = picture.composite + y * picture.rowBytes + x * 3;
    return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
  }
  uint32_t Pixel(int x, int y) const {
    const unsigned char* p = picture.pixels + y * picture.rowBytes + x * 3;
    return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
  }
  // A new layer with every pixel colour and alpha a at (x, y), w x h.
  VDefLayer* Solid(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, uint8_t a, int32_t t = 0) {
    Colorpctldef image{};
    EXPECT_TRUE(MakeLayerImage(&image, w, h, 24, false, true));
    ClearImage(&image, colour);
    std::memset(image.mask, a, (size_t)image.maskRowBytes * h);
    VDefLayer* layer = list->NewLayerFromPicture(x, y, &image, false);
    layer->record.transparency = t;
    list->SetCurrent(layer);
    list->Composite(nullptr, false);
    return layer;
  }
};

uint8_t Channel(uint32_t c, int k) { return (uint8_t)(c >> (8 * k)); }
uint32_t Mix(uint32_t under, uint32_t over, uint32_t w) {
  uint32_t r = 0;
  for (int k = 0; k < 3; ++k)
    r |= (((255 - w) * Channel(under, k) + w * Channel(over, k)) / 255) << (8 * k);
  return r;
}

// Everything a layer step changes: order, ids, records, pixels and alpha, the picture, and
// (unless current is false) which layer is current.
std::string Signature(const Doc& d, bool current = true) {
  std::string s;
  size_t size = 64 + d.picture.pixelBytes;
  for (int32_t i = 0; i < d.list->Count(); ++i) {
    const Colorpctldef& c = d.list->At(i)->picture;
    size += sizeof(LayerRecord) + 4 + (size_t)(c.rowBytes + c.maskRowBytes) * c.height;
  }
  s.reserve(size);
  auto add = [&](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
  add(&d.picture.width, 4);
  add(&d.picture.height, 4);
  add(&d.picture.background, 4);
  add(&d.picture.xDpi, 8);
  add(d.picture.pixels, d.picture.pixelBytes);
  if (current) add(&d.picture.layerId, 4);
  for (int32_t i = 0; i < d.list->Count(); ++i) {
    const VDefLayer* l = d.list->At(i);
    const LayerId id = l->Id();
    add(&id, 4);
    add(&l->record, sizeof l->record);
    add(l->picture.pixels, (size_t)l->picture.rowBytes * l->picture.height);
    if (l->picture.mask) add(l->picture.mask, (size_t)l->picture.maskRowBytes * l->picture.height);
  }
  return s;
}

TEST(LayerRecordLayout, FieldsSitAtTheirFileOffsets) {
  LayerRecord r{};
  r.flags = 0x01020304;
  std::strcpy(r.name, "背景");
  r.transparency = 50;
  r.x = -3;
  r.alphaRowBytes = 0x11223344;
  unsigned char bytes[288];
  std::memcpy(bytes, &r, sizeof bytes);
  EXPECT_EQ(bytes[0], 0x04);
  EXPECT_EQ(bytes[3], 0x01);
  EXPECT_EQ(bytes[4], 0x94);  // first byte of "背" in Shift-JIS
  EXPECT_EQ(bytes[260], 50);
  EXPECT_EQ(bytes[264], 0xFD);
  EXPECT_EQ(bytes[267], 0xFF);
  EXPECT_EQ(bytes[284], 0x44);
  EXPECT_EQ(bytes[287], 0x11);
}

TEST(LayerArithmetic, TransparencyTableAndThumbnailSizes) {
  uint8_t t[256];
  MakeTransparencyTable(100, t);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i], 0);
  MakeTransparencyTable(50, t);
  EXPECT_EQ(t[255], 127);
  EXPECT_EQ(t[1], 0);
  MakeTransparencyTable(0, t);
  EXPECT_EQ(t[200], 200);
  struct { int32_t w, h, tw, th; } cases[] = {{1000, 10, 36, 1}, {10, 10, 10, 10}, {100, 37, 36, 13}, {36, 36, 36, 36}};
  for (auto c : cases) {
    int32_t tw = 0, th = 0;
    ThumbnailSize(c.w, c.h, &tw, &th);
    EXPECT_EQ(tw, c.tw) << c.w << "x" << c.h;
    EXPECT_EQ(th, c.th) << c.w << "x" << c.h;
  }
}

TEST(LayerList, StartsWithTheBackgroundAndNamesNewLayers) {
  Doc d(8, 4);
  ASSERT_EQ(d.list->Count(), 1);
  VDefLayer* b = d.list->Background();
  EXPECT_STREQ(b->record.name, "背景");
  EXPECT_EQ(b->record.flags, kLayerBackground | kLayerVisible);
  EXPECT_FALSE(b->SetName("x"));
  EXPECT_STREQ(b->record.name, "背景");
  EXPECT_EQ(d.picture.composite, nullptr);
  VDefLayer* one = d.list->NewLayer(nullptr);
  EXPECT_STREQ(one->record.name, "ﾚｲﾔｰ1");
  EXPECT_NE(d.picture.composite, nullptr);
  EXPECT_EQ(d.list->Current(), one);
  EXPECT_EQ(d.picture.layerId, one->Id());
  EXPECT_EQ(one->record.alphaRowBytes, 8);
  EXPECT_EQ(one->picture.mask[0], 0);  // transparent
  EXPECT_EQ(one->picture.pixels[0], 0xFF);  // the background colour
  d.list->DeleteLayer(one);
  EXPECT_EQ(d.picture.composite, nullptr);
  EXPECT_STREQ(d.list->NewLayer(nullptr)->record.name, "ﾚｲﾔｰ1");  // numbering starts again
}

TEST(LayerCompositing, HalfTransparentLayerOverBackgroundAndCheckerboard) {
  Doc d(20, 20, 0x204060);
  VDefLayer* layer = d.Solid(2, 2, 4, 4, 0xF08010, 255, 50);
  EXPECT_EQ(d.Shown(0, 0), 0x204060u);
  EXPECT_EQ(d.Shown(2, 2), Mix(0x204060, 0xF08010, 127));
  // An alpha of 100 at transparency 50: weight 50.
  std::memset(layer->picture.mask, 100, (size_t)layer->picture.maskRowBytes * 4);
  d.list->Composite(nullptr, false);
  EXPECT_EQ(d.Shown(3, 3), Mix(0x204060, 0xF08010, 50));
  // Hidden background: 8 x 8 squares of 0xC0 and 0xFF from the top-left corner.
  d.list->Background()->SetVisible(false);
  struct { int x, y; uint32_t grey; } squares[] = {{0, 0, 0xC0C0C0}, {7, 7, 0xC0C0C0}, {8, 0, 0xFFFFFF},
                                                   {0, 8, 0xFFFFFF}, {8, 8, 0xC0C0C0}, {16, 1, 0xC0C0C0}};
  for (auto s : squares) EXPECT_EQ(d.Shown(s.x, s.y), s.grey) << s.x << "," << s.y;
  EXPECT_EQ(d.Shown(2, 2), Mix(0xC0C0C0, 0xF08010, 50));
  // With the colour flag (saving) the hidden background shows the background colour.
  d.list->Composite(nullptr, true);
  EXPECT_EQ(d.Shown(10, 10), 0x204060u);
  // Transparency 100 draws nothing.
  layer->SetTransparency(100);
  EXPECT_EQ(d.Shown(2, 2), 0xC0C0C0u);
}

// A palette picture's layers hold entries of its palette: a half-covering pixel shows the
// entry nearest to the mix of both colours, the checkerboard the entries nearest to its greys.
TEST(LayerCompositing, APalettePicturesLayersShowTheNearestEntries) {
  Doc d(20, 20, 0, true);
  d.picture.flags &= ~kPictGrey;
  d.picture.colourCount = 4;
  const PalletDef entries[4] = {{0, 0, 0, 0}, {1, 255, 255, 255}, {2, 128, 128, 128}, {3, 0xC0, 0xC0, 0xC0}};
  std::memcpy(d.picture.palette, entries, sizeof entries);
  Colorpctldef image{};
  ASSERT_TRUE(MakeLayerImage(&image, 4, 4, 8, false, true));
  ClearImage(&image, 1);
  std::memset(image.mask, 255, (size_t)image.maskRowBytes * 4);
  VDefLayer* layer = d.list->NewLayerFromPicture(2, 2, &image, false);
  d.list->Composite(nullptr, false);
  auto shown = [&](int x, int y) { return d.picture.composite[y * d.picture.rowBytes + x]; };
  EXPECT_EQ(0, shown(0, 0));
  EXPECT_EQ(1, shown(2, 2)) << "an opaque pixel shows its own entry";
  layer->SetTransparency(50);
  EXPECT_EQ(2, shown(2, 2)) << "white half over black is nearest to grey 128";
  d.list->Background()->SetVisible(false);
  EXPECT_EQ(3, shown(0, 0)) << "the dark square";
  EXPECT_EQ(1, shown(8, 0)) << "the light square";
}

TEST(LayerCompositing, OnlyTheCurrentLayerShownOverTheCheckerboard) {
  Doc d(16, 16, 0x000000);
  VDefLayer* lower = d.Solid(0, 0, 16, 16, 0x0000FF, 255);
  VDefLayer* upper = d.Solid(8, 8, 8, 8, 0x00FF00, 255);
  (void)upper;
  d.list->SetCurrent(lower);
  ASSERT_TRUE(RunLayerCommand(d.list, CM_RTX_LAYER_SHOW_ONLY));
  EXPECT_TRUE(d.picture.flags & kPictCurrentLayerOnly);
  EXPECT_EQ(d.Shown(12, 12), 0x0000FFu);  // the upper layer is not drawn
  ASSERT_TRUE(RunLayerCommand(d.list, CM_RTX_LAYER_SHOW_ONLY));
  EXPECT_EQ(d.Shown(12, 12), 0x00FF00u);
  // A transparent current layer lets the checkerboard through, though the background is visible.
  d.list->SetCurrent(d.list->Background());
  d.list->SetShowOnlyCurrent(true);
  EXPECT_EQ(d.Shown(0, 0), 0xC0C0C0u);
  EXPECT_EQ(d.Shown(8, 0), 0xFFFFFFu);
}

TEST(LayerMerging, TwoHalfTransparentLayersCombineTheirAlpha) {
  Doc d(8, 2, 0xFFFFFF);
  VDefLayer* lower = d.Solid(0, 0, 2, 1, 0x0000FF, 128);
  VDefLayer* upper = d.Solid(1, 0, 2, 1, 0xFF0000, 128);
  const LayerId upperId = upper->Id();
  (void)lower;
  ASSERT_TRUE(RunLayerCommand(d.list, CM_RTX_LAYER_MERGE_DOWN));
  ASSERT_EQ(d.list->Count(), 2);
  VDefLayer* m = d.list->At(1);
  EXPECT_EQ(m->Id(), upperId);
  EXPECT_EQ(m->record.x, 0);
  EXPECT_EQ(m->record.width, 3);
  EXPECT_EQ(m->record.height, 1);
  EXPECT_EQ(m->record.transparency, 0);
  const uint32_t c = 128 + 128 - 128 * 128 / 255;
  EXPECT_EQ(m->picture.mask[0], 128);
  EXPECT_EQ(m->picture.mask[1], c);
  EXPECT_EQ(m->picture.mask[2], 128);
  // Where both meet: each channel (255 - w) * b * target / (c * 255) + w * source / c.
  const unsigned char* p = m->picture.pixels + 3;
  EXPECT_EQ(p[0], (unsigned)((127 * 128 * 255) / (c * 255) + 128 * 0 / c));
  EXPECT_EQ(p[2], (unsigned)((127 * 128 * 0) / (c * 255) + 128 * 255 / c));
  EXPECT_EQ(m->picture.pixels[6 + 2], 255);  // only the upper layer there
}

TEST(LayerMerging, MergeDownOntoTheBackgroundIsRefused) {
  Doc d(4, 4);
  d.Solid(0, 0, 2, 2, 0x112233, 255);
  EXPECT_FALSE(LayerCommandAllowed(&d.picture, CM_RTX_LAYER_MERGE_DOWN));
  EXPECT_FALSE(RunLayerCommand(d.list, CM_RTX_LAYER_MERGE_DOWN));
  EXPECT_EQ(d.list->Count(), 2);
}

TEST(LayerMerging, FlattenFillsAHiddenBackgroundWithItsColour) {
  Doc d(4, 2, 0x336699);
  d.Solid(0, 0, 2, 2, 0xFF0000, 255, 50);
  d.list->Background()->SetVisible(false);
  ASSERT_TRUE(RunLayerCommand(d.list, CM_RTX_LAYER_FLATTEN));
  EXPECT_EQ(d.list->Count(), 1);
  EXPECT_TRUE(d.list->Background()->IsVisible());
  EXPECT_EQ(d.picture.composite, nullptr);
  EXPECT_EQ(d.Pixel(3, 1), 0x336699u);
  EXPECT_EQ(d.Pixel(0, 0), Mix(0x336699, 0xFF0000, 127));
}

TEST(LayerMerging, MergeVisibleGathersTheVisibleLayersIntoANewTopLayer) {
  Doc d(4, 2, 0xFFFFFF);
  d.Solid(0, 0, 1, 1, 0x0000FF, 255);
  VDefLayer* hidden = d.Solid(1, 0, 1, 1, 0x00FF00, 255);
  d.Solid(2, 0, 1, 1, 0xFF0000, 255);
  hidden->SetVisible(false);
  ASSERT_TRUE(RunLayerCommand(d.list, CM_RTX_LAYER_MERGE_VISIBLE));
  ASSERT_EQ(d.list->Count(), 3);
  EXPECT_EQ(d.list->At(1), hidden);
  VDefLayer* m = d.list->At(2);
  EXPECT_EQ(d.list->Current(), m);
  EXPECT_EQ(m->record.width, 4);
  EXPECT_EQ(m->picture.mask[0], 255);
  EXPECT_EQ(m->picture.mask[1], 0);
  EXPECT_EQ(m->picture.mask[2], 255);
  EXPECT_EQ(d.Shown(0, 0), 0x0000FFu);
  EXPECT_EQ(d.Shown(2, 0), 0xFF0000u);
  EXPECT_EQ(d.Shown(1, 0), 0xFFFFFFu);
}

TEST(LayerOrder, DeleteDuplicateAndMoves) {
  Doc d(4, 4);
  VDefLayer* a = d.list->NewLayer(nullptr);
  VDefLayer* b = d.list->NewLayer(nullptr);
  VDefLayer* c = d.list->NewLayer(nullptr);
  EXPECT_STREQ(c->record.name, "ﾚｲﾔｰ3");
  // The copy of ﾚｲﾔｰ3 lies directly above it, current.
  d.list->SetCurrent(c);
  d.list->MoveDown(c);
  ASSERT_EQ(d.list->IndexOf(c), 2);
  ASSERT_TRUE(RunLayerCommand(d.list, CM_RTX_LAYER_DUPLICATE));
  VDefLayer* copy = d.list->Current();
  EXPECT_STREQ(copy->record.name, "ﾚｲﾔｰ3のｺﾋﾟｰ");
  EXPECT_EQ(d.list->IndexOf(copy), 3);
  EXPECT_EQ(d.list->IndexOf(b), 4);
  // Moving down the lowest layer above the background does nothing; to the bottom lands there.
  d.list->MoveDown(a);
  EXPECT_EQ(d.list->IndexOf(a), 1);
  d.list->MoveToBottom(b);
  EXPECT_EQ(d.list->IndexOf(b), 1);
  d.list->MoveToTop(a);
  EXPECT_EQ(d.list->IndexOf(a), 4);
  // Deleting a middle layer makes the one above current, the top layer the one below.
  d.list->SetCurrent(c);
  ASSERT_TRUE(RunLayerCommand(d.list, CM_RTX_LAYER_DELETE));
  EXPECT_EQ(d.list->Current(), copy);
  d.list->SetCurrent(a);
  ASSERT_TRUE(RunLayerCommand(d.list, CM_RTX_LAYER_DELETE));
  EXPECT_EQ(d.list->Current(), copy);
}

TEST(LayerFromImage, AOneBitMaskBecomesByteAlpha) {
  Doc d(8, 2, 0xFFFFFF);
  Colorpctldef image{};
  image.bits = 24;
  image.width = 8;
  image.height = 1;
  image.flags = CPF_MASK;  // one bit a pixel
  ASSERT_TRUE(AllocImagePlanes(&image));
  ClearImage(&image, 0x0000FF);
  image.mask[0] = 0xA0;  // pixels 0 and 2 set
  VDefLayer* layer = d.list->NewLayerFromPicture(0, 0, &image, true);
  FreeImagePlanes(&image);
  EXPECT_EQ(d.Shown(7, 1), 0xFFFFFFu);  // the first layer's plane shows the background too
  ASSERT_TRUE(layer->picture.flags & CPF_MASK8);
  EXPECT_EQ(layer->record.alphaRowBytes, 8);
  const unsigned char want[] = {255, 0, 255, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(layer->picture.mask, want, 8));
  EXPECT_EQ(d.Shown(0, 0), 0x0000FFu);
  EXPECT_EQ(d.Shown(1, 0), 0xFFFFFFu);
}

TEST(LayerCopyName, CutAtACharacterBoundary) {
  Doc d(2, 2);
  VDefLayer* a = d.list->NewLayer(nullptr);
  std::string name(253, 'x');
  name += "ﾚ";  // one byte: 254 bytes; the suffix no longer fits whole
  ASSERT_TRUE(a->SetName(name.c_str()));
  VDefLayer* copy = d.list->DuplicateLayer(a);
  const size_t n = std::strlen(copy->record.name);
  EXPECT_EQ(n, 254u);  // "の" (2 bytes) does not fit in the one byte left
  EXPECT_EQ(std::string(copy->record.name), name);
}

// Every Layer command in a set of document states, as the menu asks for it.
TEST(LayerEnabling, CommandTable) {
  Doc d(4, 4);
  const int32_t commands[] = {192, 193, 195, 197, 198, 199, 200, 201, 202, 203, 204, 206, 207, 208, 209, 210, 211, 212, 213, 196, 205};
  auto row = [&](const char* state, const char* expected) {
    std::string got;
    for (int32_t c : commands) got += LayerCommandAllowed(&d.picture, c) ? '1' : '0';
    EXPECT_EQ(got, expected) << state;
  };
  //                                     192 193 195 197 198 199 200 201 202 203 204 206 207 208 209 210 211 212 213 196 205
  row("background only",                "1" "0" "1" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "1" "1" "1" "0" "0" "0" "0");
  VDefLayer* a = d.list->NewLayer(nullptr);
  row("one layer, current",             "1" "1" "1" "0" "0" "0" "0" "0" "1" "0" "1" "1" "1" "1" "1" "1" "1" "1" "0" "0" "0");
  VDefLayer* b = d.list->NewLayer(nullptr);
  row("two layers, top current",        "1" "1" "1" "0" "0" "1" "1" "0" "1" "1" "1" "1" "1" "1" "1" "1" "1" "1" "1" "0" "0");
  d.list->SetCurrent(a);
  row("two layers, lower current",      "1" "1" "1" "1" "1" "0" "0" "0" "1" "0" "1" "1" "1" "1" "1" "1" "1" "1" "1" "0" "0");
  d.list->SetProtectCurrent(true);
  row("protected",                      "1" "1" "1" "1" "1" "0" "0" "0" "1" "0" "0" "1" "0" "1" "1" "1" "1" "1" "1" "0" "0");
  d.list->SetProtectCurrent(false);
  b->SetVisible(false);
  row("one visible layer",              "1" "1" "1" "1" "1" "0" "0" "0" "1" "0" "1" "1" "1" "1" "1" "1" "1" "1" "0" "0" "0");
  d.list->SetCurrent(d.list->Background());
  row("background current",             "1" "0" "1" "0" "0" "0" "0" "0" "1" "0" "0" "1" "0" "0" "1" "1" "1" "1" "0" "0" "0");
  d.picture.flags |= kPictMaskEdit;
  row("mask editing",                   "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0");
  d.picture.flags &= ~kPictMaskEdit;
  d.picture.flags |= kPictReadOnly;
  row("read-only",                      "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "1" "0" "1" "0" "0" "0" "0");
  d.picture.flags &= ~kPictReadOnly;
  SetMenuMode(1);
  row("simple menu",                    "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0");
  SetMenuMode(2);
  d.picture.bits = 8;  // a palette picture (not grey)
  row("palette picture",                "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0" "0");
  d.picture.bits = 24;
}

// Each layer step undone and redone in turn gives back exactly the stack before and after.
TEST(LayerUndo, EveryKindUndoneAndRedone) {
  Doc d(12, 8, 0x808080);
  struct Case {
    const char* name;
    std::function<bool()> run;
  } cases[] = {
      {"new", [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_NEW); }},
      {"duplicate", [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_DUPLICATE); }},
      {"to bottom", [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_TO_BOTTOM); }},
      {"up", [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_UP); }},
      {"merge down", [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_MERGE_DOWN); }},
      {"delete", [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_DELETE); }},
      {"merge visible", [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_MERGE_VISIBLE); }},
      {"scale", [&] { return d.list->ResizeAll(6, 4, 96, 96, true); }},
      {"canvas", [&] { return d.list->ResizeAll(20, 10, 96, 96, false); }},
      {"crop", [&] { return d.list->CropAll(EdRect{2, 9, 1, 6}); }},
      {"rotate", [&] { return d.list->RotateAll(9000); }},
      {"background colour", [&] { return d.list->ChangeBackgroundAll(0x00FF00); }},
      {"rename", [&] { return d.list->RenameLayer(d.list->Current(), "名前"); }},
      {"hide", [&] { return d.list->ShowLayer(d.list->Current(), false); }},
      {"flatten", [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_FLATTEN); }},
  };
  d.Solid(1, 1, 5, 3, 0xFF0000, 200, 20);
  d.Solid(4, 2, 6, 5, 0x0000FF, 90);
  d.Solid(0, 0, 3, 3, 0x00FFFF, 255, 50);
  for (auto& c : cases) {
    const std::string before = Signature(d);
    ASSERT_TRUE(c.run()) << c.name;
    const std::string after = Signature(d);
    ASSERT_NE(before, after) << c.name;
    ASSERT_EQ(GetUndoRedoState(), 1) << c.name;
    Undo();
    EXPECT_EQ(Signature(d), before) << c.name;
    EXPECT_TRUE(GetUndoRedoState() & 2) << c.name;  // redo possible
    Redo();
    EXPECT_EQ(Signature(d), after) << c.name;
    Undo();
    EXPECT_EQ(Signature(d), before) << c.name;
    Redo();
    ASSERT_EQ(Signature(d), after) << c.name;
  }
}

// The bytes of the document's own planes: pixels and alpha of every layer, the document
// picture's pixel and mask planes, the composite plane.
int64_t DocumentBytes(const Doc& d) {
  int64_t n = (int64_t)d.picture.pixelBytes + (d.picture.mask ? d.picture.maskBytes : 0) +
              (d.picture.composite ? d.picture.pixelBytes : 0);
  for (int32_t i = 0; i < d.list->Count(); ++i) {
    const VDefLayer* l = d.list->At(i);
    if (l->IsBackground()) continue;
    n += (int64_t)l->picture.rowBytes * l->picture.height;
    if (l->picture.mask) n += (int64_t)l->picture.maskRowBytes * l->picture.height;
  }
  return n;
}

// What one step of each kind holds, measured twice: by its own count and by the heap (the
// memory in use after the step less what the document's planes gained); and the most
// memory the step took on the way beyond the document's. A rename, reorder or visibility
// step keeps no pixels, an add keeps nothing of the new layer, a delete the removed
// layer, a merge what it consumed, a pixel change its tiles; nothing is copied to be kept.
TEST(LayerUndo, EachStepHoldsOnlyWhatItChanged) {
  constexpr int32_t kW = 256, kH = 192;
  Doc d(kW, kH, 0x808080);
  const int64_t plane = (int64_t)kW * 3 * kH, layer = (int64_t)kW * 4 * kH;  // one layer: pixels and alpha
  for (int i = 0; i < 4; ++i) d.Solid(0, 0, kW, kH, 0x102030u * (i + 1), (uint8_t)(60 * i + 40));
  constexpr int64_t kSmall = 32 * 1024;  // records, thumbnails, block headers
  struct Case {
    const char* name;
    std::function<bool()> run;
    int64_t holds;  // at most, beyond kSmall
    int64_t peak;   // at most beyond the document's planes before and after, beyond kSmall
  } cases[] = {
      {"rename", [&] { return d.list->RenameLayer(d.list->Current(), "前景"); }, 0, 0},
      {"reorder", [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_DOWN); }, 0, 0},
      {"visibility", [&] { return d.list->ShowLayer(d.list->At(2), false); }, 0, 0},
      {"add", [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_NEW); }, 0, 0},
      {"duplicate", [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_DUPLICATE); }, 0, 0},
      {"delete", [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_DELETE); }, layer, 0},
      // the two layers merged away; on the way, the merged picture
      {"merge down", [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_MERGE_DOWN); }, 2 * layer, layer},
      {"pixel change", [&] {
         BeginUndoStep(1);
         const EdRect dot{130, 139, 40, 45};
         SaveAreaForUndo(0, &dot);
         d.picture.pixels[40 * d.picture.rowBytes + 130 * 3] ^= 0xFF;
         PushPixelUndoStep();
         BeginUndoStep(-1);  // the step's tiles leave the save buffer for its block
         return true;
       }, 128 * 3 * 32, 128 * 3 * 32},
      // every layer and the background's pixels
      {"flatten", [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_FLATTEN); }, plane + 4 * layer, 0},
  };
  for (auto& c : cases) {
    ClearUndoChain();
    // The painting tools edit the background layer's plane.
    if (std::strcmp(c.name, "pixel change") == 0) d.list->SetCurrent(d.list->Background());
    const std::string before = Signature(d);
    const int64_t heapBefore = BytesInUse(), documentBefore = DocumentBytes(d);
    ResetPeakBytesInUse();
    ASSERT_TRUE(c.run()) << c.name;
    const int64_t heapKept = BytesInUse() - heapBefore - (DocumentBytes(d) - documentBefore);
    const int64_t peak = PeakBytesInUse() - heapBefore - std::max<int64_t>(0, DocumentBytes(d) - documentBefore);
    const uint64_t held = UndoChainBytes();
    EXPECT_LE(held, (uint64_t)(c.holds + kSmall)) << c.name;
    EXPECT_GE(held + kSmall, (uint64_t)c.holds) << c.name;  // what it must keep, it keeps
    EXPECT_LE(heapKept, c.holds + kSmall) << c.name;
    EXPECT_NEAR((double)heapKept, (double)held, (double)kSmall) << c.name;
    EXPECT_LE(peak, c.peak + kSmall) << c.name;
    // And it is enough to go back and forth exactly.
    const std::string after = Signature(d);
    Undo();
    EXPECT_TRUE(Signature(d) == before) << c.name;
    Redo();
    ASSERT_TRUE(Signature(d) == after) << c.name;
  }
}

// A run of steps of every kind, each touching layers the others kept without planes, undone
// back to the start and redone to the end: every state comes back exactly, in both
// directions, whichever step holds a layer's planes.
TEST(LayerUndo, ARunOfMixedStepsGoesBackAndForthExactly) {
  Doc d(40, 36, 0x405060);
  const uint16_t limit = UndoCount.Get();
  UndoCount.Set(40);
  d.Solid(2, 3, 20, 10, 0xFF0000, 200, 20);
  VDefLayer* middle = d.Solid(10, 8, 25, 20, 0x00FF00, 128);
  d.Solid(0, 0, 12, 12, 0x0000FF, 255, 50);
  // Each step, after choosing the current layer it works on (which is no step of its own).
  auto on = [&](std::function<VDefLayer*()> layer, std::function<bool()> step) {
    return std::make_pair(layer, step);
  };
  auto top = [&] { return d.list->At(d.list->Count() - 1); };
  auto same = [&] { return d.list->Current(); };
  std::pair<std::function<VDefLayer*()>, std::function<bool()>> steps[] = {
      on(same, [&] { return d.list->RenameLayer(middle, "中"); }),
      on([&] { return middle; }, [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_UP); }),
      on(same, [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_NEW); }),
      on(same, [&] { return d.list->ShowLayer(middle, false); }),
      on(same, [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_TO_BOTTOM); }),
      on([&] { return middle; }, [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_DUPLICATE); }),
      on(same, [&] { return d.list->RenameLayer(d.list->Current(), "写"); }),
      on(same, [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_MERGE_DOWN); }),
      on(same, [&] { return d.list->ResizeAll(30, 27, 72, 72, true); }),
      on(top, [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_DELETE); }),
      // (an undone pixel step leaves the current layer as it is)
      on([&] { return d.list->Background(); }, [&] {
        BeginUndoStep(1);
        const EdRect dot{3, 8, 4, 9};
        SaveAreaForUndo(0, &dot);
        d.picture.pixels[5 * d.picture.rowBytes + 4 * 3] ^= 0xFF;
        PushPixelUndoStep();
        return true;
      }),
      on(same, [&] { return d.list->ShowLayer(d.list->At(1), !d.list->At(1)->IsVisible()); }),
      on(same, [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_MERGE_VISIBLE); }),
      on(same, [&] { return d.list->RotateAll(27000); }),
      on(same, [&] { return RunLayerCommand(d.list, CM_RTX_LAYER_FLATTEN); }),
  };
  std::vector<std::string> before, afterWithoutCurrent;
  for (auto& [layer, step] : steps) {
    d.list->SetCurrent(layer());
    before.push_back(Signature(d));
    ASSERT_TRUE(step()) << before.size();
    afterWithoutCurrent.push_back(Signature(d, false));
    ASSERT_TRUE(Signature(d) != before.back()) << before.size();
  }
  // What undo and redo re-composite is what has changed: the plane equals a whole one. (A
  // pixel step's undo re-composites through the document's repaint, as the program's does.)
  SetUndoRepaintHook([](const EdRect*) { LayerListOf(gCurrentPicture)->Composite(nullptr, false); });
  auto compositeIsWhole = [&] {
    if (!d.picture.composite) return true;
    const std::string shown(reinterpret_cast<const char*>(d.picture.composite), d.picture.pixelBytes);
    d.list->Composite(nullptr, false);
    return shown == std::string(reinterpret_cast<const char*>(d.picture.composite), d.picture.pixelBytes);
  };
  for (size_t i = before.size(); i > 0; --i) {
    Undo();
    ASSERT_TRUE(Signature(d) == before[i - 1]) << "undo of step " << i;
    EXPECT_TRUE(compositeIsWhole()) << "undo of step " << i;
  }
  EXPECT_EQ(GetUndoRedoState(), 2);
  // Redone, a step makes current the layer that was current when it was undone, which the
  // choices between the steps have changed.
  for (size_t i = 0; i < afterWithoutCurrent.size(); ++i) {
    Redo();
    ASSERT_TRUE(Signature(d, false) == afterWithoutCurrent[i]) << "redo of step " << i + 1;
    EXPECT_TRUE(compositeIsWhole()) << "redo of step " << i + 1;
  }
  SetUndoRepaintHook(nullptr);
  UndoCount.Set(limit);
}

TEST(LayerUndo, ADeletedLayerReturnsUnderItsIdAndOpenWindowsCanRefuse) {
  Doc d(6, 6);
  d.Solid(1, 1, 2, 2, 0x123456, 255);
  VDefLayer* gone = d.Solid(2, 2, 3, 3, 0x654321, 255);
  const LayerId id = gone->Id();
  ASSERT_TRUE(RunLayerCommand(d.list, CM_RTX_LAYER_DELETE));
  EXPECT_EQ(d.list->FindLayer(id), nullptr);
  Undo();
  ASSERT_NE(d.list->FindLayer(id), nullptr);
  EXPECT_EQ(FindDataById(id), d.list->FindLayer(id));
  EXPECT_EQ(d.list->Current()->Id(), id);
  // Redo would remove a layer whose window will not close: the step is refused and stays.
  static LayerId refused = 0;
  refused = id;
  VDefLayerList::SetWindowCloser([](VDefLayerList*, LayerId layer) { return layer != refused; });
  Redo();
  EXPECT_NE(d.list->FindLayer(id), nullptr);
  EXPECT_TRUE(GetUndoRedoState() & 2);
  VDefLayerList::SetWindowCloser(nullptr);
  Redo();
  EXPECT_EQ(d.list->FindLayer(id), nullptr);
}

// A text object of n bytes: its size word, then bytes 1, 2, 3, ...
void* MakeText(uint32_t n) {
  auto* t = static_cast<unsigned char*>(AllocZeroed(n));
  std::memcpy(t, &n, 4);
  for (uint32_t i = 4; i < n; ++i) t[i] = (unsigned char)i;
  return t;
}

bool SameText(const void* a, const void* b) {
  return a && b && TextObjectSize(a) == TextObjectSize(b) && std::memcmp(a, b, TextObjectSize(a)) == 0;
}

TEST(TextLayers, TheTextGoesWithCopiesUndoAndIsGivenUpByAMerge) {
  Doc d(6, 6);
  d.Solid(0, 0, 2, 2, 0x111111, 255);
  VDefLayer* text = d.Solid(1, 1, 3, 3, 0x222222, 255);
  EXPECT_EQ(0u, text->GetTextKind());
  EXPECT_EQ(nullptr, text->GetTextData());
  text->SetTextObject(MakeText(40));
  EXPECT_EQ(40u, text->GetTextKind());
  void* data = text->GetTextData();
  EXPECT_NE(data, text->GetTextObject());
  EXPECT_TRUE(SameText(data, text->GetTextObject()));
  FreeBlock(data);
  // A size word below its own size gives no copy.
  uint32_t broken = 2;
  EXPECT_EQ(nullptr, TextObjectCopy(&broken));

  // The copy of a text layer is a text layer of its own.
  ASSERT_TRUE(RunLayerCommand(d.list, CM_RTX_LAYER_DUPLICATE));
  VDefLayer* copy = d.list->Current();
  ASSERT_NE(copy, text);
  EXPECT_NE(copy->GetTextObject(), text->GetTextObject());
  EXPECT_TRUE(SameText(copy->GetTextObject(), text->GetTextObject()));

  // Deleted and brought back by undo, under its id, with its text; redo takes it again.
  const LayerId id = text->Id();
  d.list->SetCurrent(text);
  ASSERT_TRUE(RunLayerCommand(d.list, CM_RTX_LAYER_DELETE));
  ASSERT_EQ(nullptr, d.list->FindLayer(id));
  Undo();
  VDefLayer* back = d.list->FindLayer(id);
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(40u, back->GetTextKind());
  void* expected = MakeText(40);
  EXPECT_TRUE(SameText(expected, back->GetTextObject()));
  Redo();
  EXPECT_EQ(nullptr, d.list->FindLayer(id));
  Undo();
  back = d.list->FindLayer(id);
  ASSERT_NE(nullptr, back);
  EXPECT_TRUE(SameText(expected, back->GetTextObject()));

  // Merged down into the layer below, it is a picture.
  d.list->SetCurrent(back);
  ASSERT_TRUE(RunLayerCommand(d.list, CM_RTX_LAYER_MERGE_DOWN));
  EXPECT_EQ(nullptr, d.list->Current()->GetTextObject());
  Undo();
  back = d.list->FindLayer(id);
  ASSERT_NE(nullptr, back);
  EXPECT_TRUE(SameText(expected, back->GetTextObject()));
  FreeBlock(expected);
}

// One letter of the given size anchored at (x, y).
void* OneLetter(int32_t x, int32_t y, uint16_t size) {
  TextObjectHead head;
  head.originX = x;
  head.originY = y;
  TextObjectChar c;
  c.lead = 'a';
  c.face = "Arial";
  c.size = size;
  const TextObjectLine line{0, 1};
  return BuildTextObject(head, &c, 1, &line, 1);
}

// 画像サイズ scales a text layer's text object, a crop moves it by minus the crop's origin,
// canvas size and rotation keep it; undo brings the old object back, redo the new one, and
// the new-document form takes the new one while this document keeps its own.
TEST(TextLayers, DocumentWideChangesTakeTheTextAlong) {
  Doc d(20, 10, 0xFFFFFF);
  VDefLayer* layer = d.Solid(4, 2, 8, 4, 0xFF0000, 255);
  layer->SetTextObject(OneLetter(8, 4, 40));
  const LayerId id = layer->Id();
  auto text = [&] { return d.list->FindLayer(id)->GetTextObject(); };
  auto shape = [](const void* t) {
    return std::vector<int32_t>{TextObjectInt(t, kTextObjOriginX), TextObjectInt(t, kTextObjOriginY),
                                TextCharSizeOf(TextObjectCharAt(t, 0))};
  };
  struct Case {
    const char* name;
    std::function<bool()> run;
    std::vector<int32_t> after;
  } const cases[] = {
      {"scale", [&] { return d.list->ResizeAll(10, 5, 72, 72, true); }, {4, 2, 20}},
      {"crop", [&] { return d.list->CropAll(EdRect{2, 9, 1, 6}); }, {6, 3, 40}},
      {"canvas", [&] { return d.list->ResizeAll(30, 20, 72, 72, false); }, {8, 4, 40}},
      {"rotate", [&] { return d.list->RotateAll(9000); }, {8, 4, 40}},
  };
  for (const Case& c : cases) {
    void* before = TextObjectCopy(text());
    ASSERT_TRUE(c.run()) << c.name;
    ASSERT_NE(nullptr, text()) << c.name;
    EXPECT_EQ(c.after, shape(text())) << c.name;
    Undo();
    EXPECT_TRUE(SameText(before, text())) << c.name;
    Redo();
    EXPECT_EQ(c.after, shape(text())) << c.name;
    Undo();
    FreeBlock(before);
  }

  static std::vector<int32_t> opened;
  opened.clear();
  VDefLayerList::SetNewDocumentOpener([](VDefLayerList*, std::vector<NewLayerPicture>& layers, int32_t, int32_t) {
    if (layers.size() == 2 && layers[1].text)
      opened = {TextObjectInt(layers[1].text, kTextObjOriginX), TextObjectInt(layers[1].text, kTextObjOriginY)};
    return true;
  });
  EXPECT_TRUE(d.list->CropAll(EdRect{2, 9, 1, 6}, true));
  VDefLayerList::SetNewDocumentOpener(nullptr);
  EXPECT_EQ((std::vector<int32_t>{6, 3}), opened);
  EXPECT_EQ((std::vector<int32_t>{8, 4, 40}), shape(text())) << "this document keeps its text";
}

TEST(LayerDocumentWide, ScaleCropCanvasAndRotation) {
  Doc d(20, 10, 0xFFFFFF);
  VDefLayer* a = d.Solid(4, 2, 8, 4, 0xFF0000, 255);
  VDefLayer* b = d.Solid(16, 8, 2, 2, 0x00FF00, 255);
  const LayerId bId = b->Id();
  ASSERT_TRUE(d.list->ResizeAll(10, 5, 36, 36, true));
  EXPECT_EQ(d.picture.width, 10);
  EXPECT_EQ(d.picture.xDpi, 36);
  EXPECT_EQ(a->record.x, 2);
  EXPECT_EQ(a->record.y, 1);
  EXPECT_EQ(a->record.width, 4);
  EXPECT_EQ(a->record.height, 2);
  EXPECT_EQ(a->picture.pixels[2], 0xFF);
  // Cropping to a rectangle that misses a layer deletes it.
  ASSERT_TRUE(d.list->CropAll(EdRect{0, 5, 0, 3}));
  EXPECT_EQ(d.list->FindLayer(bId), nullptr);
  EXPECT_EQ(d.picture.width, 6);
  EXPECT_EQ(d.picture.height, 4);
  EXPECT_EQ(a->record.x, 2);
  EXPECT_EQ(a->record.width, 4);
  // A larger canvas: the added area shows the background colour, layers keep their place.
  std::memset(d.picture.pixels, 0x11, d.picture.pixelBytes);
  ASSERT_TRUE(d.list->ResizeAll(8, 6, 36, 36, false));
  EXPECT_EQ(d.Pixel(0, 0), 0x111111u);
  EXPECT_EQ(d.Pixel(7, 5), 0xFFFFFFu);
  EXPECT_EQ(a->record.x, 2);
  // A quarter turn clockwise: (x, y) = (H - y - h, x).
  ASSERT_TRUE(d.list->RotateAll(9000));
  EXPECT_EQ(d.picture.width, 6);
  EXPECT_EQ(d.picture.height, 8);
  EXPECT_EQ(a->record.x, 6 - 1 - 2);
  EXPECT_EQ(a->record.y, 2);
  EXPECT_EQ(a->record.width, 2);
  EXPECT_EQ(a->record.height, 4);
}

TEST(LayerDocumentWide, AnyAngleKeepsLayersInPlaceAndLeavesTheirCornersClear) {
  Doc d(40, 20, 0xFFFFFF);
  VDefLayer* a = d.Solid(30, 4, 6, 6, 0xFF0000, 255);
  const LayerId aId = a->Id();
  ASSERT_TRUE(d.list->RotateAll(4500));  // 45 degrees clockwise on the screen
  // (40 + 20) x cos 45 = 42.4 either way, within a pixel of rounding.
  EXPECT_NEAR(d.picture.width, 42, 1);
  EXPECT_NEAR(d.picture.height, 42, 1);
  // The canvas's left edge is the turned bottom-left corner (0, 19), its top the top-left
  // corner (0, 0); the layer's middle (33, 7) lands where the turn takes it.
  const double c = 0.70710678;
  const int32_t mx = (int32_t)(33 * c - 7 * c + 19 * c + 0.5), my = (int32_t)(33 * c + 7 * c + 0.5);
  d.list->Composite(nullptr, false);
  EXPECT_EQ(d.Shown(mx, my), 0xFF0000u) << mx << "," << my;
  EXPECT_EQ(d.Shown(0, 0), 0xFFFFFFu);
  EXPECT_EQ(d.Pixel(d.picture.width - 1, d.picture.height - 1), 0xFFFFFFu);
  // The layer grew to its turned square; outside the square it is transparent.
  EXPECT_NEAR(a->record.width, 8, 1);
  ASSERT_NE(a->picture.mask, nullptr);
  EXPECT_EQ(a->picture.mask[0], 0);
  EXPECT_EQ(a->picture.mask[(a->picture.height / 2) * a->picture.maskRowBytes + a->picture.width / 2], 255);
  // One undo step brings back the size and the layer's place.
  Undo();
  EXPECT_EQ(d.picture.width, 40);
  EXPECT_EQ(d.picture.height, 20);
  a = d.list->FindLayer(aId);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->record.x, 30);
  EXPECT_EQ(a->record.width, 6);
}

}  // namespace
