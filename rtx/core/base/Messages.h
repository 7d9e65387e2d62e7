// The one message box of the retouch program. Every message and question goes through
// ProgramMessageBox: the program title as caption, the exclamation icon, brought to the
// front, owned by the innermost open program dialog or else by the main frame.
//
// Messages are string resources of the program module (code page 932) loaded by id, or
// ready texts. The composed text (message plus question) is at most 255 bytes; a longer
// message is cut between characters, never inside a double-byte character, and the
// question is kept whole.
#pragma once

#include <windows.h>

#include <cstdint>
#include <exception>

enum : uint32_t {
  kMsgAskQuestion = 0x1,    // append "よろしいですか？" to the text
  kMsgQuestionOnly = 0x2,   // show only the question
  kMsgOkOnly = 0x2000,      // an OK button; without it Yes and No
};

// The program's message ids (string resources), one name for each number.
enum RtxMessageId : unsigned {
  kMsgReadFailed = 6131,
  kMsgWriteFailed = 6132,
  kMsgNoMemory = 6134,            // "メモリが確保できません。"
  kMsgNoSuchFile = 6137,          // "%s ファイルがありません。"
  kMsgReadProhibited = 6138,
  kMsgSameName = 6140,            // "すでに同じ名前で登録されています。…"
  kMsgNoWorkMemory = 10201,       // "作業メモリが確保できません。"
  kMsgTooLarge = 10202,           // "データが大きすぎます。"
  kMsgRotateNoTilt = 10209,       // "傾きを検出できませんでした。"
  kMsgAskClearMask = 10219,       // "マスクをクリアします。よろしいですか？"
  kMsgLibraryOpenFailed = 10231,  // "部品ファイルが開けません。"
  kMsgLibraryEmpty = 10232,       // "部品ファイルには何も登録されていません。"
  kMsgTableFull = 10234,          // "これ以上登録できません。"
  kMsgNeedOpenGl = 10243,         // "この機能にはOpenGLライブラリ(OPENGL32.DLL)が必要です。"
  kMsgText3DTooSmall = 10244,     // at least 20 x 20, at most 50:1
  kMsgNoRollerSets = 10250,       // no stamp-roller set is stored yet
  kMsgMaskUndoCleared = 10252,    // "マスク操作の取り消しができないため、取り消し領域をクリアします。"
  kMsgReEditRemakesLayer = 10254,
  kMsgAskSave = 10255,            // "%s は変更されています。保存しますか？"
  kMsgMaskTitle = 10256,          // "%s (マスク)"
  kMsgAskWriteBack = 10257,       // "%s は変更されています。更新しますか？"
  kMsgAskClipboard = 10258,       // "%s をクリップボードへコピーします。よろしいですか？"
  kMsgAskUpdate = 10260,          // "%s を更新します。よろしいですか？"
  kMsgReadOnlyFile = 10261,       // "%s は参照専用ファイルです。"
  kMsgSaveRestricted = 10262,     // "%s は同名での保存が制限されています。"
  kMsgEditedElsewhere = 10263,    // "指定されたファイルは同名で編集されています。"
  kMsgAskUpdateShot = 10266,      // "%s (撮影情報あり)を更新します。よろしいですか？"
  kMsgOutOfMemory = 32761,        // "メモリが確保できません。"
  kMsgUnknownError = 32763,       // "未知のエラー"
  kMsgUnknownException = 32767,
};

// Shows the box and waits; true for OK or Yes.
bool ProgramMessageBox(uint32_t flags, const char* text);
// ProgramMessageBox(kMsgOkOnly, text).
bool ShowMessageText(const char* text);
// The string resource with OK; nothing for an empty or missing string.
void ShowMessageId(UINT id);
// The string resource as a format with one text argument (its "%s"), with OK.
void ShowMessageIdFormat(UINT id, const char* argument);
// With kMsgQuestionOnly the question alone; else the string resource with the flags (false
// without a box when it is empty). The box's result.
bool AskId(uint32_t flags, UINT id);

// The one way a failure is told: short memory by "作業メモリが確保できません。" (10201),
// the program's own exceptions by their text, and anything else, a library's English text
// among them (the class library's own exceptions too), by the program's unknown-failure
// message (32767). Only a text written for the user (one with double-byte characters) is
// shown as it is. Nothing for a null failure.
void ShowFailure(std::exception_ptr failure);
