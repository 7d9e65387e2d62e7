// The retouch build's MDI host: documents in several windows with numbered captions,
// closing only through the posted messages and the application's decision.
#include <gtest/gtest.h>

#include "framework/FrameworkIds.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/RDocPane.h"
#include "framework/RDocWind.h"

using fwtest::TestAppl;
using fwtest::TestDoc;

namespace {

// Gives every test a started application of its own. Tests create documents and windows with new
// and mostly leave them, because a document owns its windows and the application deletes the
// documents still listed.
class MdiDocs : public ::testing::Test {
 protected:
  void SetUp() override {
    app = new TestAppl;
    app->Start();
  }
  // Deletes the remaining documents too, and with them their windows.
  void TearDown() override { delete app; }
  RDocWind* Open(TestDoc* doc) {
    RDocWind* w = new RDocWind(doc);
    w->Create();
    return w;
  }
  std::string Caption(RDocWind* w) { return w->GetWindowText(); }
  TestAppl* app = nullptr;
};

// Untitled captions carry the window number, and closing one window does not renumber the rest.
TEST_F(MdiDocs, UntitledWindowsAreNumbered) {
  TestDoc* doc = new TestDoc(app);
  doc->titled = false;
  RDocWind* w1 = Open(doc);
  RDocWind* w2 = Open(doc);
  EXPECT_EQ("画像<1>", Caption(w1));
  EXPECT_EQ("画像<2>", Caption(w2));
  EXPECT_TRUE(doc->IsUntitled());
  w1->CloseWindow(0);
  // CloseWindow only posts a request, so messages must be pumped before the window is gone.
  fwtest::PumpUntil(app, [&] { return doc->CountWindows() == 1; });
  EXPECT_EQ(0, doc->asked);  // one of two windows: the document is not asked
  // Window 2 is still open, so the new one gets 2 + 1 = 3 and not the freed 1.
  RDocWind* w3 = Open(doc);
  EXPECT_EQ("画像<3>", Caption(w3));
  EXPECT_EQ("画像<2>", Caption(w2));
}

TEST_F(MdiDocs, TitledCaptionsAndModifiedMark) {
  TestDoc* doc = new TestDoc(app);
  doc->SetPath("C:\\作品\\title");
  // A single window of a titled document shows no number; the second one below makes both show
  // theirs.
  RDocWind* w1 = Open(doc);
  EXPECT_EQ("title", Caption(w1));
  RDocWind* w2 = Open(doc);
  EXPECT_EQ("title:1", Caption(w1));
  EXPECT_EQ("title:2", Caption(w2));
  // A change of state is picked up at the next idle step of the active document.
  app->ActivateDocument(doc);
  doc->modified = true;
  // Setting the flag alone changes no caption, as the cached state is compared only in
  // UpdateTitleState.
  EXPECT_EQ("title:2", Caption(w2));
  // Only the active document is checked in the idle step, which is why it was activated above.
  app->IdleAction(0);
  EXPECT_EQ("title:1 *", Caption(w1));
  EXPECT_EQ("title:2 *", Caption(w2));
  EXPECT_FALSE(doc->UpdateTitleState());  // nothing changed since
}

TEST_F(MdiDocs, SamePathTwiceRecaptionsOnce) {
  TestDoc* doc = new TestDoc(app);
  RDocWind* w = Open(doc);
  doc->SetPath("C:\\a\\x.qrp");
  EXPECT_EQ("x.qrp", Caption(w));
  // The hand-made caption is a marker: any recaptioning would overwrite it, so finding it
  // unchanged proves that SetPath returned early.
  w->SetCaption("changed by hand");
  doc->SetPath("C:\\a\\x.qrp");
  EXPECT_EQ("changed by hand", Caption(w));
  // A path given relative to the current folder is stored in full; given again it is
  // still the same file.
  doc->SetPath("y.qrp");
  EXPECT_EQ("y.qrp", Caption(w));
  w->SetCaption("changed by hand");
  // The stored path is the full one, so the first comparison in SetPath fails and the second, made
  // after expanding the name, finds the match.
  doc->SetPath("y.qrp");
  EXPECT_EQ("changed by hand", Caption(w));
}

// A refusal by the document must leave both the document and its window in place, and a later
// request must still work.
TEST_F(MdiDocs, LastWindowAsksTheDocumentAndRefusalKeepsAll) {
  TestDoc* doc = new TestDoc(app);
  RDocWind* w = Open(doc);
  doc->allowClose = false;
  w->CloseWindow(0);
  fwtest::PumpUntil(app, [&] { return doc->asked > 0; });
  EXPECT_EQ(1, doc->asked);
  // The last window is closing, so CanClose receives true; the application's own question passes
  // false.
  EXPECT_TRUE(doc->lastClosing);
  EXPECT_EQ(1, doc->CountWindows());
  EXPECT_TRUE(::IsWindow(w->GetHandle()));
  // The same window is asked to close again, which shows that the refused request left it usable.
  doc->allowClose = true;
  w->CloseWindow(0);
  fwtest::PumpUntil(app, [&] { return app->CountDocuments() == 0; });
  EXPECT_EQ(0, app->CountDocuments());
  // Only a document that was served may end the program when the list becomes empty.
  EXPECT_EQ(0, app->ExitCommands());  // not a served document
}

// A loop of its own, as a message box or modal dialog runs, still delivers the request.
TEST_F(MdiDocs, CloseRequestSurvivesAModalLoop) {
  TestDoc* doc = new TestDoc(app);
  RDocWind* first = Open(doc);
  Open(doc);
  // With a second window open, this request closes one window and leaves the document alive.
  first->CloseWindow(0);
  const DWORD start = GetTickCount();
  MSG msg;
  // The loop calls the system functions directly and bypasses the application's own loop, so
  // delivery rests on the message hook alone. The two seconds keep a lost message from hanging the
  // test.
  while (doc->CountWindows() == 2 && GetTickCount() - start < 2000) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } else {
      Sleep(5);
    }
  }
  EXPECT_EQ(1, doc->CountWindows());
}

TEST_F(MdiDocs, SystemCloseOnlyPosts) {
  TestDoc* doc = new TestDoc(app);
  RDocWind* w = Open(doc);
  w->SendMessage(WM_CLOSE);
  // SendMessage has returned and the window is still there: the close itself waits for the posted
  // message.
  EXPECT_EQ(1, doc->CountWindows());
  fwtest::PumpUntil(app, [&] { return app->CountDocuments() == 0; });
  EXPECT_EQ(0, app->CountDocuments());
}

// Three windows belong to two documents, so a walk over the windows must still ask each document
// once.
TEST_F(MdiDocs, ApplicationCanCloseAsksFirstWindows) {
  TestDoc* a = new TestDoc(app);
  TestDoc* b = new TestDoc(app);
  Open(a);
  Open(a);
  Open(b);
  EXPECT_TRUE(app->CanClose());
  EXPECT_EQ(1, a->asked);
  // The program is asking here, not the last window, so the document sees false.
  EXPECT_FALSE(a->lastClosing);
  EXPECT_EQ(1, b->asked);
  b->allowClose = false;
  // One refusing document is enough to keep the program open, though the other agrees.
  EXPECT_FALSE(app->CanClose());
}

TEST_F(MdiDocs, ActivationMovesDocumentToFront) {
  TestDoc* a = new TestDoc(app);
  TestDoc* b = new TestDoc(app);
  RDocWind* wa = Open(a);
  RDocWind* wb = Open(b);
  (void)wa;
  ::SendMessageA(app->Frame()->GetClientWindow()->GetHandle(), WM_MDIACTIVATE,
                 (WPARAM)wb->GetHandle(), 0);
  fwtest::Pump(app);
  EXPECT_EQ(b, app->ActiveDocument());
  EXPECT_EQ(b, app->DocumentAt(0));
  // An index past the end gives null, and the check below shows that the list's cursor is still
  // valid after it.
  EXPECT_EQ(nullptr, app->DocumentAt(5));
  EXPECT_TRUE(app->CursorValid());
  EXPECT_EQ(a, app->DocumentAt(1));
}

// The pane loses its sunken edge while its window is maximised and gets it back on restoring.
TEST_F(MdiDocs, MaximisedWindowDropsPaneEdge) {
  TestDoc* doc = new TestDoc(app);
  RDocWind* w = new RDocWind(doc);
  RDocPane* pane = new RDocPane(w);
  // The pane is made before this call, so it is created together with its parent window.
  w->Create();
  EXPECT_TRUE(pane->GetExStyle() & WS_EX_CLIENTEDGE);
  ::ShowWindow(w->GetHandle(), SW_MAXIMIZE);
  EXPECT_FALSE(pane->GetExStyle() & WS_EX_CLIENTEDGE);
  ::ShowWindow(w->GetHandle(), SW_RESTORE);
  EXPECT_TRUE(pane->GetExStyle() & WS_EX_CLIENTEDGE);
}

// A window made maximised gives its pane no client edge from the start.
TEST_F(MdiDocs, WindowCreatedMaximisedHasPaneWithoutEdge) {
  TestDoc* doc = new TestDoc(app);
  RDocWind* w = new RDocWind(doc);
  // The style has to be set before Create, so that the window starts out maximised and is never
  // seen in a normal state first.
  w->Attr.Style |= WS_MAXIMIZE;
  RDocPane* pane = new RDocPane(w);
  w->Create();
  ASSERT_TRUE(::IsZoomed(w->GetHandle()));
  EXPECT_TRUE(w->CreatedMaximised());
  EXPECT_FALSE(pane->GetExStyle() & WS_EX_CLIENTEDGE);
  ::ShowWindow(w->GetHandle(), SW_RESTORE);
  EXPECT_TRUE(pane->GetExStyle() & WS_EX_CLIENTEDGE);
}

// Both panes start with nothing to paint, so an update region afterwards can only come from the
// call under test.
TEST_F(MdiDocs, RepaintOtherDocumentsSkipsTheOneGiven) {
  TestDoc* a = new TestDoc(app);
  TestDoc* b = new TestDoc(app);
  RDocWind* wa = new RDocWind(a);
  RDocPane* pa = new RDocPane(wa);
  wa->Create();
  RDocWind* wb = new RDocWind(b);
  RDocPane* pb = new RDocPane(wb);
  wb->Create();
  ::ValidateRect(pa->GetHandle(), nullptr);
  ::ValidateRect(pb->GetHandle(), nullptr);
  app->RepaintOtherDocuments(a);
  RECT r;
  // With FALSE, GetUpdateRect only looks: it reports whether a region is pending and does not
  // erase the background.
  EXPECT_FALSE(::GetUpdateRect(pa->GetHandle(), &r, FALSE));
  EXPECT_TRUE(::GetUpdateRect(pb->GetHandle(), &r, FALSE));
}

TEST_F(MdiDocs, FileMenuFollowsEmbedding) {
  TestDoc* doc = new TestDoc(app);
  HMENU bar = ::GetMenu(app->GetMainWindow()->GetHandle());
  ASSERT_NE(nullptr, bar);
  HMENU file = ::GetSubMenu(bar, 0);
  char text[64];
  doc->RegisterOleDocument(3, "x", false);
  doc->UpdateFileMenu();
  // (UINT)-1 means the id is absent: the save item has changed its command and not just its text.
  EXPECT_EQ((UINT)-1, ::GetMenuState(file, kCmdFileSave, MF_BYCOMMAND));
  ::GetMenuStringA(file, kCmdUpdateContainer, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ("更新(&U)", text);
  ::GetMenuStringA(file, kCmdFileClose, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ("閉じて戻る(&C)\tCtrl+F4", text);
  doc->RevokeServerDocument();
  TestDoc* plain = new TestDoc(app);
  // The menu still holds kCmdUpdateContainer, the id a document that is not embedded looks for, so
  // this call switches the items back.
  plain->UpdateFileMenu();
  ::GetMenuStringA(file, kCmdFileSave, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ("上書保存(&S)\tCtrl+S", text);
  EXPECT_EQ((UINT)-1, ::GetMenuState(file, kCmdUpdateContainer, MF_BYCOMMAND));
}

// A document is deleted only while the list holds it: a release that comes for one already
// taken out of the list (on its way out elsewhere) leaves it alone.
TEST_F(MdiDocs, AReleasedDocumentIsDeletedOnlyWhileListed) {
  // Counts destructor runs in a variable outside the object, since a deleted document cannot be
  // asked.
  struct CountedDoc : TestDoc {
    CountedDoc(RDocAppl* app, int& ended) : TestDoc(app), ended_(ended) {}
    ~CountedDoc() override { ++ended_; }
    int& ended_;
  };
  int ended = 0;
  auto* kept = new CountedDoc(app, ended);
  auto* listed = new CountedDoc(app, ended);
  EXPECT_FALSE(app->IsUnlisted(kept));
  // Only takes the document off the list. The object lives on, and the test has to delete it
  // itself at the end.
  app->RemoveDocument(kept);
  EXPECT_TRUE(app->IsUnlisted(kept));
  app->DocumentReleased(kept);
  EXPECT_EQ(0, ended) << "a document the list no longer holds was deleted";
  app->DocumentReleased(listed);
  // Now 1: the listed document was deleted, while the unlisted one is still untouched.
  EXPECT_EQ(1, ended);
  EXPECT_TRUE(app->IsUnlisted(listed));
  delete kept;
  EXPECT_EQ(2, ended);
}

}  // namespace

