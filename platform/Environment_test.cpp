// The conditions every program of the suite relies on: Shift-JIS as the ANSI code page,
// narrow literals compiled to Shift-JIS, and a display for windows.
#include <windows.h>
#include <gtest/gtest.h>
#include <cstring>
#include "platform/testing/SuiteTest.h"

TEST(Environment, AnsiCodePageIsShiftJis) {
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_EQ(PRIMARYLANGID(GetUserDefaultLangID()), LANG_JAPANESE);
}

TEST(Environment, NarrowLiteralsAreShiftJis) {
  // 表 and ソ carry a '\' as their trail byte: the reason path code must be lead-byte aware.
  const char* text = "表ソ";
  ASSERT_EQ(std::strlen(text), 4u);
  EXPECT_EQ((unsigned char)text[0], 0x95);
  EXPECT_EQ((unsigned char)text[1], 0x5C);
  EXPECT_EQ((unsigned char)text[2], 0x83);
  EXPECT_EQ((unsigned char)text[3], 0x5C);
  EXPECT_TRUE(IsDBCSLeadByte((BYTE)text[0]));
}

TEST(Environment, JapaneseFaceIsSubstituted) {
  HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  LOGFONTA lf = {};
  lf.lfHeight = -12;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::strcpy(lf.lfFaceName, "ＭＳ Ｐゴシック");
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA tm = {};
  GetTextMetricsA(dc, &tm);
  EXPECT_EQ(tm.tmCharSet, SHIFTJIS_CHARSET);
  SIZE size = {};
  GetTextExtentPoint32A(dc, "表", 2, &size);
  EXPECT_GT(size.cx, 6);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
}

TEST(Environment, WindowsCanBeCreated) {
  HWND w = CreateWindowExA(0, "STATIC", "表示", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(w, nullptr);
  char buf[16] = {};
  GetWindowTextA(w, buf, sizeof buf);
  EXPECT_STREQ(buf, "表示");
  DestroyWindow(w);
}

TEST(Environment, ScratchFoldersTakeJapaneseNames) {
  std::string path;
  {
    suitetest::TempFolder folder("表ソ");
    path = folder.Path();
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(suitetest::WriteAll(folder.File("能.txt"), "abc", 3));
    EXPECT_EQ(suitetest::ReadAll(folder.File("能.txt")).size(), 3u);
  }
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesA(suitetest::SourcePath("README.md").c_str()),
            INVALID_FILE_ATTRIBUTES);
}

TEST(Environment, ThreadProcessorTimeCountsWorkNotWaiting) {
  // The tests that bound how an operation grows read this clock; it must see work done
  // and not count time spent waiting.
  const double start = suitetest::ThreadCpuSeconds();
  Sleep(300);
  const double afterSleep = suitetest::ThreadCpuSeconds();
  EXPECT_LT(afterSleep - start, 0.2);
  volatile unsigned long long sum = 0;
  const DWORD wallStart = GetTickCount();
  while (suitetest::ThreadCpuSeconds() - afterSleep < 0.2 && GetTickCount() - wallStart < 5000) {
    for (int i = 0; i < 100000; ++i) sum = sum + i;
  }
  EXPECT_GE(suitetest::ThreadCpuSeconds() - afterSleep, 0.2);
}
