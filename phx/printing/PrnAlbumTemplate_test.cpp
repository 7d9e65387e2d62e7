// Page templates: the file's items and their rules, the category folders' order and names,
// what a template reports it prints, and the pages a selection fills.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "phx/printing/PrnAlbumTemplate.h"
#include "platform/testing/SuiteTest.h"

namespace {

// Gives each test its own temporary folder, in which category folders and template files are
// written and then read back by the real loader.
class TemplateFiles : public ::testing::Test {
 protected:
  void SetUp() override { root_ = folder_.Path() + "\\"; }
  // A category folder with template files: name and text pairs.
  void Category(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
    const std::string dir = root_ + name;
    ::CreateDirectoryA(dir.c_str(), nullptr);
    for (const auto& f : files) {
      // Adds the section heading, so that the tests spell out only the keys.
      const std::string text = "[Template]\r\n" + f.second;
      suitetest::WriteAll(dir + "\\" + f.first, text.data(), text.size());
    }
  }
  // Null unless the list holds exactly one category with exactly one template.
  PrnAlbumTemplate* Only(const PrnAlbumTemplateList& list) {
    if (list.categories.size() != 1 || list.categories[0]->templates.size() != 1) return nullptr;
    return list.categories[0]->templates[0].get();
  }
  // The template a file makes, or none when the file is skipped.
  bool Loads(const std::string& text) {
    PrnAlbumTemplateList list;
    // Every call writes a new folder, and those of earlier calls stay on disk and are loaded
    // again. The result is therefore looked up by folder name instead of by counting categories.
    const std::string name = "t" + std::to_string(++made_);
    Category(name, {{"x.ini", text}});
    LoadAlbumTemplates(list, root_);
    for (const auto& c : list.categories)
      if (c->name == name) return true;
    return false;
  }
  suitetest::TempFolder folder_{"templates"};
  std::string root_;
  int made_ = 0;
};

// Each case breaks one rule or sits on its limit. Upright A4 is 210 mm wide, so left 100 with
// right 111 is one too many; across it is 210 mm high, so top 200 accepts bottom 10 and refuses
// 11. Photo number 9999 is the last one taken.
TEST_F(TemplateFiles, OnlyPrintableTemplatesAreTaken) {
  struct Case {
    const char* text;
    bool ok;
  } const cases[] = {
      {"Paper=1,1\r\nLayout0=0,100,100,500,400,0\r\n", true},
      {"Paper=3,1\r\nLayout0=0,100,100,500,400,0\r\n", false},
      {"Paper=1,3\r\nLayout0=0,100,100,500,400,0\r\n", false},
      {"Paper=1\r\nLayout0=0,100,100,500,400,0\r\n", false},
      {"Layout0=0,100,100,500,400,0\r\n", false},
      {"Paper=1,1\r\n", false},
      {"Paper=1,1\r\nLayout0=6,100,100,500,400,0\r\n", false},
      {"Paper=1,1\r\nLayout0=5,100,100,500,400\r\n", false},
      {"Paper=1,1\r\nLayout0=5,100,100,500,400,a.bmp\r\n", true},
      {"Paper=1,1\r\nLayout0=0,100,,500,400,0\r\n", false},
      {"Paper=1,1\r\nLayout0=0,100,100,500,400,-1\r\n", false},
      {"Paper=1,1\r\nLayout0=0,100,100,500,400,10000\r\n", false},
      {"Paper=1,1\r\nLayout0=0,100,100,500,400,9999\r\n", true},
      // Margins are millimetres: 210 mm fills A4's width, 250 mm is beyond it.
      {"Paper=1,1,210,0,0,0\r\nLayout0=0,100,100,500,400,0\r\n", true},
      {"Paper=1,1,250,30,30,30\r\nLayout0=0,100,100,500,400,0\r\n", false},
      {"Paper=1,1,100,30,111,30\r\nLayout0=0,100,100,500,400,0\r\n", false},
      {"Paper=2,1,30,200,30,11\r\nLayout0=0,100,100,500,400,0\r\n", false},
      {"Paper=2,1,30,200,30,10\r\nLayout0=0,100,100,500,400,0\r\n", true},
      {"Paper=1,1,-1\r\nLayout0=0,100,100,500,400,0\r\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Loads(c.text), c.ok) << c.text;
}

// The templates folder is given with or without its last separator, and its name may end in a
// character whose trail byte is 0x5C.
TEST_F(TemplateFiles, AFolderWithoutItsLastSeparatorIsReadToo) {
  // In Shift-JIS each of these names ends in the byte 0x5C. A plain byte test would take it for
  // the separator, add none, and search the wrong path.
  for (const char* name : {"表", "ソ", "能"}) {
    const std::string folder = root_ + name;
    ::CreateDirectoryA(folder.c_str(), nullptr);
    const std::string dir = folder + "\\01_シンプル";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    const std::string text = "[Template]\r\nPaper=1,1\r\nLayout0=0,100,100,500,400,0\r\n";
    suitetest::WriteAll(dir + "\\a.ini", text.data(), text.size());
    for (const std::string& from : {folder, folder + "\\"}) {
      // A new list for each spelling, because a filled one is not read again.
      PrnAlbumTemplateList list;
      LoadAlbumTemplates(list, from);
      ASSERT_EQ(list.categories.size(), 1u) << from;
      EXPECT_EQ(list.categories[0]->name, "シンプル") << from;
    }
  }
}

// Follows one file through all derived values, then adds two categories for the combined date and
// time and for a template without photos.
TEST_F(TemplateFiles, DefaultsKeysAndWhatATemplatePrints) {
  Category("01_シンプル", {{"a.ini",
                          "Paper=1,1\r\nLayout0=1,100,100,500,40,0,1,#FF0000,12,ＭＳ ゴシック\r\n"
                          "Layout1=3,100,150,500,40,2\r\nLayout3=4,100,200,500,40,0\r\n"}});
  PrnAlbumTemplateList list;
  LoadAlbumTemplates(list, root_);
  // Must run while the first category is the only one on disk.
  PrnAlbumTemplate* t = Only(list);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->category->name, "シンプル");
  EXPECT_EQ(t->category->order, 1);
  EXPECT_EQ(t->name, "a");
  EXPECT_EQ(t->orientation, 1);
  EXPECT_EQ(t->PaperCode(), DMPAPER_A4);
  EXPECT_EQ(t->PageWidth(), 2100);
  for (int m : t->margins) EXPECT_EQ(m, 30);
  EXPECT_EQ(t->backFlags, 0);
  EXPECT_EQ(t->backColor, RGB(255, 255, 255));
  ASSERT_EQ(t->frames.size(), 2u) << "keys 0, 1 and 3: the gap ends the frames";
  EXPECT_EQ(t->frames[0].textColor, static_cast<COLORREF>(0x000000FF)) << "#FF0000 is red";
  EXPECT_EQ(t->frames[0].fontSize, 12.0);
  EXPECT_EQ(t->frames[0].fontFace, "ＭＳ ゴシック");
  // Left edge 100 plus width 500.
  EXPECT_EQ(t->frames[0].rect.right, 600);
  EXPECT_EQ(t->frames[1].fontSize, 10.5);
  // The frames use photos 0 and 2; the unused number 1 still counts, so the page takes three.
  EXPECT_EQ(t->photosPerPage, 3);
  EXPECT_EQ(t->InfoText(), "名前, 撮影日");
  // Only the file name survives; the foreign folder is replaced by the template's own.
  EXPECT_EQ(t->ResourcePath("C:\\elsewhere\\back.jpg"), root_ + "01_シンプル\\a\\back.jpg");
  EXPECT_EQ(t->previewFile, root_ + "01_シンプル\\a.JPG");
  // A date frame with a time frame says both at once.
  Category("02_日時", {{"b.ini", "Paper=2,0\r\nLayout0=3,0,0,10,10,0\r\nLayout1=4,0,0,10,10,0\r\n"}});
  Category("03_写真", {{"c.ini", "Paper=1,2\r\nLayout0=5,0,0,10,10,x.bmp\r\nLayout1=5,0,0,10,10,y.bmp\r\n"}});
  // The first list already holds a category and would be left as it is, so a second one reads all
  // three folders.
  PrnAlbumTemplateList more;
  LoadAlbumTemplates(more, root_);
  PrnAlbumTemplate* dated = FindAlbumTemplate(more, "日時", "B");
  ASSERT_NE(dated, nullptr) << "found without regard to case";
  EXPECT_EQ(dated->InfoText(), "撮影日時");
  // The postcard is 1000 by 1480 upright, and orientation 2 exchanges the sides.
  EXPECT_EQ(dated->PageWidth(), 1480) << "a postcard across";
  PrnAlbumTemplate* pictures = FindAlbumTemplate(more, "写真", "c");
  ASSERT_NE(pictures, nullptr);
  // Picture frames leave their photo number at 0, which still makes one photo for each page.
  EXPECT_EQ(pictures->photosPerPage, 1) << "fixed pictures only: one page a photo";
  EXPECT_EQ(pictures->InfoText(), "なし");
  EXPECT_EQ(FindAlbumTemplate(more, "写真", "zzz"), nullptr);
}

// Checks the splitting of folder names first, then the order in which the categories are shown.
TEST(TemplateCategories, OrderThenName) {
  struct Case {
    const char* folder;
    int order;
    const char* name;
  } const cases[] = {{"01_シンプル", 1, "シンプル"}, {"02_x_y", 2, "x"}, {"普通", 0x7fffffff, "普通"}, {"7_", 7, "7_"}};
  for (const Case& c : cases) {
    int order = 0;
    std::string name;
    SplitCategoryName(c.folder, order, name);
    EXPECT_EQ(order, c.order) << c.folder;
    EXPECT_EQ(name, c.name) << c.folder;
  }
  PrnAlbumTemplateList list;
  // Deliberately out of order, with two folders sharing number 2 so that the name has to decide.
  for (const char* folder : {"普通", "02_b", "01_シンプル", "02_a"}) {
    auto c = std::make_unique<PrnAlbumCategory>();
    SplitCategoryName(folder, c->order, c->name);
    list.categories.push_back(std::move(c));
  }
  // Positions in the list above: number 1 is at 2, then "a" at 3 before "b" at 1, and the folder
  // without a number at 0 comes last.
  const std::vector<int> expected = {2, 3, 1, 0};
  EXPECT_EQ(PrnAlbumCategories(list), expected);
}

}  // namespace
