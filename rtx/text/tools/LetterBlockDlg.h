// "文字編集": the modal dialog in which the box-text tool's text is written or changed.
#pragma once

#include <string>

enum LetterBlockResult { kLetterBlockCancelled = -1, kLetterBlockUnchanged = 0, kLetterBlockText = 1 };

// Runs the dialog over `owner` with `initial` in its edit field (null for an empty one). The
// answer is cancelled (-1), unchanged (0: closed with "終了(&Q)" without a modification) or
// text (1, the edit's text in `text`, lines ended by "\r\n"). The input mode and the window's
// size are kept for the next opening.
int RunLetterBlockDlg(HWND owner, const char* initial, std::string* text);

// Tests replace the dialog: the function answers as RunLetterBlockDlg would; null puts the
// dialog back.
using LetterBlockRunner = int (*)(const char* initial, std::string* text);
void SetLetterBlockRunner(LetterBlockRunner runner);
