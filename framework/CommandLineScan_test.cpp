/*
 * Checks the command-line scan against a table of argument lists, and the exact switch test
 * against one fixed vector. Each table row goes through Scan, which builds a C-style argument
 * vector in static storage, and the three result fields are then compared with the row.
 */
#include "framework/CommandLineScan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  const char* name;
  std::vector<std::string> args;  // after the program name
  bool embedding;
  const char* embeddingFile;      // null: none expected
  bool oneShot;
};

// The result's embeddingFile may point into these strings, so they are static and outlive the
// call. The next call replaces them: a result must be checked before Scan runs again.
CommandLineScan Scan(const std::vector<std::string>& args) {
  static std::vector<std::string> keep;
  keep = args;
  // The scanner starts at index 1, so a program name has to fill index 0.
  keep.insert(keep.begin(), "RTX.EXE");
  static std::vector<char*> argv;
  argv.clear();
  // Pointers are taken only after the insertion, which may move the strings.
  for (auto& a : keep) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The count comes from keep, so the closing null in argv is not counted.
  return ScanCommandLine((int)keep.size(), argv.data());
}

// In "/CG1/x" the G clears the candidate, but the letter C is judged after its parameter and sets
// it again, so the run is one-shot. In "/BG1/x" no later letter sets it, and "/C10/x" is no longer
// scanned. B, D, E, F and R are not one-shot letters, which is why the rows made of them alone
// expect false.
const Case kCases[] = {
    {"no arguments", {}, false, nullptr, false},
    {"plain path", {"C:\\写真\\表.jpg"}, false, nullptr, false},
    {"embedding last", {"-Embedding"}, true, nullptr, false},
    {"embedding with file", {"/Embedding", "C:\\a.qrp"}, true, "C:\\a.qrp", false},
    {"embedding then switch", {"/Embedding", "-x"}, true, nullptr, false},
    {"embedding case matters", {"/embedding"}, false, nullptr, false},
    {"letters after embedding unread", {"/Embedding", "x.qrp", "/C10:S/x.jpg"}, true, "x.qrp", false},
    {"C10 and S then path", {"/C10:S/C:\\p.jpg"}, false, nullptr, true},
    {"single B", {"/B/C:\\p.jpg"}, false, nullptr, false},
    {"rotation only", {"/R2328/C:\\p.jpg"}, false, nullptr, false},
    {"rotation and actions", {"/R2328:A:S/C:\\p.jpg"}, false, nullptr, true},
    {"G in parameter stops later", {"/BG1/x", "/C10/x"}, false, nullptr, false},
    {"G in parameter, own letter still counts", {"/CG1/x"}, false, nullptr, true},
    {"candidate then spoiled", {"/C10/x", "/B1Z/x"}, false, nullptr, false},
    {"no slash at end: parameter ends at end", {"/B10"}, false, nullptr, false},
    {"lower-case letter ends scan", {"/c10/x"}, false, nullptr, false},
    {"fifth group not read", {"/B:D:E:F:C/x"}, false, nullptr, false},
    {"four plain groups", {"/B:D:E:F/x"}, false, nullptr, false},
    {"dash form", {"-V/x.jpg"}, false, nullptr, true},
    {"one-shot kept before embedding", {"/W/x", "/Embedding"}, true, nullptr, true},
};

TEST(CommandLineScan, CasesTable) {
  for (const Case& c : kCases) {
    CommandLineScan r = Scan(c.args);
    EXPECT_EQ(c.embedding, r.embedding) << c.name;
    if (c.embeddingFile) {
      // An assertion, not an expectation: a null pointer must not reach the string comparison. It
      // ends the whole test, so later rows are not run.
      ASSERT_NE(nullptr, r.embeddingFile) << c.name;
      EXPECT_STREQ(c.embeddingFile, r.embeddingFile) << c.name;
    } else {
      EXPECT_EQ(nullptr, r.embeddingFile) << c.name;
    }
    EXPECT_EQ(c.oneShot, r.oneShot) << c.name;
  }
}

TEST(CommandLineScan, HasSwitchIsExact) {
  std::string a0 = "PHX.EXE", a1 = "/setup", a2 = "-mi", a3 = "nologo";
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  EXPECT_TRUE(HasCommandSwitch(4, argv, "setup"));
  EXPECT_TRUE(HasCommandSwitch(4, argv, "mi"));
  EXPECT_FALSE(HasCommandSwitch(4, argv, "nologo"));  // not a switch
  EXPECT_FALSE(HasCommandSwitch(4, argv, "Setup"));
  // Index 0 is skipped, and the name has no switch character either.
  EXPECT_FALSE(HasCommandSwitch(4, argv, "PHX.EXE"));
}

}  // namespace
