// The album program's build: documents in plain child windows of the main window's client,
// the view mode kept by the application, and the pane as an OLE drop target.
#include <gtest/gtest.h>

#include "framework/FrameworkIds.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/RDocPane.h"
#include "framework/RDocWind.h"
#include "framework/ROleDropTarget.h"

using fwtest::TestAppl;
using fwtest::TestDoc;

namespace {

class AlbumDocs : public ::testing::Test {
 protected:
  void SetUp() override {
    OleInitialize(nullptr);
    app = new TestAppl;
    app->Start();
  }
  void TearDown() override {
    delete app;
    OleUninitialize();
  }
  RDocWind* OpenWindow(TestDoc* doc, int viewMode = 1) {
    RDocWind* w = new RDocWind(doc, viewMode);
    new RDocPane(w);
    w->Create();
    return w;
  }
  std::string Caption(RDocWind* w) { return w->GetWindowText(); }
  TestAppl* app = nullptr;
};

TEST_F(AlbumDocs, UntitledCaptionsAndNumbers) {
  TestDoc* doc = new TestDoc(app);
  doc->titled = false;
  RDocWind* w1 = OpenWindow(doc);
  RDocWind* w2 = OpenWindow(doc);
  EXPECT_EQ("（ｶﾃｺﾞﾘなし）<1>", Caption(w1));
  EXPECT_EQ("（ｶﾃｺﾞﾘなし）<2>", Caption(w2));
  // Closing the first and opening a third gives number 3, not 1.
  w1->CloseWindow(0);
  fwtest::PumpUntil(app, [&] { return doc->CountWindows() == 1; });
  RDocWind* w3 = OpenWindow(doc);
  EXPECT_EQ(3, w3->GetNumber());
  EXPECT_EQ(0, doc->asked);  // the album program never asks the document
}

TEST_F(AlbumDocs, TitledCaptionsFollowWindowCount) {
  TestDoc* doc = new TestDoc(app);
  doc->SetPath("C:\\写真\\表ソ.qan");
  RDocWind* w1 = OpenWindow(doc);
  EXPECT_EQ("表ソ.qan", Caption(w1));
  RDocWind* w2 = OpenWindow(doc);
  EXPECT_EQ("表ソ.qan:1", Caption(w1));
  EXPECT_EQ("表ソ.qan:2", Caption(w2));
}

TEST_F(AlbumDocs, ClosingOnlyThroughPostedMessage) {
  TestDoc* doc = new TestDoc(app);
  RDocWind* w = OpenWindow(doc);
  w->CloseWindow(0);
  EXPECT_EQ(1, doc->CountWindows());  // nothing happens before the message loop runs
  fwtest::PumpUntil(app, [&] { return doc->CountWindows() == 0; });
  EXPECT_EQ(0, doc->CountWindows());
  EXPECT_TRUE(app->IsListed(doc));  // the document stays
}

TEST_F(AlbumDocs, ViewModeFollowsWindows) {
  EXPECT_EQ(2, app->GetViewMode());
  TestDoc* doc = new TestDoc(app);
  RDocWind* w = OpenWindow(doc, 1);
  ::SetFocus(w->GetHandle());
  fwtest::Pump(app);
  EXPECT_EQ(1, app->GetViewMode());
  w->CloseWindow(0);
  fwtest::PumpUntil(app, [&] { return doc->CountWindows() == 0; });
  EXPECT_EQ(2, app->GetViewMode());
}

TEST_F(AlbumDocs, ReleasedDocumentIsDeleted) {
  TestDoc* doc = new TestDoc(app);
  OpenWindow(doc);
  app->GetMainWindow()->PostMessage(kMsgDocumentReleased, 0, (LPARAM)doc);
  fwtest::PumpUntil(app, [&] { return app->CountDocuments() == 0; });
  EXPECT_EQ(0, app->CountDocuments());
  // A second message for the same (gone) document is dropped.
  app->GetMainWindow()->PostMessage(kMsgDocumentReleased, 0, (LPARAM)doc);
  fwtest::Pump(app);
  EXPECT_EQ(0, app->CountDocuments());
}

TEST_F(AlbumDocs, DocumentAtPastTheEnd) {
  TestDoc* a = new TestDoc(app);
  TestDoc* b = new TestDoc(app);
  EXPECT_EQ(a, app->DocumentAt(0));
  EXPECT_EQ(b, app->DocumentAt(1));
  EXPECT_EQ(nullptr, app->DocumentAt(2));
  EXPECT_TRUE(app->CursorValid());
  EXPECT_EQ(a, app->DocumentAt(0));
  EXPECT_EQ(nullptr, a->WindowAt(0));
  RDocWind* w = OpenWindow(a);
  EXPECT_EQ(nullptr, a->WindowAt(1));
  EXPECT_TRUE(a->CursorValid());
  EXPECT_EQ(w, a->WindowAt(0));
}

TEST_F(AlbumDocs, CanCloseAsksEveryDocumentWithAWindow) {
  TestDoc* a = new TestDoc(app);
  TestDoc* b = new TestDoc(app);
  OpenWindow(a);
  OpenWindow(b);
  EXPECT_TRUE(app->CanClose());
  EXPECT_EQ(1, a->asked);
  EXPECT_FALSE(a->lastClosing);
  b->allowClose = false;
  EXPECT_FALSE(app->CanClose());
}

// A data object of our own that offers nothing; enough to hand to the drop operations.
class EmptyData : public IDataObject {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override { *out = this; return S_OK; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return DV_E_FORMATETC; }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

// A pane that records what reaches it and accepts copies.
class RecordingPane : public RDocPane {
 public:
  using RDocPane::RDocPane;
  HRESULT DragEnter(IDataObject* d, DWORD keys, int x, int y, DWORD* effect) override {
    data = d;
    this->keys = keys;
    px = x;
    py = y;
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT Drop(IDataObject* d, DWORD, int x, int, DWORD* effect) override {
    dropped = d;
    px = x;
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  IDataObject* data = nullptr;
  IDataObject* dropped = nullptr;
  DWORD keys = 0;
  int px = 0, py = 0;
};

TEST_F(AlbumDocs, DropTargetPassesOperationsToPane) {
  TestDoc* doc = new TestDoc(app);
  RDocWind* w = new RDocWind(doc, 1);
  RecordingPane* pane = new RecordingPane(w);
  w->Create();
  IDropTarget* target = pane->DropTarget();
  IUnknown* unk = nullptr;
  ASSERT_EQ(S_OK, target->QueryInterface(IID_IUnknown, (void**)&unk));
  EXPECT_EQ(static_cast<IUnknown*>(target), unk);
  unk->Release();
  IDropTarget* again = nullptr;
  ASSERT_EQ(S_OK, target->QueryInterface(IID_IDropTarget, (void**)&again));
  again->Release();
  void* none = (void*)1;
  EXPECT_EQ(E_NOINTERFACE, target->QueryInterface(IID_IDataObject, &none));
  EXPECT_EQ(nullptr, none);

  EmptyData data;
  DWORD effect = 0;
  EXPECT_EQ(S_OK, target->DragEnter(&data, MK_LBUTTON, POINTL{12, 34}, &effect));
  EXPECT_EQ((DWORD)DROPEFFECT_COPY, effect);
  EXPECT_EQ(&data, pane->data);
  EXPECT_EQ(12, pane->px);
  EXPECT_EQ(34, pane->py);
  effect = 99;
  EXPECT_EQ(S_OK, target->DragOver(0, POINTL{1, 2}, &effect));  // the base answers none
  EXPECT_EQ((DWORD)DROPEFFECT_NONE, effect);
  EXPECT_EQ(S_OK, target->DragLeave());
  EXPECT_EQ(S_OK, target->Drop(&data, 0, POINTL{56, 0}, &effect));
  EXPECT_EQ(&data, pane->dropped);
  EXPECT_EQ(56, pane->px);
}

TEST_F(AlbumDocs, DropTargetOutlivesItsPaneSafely) {
  TestDoc* doc = new TestDoc(app);
  RDocWind* w = OpenWindow(doc);
  IDropTarget* target = w->GetPane()->DropTarget();
  target->AddRef();  // a caller that still holds it
  w->CloseWindow(0);
  fwtest::PumpUntil(app, [&] { return doc->CountWindows() == 0; });
  DWORD effect = 7;
  EXPECT_EQ(S_OK, target->DragOver(0, POINTL{0, 0}, &effect));
  EXPECT_EQ((DWORD)DROPEFFECT_NONE, effect);
  target->Release();
}

// A pane made on a plain window is its child and no document window's; a document
// window's pane is attached to it. Each registers as a drop target unless it takes no drops.
class NoDropPane : public RDocPane {
 public:
  using RDocPane::RDocPane;

 protected:
  bool TakesDrops() const override { return false; }
};

TEST_F(AlbumDocs, PanesOnPlainAndDocumentWindowsAndTheirDropRegistration) {
  const auto registered = [](HWND h) {
    // A second registration is refused where one stands.
    auto* probe = new ROleDropTarget(static_cast<RDocPane*>(nullptr));
    const HRESULT hr = RegisterDragDrop(h, probe);
    if (hr == S_OK) RevokeDragDrop(h);
    probe->Release();
    return hr == DRAGDROP_E_ALREADYREGISTERED;
  };
  TWindow plain(static_cast<TWindow*>(nullptr), "枠");
  RDocPane* onPlain = new RDocPane(static_cast<TWindow*>(&plain));
  NoDropPane* quiet = new NoDropPane(static_cast<TWindow*>(&plain));
  ASSERT_TRUE(plain.Create());
  EXPECT_EQ(onPlain->GetParentO(), &plain);
  EXPECT_EQ(onPlain->GetDocWindow(), nullptr);
  EXPECT_EQ(onPlain->GetDocument(), nullptr);
  ASSERT_NE(onPlain->GetHandle(), nullptr);
  EXPECT_EQ(::GetParent(onPlain->GetHandle()), plain.GetHandle());
  EXPECT_TRUE(registered(onPlain->GetHandle()));
  EXPECT_FALSE(registered(quiet->GetHandle()));

  TestDoc* doc = new TestDoc(app);
  RDocWind* w = new RDocWind(doc, 1);
  RDocPane* onWindow = new RDocPane(static_cast<TWindow*>(w));
  w->Create();
  EXPECT_EQ(w->GetPane(), onWindow);
  EXPECT_EQ(onWindow->GetDocWindow(), w);
  EXPECT_EQ(onWindow->GetDocument(), doc);
  EXPECT_TRUE(registered(onWindow->GetHandle()));
}

// The album build's documents repaint their windows' panes for another document's change,
// the changed document's own left alone.
TEST_F(AlbumDocs, RepaintOtherDocumentsReachesThePanesOfTheOthers) {
  TestDoc* a = new TestDoc(app);
  TestDoc* b = new TestDoc(app);
  RDocWind* wa = OpenWindow(a);
  RDocWind* wb = OpenWindow(b);
  HWND pa = wa->GetPane()->GetHandle(), pb = wb->GetPane()->GetHandle();
  // (the album program's windows lay out their panes themselves)
  for (HWND h : {wa->GetHandle(), wb->GetHandle(), pa, pb}) ::MoveWindow(h, 0, 0, 120, 90, FALSE);
  ::ValidateRect(pa, nullptr);
  ::ValidateRect(pb, nullptr);
  app->RepaintOtherDocuments(a);
  RECT r;
  EXPECT_FALSE(::GetUpdateRect(pa, &r, FALSE));
  EXPECT_TRUE(::GetUpdateRect(pb, &r, FALSE));
}

}  // namespace
