// The document face's core: run-time classes and creation by name, the code-page-932
// string on double-byte texts, list positions across removal, array zero fill, file
// status of a missing file, times, rectangles, memory DCs and pointer exceptions.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/classlib/docview/CDC.h"
#include "platform/classlib/docview/CException.h"
#include "platform/classlib/docview/CFile.h"
#include "platform/classlib/docview/CObList.h"
#include "platform/classlib/docview/CObject.h"
#include "platform/classlib/docview/CRect.h"

namespace {

// Declared for creation by name, so CRuntimeClass can build one from the string alone; the 7 in
// value shows later that the constructor really ran.
class CSampleDoc : public CDocument {
  DOCVIEW_DECLARE_DYNCREATE(CSampleDoc)
 public:
  int value = 7;
};
DOCVIEW_IMPLEMENT_DYNCREATE(CSampleDoc, CDocument)

class CSampleItem : public CObject {
  // Has a run-time class but no maker: the only constructor needs an int, so the class can be
  // recognised by IsKindOf but not created by name.
  DOCVIEW_DECLARE_DYNAMIC(CSampleItem)
 public:
  explicit CSampleItem(int v) : v(v) {}
  int v;
};
DOCVIEW_IMPLEMENT_DYNAMIC(CSampleItem, CObject)

}  // namespace

TEST(DocViewRuntime, CreatesByNameAndKnowsKinship) {
  CObject* made = CRuntimeClass::CreateObject("CSampleDoc");
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->GetRuntimeClass()->m_lpszClassName, "CSampleDoc");
  EXPECT_TRUE(made->IsKindOf(DOCVIEW_RUNTIME_CLASS(CDocument)));
  EXPECT_TRUE(made->IsKindOf(DOCVIEW_RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(made->IsKindOf(DOCVIEW_RUNTIME_CLASS(CSampleItem)));
  CSampleDoc* doc = static_cast<CSampleDoc*>(made);
  EXPECT_EQ(doc->value, 7);
  // The flag is set first so that the false below proves OnNewDocument cleared it, not that it was
  // never set.
  doc->SetModifiedFlag();
  EXPECT_TRUE(doc->OnNewDocument());
  EXPECT_FALSE(doc->IsModified());
  delete made;  // through the virtual destructor
  // A class without a maker, and a name nobody registered, make nothing.
  EXPECT_EQ(CRuntimeClass::CreateObject("CSampleItem"), nullptr);
  // Differs from the registered name only in the small d, so the lookup has to be case-sensitive.
  EXPECT_EQ(CRuntimeClass::CreateObject("CSampledoc"), nullptr);
  EXPECT_NE(CRuntimeClass::FromName("CDocument"), nullptr);
}

TEST(DocViewString, DoubleByteTextsStayWhole) {
  // \x83\x41 is katakana A (trail byte 'A'), \x95\x5C a kanji whose trail byte is '\'.
  struct Case {
    const char* a;
    const char* b;
    bool equalNoCase;
  } cases[] = {
      {"C:\\Photo\\ABC.JPG", "c:\\photo\\abc.jpg", true},
      {"\x83\x41.jpg", "\x83\x61.JPG", false},  // the trail byte never folds
      {"\x83\x41x", "\x83\x41X", true},
      {"\x95\x5C", "\x95\x7C", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CString(c.a).CompareNoCase(c.b) == 0, c.equalNoCase) << c.a << " / " << c.b;

  // The literal is split before C because a hex escape takes every hex digit that follows;
  // unsplit, \x41C would be read as one escape.
  CString lower("AB\x83\x41" "C");
  lower.MakeLower();
  EXPECT_STREQ(lower, "ab\x83\x41" "c");

  // Byte offsets: C 0, colon 1, backslash 2, dir 3 to 5, backslash 6, then the kanji's lead byte
  // at 7 and trail byte at 8.
  CString path("C:\\dir\\\x95\x5C");
  EXPECT_EQ(path.ReverseFind('\\'), 6);  // not the trail byte at 8
  // Both backslash bytes here are trail bytes, so there is no separator to find.
  EXPECT_EQ(CString("\x95\x5C\x95\x5C").ReverseFind('\\'), -1);
  // Starting at 3 passes over the backslash at 2, and the next real one is at 6.
  EXPECT_EQ(path.Find('\\', 3), 6);

  CString f;
  f.Format("%s\n%d", "\x95\x5C.jpg", 42);
  EXPECT_STREQ(f, "\x95\x5C.jpg\n42");

  CString b("abc");
  char* buf = b.GetBuffer(10);
  std::strcpy(buf, "\x83\x41xyz");
  // The text was written behind the string's back, so ReleaseBuffer has to measure it again. The
  // length counts bytes, not characters: 2 for the katakana and 3 for xyz make 5.
  b.ReleaseBuffer();
  EXPECT_STREQ(b, "\x83\x41xyz");
  EXPECT_EQ(b.GetLength(), 5);

  // Cutting a message never leaves half a character.
  CFileException* e = new CFileException(CFileException::fileNotFound, "\x95\x5C\x95\x5C");
  // Room for three bytes and the terminator. The first kanji takes two; the third byte could hold
  // only the lead byte of the second, so it is dropped and two bytes remain.
  char text[4];
  e->GetErrorMessage(text, sizeof text);
  EXPECT_STREQ(text, "\x95\x5C");
  e->Delete();
}

TEST(DocViewList, PositionsSurviveRemovalOfOthers) {
  CObList list(10);
  CSampleItem a(1), b(2), c(3), d(4);
  POSITION pa = list.AddTail(&a);
  POSITION pb = list.AddTail(&b);
  POSITION pd = list.AddTail(&d);
  // Inserted before d, so the order is a, b, c, d although c came last.
  POSITION pc = list.InsertBefore(pd, &c);
  EXPECT_EQ(list.GetCount(), 4);
  // Takes out a middle entry and then the head; pc and pd were obtained earlier and must still
  // name the same entries.
  list.RemoveAt(pb);
  list.RemoveAt(pa);
  EXPECT_EQ(static_cast<CSampleItem*>(list.GetAt(pc))->v, 3);
  // GetNext returns the entry at pos and moves pos on, and a null pos ends the loop. What is left
  // is c, d, so seen starts 3, 4.
  POSITION pos = list.GetHeadPosition();
  int seen[4] = {}, n = 0;
  while (pos) seen[n++] = static_cast<CSampleItem*>(list.GetNext(pos))->v;
  EXPECT_EQ(n, 2);
  EXPECT_EQ(seen[0], 3);
  EXPECT_EQ(seen[1], 4);
  // Indexes count from zero over what is left: 1 is d, 2 is one past the end, and a negative index
  // also gives null.
  EXPECT_EQ(list.FindIndex(1), pd);
  EXPECT_EQ(list.FindIndex(2), nullptr);
  EXPECT_EQ(list.FindIndex(-1), nullptr);
  list.InsertBefore(list.GetHeadPosition(), &a);
  EXPECT_EQ(list.GetHead(), &a);

  CStringList names;
  names.AddTail("x");
  names.AddHead("w");
  EXPECT_STREQ(names.GetHead(), "w");
  CStringArray arr;
  arr.Add("\x95\x5C");
  EXPECT_STREQ(arr[0], "\x95\x5C");
}

TEST(DocViewArray, SetSizeZeroFillsAndZeroFrees) {
  CArray<unsigned long, unsigned long> a;
  a.SetSize(3);
  a[1] = 0xDEADBEEF;
  a.SetSize(1);
  // Growing to 4 passes the earlier size of 3, so both slots used before and a new one are
  // checked.
  a.SetSize(4);  // the entries coming back are zero, not the old values
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], 0u) << i;
  // Size zero must give the storage back, not just reset the count, hence the checks on capacity
  // and data pointer.
  a.SetSize(0);
  EXPECT_EQ(a.GetSize(), 0);
  EXPECT_EQ(a.Capacity(), 0u);
  EXPECT_EQ(a.GetData(), nullptr);
}

TEST(DocViewFile, StatusOfAMissingFileGivesItsFullPath) {
  CFileStatus st;
  // The call reports failure, yet it still fills in the full name, which the checks below rely on.
  EXPECT_FALSE(CFile::GetStatus("no-such-photo-\x95\x5C.jpg", st));
  char full[MAX_PATH];
  GetFullPathNameA("no-such-photo-\x95\x5C.jpg", MAX_PATH, full, nullptr);
  EXPECT_STREQ(st.m_szFullName, full);
  EXPECT_EQ(st.m_szFullName[1], ':');

  // The running test program is a file that certainly exists and is not empty.
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  ASSERT_TRUE(CFile::GetStatus(self, st));
  EXPECT_GT(st.m_size, 0);
  EXPECT_GT(st.m_mtime.GetTime(), 0);
  // Ten characters of date, one space and eight of time make 19.
  EXPECT_EQ(st.m_mtime.Format("%Y/%m/%d %H:%M:%S").GetLength(), 19);
}

TEST(DocViewRect, InflateIntersectUnionAndTests) {
  CRect r(0, 0, 10, 10);
  // Each edge moves outwards, so the width grows by 4 and the height by 6; the offset then brings
  // the corner back to 0, 0 and leaves 14 by 16.
  r.InflateRect(2, 3);
  EXPECT_EQ(r, CRect(-2, -3, 12, 13));
  r.OffsetRect(2, 3);
  EXPECT_EQ(r, CRect(0, 0, 14, 16));
  CRect i;
  EXPECT_FALSE(i.IntersectRect(CRect(0, 0, 5, 5), CRect(5, 0, 9, 9)));  // edges only touch
  EXPECT_TRUE(i.IsRectNull());
  EXPECT_TRUE(i.IntersectRect(CRect(0, 0, 5, 5), CRect(3, 4, 9, 9)));
  // The larger left and top with the smaller right and bottom: 3, 4, 5, 5.
  EXPECT_EQ(i, CRect(3, 4, 5, 5));
  CRect u;
  // An empty rectangle adds nothing to a union; if it counted, the result would begin at 0, 0.
  u.UnionRect(CRect(0, 0, 0, 0), CRect(1, 1, 2, 2));
  EXPECT_EQ(u, CRect(1, 1, 2, 2));
  EXPECT_TRUE(CRect(0, 0, 3, 3).PtInRect(CPoint(2, 2)));
  EXPECT_FALSE(CRect(0, 0, 3, 3).PtInRect(CPoint(3, 2)));  // right edge is outside
  // Zero width is enough to be empty, but null requires all four coordinates to be zero.
  EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
  EXPECT_FALSE(CRect(5, 5, 5, 9).IsRectNull());
  EXPECT_EQ(CPoint(1, 2) + CPoint(3, 4), CPoint(4, 6));
}

TEST(DocViewGdi, MemoryDcPixelsAndBits) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap bmp;
  // Four by two pixels at 4 bytes each fill exactly the 32 bytes of bits. A new memory DC holds
  // only a one-pixel monochrome bitmap, so this one must be selected before drawing.
  ASSERT_TRUE(bmp.CreateBitmap(4, 2, 1, 32, nullptr));
  ASSERT_TRUE(dc.SelectObject(&bmp));
  dc.FillSolidRect(0, 0, 4, 2, RGB(80, 80, 80));
  dc.SetPixelV(1, 1, RGB(10, 20, 30));
  unsigned char bits[32] = {};
  EXPECT_EQ(bmp.GetBitmapBits(sizeof bits, bits), 32u);
  // 32-bit rows: blue, green, red, spare.
  EXPECT_EQ(bits[(1 * 4 + 1) * 4 + 0], 30);
  // Pixel 1, 1 starts at byte (1 * 4 + 1) * 4 = 20, so its red value of 10 is at byte 22.
  EXPECT_EQ(bits[(1 * 4 + 1) * 4 + 2], 10);
  EXPECT_EQ(bits[0], 80);
  // Byte 0 is the blue of pixel 0, 0, so writing the bits back turns 80, 80, 80 into 80, 80, 200.
  bits[0] = 200;
  EXPECT_EQ(bmp.SetBitmapBits(sizeof bits, bits), 32u);
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(80, 80, 200));
}

TEST(DocViewException, ThrownAsPointersAndDeletedByTheCatcher) {
  bool caught = false;
  try {
    throw new CMemoryException;
  } catch (CException* e) {
    caught = true;
    EXPECT_TRUE(e->IsKindOf(DOCVIEW_RUNTIME_CLASS(CMemoryException)));
    char text[256];
    EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
    EXPECT_GT(std::strlen(text), 0u);
    // Leaving the handler destroys only the pointer, so the catcher has to release the object
    // itself.
    e->Delete();
  }
  EXPECT_TRUE(caught);
}
