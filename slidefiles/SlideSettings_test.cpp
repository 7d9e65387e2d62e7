/*
 * Checks the settings and title records at byte level as well as by field, because the packed
 * structs are themselves the stored form. The file tests write built-in records, changed in a
 * field or two, to a temporary file, read them back through the versioned readers, and use the
 * stream position to show how much each reader consumed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "albumbase/ifile.h"
#include "albumbase/ofile.h"
#include "slidefiles/SlideSettings.h"
#include "platform/testing/SuiteTest.h"

TEST(SlideSettings, BuiltInDefaults) {
  SlideSettings s;
  BuiltInSlideSettings(s);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&s);
  EXPECT_EQ(s.autoAdvance, 1);
  EXPECT_EQ(s.intervalSeconds, 5);
  EXPECT_EQ(s.controllerLeft, -32767);
  // Bytes 18 to 21 hold backgroundColor, little-endian 0x00FFFFFF, so the lowest byte is 0xFF and
  // the highest is 0.
  EXPECT_EQ(b[18], 0xFF);
  EXPECT_EQ(b[21], 0);
  EXPECT_EQ(b[86], 1);
  EXPECT_STREQ(s.frameName, "Wood_4");
  EXPECT_EQ(s.captionFont.lfHeight, -16);
  EXPECT_EQ(s.captionFont.lfCharSet, 128);
  EXPECT_STREQ(s.captionFont.lfFaceName, "ＭＳ Ｐ明朝");
  EXPECT_EQ(s.fixedWidth, 640);
  EXPECT_EQ(b[688], 1);
  EXPECT_EQ(b[689], 1);
  SlideTitleRecord t[kSlideTitleCount];
  BuiltInTitleRecords(t);
  EXPECT_EQ(t[0].font.lfHeight, -48);
  EXPECT_EQ(t[0].lineSpacing, 50);
  EXPECT_EQ(t[4].alignment, 2);
  EXPECT_EQ(t[4].position, 4);
  EXPECT_EQ(t[3].marginY, 64);
}

TEST(SlideSettings, StoredFormIsTheRecordAndBooleansNormalise) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("s.bin");
  SlideSettings s;
  BuiltInSlideSettings(s);
  // Neither 0 nor 1, so the current reader, which turns it into 1, can be told apart from version
  // 1, which keeps it.
  s.repeat = 2;
  {
    ofile out(path.c_str());
    WriteSlideSettingsTo(out, s);
    out.Flush();
  }
  auto bytes = suitetest::ReadAll(path);
  ASSERT_EQ(bytes.size(), 695u);
  EXPECT_EQ(0, std::memcmp(bytes.data(), &s, 695));
  SlideSettings current, old;
  BuiltInSlideSettings(current);
  BuiltInSlideSettings(old);
  old.allPictures = 1;
  // fixedWidth starts at offset 416, just past the 415 bytes of version 1.
  old.fixedWidth = 1234;
  {
    ifile in(path.c_str());
    ReadSlideSettingsFields(in, current);
  }
  EXPECT_EQ(current.repeat, 1);
  {
    ifile in(path.c_str());
    ReadSlideSettings(old, in, 1);
    EXPECT_EQ(in.Tell(), 415);
  }
  EXPECT_EQ(old.repeat, 2);          // version 1 keeps the byte as read
  EXPECT_EQ(old.allPictures, 1);     // absent from version 1
  EXPECT_EQ(old.fixedWidth, 1234);   // beyond version 1
  {
    ifile in(path.c_str());
    ReadSlideSettings(old, in, 0);
    // Versions of 0 or below return before touching the stream.
    EXPECT_EQ(in.Tell(), 0);
  }
}

TEST(SlideSettings, TitleTextsAreCutTo255) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("t.bin");
  SlideTitleRecord t[kSlideTitleCount];
  BuiltInTitleRecords(t);
  std::strcpy(t[1].text, "ﾒｲﾝ");
  {
    ofile out(path.c_str());
    WriteTitleRecords(out, t);
    out.Flush();
  }
  // Each record takes 88 fixed bytes and a 4-byte length, then its text without a terminator.
  EXPECT_EQ(suitetest::ReadAll(path).size(), 5u * 92 + 3);  // "ﾒｲﾝ" is three bytes
  // A record with a 300-byte text, then a marker.
  std::string raw(reinterpret_cast<const char*>(&t[0]), 88);
  // The length 300 is 0x012C, low byte first; the explicit count of 4 keeps the zero bytes in the
  // string.
  raw += std::string("\x2C\x01\x00\x00", 4) + std::string(300, 'x') + "MARK";
  suitetest::WriteAll(path, raw.data(), raw.size());
  SlideTitleRecord r;
  ifile in(path.c_str());
  ReadTitleRecord(in, r);
  EXPECT_EQ(std::strlen(r.text), 255u);
  char mark[4];
  in.Read(mark, 4);
  // Reading the marker next proves that the 45 bytes beyond the first 255 were skipped.
  EXPECT_EQ(std::string(mark, 4), "MARK");
}
