// The text object as the layer code and the files see it: its layout, the check applied to
// objects from outside, copies, moves and scaling.
#include "rtx/files/TextObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rtx/core/base/Memory.h"

namespace {

// One line of three single-byte characters in one face: the 173-byte object.
void* ThreeLetters(uint16_t size = 40, int32_t charSpacing = 0, int32_t lineSpacing = 0) {
  // The default head puts the anchor at (100, 60); the move and scaling tests below compute their
  // expected origins from it.
  TextObjectHead head;
  head.kind = 0;
  head.originX = 100;
  head.originY = 60;
  head.charSpacing = charSpacing;
  head.lineSpacing = lineSpacing;
  TextObjectChar chars[3];
  for (int i = 0; i < 3; ++i) {
    chars[i].lead = uint8_t('a' + i);
    chars[i].face = "Arial";
    chars[i].faceKind = 2;
    chars[i].size = size;
    // Characters sit 20 apart, so the third has x = 40, which the scaling test expects to find
    // unchanged.
    chars[i].x = 20 * i;
  }
  const TextObjectLine line{0, 3};
  return BuildTextObject(head, chars, 3, &line, 1);
}

// Copies four bytes with memcpy because offsets such as 59 are not aligned for a 32-bit store.
// Patching a 16-bit field this way also overwrites the two bytes after it.
void PutInt32(void* text, uint32_t offset, int32_t v) { std::memcpy(static_cast<char*>(text) + offset, &v, 4); }

}  // namespace

TEST(TextObject, ThreeLettersMakeThe173ByteObject) {
  void* text = ThreeLetters();
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(173u, TextObjectSize(text));
  EXPECT_TRUE(TextObjectIsSound(text, 173));
  EXPECT_FALSE(TextObjectIsSound(text, 172));  // cut short by one byte
  // A line entry is two little-endian 16-bit numbers, first character and then count.
  const unsigned char* line = TextObjectLineAt(text, 0);
  EXPECT_EQ(0, line[0] | line[1] << 8);
  EXPECT_EQ(3, line[2] | line[3] << 8);
  // The three characters name the same face, so it is stored once and they share index 0.
  EXPECT_EQ(1, TextObjectInt(text, kTextObjFaceCount));
  EXPECT_STREQ("Arial", TextObjectFaceAt(text, 0));
  EXPECT_EQ('c', TextObjectCharAt(text, 2)[kTextCharLead]);
  EXPECT_EQ(100, TextObjectInt(text, kTextObjOriginX));
  EXPECT_EQ("abc", TextObjectPlainText(text));
  FreeBlock(text);
}

TEST(TextObject, ObjectsFromOutsideAreCheckedBeforeAnythingReadsThem) {
  struct Case {
    const char* what;
    uint32_t offset;
    int32_t value;
  };
  // The head takes 59 bytes, the one line entry 4 and the one face name 32, so character records
  // begin at byte 95. They are 26 bytes each, and three end at 95 + 78 = 173.
  const uint32_t char0 = 59 + 4 + 32;
  // Each row spoils one field of a good object. The line value 0x00030001 reads as first character
  // 1, count 3, which would reach past the three characters; 0xFFFF0000 reads as first 0, count
  // -1.
  const Case cases[] = {
      {"size word one too big", kTextObjByteSize, 174},
      {"negative character count", kTextObjCharCount, -1},
      {"huge character count", kTextObjCharCount, 0x7FFFFFFF},
      {"negative line count", kTextObjLineCount, -3},
      {"negative face count", kTextObjFaceCount, -1},
      {"kind 2", kTextObjKind, 2},
      {"layout mode 5", kTextObjLayoutMode, 5},
      {"layout mode with the vertical bit", kTextObjLayoutMode, 0x203},
      {"line running past the characters", 59, 0x00030001},
      {"line with a negative count", 59, int32_t(0xFFFF0000u)},
      {"face index at the face count", char0 + kTextCharFaceIndex, 1},
      {"negative face index", char0 + 26 + kTextCharFaceIndex, -1},
      {"size 7", char0 + kTextCharSize, 7 | ('A' << 16)},
      {"size 1000", char0 + 52 + kTextCharSize, 1000},
      {"face name without terminator", 63, 0x41414141},
  };
  for (const Case& c : cases) {
    // The buffer is longer than the object, so a size word of 174 still fits inside it and has to
    // be refused for disagreeing with the contents.
    std::vector<unsigned char> bytes(400, 0);
    void* text = ThreeLetters();
    std::memcpy(bytes.data(), text, 173);
    FreeBlock(text);
    // Four bytes would not do here: "Arial" would become "AAAAl" and still end in a zero.
    if (c.offset == 63)  // fill the whole 32-byte name
      std::memset(bytes.data() + 63, 'A', 32);
    else
      PutInt32(bytes.data(), c.offset, c.value);
    EXPECT_FALSE(TextObjectIsSound(bytes.data(), 400)) << c.what;
  }
  EXPECT_FALSE(TextObjectIsSound(nullptr, 400));
  std::vector<unsigned char> head(58, 0);
  EXPECT_FALSE(TextObjectIsSound(head.data(), 58));  // shorter than a head
}

TEST(TextObject, ScalingFollowsTheDocumentSize) {
  struct Case {
    const char* what;
    int32_t a, b, c, d;
    uint16_t size;
    int32_t charSpacing, lineSpacing;
    uint16_t wantSize;
    int32_t wantCharSpacing, wantLineSpacing, wantX, wantY;
  };
  // The ratios are a/c across and b/d down, and the smaller whole-number quotient scales the
  // character size. With 150/100 and 120/100 both quotients are 1, so the vertical ratio is used:
  // 100 becomes 120. Character spacing follows the horizontal ratio and line spacing the vertical
  // one, held to -80 and 255 in the clamping row; sizes stay within 8 to 999.
  const Case cases[] = {
      {"half both ways", 50, 50, 100, 100, 40, 10, 6, 20, 5, 3, 50, 30},
      {"half: 12 stays at 8", 50, 50, 100, 100, 12, 0, 0, 8, 0, 0, 50, 30},
      {"equal quotients take the vertical ratio", 150, 120, 100, 100, 100, 0, 0, 120, 0, 0, 150, 72},
      {"smaller horizontal quotient", 100, 300, 100, 100, 50, 0, 0, 50, 0, 0, 100, 180},
      {"spacings clamped", 200, 200, 100, 100, 20, -60, 200, 40, -80, 255, 200, 120},
      {"three times: 400 becomes 999", 300, 300, 100, 100, 400, 0, 0, 999, 0, 0, 300, 180},
      {"negative spacing kept negative", 100, 50, 100, 100, 20, -10, -20, 10, -10, -10, 100, 30},
  };
  for (const Case& c : cases) {
    void* text = ThreeLetters(c.size, c.charSpacing, c.lineSpacing);
    TextObjectScale(text, c.a, c.b, c.c, c.d);
    EXPECT_EQ(c.wantSize, TextCharSizeOf(TextObjectCharAt(text, 2))) << c.what;
    EXPECT_EQ(c.wantCharSpacing, TextObjectInt(text, kTextObjCharSpacing)) << c.what;
    EXPECT_EQ(c.wantLineSpacing, TextObjectInt(text, kTextObjLineSpacing)) << c.what;
    EXPECT_EQ(c.wantX, TextObjectInt(text, kTextObjOriginX)) << c.what;
    EXPECT_EQ(c.wantY, TextObjectInt(text, kTextObjOriginY)) << c.what;
    // Character positions are relative to the anchor, so scaling moves the anchor alone.
    EXPECT_EQ(40, TextObjectInt(TextObjectCharAt(text, 2), kTextCharX)) << c.what;  // offsets stay
    EXPECT_TRUE(TextObjectIsSound(text, 173)) << c.what;
    FreeBlock(text);
  }
  TextObjectScale(nullptr, 1, 1, 1, 1);  // ignored
}

TEST(TextObject, CopiesAreIndependentAndMovesShiftTheAnchor) {
  void* text = ThreeLetters();
  void* copy = TextObjectCopy(text);
  ASSERT_NE(nullptr, copy);
  TextObjectMove(text, -30, 7);
  EXPECT_EQ(70, TextObjectInt(text, kTextObjOriginX));
  EXPECT_EQ(67, TextObjectInt(text, kTextObjOriginY));
  // The original is freed before the copy is read, so a copy that shared its memory would show up
  // here.
  FreeBlock(text);
  EXPECT_EQ(100, TextObjectInt(copy, kTextObjOriginX));
  EXPECT_EQ(173u, TextObjectSize(copy));
  EXPECT_EQ("abc", TextObjectPlainText(copy));
  FreeBlock(copy);
  TextObjectMove(nullptr, 1, 1);
}

TEST(TextObject, FaceNamesAreCutOnACharacterBoundary) {
  // 30 single bytes then a double-byte character: the 31-byte name may not end in its lead.
  std::string name(30, 'x');
  // The name is now 32 bytes long, while the 32-byte field has room for 31 and the terminator.
  name += "表";
  TextObjectChar c;
  c.lead = 'q';
  c.face = name.c_str();
  c.size = 20;
  const TextObjectLine line{0, 1};
  void* text = BuildTextObject({}, &c, 1, &line, 1);
  ASSERT_TRUE(TextObjectIsSound(text, TextObjectSize(text)));
  EXPECT_EQ(std::string(30, 'x'), TextObjectFaceAt(text, 0));
  FreeBlock(text);
}
