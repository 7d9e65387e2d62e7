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
// among them, by the program's unknown-failure message (32767). A text written for the user
// (one with double-byte characters) is shown as it is. Nothing for a null failure.
void ShowFailure(std::exception_ptr failure);
