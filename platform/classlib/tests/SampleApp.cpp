/*
 * Builds the sample's window tree and routes its messages through response tables. The application
 * creates the frame around a client, the client creates two children once it is set up, and the
 * frame's constructor adds the bars and the palette. Several commands and messages have entries at
 * more than one level, such as open in child, frame and application, so the text pushed into the
 * shared gSampleLog tells which level answered. The dialogs tie their controls to a transfer
 * buffer.
 */
#include "platform/classlib/tests/SampleApp.h"

#include "platform/classlib/TDC.h"
#include "platform/classlib/TXOwl.h"

// Shared by all the handlers and only ever appended to here; whoever wants a fresh record clears
// it first.
std::vector<std::string> gSampleLog;
// A const at namespace scope is private to its source file by default; the extern declaration in
// the header is what lets other files link to it.
const char kSampleRegisteredName[] = "ClasslibSampleMessage";

TSampleView::TSampleView(TWindow* parent, const char* text) : TWindow(parent, text) {
  SetBkgndColor(TColor(255, 255, 255));
}

void TSampleView::Paint(TDC& dc, bool, TRect&) {
  dc.SetBkMode(TRANSPARENT);
  TFont font("ＭＳ Ｐゴシック", -16, 0, 0, 0, FW_NORMAL, DEFAULT_PITCH | FF_SWISS, 0, 0, 0,
             SHIFTJIS_CHARSET);
  dc.SelectObject(font);
  dc.TextOut(10, 10, Title ? Title : "");
  // Must come before the end of the function, where font is destroyed, so that the font is no
  // longer selected in the DC by then.
  dc.RestoreFont();
}

DEFINE_RESPONSE_TABLE1(TSampleChild, TMDIChild)
  EV_COMMAND(CM_SAMPLE_OPEN, CmOpen),
END_RESPONSE_TABLE;

// TWindow is a virtual base, so the most derived class has to initialise it itself, with the same
// parent and title that it hands to TMDIChild.
TSampleChild::TSampleChild(TMDIClient& client, const char* title)
    : TWindow(&client, title), TMDIChild(client, title) {
  View = new TSampleView(this, "日本語の表示テスト：ソ表能");
  SetClientWindow(View);
  Attr.W = 300;
  Attr.H = 160;
}

// For the view command there is only an enabler here, which enables and checks it; the command
// itself is handled by the frame.
DEFINE_RESPONSE_TABLE1(TSampleClient, TMDIClient)
  EV_COMMAND(CM_SAMPLE_CLIENTONLY, CmClientOnly),
  EV_COMMAND(CM_SAMPLE_SAVE, CmSave),
  EV_COMMAND_ENABLE(CM_SAMPLE_VIEW, CeView),
END_RESPONSE_TABLE;

// The base setup runs first, so the children are created inside a finished client. Their positions
// are set before Create, the second 40 to the right and down so that both can be seen.
void TSampleClient::SetupWindow() {
  TMDIClient::SetupWindow();
  First = new TSampleChild(*this, "写真一覧");
  First->Attr.X = First->Attr.Y = 0;
  First->Create();
  Second = new TSampleChild(*this, "表示設定");
  Second->Attr.X = Second->Attr.Y = 40;
  Second->Create();
}

// Save has a handler and also an enabler that disables it, so its buttons can be seen greyed
// although the command is known.
DEFINE_RESPONSE_TABLE1(TSampleFrame, TDecoratedMDIFrame)
  EV_COMMAND(CM_SAMPLE_OPEN, CmOpen),
  EV_COMMAND(CM_SAMPLE_SAVE, CmSave),
  EV_COMMAND(CM_SAMPLE_VIEW, CmView),
  EV_COMMAND(CM_SAMPLE_THROW, CmThrow),
  EV_COMMAND(CM_SAMPLE_THROWTEXT, CmThrowText),
  EV_COMMAND_ENABLE(CM_SAMPLE_SAVE, CeSave),
  EV_MESSAGE(WM_SAMPLE_USER, EvSampleUser),
  EV_REGISTERED(kSampleRegisteredName, EvSampleRegistered),
END_RESPONSE_TABLE;

TSampleFrame::TSampleFrame(const char* title, TSampleClient& client)
    : TWindow(nullptr, title), TFrameWindow(nullptr, title),
      TDecoratedMDIFrame(title, IDM_SAMPLE, client, true), Client(&client) {
  Attr.AccelTable = IDA_SAMPLE;
  Attr.X = 20;
  Attr.Y = 20;
  Attr.W = 760;
  Attr.H = 560;

  ToolBar = new TControlBar(this);
  ToolBar->Insert(*new TButtonGadget(IDB_OPEN, CM_SAMPLE_OPEN));
  ToolBar->Insert(*new TButtonGadget(IDB_SAVE, CM_SAMPLE_SAVE));
  ToolBar->Insert(*new TSeparatorGadget);
  ToolBar->Insert(*new TButtonGadget(IDB_VIEW, CM_SAMPLE_VIEW, TButtonGadget::NonExclusive));
  // No response table here has an entry for this command, so the button shows how a command
  // without a handler looks.
  ToolBar->Insert(*new TButtonGadget(IDB_VIEW, CM_SAMPLE_NOBODY));
  ToolBar->SetHintMode(TGadgetWindow::EnterHints);
  Insert(*ToolBar, Top);

  ToolBox = new TToolBox(this, 2);
  ToolBox->Insert(*new TButtonGadget(IDB_OPEN, CM_SAMPLE_OPEN, TButtonGadget::Exclusive));
  ToolBox->Insert(*new TButtonGadget(IDB_SAVE, CM_SAMPLE_APPONLY, TButtonGadget::Exclusive));
  ToolBox->Insert(*new TButtonGadget(IDB_VIEW, CM_SAMPLE_CLIENTONLY, TButtonGadget::Exclusive));
  Insert(*ToolBox, Left);

  StatusBar = new TStatusBar(this, TGadget::Recessed, TStatusBar::CapsLock | TStatusBar::NumLock |
                                                          TStatusBar::SizeGrip);
  CountField = new TTextGadget(0, TGadget::Recessed, TTextGadget::Right, 8, "２枚");
  StatusBar->Insert(*CountField);
  StatusBar->SetText("準備完了");
  Insert(*StatusBar, Bottom);

  // Made without a parent because the floating frame that takes it as its client does not exist
  // yet.
  PaletteBox = new TToolBox(nullptr, 3);
  PaletteBox->Insert(*new TButtonGadget(IDB_OPEN, CM_SAMPLE_OPEN));
  PaletteBox->Insert(*new TButtonGadget(IDB_SAVE, CM_SAMPLE_SAVE));
  PaletteBox->Insert(*new TButtonGadget(IDB_VIEW, CM_SAMPLE_VIEW));
  Palette = new TFloatingFrame(this, "ﾊﾟﾚｯﾄ", PaletteBox, true, 100, true);
  Palette->Attr.X = 560;
  Palette->Attr.Y = 120;
}

void TSampleFrame::SetupWindow() {
  TDecoratedMDIFrame::SetupWindow();
}

// The two throwing commands cover an exception with its own fixed meaning and one that carries a
// message text.
void TSampleFrame::CmThrow() { throw TXOutOfMemory(); }
void TSampleFrame::CmThrowText() { throw TXOwl("処理できません"); }

// The result depends on both parameters, so a sender can tell that they arrived and that the
// result came back: 3 and 4 give 7.
LRESULT TSampleFrame::EvSampleUser(WPARAM wp, LPARAM lp) {
  gSampleLog.push_back("frame:user");
  return wp + lp;
}

LRESULT TSampleFrame::EvSampleRegistered(WPARAM wp, LPARAM) {
  gSampleLog.push_back("frame:registered");
  return wp * 2;
}

// The frame handles WM_SAMPLE_USER too, but there it returns a sum and here 0, so the result as
// well as the log shows who answered.
DEFINE_RESPONSE_TABLE1(TSampleApp, TApplication)
  EV_COMMAND(CM_SAMPLE_OPEN, CmOpen),
  EV_COMMAND(CM_SAMPLE_APPONLY, CmAppOnly),
  EV_MESSAGE(WM_SAMPLE_APPMSG, EvSampleAppMsg),
  EV_MESSAGE(WM_SAMPLE_USER, EvSampleUser),
END_RESPONSE_TABLE;

LRESULT TSampleApp::EvSampleAppMsg(WPARAM wp, LPARAM lp) {
  gSampleLog.push_back("app:appmsg:" + std::to_string(wp));
  return wp + lp;
}

void TSampleApp::InitMainWindow() { SetMainWindow(new TSampleFrame("サンプル画面", *new TSampleClient)); }

void TSampleOwnerDraw::ODADrawEntire(DRAWITEMSTRUCT& dis) {
  ++Entire;
  // Wraps the DC that came with the draw request; the item's whole rectangle is filled in red.
  TDC dc(dis.hDC);
  dc.FillSolidRect(TRect(dis.rcItem), TColor(255, 0, 0));
}

DEFINE_RESPONSE_TABLE1(TSampleDialog, TDialog)
  EV_CHILD_NOTIFY(IDC_NAME, EN_CHANGE, EvNameChange),
  EV_CHILD_NOTIFY(IDC_GROUP, BN_CLICKED, EvGroup),
END_RESPONSE_TABLE;

// The controls that exchange data are constructed in the order of TSampleTransfer's fields,
// because the transfer walks the children in that order; keep the two in step. The text limits
// come from the size of the fields, 32 and 8 bytes with the terminator.
TSampleDialog::TSampleDialog(TWindow* parent, TSampleTransfer* buffer, bool okAtOnce)
    : TWindow(parent), TDialog(parent, IDD_SAMPLE), OkAtOnce(okAtOnce) {
  Name = new TEdit(this, IDC_NAME, sizeof buffer->Name);
  Number = new TEdit(this, IDC_NUMBER, sizeof buffer->Number);
  Number->SetValidator(new TRangeValidator(0, 100));
  Group = new TGroupBox(this, IDC_GROUP);
  Check = new TCheckBox(this, IDC_CHECK);
  // Both radio buttons are given Group, so it has to be constructed before them.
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
  // Posted, not sent, so the dialog finishes its setup before OK is handled.
  if (OkAtOnce) PostMessage(WM_COMMAND, IDOK, 0);
}

TSearchDialog::TSearchDialog(TWindow* parent) : TWindow(parent), TDialog(parent, IDD_MODELESS) {
  Text = new TEdit(this, IDC_NAME, sizeof Buffer);
  // Buffer is a member whose initial text is in place before this body runs, and it lives as long
  // as the dialog.
  SetTransferBuffer(Buffer);
}
