#include "phx/slideshow/SlidePackage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "albumbase/ofile.h"
#include "platform/testing/SuiteTest.h"

namespace {

std::string Text(const std::string& path) {
  const auto b = suitetest::ReadAll(path);
  return std::string(b.begin(), b.end());
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Put(const std::string& path, const std::string& text) {
  ASSERT_TRUE(suitetest::WriteAll(path, text.data(), text.size())) << path;
}

const char kTemplate[] =
    "<p>phxslide.sqv</p>\r\n<applet code=\"a\"><param value=\"phxslide.sqv\"></applet>\r\n<applet code=\"b\"></applet>";

// A program folder holding the player's files, and a package folder beside it.
class SlidePackage : public ::testing::Test {
 public:
  void SetUp() override {
    // Each case starts from an empty package folder.
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(package_.File("*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA(package_.File(found.cFileName).c_str());
      } while (FindNextFileA(find, &found));
      FindClose(find);
    }
    for (const char* name : {"SQV.EXE", "Autorun.inf", "ご使用条件.TXT", "playsqv.jar"})
      Put(program_.File(name), std::string("program ") + name);
    Put(program_.File("playsqv.htm"), kTemplate);
    BuiltInSlideSettings(settings_);
    settings_.soundSource = 1;
    settings_.repeatSound = 0;
    std::strcpy(settings_.soundFile, "C:\\Music\\Theme.wav");
    request_ = PackageRequest();
    request_.path = package_.File("trip.sqv");
    request_.programFolder = program_.Path() + "\\";
    steps_.clear();
    request_.progress = [this](const char* text, int64_t done, int64_t total) {
      steps_.push_back({text ? text : "", done, total});
    };
  }
  // failInData: the writer fails with the data file open; holdData: it also keeps a handle
  // on the new file, so that the file cannot be deleted while the package is undone.
  void Write(bool failInData = false, HANDLE* holdData = nullptr) {
    WritePackage(request_, settings_, [&](ofile& out) {
      char here[MAX_PATH];
      GetCurrentDirectoryA(MAX_PATH, here);
      folderSeen_ = here;
      out.Write("DATA", 4);
      if (holdData)
        *holdData = CreateFileA(request_.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
      if (failInData) throw std::runtime_error("disk trouble");
    });
  }
  struct Step {
    std::string text;
    int64_t done, total;
  };

  suitetest::TempFolder program_{"prog"}, package_{"pkg"};
  SlideSettings settings_;
  PackageRequest request_;
  std::string folderSeen_;
  std::vector<Step> steps_;
};

TEST_F(SlidePackage, FilesOfAPackage) {
  Put(package_.File("SQV.EXE"), "older player");
  Put(package_.File("Autorun.inf"), "older autorun");
  Write();
  EXPECT_EQ(lstrcmpiA(folderSeen_.c_str(), package_.Path().c_str()), 0) << folderSeen_;
  EXPECT_EQ(Text(package_.File("trip.sqv")), "DATA");
  EXPECT_EQ(Text(package_.File("SQV.EXE")), "older player");  // kept
  EXPECT_EQ(Text(package_.File("Autorun.inf")), "program Autorun.inf");  // replaced
  EXPECT_EQ(Text(package_.File("ご使用条件.TXT")), "program ご使用条件.TXT");
  EXPECT_EQ(Text(package_.File("playsqv.jar")), "program playsqv.jar");
  EXPECT_FALSE(Exists(package_.File("trip.$qv")));
  // The page: the data file's name for the template's, one embed line before each applet.
  const std::string embed = "<embed src=\"Theme.wav\"  loop=\"false\" hidden=\"true\" autostart=\"true\">\r\n";
  EXPECT_EQ(Text(package_.File("trip.htm")),
            "<p>trip.sqv</p>\r\n" + embed + "<applet code=\"a\"><param value=\"trip.sqv\"></applet>\r\n" + embed +
                "<applet code=\"b\"></applet>");
  // A copy takes its source's times.
  WIN32_FILE_ATTRIBUTE_DATA a, b;
  ASSERT_TRUE(GetFileAttributesExA(program_.File("playsqv.jar").c_str(), GetFileExInfoStandard, &a));
  ASSERT_TRUE(GetFileAttributesExA(package_.File("playsqv.jar").c_str(), GetFileExInfoStandard, &b));
  EXPECT_EQ(CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime), 0);
  // The display: the player's text at 0 of 100, each copy up to 100, then (100, 100).
  ASSERT_GE(steps_.size(), 5u);
  EXPECT_EQ(" 再生ｴﾝｼﾞﾝを保存中です...", steps_.front().text);
  EXPECT_EQ(0, steps_.front().done);
  EXPECT_EQ(100, steps_.front().total);
  int texts = 0, full = 0;
  for (const Step& step : steps_) {
    texts += !step.text.empty();
    full += step.done == 100;
    EXPECT_EQ(100, step.total);
    EXPECT_LE(0, step.done);
    EXPECT_GE(100, step.done);
  }
  EXPECT_EQ(1, texts);
  EXPECT_EQ(3 + 1, full) << "each of the three files copied (the player is kept) reaches 100, then the end";
  EXPECT_EQ(100, steps_.back().done);
}

TEST_F(SlidePackage, Rules) {
  struct Case {
    const char* what;
    std::function<void(SlidePackage&)> arrange;
    std::function<void(SlidePackage&)> check;
  };
  const Case cases[] = {
      {"saving into the program folder copies nothing onto itself",
       [](SlidePackage& t) { t.request_.path = t.program_.File("phxslide.sqv"); },
       [](SlidePackage& t) {
         EXPECT_EQ(Text(t.program_.File("SQV.EXE")), "program SQV.EXE");
         EXPECT_EQ(Text(t.program_.File("playsqv.htm")), kTemplate);
         EXPECT_EQ(Text(t.program_.File("phxslide.sqv")), "DATA");
       }},
      {"the default name keeps the template's name; no sound, no embed; no player wanted",
       [](SlidePackage& t) {
         t.request_.path = t.package_.File("phxslide.sqv");
         t.settings_.soundSource = 0;
       },
       [](SlidePackage& t) { EXPECT_EQ(Text(t.package_.File("phxslide.htm")), kTemplate); }},
      {"without the player only the data file is written",
       [](SlidePackage& t) { t.request_.copyPlayer = false; },
       [](SlidePackage& t) {
         EXPECT_TRUE(Exists(t.package_.File("trip.sqv")));
         for (const char* n : {"SQV.EXE", "Autorun.inf", "ご使用条件.TXT", "playsqv.jar", "trip.htm"})
           EXPECT_FALSE(Exists(t.package_.File(n))) << n;
       }},
      {"a missing or empty template writes no page",
       [](SlidePackage& t) { Put(t.program_.File("playsqv.htm"), ""); },
       [](SlidePackage& t) { EXPECT_FALSE(Exists(t.package_.File("trip.htm"))); }},
      {"a repeating sound loops on the page",
       [](SlidePackage& t) { t.settings_.repeatSound = 1; },
       [](SlidePackage& t) { const std::string page = Text(t.package_.File("trip.htm")); EXPECT_NE(page.find("loop=\"true\""), std::string::npos) << page; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.arrange(*this);
    Write();
    c.check(*this);
  }
}

// A failure after the data file was written (the archive missing from the program folder)
// removes the new data file and gives the earlier one its name back; so does a failure
// while the data file is still open.
TEST_F(SlidePackage, FailureUndoesThePackage) {
  for (bool inData : {false, true}) {
    SCOPED_TRACE(inData ? "failing while the data file is open" : "failing on a missing archive");
    SetUp();
    Put(package_.File("trip.sqv"), "old show");
    if (!inData) DeleteFileA(program_.File("playsqv.jar").c_str());
    EXPECT_ANY_THROW(Write(inData));
    EXPECT_EQ(Text(package_.File("trip.sqv")), "old show");
    EXPECT_FALSE(Exists(package_.File("trip.$qv")));
  }
  // A new data file that cannot be deleted leaves the earlier one under its backup name,
  // not lost with it.
  SetUp();
  Put(package_.File("trip.sqv"), "old show");
  HANDLE held = INVALID_HANDLE_VALUE;
  EXPECT_ANY_THROW(Write(true, &held));
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  CloseHandle(held);
  EXPECT_EQ(Text(package_.File("trip.$qv")), "old show");
}

// A backup that cannot be made (a stale read-only "trip.$qv" in the way) stops the save
// before anything is written: the existing package keeps its name and its data.
TEST_F(SlidePackage, ABackupThatCannotBeMadeLeavesTheOldPackage) {
  Put(package_.File("trip.sqv"), "old show");
  Put(package_.File("trip.$qv"), "stale backup");
  ASSERT_TRUE(SetFileAttributesA(package_.File("trip.$qv").c_str(), FILE_ATTRIBUTE_READONLY));
  bool wrote = false;
  EXPECT_ANY_THROW(WritePackage(request_, settings_, [&](ofile&) { wrote = true; }));
  EXPECT_FALSE(wrote) << "nothing is written without a backup";
  EXPECT_EQ(Text(package_.File("trip.sqv")), "old show");
  EXPECT_EQ(Text(package_.File("trip.$qv")), "stale backup");
  EXPECT_FALSE(Exists(package_.File("trip.htm")));
  SetFileAttributesA(package_.File("trip.$qv").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(SlidePackage, CdStaging) {
  const std::string staging = package_.File("CDR00001");
  ASSERT_TRUE(CreateDirectoryA(staging.c_str(), nullptr));
  request_.path = staging + "\\phxslide.sqv";
  request_.forCd = true;
  request_.copyPlayer = false;  // a CD-R always takes the player
  Write();
  for (const char* n : {"phxslide.sqv", "SQV.EXE", "Autorun.inf", "LICENSE.TXT", "playsqv.jar", "playsqv.htm"})
    EXPECT_TRUE(Exists(staging + "\\" + n)) << n;
  EXPECT_NE(Text(staging + "\\playsqv.htm").find("src=\"sound.wav\""), std::string::npos);
  EXPECT_FALSE(Exists(staging + "\\ご使用条件.TXT"));
  // A failure removes the whole staging folder, which is current while the data is written.
  EXPECT_ANY_THROW(Write(true));
  EXPECT_FALSE(Exists(staging));
}

TEST(ReplaceAllIn, GoesOnBehindEachReplacement) {
  std::string t = "<applet><applet>";
  EXPECT_TRUE(ReplaceAllIn(t, "<applet", "x\r\n<applet"));
  EXPECT_EQ(t, "x\r\n<applet>x\r\n<applet>");
  EXPECT_FALSE(ReplaceAllIn(t, "none", "y"));
  EXPECT_FALSE(ReplaceAllIn(t, "", "y"));
}

}  // namespace
