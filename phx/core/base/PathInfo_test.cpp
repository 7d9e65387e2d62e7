/*
 * Tests remembered places with faked drives, so discs, cards and shares can be swapped by changing
 * a table entry. Most tests make a PathInfo, alter FakeDrives and then check the path, the changed
 * flag and the messages shown. Application sends message boxes to Capture, which records each text
 * in gTexts and returns gAnswer. File and folder existence is still tested on the real disk, in
 * temporary folders. Names such as 表, ソ and 能 end in the byte 0x5C in Shift-JIS, the same as a
 * backslash.
 */
#include "phx/core/base/PathInfo.h"

#include <gtest/gtest.h>

#include <vector>

#include "albumbase/testing/DriveQueriesFake.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/ifile.h"
#include "albumbase/ofile.h"
#include "platform/testing/SuiteTest.h"

namespace {

std::vector<std::string> gTexts;
// One answer for all boxes; No by default, so a question ends Locate at once.
int gAnswer = IDNO;
int Capture(HWND, const char* text, const char*, UINT) {
  gTexts.push_back(text);
  return gAnswer;
}

// An application whose message boxes are recorded and answered.
class Application {
 public:
  // The texts and the answer are globals, so they are reset here for each test.
  Application() {
    link_.title = "PHX";
    SetAppLink(&link_);
    InstallAlbumMessages();
    SetMessageBoxFunction(Capture);
    gTexts.clear();
    gAnswer = IDNO;
  }
  // link_ ends with this object, so the program must no longer point to it; the recording function
  // and a test's chooser are taken out as well.
  ~Application() {
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
    SetMessageBoxFunction(nullptr);
    SetLocateChooser(nullptr);
  }

 private:
  PhxAppLink link_;
};

FakeDrives::Drive Cd(uint32_t serial, const char* label = "PHOTO") {
  FakeDrives::Drive d;
  d.type = DRIVE_CDROM;
  d.serial = serial;
  d.label = label;
  return d;
}

FakeDrives::Drive Share(const char* connection) {
  FakeDrives::Drive d;
  d.type = DRIVE_REMOTE;
  d.connection = connection;
  return d;
}

}  // namespace

TEST(PathInfo, CdFollowedToAnotherDriveLetterWithoutMessage) {
  Application app;
  FakeDrives fake;
  fake.drives['E'] = Cd(0x1234);
  // Only the last backslash may go: 表 is the bytes 0x95 0x5C, and cutting once more would split
  // it.
  PathInfo place("E:\\写真\\表\\", true);
  EXPECT_EQ(place.Path(), "E:\\写真\\表");
  EXPECT_EQ(place.DriveType(), DRIVE_CDROM);
  EXPECT_EQ(place.MediumName(), "PHOTO");
  EXPECT_EQ(place.Serial(), 0x1234u);

  // The old drive is now empty and the same serial turns up in F, as when a disc is put into
  // another drive.
  fake.drives['E'].mounted = false;
  fake.drives['F'] = Cd(0x1234);
  bool changed = false;
  EXPECT_TRUE(place.Relocate(true, &changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(place.Path(), "F:\\写真\\表");
  EXPECT_EQ(place.Serial(), 0x1234u);
  // Asking was allowed, yet a disc that is found needs no message.
  EXPECT_TRUE(gTexts.empty());
}

TEST(PathInfo, CdWithNoDiscAnywhereAsksForTheDisk) {
  Application app;
  FakeDrives fake;
  fake.drives['E'] = Cd(0x1234);
  PathInfo place("E:\\写真", true);
  // The drive still exists but has no disc, so the search by serial finds nothing either.
  fake.drives['E'].mounted = false;
  EXPECT_FALSE(place.Relocate(false));
  EXPECT_TRUE(gTexts.empty());
  EXPECT_FALSE(place.Relocate(true));
  ASSERT_EQ(gTexts.size(), 1u);
  EXPECT_EQ(gTexts[0], "'PHOTO' のディスクをセットしてください。");
  // Another disc in the drive: the wrong-disk message.
  fake.drives['E'] = Cd(0x9999, "OTHER");
  EXPECT_FALSE(place.Relocate(true));
  EXPECT_EQ(gTexts.back(), "ディスクが 'PHOTO' とは違います。正しいディスクをセットしてください。");
  // Any other read error.
  fake.drives['E'].mounted = false;
  fake.drives['E'].error = ERROR_ACCESS_DENIED;
  EXPECT_FALSE(place.Relocate(true));
  EXPECT_EQ(gTexts.back(), "ディスクのアクセスができません。");
}

TEST(PathInfo, NetworkDriveRemappedBecomesTheNetworkForm) {
  Application app;
  FakeDrives fake;
  fake.drives['N'] = Share("\\\\srv\\photos");
  PathInfo place("N:\\表\\2026", true);
  EXPECT_EQ(place.DriveType(), DRIVE_REMOTE);
  EXPECT_EQ(place.MediumName(), "\\\\srv\\photos");
  EXPECT_EQ(place.Serial(), 0u);

  // The letter stays in use but leads to another share, so trusting it would open the wrong place.
  fake.drives['N'] = Share("\\\\srv\\other");
  bool changed = false;
  // Relocate rewrites the object, so each case works on a copy and place keeps its N: form.
  PathInfo unmapped = place;
  EXPECT_TRUE(unmapped.Relocate(true, &changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(unmapped.Path(), "\\\\srv\\photos\\表\\2026");
  EXPECT_EQ(unmapped.DriveType(), PathInfo::kNoDriveLetter);

  // Now the share has a letter again, which is preferred to the network form.
  fake.drives['P'] = Share("\\\\SRV\\Photos");  // found again without regard to case
  PathInfo moved = place;
  EXPECT_TRUE(moved.Relocate(false));
  EXPECT_EQ(moved.Path(), "P:\\表\\2026");
  EXPECT_EQ(moved.DriveType(), DRIVE_REMOTE);
  EXPECT_TRUE(gTexts.empty());
}

TEST(PathInfo, NetworkPathTakesTheDriveFormOfItsShare) {
  Application app;
  FakeDrives fake;
  PathInfo place("\\\\srv\\photos\\ソ", true);
  PathInfo longer("\\\\srv\\photos2\\ソ", true);
  EXPECT_EQ(place.DriveType(), PathInfo::kNoDriveLetter);
  // The connection name ends in a backslash here; it has to be dropped before comparing, or the
  // rest would lack its leading one.
  fake.drives['P'] = Share("\\\\srv\\photos\\");
  bool changed = false;
  EXPECT_TRUE(place.Relocate(false, &changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(place.Path(), "P:\\ソ");
  changed = false;
  EXPECT_TRUE(longer.Relocate(false, &changed));
  EXPECT_FALSE(changed);  // another share whose name only begins the same way
  EXPECT_EQ(longer.Path(), "\\\\srv\\photos2\\ソ");
}

TEST(PathInfo, RemovableDiskSwappedIsReportedAndLookedFor) {
  Application app;
  suitetest::TempFolder dir("能");
  FakeDrives fake;
  // The temporary folder really exists, but its drive is described by the fake; the ASSERT below
  // fails if the folder is not on C:.
  fake.drives['C'].type = DRIVE_REMOVABLE;
  fake.drives['C'].serial = 1;
  fake.drives['C'].label = "CARD";
  PathInfo place(dir.Path().c_str(), true);
  ASSERT_EQ(place.DriveType(), DRIVE_REMOVABLE);
  EXPECT_TRUE(place.CheckAvailable(true));
  EXPECT_TRUE(place.Locate(true));
  EXPECT_TRUE(gTexts.empty());

  // The folder is still there, so only the serial can make the checks fail.
  fake.drives['C'].serial = 2;
  EXPECT_FALSE(place.CheckAvailable(true));
  ASSERT_EQ(gTexts.size(), 1u);
  EXPECT_EQ(gTexts[0], "ディスクが 'CARD' とは違います。正しいディスクをセットしてください。");
  // Without asking, the wrong disk is only returned as false and no text is added.
  EXPECT_FALSE(place.Locate(false));
  EXPECT_EQ(gTexts.size(), 1u);
  EXPECT_FALSE(place.Locate(true));  // the user answers No
  ASSERT_EQ(gTexts.size(), 2u);
  // The path of the temporary folder varies and may be shortened, so only the start and the
  // question are compared.
  EXPECT_EQ(gTexts[1].find("'"), 0u);
  EXPECT_NE(gTexts[1].find("このフォルダを自分で探しますか？"), std::string::npos);
}

TEST(PathInfo, LocateTakesThePlaceTheUserChooses) {
  Application app;
  suitetest::TempFolder dir("表");
  FakeDrives fake;
  fake.drives['C'].type = DRIVE_FIXED;
  PathInfo place(dir.File("gone").c_str(), true);
  EXPECT_FALSE(place.CheckAvailable(true));
  EXPECT_EQ(gTexts.back(), "該当するフォルダがありません。");

  // The chooser is a plain function pointer, so its lambda cannot capture; a static variable
  // passes the target in.
  static std::string target;
  target = dir.File("here");
  CreateDirectoryA(target.c_str(), nullptr);
  SetLocateChooser([](bool isFolder, std::string& path) {
    EXPECT_TRUE(isFolder);
    path = target;
    return true;
  });
  gAnswer = IDYES;
  gTexts.clear();
  bool changed = false;
  EXPECT_TRUE(place.Locate(true, &changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(place.Path(), target);
  // One question only: the chosen folder exists, so Locate does not ask again.
  ASSERT_EQ(gTexts.size(), 1u);

  PathInfo file(dir.File("missing.jpg").c_str(), false);
  SetLocateChooser([](bool, std::string&) { return false; });  // cancelled
  EXPECT_FALSE(file.Locate(true));
  // For a file the question names the file alone, without its folder.
  EXPECT_EQ(gTexts.back(), "'missing.jpg' が見つかりません。このファイルを自分で探しますか？");
}

TEST(PathInfo, QuestionShortensALongPath) {
  Application app;
  FakeDrives fake;
  fake.drives['C'].type = DRIVE_FIXED;
  // 73 characters in all. The limit of 50 includes the dots: 3 for C:\, 44 of x and 3 dots.
  std::string longPath = "C:\\" + std::string(70, 'x');
  PathInfo place(longPath.c_str(), true);
  EXPECT_FALSE(place.Locate(true));
  ASSERT_EQ(gTexts.size(), 1u);
  EXPECT_EQ(gTexts[0], "'C:\\" + std::string(44, 'x') + "...' が見つかりません。このフォルダを自分で探しますか？");
}

TEST(PathInfo, EqualsComparesSerialsOnlyForRemovableMedia) {
  FakeDrives fake;
  fake.drives['R'].type = DRIVE_REMOVABLE;
  fake.drives['R'].serial = 1;
  PathInfo a("R:\\DCIM", true);
  // The serial is read when the PathInfo is made, so a keeps 1 and b gets 2 although both name the
  // same folder in different case.
  fake.drives['R'].serial = 2;
  PathInfo b("r:\\dcim", true);
  EXPECT_FALSE(a.Equals(b));
  fake.drives['D'].type = DRIVE_FIXED;
  fake.drives['D'].serial = 1;
  PathInfo c("D:\\表", true);
  fake.drives['D'].serial = 2;
  PathInfo d("d:\\表", true);
  EXPECT_TRUE(c.Equals(d));
  // The same path and drive as d, but a file, which alone makes it unequal.
  PathInfo e("d:\\表", false);
  EXPECT_FALSE(c.Equals(e));
}

TEST(PathInfo, SiblingAndSameness) {
  suitetest::TempFolder dir("ソ");
  PathInfo folder(dir.Path().c_str(), true);
  PathInfo file;
  file.SetSibling(folder, "能.jpg");
  EXPECT_FALSE(file.IsFolder());
  EXPECT_EQ(file.Path(), dir.File("能.jpg"));
  EXPECT_EQ(file.DriveType(), folder.DriveType());
  PathInfo next;
  // Starting from a file, the new name goes into that file's folder, not below the file.
  next.SetSibling(file, "b.jpg");
  EXPECT_EQ(next.Path(), dir.File("b.jpg"));
  EXPECT_TRUE(folder.IsSameAs((dir.Path() + "\\").c_str()));
  // Refused because no such folder exists, before the paths are compared.
  EXPECT_FALSE(folder.IsSameAs(dir.File("none").c_str()));
  // An existing folder cannot be the same place as a file location.
  EXPECT_FALSE(file.IsSameAs(dir.Path().c_str()));
}

TEST(PathInfo, StoredForm) {
  FakeDrives fake;
  fake.drives['E'] = Cd(0xA1B2C3D4, "表");
  PathInfo place("E:\\ソ", true);
  suitetest::TempFolder dir;
  std::string path = dir.File("pi.bin");
  {
    ofile out(path.c_str());
    place.Write(out);
    out.Flush();
  }
  // Each string has a 4-byte length before it, counted in bytes: E:\ソ takes 5, as ソ is 0x83 0x5C.
  // The second 5 is DRIVE_CDROM, and the serial 0xA1B2C3D4 is stored with its low byte first.
  const unsigned char expected[] = {5, 0, 0, 0, 'E', ':', '\\', 0x83, 0x5C, 5, 0, 0, 0,
                                    2, 0, 0, 0, 0x95, 0x5C, 0xD4, 0xC3, 0xB2, 0xA1};
  EXPECT_EQ(suitetest::ReadAll(path), std::vector<unsigned char>(expected, expected + sizeof expected));
  ifile in(path.c_str());
  PathInfo back;
  // The flag is not in the file; without this line Equals would fail on it.
  back.SetFolder(true);
  back.Read(in);
  EXPECT_TRUE(back.Equals(place));
  EXPECT_EQ(back.MediumName(), "表");
}

TEST(PathInfo, StoredTypeIsNotFollowedOnAPathWithoutDriveLetter) {
  Application app;
  FakeDrives fake;
  // The stored disc and share are both present, so following the stored type would find a drive;
  // an unchanged path shows that it was not followed.
  fake.drives['F'] = Cd(0x1234);
  fake.drives['N'] = Share("\\\\srv\\photos");
  suitetest::TempFolder dir;
  struct Case { const char* path; int32_t type; const char* medium; uint32_t serial; };
  // The empty path and "X" are too short for the drive branches, which replace the first character
  // or skip the first two.
  const Case cases[] = {
      {"", DRIVE_CDROM, "PHOTO", 0x1234},
      {"\\\\other\\cd\\表", DRIVE_CDROM, "PHOTO", 0x1234},
      {"", DRIVE_REMOTE, "\\\\srv\\photos", 0},
      {"X", DRIVE_REMOTE, "\\\\srv\\photos", 0},
  };
  for (const Case& c : cases) {
    std::string file = dir.File("stored.bin");
    {
      // Written by hand in the order of PathInfo::Write, because SetPath would not give such a
      // path a drive type.
      ofile out(file.c_str());
      out.WriteString(c.path);
      out.WriteInt(c.type);
      out.WriteString(c.medium);
      out.WriteUInt(c.serial);
      out.Flush();
    }
    ifile in(file.c_str());
    PathInfo place;
    place.SetFolder(true);
    place.Read(in);
    bool changed = false;
    EXPECT_TRUE(place.Relocate(true, &changed)) << c.path;
    EXPECT_FALSE(changed) << c.path;
    EXPECT_EQ(place.Path(), c.path);
  }
  // No case led to a message, although Relocate was allowed to ask.
  EXPECT_TRUE(gTexts.empty());
  // A network path of a share that is mapped still takes the drive form.
  PathInfo mapped("\\\\srv\\photos\\ソ", true);
  bool changed = false;
  EXPECT_TRUE(mapped.Relocate(false, &changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(mapped.Path(), "N:\\ソ");
}
