// Message numbers, command ids and string ids the framework shares with both programs.
#pragma once
#include <windows.h>

// Posted to the main window: a document window asks to close (wParam result code,
// lParam the window), and a document that its OLE container released is to be deleted
// (lParam the document). Both programs use these numbers.
constexpr UINT kMsgDocWindowClosing = 0x7BFF;
constexpr UINT kMsgDocumentReleased = 0x7BFE;

// Commands of the File menu.
constexpr UINT kCmdExit = 24310;
constexpr UINT kCmdFileClose = 24339;
constexpr UINT kCmdFileSave = 24333;
constexpr UINT kCmdUpdateContainer = 10005;

// Help button of the dialogs.
constexpr UINT kCmdDialogHelp = 9;

// Announced by a numeric edit when it commits a value.
constexpr UINT kNumEditCommitted = 400;

// Strings (FrameworkStrings.rc).
constexpr UINT IDS_HOST_TITLE = 20001;      // "%sの画像"
constexpr UINT IDS_MENU_SAVE = 20002;
constexpr UINT IDS_MENU_UPDATE = 20003;
constexpr UINT IDS_MENU_CLOSE = 20004;
constexpr UINT IDS_MENU_CLOSE_RETURN = 20005;
constexpr UINT IDS_UNTITLED_IMAGE = 32503;  // "画像"
constexpr UINT IDS_NO_CATEGORY = 32550;     // the album program's untitled text
