/*
 * Checks the index file by building a small catalog, running the index operations and reading the
 * result back as profile values or as whole text. The fixture points the index at a scratch file
 * and connects the catalog's mirror, so some edits reach the file through the catalog alone and
 * others through direct calls. Most expected slot numbers depend on the order in which groups and
 * albums were added. The catalog's own album tree group takes slot 1 when the file is built from
 * the catalog, so a test's first group gets slot 2.
 */
#include "phx/windows/GroupTreeIndex.h"
#include "albumtree/AlbumFolderIndex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "albumbase/testing/DriveQueriesFake.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/GroupTreeMirror.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxGroup.h"
#include "platform/testing/SuiteTest.h"

namespace {

// A catalog in a scratch folder, its index file beside it, drives Q: (CD-ROM), R: (network)
// and F: (fixed) faked, and the catalog's mirror connected to the index file.
class TreeIndexTest : public ::testing::Test {
 protected:
  // The members are initialised before this body runs, so path already names the scratch file.
  TreeIndexTest() {
    drives.drives['Q'] = {DRIVE_CDROM, true, 0, "DISC", 0xABCD12, ""};
    drives.drives['R'] = {DRIVE_REMOTE, true, 0, "", 0, "\\\\srv\\share"};
    drives.drives['F'] = {DRIVE_FIXED, true, 0, "DATA", 0x1234, ""};
    SetGroupTreeIndexPath(path);
    ConnectGroupTreeIndex();
  }
  // Runs before the members are destroyed, so the mirror is disconnected while the catalog still
  // exists. The empty path makes the index form its default path again on next use.
  ~TreeIndexTest() override {
    ConnectGroupTreeMirror(nullptr);
    SetGroupTreeIndexPath("");
  }

  PhxCategory* Folder(const char* name, const char* folder, PhxGroup* group) {
    return catalog.NewAlbumAt(name, PathInfo(folder, true), group);
  }
  PhxCategory* Parts(const char* name, const char* file, PhxGroup* group) {
    PhxCategory* album = catalog.NewAlbumAt(name, PathInfo(file, false), group);
    // The kind is set in the record after the album is made, so this must happen before the index
    // is written; it decides the path handling and the "Type_" value.
    album->Record().kind = kPartsAlbum;
    return album;
  }

  // The file's lines without the blank ones, each ended by '\n'.
  std::string Text() const {
    // A call with all names null flushes the profile cache, so the bytes read next are current.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
    const std::vector<unsigned char> bytes = suitetest::ReadAll(path);
    std::string text, line;
    // Going byte by byte is sound in code page 932, where the second byte of a character is never
    // a line end.
    for (unsigned char c : bytes) {
      if (c == '\r') continue;
      if (c != '\n') {
        line += static_cast<char>(c);
        continue;
      }
      if (!line.empty()) text += line + "\n";
      line.clear();
    }
    if (!line.empty()) text += line + "\n";
    return text;
  }
  // A missing key or section reads as "", which is how the tests check that something is gone.
  std::string Value(const char* section, const char* key) const {
    char buffer[600] = {};
    GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, path.c_str());
    return buffer;
  }

  FakeDrives drives;
  // Must stay above path and catalog, whose initialisers use it.
  catalogtest::CatalogPlace place;
  std::string path = place.File("PHXTREE.INI");
  PhxData catalog{place.Folders()};
};

}  // namespace

TEST_F(TreeIndexTest, RebuildWritesEveryGroupThenEveryFolderAndPartsAlbum) {
  PhxGroup* a = catalog.Root()->GetOrAddChild("旅");
  PhxGroup* b = a->GetOrAddChild("京都");
  catalog.AlbumTreeRoot()->GetOrAddChild("R");
  // The trailing '\' is dropped in the file, while the drive root "Q:\" below keeps its own.
  Folder("写真", "Q:\\photos\\", b);
  Folder("網", "R:\\shared", a);
  Folder("共有", "\\\\srv\\pub\\photos", a);
  catalog.NewReferenceAlbum();
  Parts("部品", "F:\\parts\\lib.dlb", catalog.Root());
  Folder("ディスク", "Q:\\", catalog.Root());

  CheckGroupTreeIndex(catalog.Root());
  // Groups are listed depth first, but the root is not walked, so "###ﾙｰﾄ" comes last, when the
  // first root album is met. Album sections follow the album order, so the inner group's section
  // precedes its parent's. Lengths count bytes: "旅\京都" is 2 + 1 + 4 = 7. The UNC album has no
  // "DiskName_" line because empty disk names are not written, and the reference album leaves no
  // trace.
  EXPECT_EQ(Text(),
            "[グループ]\n"
            "Version=3\n"
            "LastSuffix=5\n"
            "LengthNo_1=5\nGroupNo_1=ｱﾙﾊﾞﾑ\n"
            "LengthNo_2=7\nGroupNo_2=ｱﾙﾊﾞﾑ\\R\n"
            "LengthNo_3=2\nGroupNo_3=旅\n"
            "LengthNo_4=7\nGroupNo_4=旅\\京都\n"
            "LengthNo_5=6\nGroupNo_5=###ﾙｰﾄ\n"
            "[旅\\京都]\n"
            "LastSuffix=1\n"
            "Path_1=Q:\\photos\nName_1=写真\nDiskName_1=DISC\nMedia_1=CD-ROM\nSerialNo_1=abcd12\nType_1=Folder\n"
            "[旅]\n"
            "LastSuffix=2\n"
            "Path_1=R:\\shared\nName_1=網\nDiskName_1=\\\\srv\\share\nMedia_1=Remote\nSerialNo_1=0\nType_1=Folder\n"
            "Path_2=\\\\srv\\pub\\photos\nName_2=共有\nMedia_2=UNC\nSerialNo_2=0\nType_2=Folder\n"
            "[###ﾙｰﾄ]\n"
            "LastSuffix=2\n"
            "Path_1=F:\\parts\\lib.dlb\nName_1=部品\nDiskName_1=DATA\nMedia_1=Fixed\nSerialNo_1=1234\nType_1=Parts\n"
            "Path_2=Q:\\\nName_2=ディスク\nDiskName_2=DISC\nMedia_2=CD-ROM\nSerialNo_2=abcd12\nType_2=Folder\n");
}

// The other programs' reader takes what this program writes: the folder albums by group, the
// groups linked to their parents, parts libraries left out.
TEST_F(TreeIndexTest, TheFileWrittenReadsBackThroughTheOtherProgramsReader) {
  PhxGroup* a = catalog.Root()->GetOrAddChild("旅");
  PhxGroup* b = a->GetOrAddChild("京都");
  Folder("写真", "Q:\\photos\\", b);
  Parts("部品", "F:\\parts\\lib.dlb", catalog.Root());
  Folder("ディスク", "Q:\\", catalog.Root());
  CheckGroupTreeIndex(catalog.Root());
  const AlbumFolderIndex index = ReadAlbumFolderIndex(path.c_str());
  ASSERT_EQ(index.groups.size(), 3u);
  EXPECT_EQ(index.groups[0].text, "旅");
  EXPECT_EQ(index.groups[1].text, "旅\\京都");
  // The parent is an index into groups, here the entry for "旅".
  EXPECT_EQ(index.groups[1].parent, 0);
  ASSERT_EQ(index.groups[1].folders.size(), 1u);
  EXPECT_EQ(index.groups[1].folders[0].displayPath, "(DISC)Q:\\photos");
  EXPECT_EQ(index.groups[2].text, "###ﾙｰﾄ");
  ASSERT_EQ(index.groups[2].folders.size(), 1u);
  EXPECT_EQ(index.groups[2].folders[0].name, "ディスク");
  // Two folder albums; the parts library in the root's section is not counted.
  EXPECT_EQ(index.folderCount, 2);
}

TEST_F(TreeIndexTest, CheckKeepsAFittingFileAndRebuildsOtherwise) {
  PhxGroup* a = catalog.Root()->GetOrAddChild("A");
  Folder("x", "F:\\x", a);
  CheckGroupTreeIndex(catalog.Root());
  const std::string built = Text();
  // Slot 1 is the album tree's group, slot 2 is "A". The root has two children, so a suffix of 2
  // just passes the check and the 1 in the last case below fails it.
  ASSERT_EQ(Value("グループ", "LastSuffix"), "2");

  // A stray key survives a check that keeps the file.
  WritePrivateProfileStringA("A", "Stray", "1", path.c_str());
  // A rebuild starts from an empty text and would lose the stray key, so its survival proves the
  // file was kept.
  CheckGroupTreeIndex(catalog.Root());
  EXPECT_EQ(Value("A", "Stray"), "1");

  struct Case {
    const char* what;
    const char* key;
    const char* value;
  } cases[] = {
      {"an older version", "Version", "2"},
      {"no version", "Version", nullptr},
      {"a version that is not a number", "Version", "x"},
      {"fewer slots than groups under the root", "LastSuffix", "1"},
  };
  for (const Case& c : cases) {
    // Planted again each round, as the rebuild before removed it. A null value in the next call
    // deletes the key.
    WritePrivateProfileStringA("A", "Stray", "1", path.c_str());
    WritePrivateProfileStringA("グループ", c.key, c.value, path.c_str());
    CheckGroupTreeIndex(catalog.Root());
    EXPECT_EQ(Text(), built) << c.what;
  }

  // No catalog: only the version.
  CheckGroupTreeIndex(nullptr);
  // A null root never passes the check, so the file is always rewritten, with no groups to list.
  EXPECT_EQ(Text(), "[グループ]\nVersion=3\n");
}

TEST_F(TreeIndexTest, EditsKeepEntriesInPlaceAndFillHoles) {
  PhxGroup* a = catalog.Root()->GetOrAddChild("A");
  CheckGroupTreeIndex(catalog.Root());
  PhxCategory* one = Folder("one", "F:\\one", a);
  PhxCategory* two = Folder("two", "F:\\two", a);
  PhxCategory* three = Folder("three", "F:\\three", a);
  for (PhxCategory* album : {one, two, three}) ASSERT_TRUE(UpdateAlbumFolder(album));
  EXPECT_EQ(Value("A", "LastSuffix"), "3");

  // A rename rewrites the entry found by its path.
  two->SetName("二");
  // No index function is called for the rename; it arrives through the mirror connected in the
  // fixture.
  EXPECT_EQ(Value("A", "Name_2"), "二");
  EXPECT_EQ(Value("A", "LastSuffix"), "3");

  // A removal below the highest leaves a hole, which the next album fills.
  ASSERT_TRUE(RemoveAlbumFolder(one));
  // Entry 1 was below the highest, 3, so only its keys went and "LastSuffix" stayed.
  EXPECT_EQ(Value("A", "Path_1"), "");
  PhxCategory* four = Folder("four", "F:\\four", a);
  ASSERT_TRUE(UpdateAlbumFolder(four));
  EXPECT_EQ(Value("A", "Path_1"), "F:\\four");
  EXPECT_EQ(Value("A", "LastSuffix"), "3");

  // Removing the highest walks down past holes to the highest present entry.
  ASSERT_TRUE(RemoveAlbumFolder(two));
  ASSERT_TRUE(RemoveAlbumFolder(three));
  // Entry 2 became a hole first. Removing entry 3 then walks down, clears 2 and stops at 1, which
  // holds "four".
  EXPECT_EQ(Value("A", "LastSuffix"), "1");

  // The last album gone: the section goes, its slot in the group list stays.
  EXPECT_TRUE(RemoveAlbumEntry("A", "F:\\four"));
  // With its section gone "LastSuffix" reads as 0, so the path is not found and the second call
  // fails.
  EXPECT_FALSE(RemoveAlbumEntry("A", "F:\\four"));
  EXPECT_EQ(Text().find("[A]"), std::string::npos);
  EXPECT_EQ(Value("グループ", "GroupNo_2"), "A");
  ASSERT_TRUE(UpdateAlbumFolder(four));
  EXPECT_EQ(Value("A", "Path_1"), "F:\\four");
  // An album found at a new place: the entry of its old place goes.
  EXPECT_TRUE(RegisterAlbumFolder(four, "F:\\old\\"));
  // Nothing was stored under the old path; that failed removal is ignored and the album's own
  // entry is rewritten in place.
  EXPECT_EQ(Value("A", "LastSuffix"), "1");
  // Plants a second entry by hand, as if the album were still listed at its old place. It has no
  // trailing '\', so the call below finds it only after normalising the folder.
  WritePrivateProfileStringA("A", "Path_2", "F:\\old", path.c_str());
  WritePrivateProfileStringA("A", "Name_2", "four", path.c_str());
  WritePrivateProfileStringA("A", "LastSuffix", "2", path.c_str());
  EXPECT_TRUE(RegisterAlbumFolder(four, "F:\\old\\"));
  EXPECT_EQ(Value("A", "Path_2"), "");
  EXPECT_EQ(Value("A", "LastSuffix"), "1");
}

TEST_F(TreeIndexTest, GroupListSlots) {
  ASSERT_TRUE(AddGroupSection("A"));
  ASSERT_TRUE(AddGroupSection("B"));
  ASSERT_TRUE(AddGroupSection("C"));
  ASSERT_TRUE(AddGroupSection("B"));  // already there: nothing written
  EXPECT_EQ(Value("グループ", "LastSuffix"), "3");
  // Slot 2 lies below the highest, so it becomes free while "LastSuffix" stays 3.
  ASSERT_TRUE(RemoveGroupSection("B"));
  ASSERT_TRUE(AddGroupSection("D"));
  EXPECT_EQ(Value("グループ", "GroupNo_2"), "D") << "the first free slot is taken";
  ASSERT_TRUE(RemoveGroupSection("D"));
  // "C" holds slot 3, the highest, so the suffix drops to 2 although "D" has already left slot 2
  // free.
  ASSERT_TRUE(RemoveGroupSection("C"));
  EXPECT_EQ(Value("グループ", "LastSuffix"), "2") << "one step down only, even past a free slot";
  // Removing a name that is not listed counts as success.
  EXPECT_TRUE(RemoveGroupSection("none"));

  // A length beyond any name the program writes marks damage: the slot is free.
  WritePrivateProfileStringA("グループ", "LengthNo_1", "999999999", path.c_str());
  // Slot 1 still holds the name "A", but its length makes it unreadable, so the search for a free
  // slot takes it and overwrites both keys.
  ASSERT_TRUE(AddGroupSection("E"));
  EXPECT_EQ(Value("グループ", "GroupNo_1"), "E");
}

TEST_F(TreeIndexTest, GroupsNamedLikeTheFilesOwnSectionsStayOut) {
  PhxGroup* list = catalog.Root()->GetOrAddChild("グループ");
  PhxGroup* roots = catalog.Root()->GetOrAddChild("###ﾙｰﾄ");
  PhxGroup* below = list->GetOrAddChild("下");
  Folder("top", "F:\\top", catalog.Root());
  Folder("in list", "F:\\list", list);
  Folder("in roots", "F:\\roots", roots);
  Folder("below", "F:\\below", below);
  CheckGroupTreeIndex(catalog.Root());
  EXPECT_EQ(GroupSectionName(*list), "");
  // Only the exact reserved names are kept out; a group below one has a longer path and gets a
  // section.
  EXPECT_EQ(GroupSectionName(*below), "グループ\\下");
  // A count of 1 shows that the album of the group named like this section was not mixed in with
  // the root's.
  EXPECT_EQ(Value("###ﾙｰﾄ", "LastSuffix"), "1");
  EXPECT_EQ(Value("###ﾙｰﾄ", "Path_1"), "F:\\top");
  EXPECT_EQ(Value("グループ\\下", "Path_1"), "F:\\below");

  const std::string version = Value("グループ", "Version");
  // The group itself has no section and is skipped, but the group below it is still removed, and
  // the call succeeds.
  ASSERT_TRUE(RemoveGroupFromIndex(list));
  ASSERT_TRUE(RemoveGroupFromIndex(roots));
  EXPECT_EQ(Value("グループ", "Version"), version) << "the group list survives";
  EXPECT_EQ(Value("###ﾙｰﾄ", "Path_1"), "F:\\top") << "the root's albums survive";
  EXPECT_EQ(Value("グループ\\下", "Path_1"), "");
  ASSERT_TRUE(AddGroupToIndex(list));
  // The album of the subgroup returns, while the one directly in the reserved group is passed over
  // without making the call fail.
  EXPECT_EQ(Value("グループ\\下", "Path_1"), "F:\\below");
  EXPECT_EQ(Value("グループ", "Path_1"), "");
}

TEST_F(TreeIndexTest, GroupRemovalAndReturn) {
  PhxGroup* a = catalog.Root()->GetOrAddChild("A");
  PhxGroup* b = a->GetOrAddChild("B");
  Folder("a", "F:\\a", a);
  Folder("b", "F:\\b", b);
  CheckGroupTreeIndex(catalog.Root());
  const std::string built = Text();
  ASSERT_TRUE(RemoveGroupFromIndex(a));
  // Without the closing bracket the search covers both "[A]" and "[A\B]".
  EXPECT_EQ(Text().find("[A"), std::string::npos);
  // "A" had slot 2 and "A\B" slot 3. The lower group is removed first, so the suffix steps from 3
  // to 2 and then to 1; the other order would end at 2.
  EXPECT_EQ(Value("グループ", "LastSuffix"), "1") << "the removed groups held the highest slots";
  ASSERT_TRUE(AddGroupToIndex(a));
  EXPECT_EQ(Value("A\\B", "Path_1"), "F:\\b");
  EXPECT_EQ(Value("A", "Path_1"), "F:\\a");
  EXPECT_FALSE(AddGroupToIndex(nullptr));
  EXPECT_FALSE(RemoveGroupFromIndex(nullptr));
}

TEST_F(TreeIndexTest, ThousandAlbumsRebuildInMoments) {
  // Ten top-level groups of ten groups of ten albums, as a large catalog has them.
  for (int t = 0, n = 0; t < 10; ++t)
    for (int g = 0; g < 10; ++g) {
      char group[64];
      std::snprintf(group, sizeof group, "旅行%02d", g);
      // An existing child is returned, so each top-level group is made once and reused for its ten
      // subgroups.
      PhxGroup* in = catalog.Root()->GetOrAddChild(("年" + std::to_string(t)).c_str())->GetOrAddChild(group);
      for (int a = 0; a < 10; ++a, ++n) {
        char name[32], folder[64];
        std::snprintf(name, sizeof name, "写真%04d", n);
        std::snprintf(folder, sizeof folder, "F:\\photos\\%04d", n);
        Folder(name, folder, in);
      }
    }
  // Processor time of this thread, so waiting for other work does not count against the limit.
  const double start = suitetest::ThreadCpuSeconds();
  CheckGroupTreeIndex(catalog.Root());
  // Key by key through the profile calls this took minutes.
  EXPECT_LT(suitetest::ThreadCpuSeconds() - start, 20.0);
  // 10 top-level groups, 100 below them and 1 for the album tree.
  EXPECT_EQ(Value("グループ", "LastSuffix"), "111");  // with the album tree's own group
  EXPECT_EQ(Value("年9\\旅行09", "LastSuffix"), "10");
  // The last album has number 9 * 100 + 9 * 10 + 9 = 999 and is the tenth of its group.
  EXPECT_EQ(Value("年9\\旅行09", "Path_10"), "F:\\photos\\0999");
  EXPECT_EQ(Value("年0\\旅行00", "Name_1"), "写真0000");

  // Renames in the full file, each of which took more than a second.
  const double renames = suitetest::ThreadCpuSeconds();
  int n = 0;
  // Thirty renames, each reaching the file through the mirror as a separate read and write.
  for (obj_list_item* item = catalog.Albums().First(); item && n < 30; item = item->Next(), ++n)
    static_cast<PhxCategory*>(item)->SetName(("改名" + std::to_string(n)).c_str());
  EXPECT_LT(suitetest::ThreadCpuSeconds() - renames, 10.0);
  // Album 29 is the tenth of the third group, "旅行02", in the first year.
  EXPECT_EQ(Value("年0\\旅行02", "Name_10"), "改名29");
  // Still ten entries: the renames found the albums by path and added none.
  EXPECT_EQ(Value("年0\\旅行02", "LastSuffix"), "10");
}

TEST_F(TreeIndexTest, NothingChangedWritesNoFile) {
  // Neither call finds anything to remove. A missing entry is reported as false, a missing group
  // slot as true, and in both cases the file is not created.
  EXPECT_FALSE(RemoveAlbumEntry("A", "F:\\x"));
  EXPECT_TRUE(RemoveGroupSection("A"));
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}
