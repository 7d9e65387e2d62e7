/*
 * Runs small profile texts through ReadAlbumFolderIndex and compares what comes back as one line
 * of text. ReadText writes each case's text to PHXTREE.INI in a temporary folder, so the file's
 * size counts as it does in use, and Summary flattens the index into a string. The cases cover
 * parent links, pruning, skipped entries, stated lengths that do not fit and a missing file.
 */
#include "albumtree/AlbumFolderIndex.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/SuiteTest.h"

namespace {

// The index in one line: each group as "text^parent{name=display,...}", groups split by ';',
// then the folder count.
std::string Summary(const AlbumFolderIndex& index) {
  std::string s;
  for (const AlbumFolderGroup& g : index.groups) {
    s += g.text;
    // The parent is printed by its text, not its number, so the expected strings hold whatever
    // renumbering the pruning did.
    if (g.parent >= 0) s += "^" + index.groups[static_cast<size_t>(g.parent)].text;
    s += "{";
    for (const AlbumFolderEntry& f : g.folders) s += f.name + "=" + f.displayPath + (f.path == f.displayPath ? "" : "|" + f.path) + ",";
    s += "};";
  }
  return s + std::to_string(index.folderCount);
}

std::string ReadText(const std::string& text) {
  suitetest::TempFolder folder;
  const std::string file = folder.File("PHXTREE.INI");
  suitetest::WriteAll(file, text.data(), text.size());
  return Summary(ReadAlbumFolderIndex(file.c_str()));
}

TEST(AlbumFolderIndex, ReadsGroupsAndFoldersByTheFilesRules) {
  // The lengths count code page 932 bytes: 旅行 is 4, and 旅行\2000年 is 4 + 1 + 4 + 2 = 11. In another
  // encoding the texts would not match their slots and both groups would be dropped.
  const std::string groups2 =
      "[グループ]\r\nLastSuffix=2\r\nLengthNo_1=4\r\nGroupNo_1=旅行\r\nLengthNo_2=11\r\nGroupNo_2=旅行\\2000年\r\n";
  // The length 400 is far below kLongestGroupText, so ReadGroupSlot alone would just lose group B
  // and leave A. The expected "0" holds because 400 is not below the file's byte count, which
  // empties the whole index.
  struct Case {
    const char* what;
    std::string text;
    const char* expected;
  } cases[] = {
      {"a group below another, the folder in the lower one",
       groups2 + "[旅行\\2000年]\r\nLastSuffix=1\r\nType_1=Folder\r\nName_1=夏\r\nPath_1=D:\\PHOTO\r\nDiskName_1=VOL1\r\n",
       "旅行{};旅行\\2000年^旅行{夏=(VOL1)D:\\PHOTO|D:\\PHOTO,};1"},
      {"no folder anywhere: both groups pruned", groups2, "0"},
      {"the root's albums, parts libraries and nameless or pathless entries left out",
       "[グループ]\r\nLastSuffix=1\r\nLengthNo_1=6\r\nGroupNo_1=###ﾙｰﾄ\r\n"
       "[###ﾙｰﾄ]\r\nLastSuffix=4\r\nType_1=Parts\r\nName_1=p\r\nPath_1=F:\\p.dlb\r\n"
       "Type_2=Folder\r\nName_2=a\r\nPath_2=C:\\a\r\nType_3=Folder\r\nPath_3=C:\\b\r\nType_4=Folder\r\nName_4=c\r\n",
       "###ﾙｰﾄ{a=C:\\a,};1"},
      {"a text shorter than its slot claims drops the group",
       "[グループ]\r\nLastSuffix=3\r\nLengthNo_1=1\r\nGroupNo_1=A\r\nLengthNo_2=1\r\nGroupNo_2=B\r\n"
       "LengthNo_3=5\r\nGroupNo_3=CCCC\r\n[A]\r\nLastSuffix=1\r\nType_1=Folder\r\nName_1=a\r\nPath_1=C:\\a\r\n"
       "[CCCC]\r\nLastSuffix=1\r\nType_1=Folder\r\nName_1=c\r\nPath_1=C:\\c\r\n",
       "A{a=C:\\a,};1"},
      {"a length no line of the file could hold: a damaged file, no groups",
       "[グループ]\r\nLastSuffix=2\r\nLengthNo_1=1\r\nGroupNo_1=A\r\nLengthNo_2=4294967295\r\nGroupNo_2=B\r\n"
       "LengthNo_3=1\r\nGroupNo_3=C\r\n[A]\r\nLastSuffix=1\r\nType_1=Folder\r\nName_1=a\r\nPath_1=C:\\a\r\n"
       "[C]\r\nLastSuffix=1\r\nType_1=Folder\r\nName_1=c\r\nPath_1=C:\\c\r\n",
       "0"},
      {"and one just past the file's size",
       "[グループ]\r\nLastSuffix=2\r\nLengthNo_1=1\r\nGroupNo_1=A\r\nLengthNo_2=400\r\nGroupNo_2=B\r\n"
       "[A]\r\nLastSuffix=1\r\nType_1=Folder\r\nName_1=a\r\nPath_1=C:\\a\r\n",
       "0"},
      {"reading stops once more groups were found than the list counts",
       "[グループ]\r\nLastSuffix=1\r\nLengthNo_1=1\r\nGroupNo_1=A\r\nLengthNo_2=1\r\nGroupNo_2=B\r\n"
       "[A]\r\nLastSuffix=1\r\nType_1=Folder\r\nName_1=a\r\nPath_1=C:\\a\r\n[B]\r\nLastSuffix=1\r\nType_1=Folder\r\nName_1=b\r\nPath_1=C:\\b\r\n",
       "A{a=C:\\a,};1"},
      {"a damaged file", "\x01\x02garbage[[[\r\nLastSuffix=zz\r\n", "0"},
      {"a double-byte name whose trail byte is a backslash is no parent's child",
       "[グループ]\r\nLastSuffix=2\r\nLengthNo_1=2\r\nGroupNo_1=表\r\nLengthNo_2=4\r\nGroupNo_2=表示\r\n"
       "[表示]\r\nLastSuffix=1\r\nType_1=Folder\r\nName_1=x\r\nPath_1=C:\\x\r\n",
       "表示{x=C:\\x,};1"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadText(c.text), c.expected) << c.what;
  // GetFileAttributesExA fails for this path, so the index returns empty before any key is read.
  EXPECT_EQ(Summary(ReadAlbumFolderIndex("Z:\\no such folder\\PHXTREE.INI")), "0");
}

}  // namespace
