// Automatic backups: names, scheduling, locks, a failing write, and the recovery at start.
#include "rtx/core/AutoBackup.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/SuiteTest.h"
#include "rtx/core/RtxFolders.h"

namespace {

// Time moves only when a test changes this, so due times can be checked exactly.
uint32_t gNow = 0;
uint32_t TestClock() { return gNow; }

// Each attempt is recorded before the failure switch is looked at, so written also lists the
// writes that failed. A successful write stores the document's name as the file's content.
class FakeDocument : public BackupDocument {
 public:
  explicit FakeDocument(const std::string& name) : name_(name) {}
  bool ChangedSinceBackup() override { return changed; }
  void ClearChangedSinceBackup() override { changed = false; }
  std::string BackupBaseName() override { return name_; }
  bool WriteBackupTo(const char* path) override {
    written.push_back(path);
    if (failWrite) return false;
    return suitetest::WriteAll(path, name_.data(), name_.size());
  }
  bool changed = true;
  bool failWrite = false;
  std::vector<std::string> written;

 private:
  std::string name_;
};

bool gAnswer = true;
int gAsked = 0;
bool AskHook() {
  ++gAsked;
  return gAnswer;
}

class AutoBackupTest : public ::testing::Test {
 protected:
  // The clock and the program folder come before the list, whose constructor reads both. With the
  // clock at 1000 the first pass is due at 1000 + 180000 = 181000.
  void SetUp() override {
    gNow = 1000;
    gAsked = 0;
    SetBackupClock(TestClock);
    ASSERT_TRUE(SetProgramFolderFromPath(dir_.File("RTX.EXE").c_str()));
    list_ = new AutoBackupList;
  }
  // The clock and the hooks are global, so they are put back here to keep one test from
  // influencing the next.
  void TearDown() override {
    delete list_;
    FreeProgramFolder();
    SetBackupClock(nullptr);
    GetAutoBackupHooks() = AutoBackupHooks{};
  }
  bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
  std::string Tmp(const std::string& name) { return dir_.File("TMP\\" + name); }
  suitetest::TempFolder dir_{"bak"};
  AutoBackupList* list_ = nullptr;
};

TEST_F(AutoBackupTest, TheBackupFolderIsMadeUnderTheProgramFolder) {
  EXPECT_EQ(dir_.File("TMP\\"), BackupFolder);
  EXPECT_EQ(dir_.File("TMP\\*.@??"), BackupFilePattern());
  EXPECT_EQ(list_, TheAutoBackupList);
}

// Both documents want the same base name, and the second finds .@01 taken. In the second pass only
// a has changed; .@01 and .@02 still exist while the new name is sought, so it gets .@03, and .@01
// is deleted afterwards.
TEST_F(AutoBackupTest, TwoDocumentsOfOneNameGetTwoNumbers) {
  FakeDocument a("写真"), b("写真");
  AutoBackupFile fa(&a), fb(&b);
  gNow += 3 * 60 * 1000;
  EXPECT_EQ(1, list_->Tick());
  EXPECT_EQ(Tmp("写真.@01"), fa.Path());
  EXPECT_EQ(Tmp("写真.@02"), fb.Path());
  EXPECT_FALSE(a.changed);
  // A second pass writes a new copy and removes the previous one.
  a.changed = true;
  gNow += 3 * 60 * 1000;
  EXPECT_EQ(1, list_->Tick());
  EXPECT_EQ(Tmp("写真.@03"), fa.Path());
  EXPECT_FALSE(Exists(Tmp("写真.@01")));
  fa.DeleteFile();
  EXPECT_FALSE(Exists(Tmp("写真.@03")));
}

// The pass is due at 181000, but the lock released at that moment moves it to 211000, which is
// reached after 30 more seconds.
TEST_F(AutoBackupTest, PassesWaitForTheIntervalTheLocksAndTheQuietTime) {
  FakeDocument a("a");
  AutoBackupFile fa(&a);
  EXPECT_EQ(0, list_->Tick());  // not due yet
  gNow += 3 * 60 * 1000;
  {
    AutoBackupLock lock;
    EXPECT_EQ(0, list_->Tick());
  }
  EXPECT_EQ(0, list_->Tick());  // the quiet time after the last lock
  gNow += 30 * 1000;
  EXPECT_EQ(1, list_->Tick());
  EXPECT_EQ(0, list_->Tick());  // nothing changed: not due
  // With interval 0 a pass can follow every quiet time.
  list_->SetInterval(0);
  a.changed = true;
  EXPECT_EQ(1, list_->Tick());
  a.changed = true;
  EXPECT_EQ(0, list_->Tick());
  gNow += 30 * 1000;
  EXPECT_EQ(1, list_->Tick());
  list_->SetEnabled(false);
  a.changed = true;
  // An hour is far beyond the due time, so only the disabled setting can hold this pass back.
  gNow += 3600 * 1000;
  EXPECT_EQ(0, list_->Tick());
}

TEST_F(AutoBackupTest, NoToTheQuestionSkipsThePassButReschedules) {
  GetAutoBackupHooks().askBeforeBackup = AskHook;
  list_->SetAskFirst(true);
  gAnswer = false;
  FakeDocument a("a");
  AutoBackupFile fa(&a);
  gNow += 3 * 60 * 1000;
  // The answer is 1 although nothing was written: Tick reports a handled pass, not a successful
  // backup.
  EXPECT_EQ(1, list_->Tick());
  EXPECT_EQ(1, gAsked);
  EXPECT_TRUE(a.written.empty());
  EXPECT_EQ(gNow + 3 * 60 * 1000, list_->NextDue());
}

// The previous backup is the document's copy until a new one is complete.
TEST_F(AutoBackupTest, AFailedWriteKeepsThePreviousBackupAndTheChange) {
  FakeDocument a("a");
  AutoBackupFile fa(&a);
  ASSERT_TRUE(fa.WriteBackup());
  const std::string first = fa.Path();
  a.changed = true;
  // The failing write still claims .@02 first, so the check below also proves that the reserved
  // file was removed.
  a.failWrite = true;
  EXPECT_FALSE(fa.WriteBackup());
  EXPECT_EQ(first, fa.Path());
  EXPECT_TRUE(Exists(first));
  EXPECT_FALSE(Exists(Tmp("a.@02")));
  EXPECT_TRUE(a.changed);
}

// These checks need neither a folder nor a list, hence no fixture.
TEST(AutoBackupNames, ExtensionsAndPaths) {
  for (const char* ok : {".@01", ".@99", ".@10"}) EXPECT_TRUE(IsBackupExtension(ok)) << ok;
  for (const char* bad : {".@00", ".@AB", ".@1", ".@100", "@01", ".#01"}) EXPECT_FALSE(IsBackupExtension(bad)) << bad;
}

// Travels through the void pointer of RecoverBackupFiles, carrying the answers in and the calls
// seen out.
struct Recovery {
  std::vector<std::string> opened;
  bool answer = true;
  bool openFails = false;
  int asked = 0;
};
bool RecoveryAsk(void* c) {
  Recovery* r = static_cast<Recovery*>(c);
  ++r->asked;
  return r->answer;
}
bool RecoveryOpen(void* c, const char* path) {
  Recovery* r = static_cast<Recovery*>(c);
  r->opened.push_back(path);
  return !r->openFails;
}

TEST_F(AutoBackupTest, RecoveryOpensThenDeletes) {
  // c.@AB matches the search pattern but has no number, so it shows that the stricter extension
  // check guards the deletion.
  for (const char* name : {"a.@01", "b.@02", "c.@AB"}) ASSERT_TRUE(suitetest::WriteAll(Tmp(name), "x", 1));
  EXPECT_TRUE(IsBackupFileName(Tmp("a.@01").c_str()));
  // The same name outside the backup folder does not count as a backup.
  EXPECT_FALSE(IsBackupFileName(dir_.File("a.@01").c_str()));
  Recovery r;
  EXPECT_EQ(2, RecoverBackupFiles(RecoveryAsk, RecoveryOpen, &r));
  EXPECT_EQ(1, r.asked);
  EXPECT_EQ(2u, r.opened.size());
  EXPECT_FALSE(Exists(Tmp("a.@01")));
  EXPECT_FALSE(Exists(Tmp("b.@02")));
  EXPECT_TRUE(Exists(Tmp("c.@AB")));  // neither opened nor deleted
}

// A backup that could not be opened is the only copy of that work: it stays.
TEST_F(AutoBackupTest, RecoveryKeepsABackupThatFailedToOpen) {
  ASSERT_TRUE(suitetest::WriteAll(Tmp("a.@01"), "x", 1));
  Recovery r;
  r.openFails = true;
  EXPECT_EQ(0, RecoverBackupFiles(RecoveryAsk, RecoveryOpen, &r));
  // The open was tried once, so the file stayed because of the failure and not because it was
  // passed over.
  EXPECT_EQ(1u, r.opened.size());
  EXPECT_TRUE(Exists(Tmp("a.@01")));
}

TEST_F(AutoBackupTest, RecoveryDeclinedDeletesThemAll) {
  for (const char* name : {"a.@01", "b.@02"}) ASSERT_TRUE(suitetest::WriteAll(Tmp(name), "x", 1));
  Recovery r;
  r.answer = false;
  // Nothing is opened, so the result is 0 even though both files were handled and deleted.
  EXPECT_EQ(0, RecoverBackupFiles(RecoveryAsk, RecoveryOpen, &r));
  EXPECT_TRUE(r.opened.empty());
  EXPECT_FALSE(Exists(Tmp("a.@01")));
  EXPECT_FALSE(Exists(Tmp("b.@02")));
}

}  // namespace
