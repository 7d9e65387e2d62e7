#include "platform/classlib/tests/SampleApp.h"

#include "platform/classlib/TDC.h"
#include "platform/classlib/TXOwl.h"

std::vector<std::string> gSampleLog;
const char kSampleRegisteredName[] = "ClasslibSampleMessage";

DEFINE_RESPONSE_TABLE1(TSampleClient, TWindow)
  EV_COMMAND(CM_SAMPLE_OPEN, CmOpen),
  EV_COMMAND(CM_SAMPLE_CLIENTONLY, CmClientOnly),
  EV_COMMAND_ENABLE(CM_SAMPLE_VIEW, CeView),
END_RESPONSE_TABLE;

TSampleClient::TSampleClient(TWindow* parent) : TWindow(parent, "クライアント") {
  SetBkgndColor(TColor(255, 255, 255));
}

void TSampleClient::Paint(TDC& dc, bool, TRect&) {
  dc.SetBkMode(TRANSPARENT);
  dc.TextOut(10, 10, "日本語の表示テスト：ソ表能");
}

DEFINE_RESPONSE_TABLE1(TSampleFrame, TFrameWindow)
  EV_COMMAND(CM_SAMPLE_OPEN, CmOpen),
  EV_COMMAND(CM_SAMPLE_SAVE, CmSave),
  EV_COMMAND(CM_SAMPLE_VIEW, CmView),
  EV_COMMAND(CM_SAMPLE_THROW, CmThrow),
  EV_COMMAND(CM_SAMPLE_THROWTEXT, CmThrowText),
  EV_COMMAND_ENABLE(CM_SAMPLE_SAVE, CeSave),
  EV_MESSAGE(WM_SAMPLE_USER, EvSampleUser),
  EV_REGISTERED(kSampleRegisteredName, EvSampleRegistered),
END_RESPONSE_TABLE;

TSampleFrame::TSampleFrame(const char* title, TWindow* client)
    : TWindow(nullptr, title), TFrameWindow(nullptr, title, client) {
  AssignMenu(IDM_SAMPLE);
  Attr.AccelTable = IDA_SAMPLE;
  Attr.X = 20;
  Attr.Y = 20;
  Attr.W = 700;
  Attr.H = 500;
}

void TSampleFrame::CmThrow() { throw TXOutOfMemory(); }
void TSampleFrame::CmThrowText() { throw TXOwl("処理できません"); }

LRESULT TSampleFrame::EvSampleUser(WPARAM wp, LPARAM lp) {
  gSampleLog.push_back("frame:user");
  return wp + lp;
}

LRESULT TSampleFrame::EvSampleRegistered(WPARAM wp, LPARAM) {
  gSampleLog.push_back("frame:registered");
  return wp * 2;
}

DEFINE_RESPONSE_TABLE1(TSampleApp, TApplication)
  EV_COMMAND(CM_SAMPLE_OPEN, CmOpen),
  EV_COMMAND(CM_SAMPLE_APPONLY, CmAppOnly),
END_RESPONSE_TABLE;

void TSampleApp::InitMainWindow() {
  auto* frame = new TSampleFrame("サンプル画面", nullptr);
  frame->SetClientWindow(new TSampleClient(frame));
  SetMainWindow(frame);
}

void TSampleOwnerDraw::ODADrawEntire(DRAWITEMSTRUCT& dis) {
  ++Entire;
  TDC dc(dis.hDC);
  dc.FillSolidRect(TRect(dis.rcItem), TColor(255, 0, 0));
}

DEFINE_RESPONSE_TABLE1(TSampleDialog, TDialog)
  EV_CHILD_NOTIFY(IDC_NAME, EN_CHANGE, EvNameChange),
  EV_CHILD_NOTIFY(IDC_GROUP, BN_CLICKED, EvGroup),
END_RESPONSE_TABLE;

TSampleDialog::TSampleDialog(TWindow* parent, TSampleTransfer* buffer, bool okAtOnce)
    : TWindow(parent), TDialog(parent, IDD_SAMPLE), OkAtOnce(okAtOnce) {
  Name = new TEdit(this, IDC_NAME, sizeof buffer->Name);
  Number = new TEdit(this, IDC_NUMBER, sizeof buffer->Number);
  Number->SetValidator(new TRangeValidator(0, 100));
  Group = new TGroupBox(this, IDC_GROUP);
  Check = new TCheckBox(this, IDC_CHECK);
  Small = new TRadioButton(this, IDC_RADIO_SMALL, Group);
  Large = new TRadioButton(this, IDC_RADIO_LARGE, Group);
  List = new TListBox(this, IDC_LIST);
  Combo = new TComboBox(this, IDC_COMBO);
  Scroll = new TScrollBar(this, IDC_SCROLL);
  Scroll->EnableTransfer();
  OwnerDraw = new TSampleOwnerDraw(this, IDC_OWNERDRAW);
  Glyph = new TGlyphButton(this, IDC_GLYPH);
  SetTransferBuffer(buffer);
}

void TSampleDialog::SetupWindow() {
  TDialog::SetupWindow();
  Glyph->SetGlyph(IDB_VIEW);
  if (OkAtOnce) PostMessage(WM_COMMAND, IDOK, 0);
}
