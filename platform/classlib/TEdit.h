// TEdit: the platform's edit control, with an optional validator that refuses keystrokes
// which would make the text invalid and keeps its dialog from closing (and takes the
// focus) while the text is invalid. Transfers its text as a field of TextLimit bytes.
#pragma once
#include <string>

#include "platform/classlib/TControl.h"

class TValidator;

// Whether the platform's edit control, made by the ANSI calls, counts its positions in
// characters rather than in bytes of the ANSI text (Wine's does); learnt once.
bool EditCountsCharacters();
// A byte offset of an ANSI text as a character position and back (a byte offset inside a
// double-byte character counts as the character's start).
int EditCharFromByte(const std::string& text, int byte);
int EditByteFromChar(const std::string& text, int character);

class TEdit : public TStatic {
 public:
  TEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h,
        UINT textLimit = 0, bool multiline = false, TModule* module = nullptr);
  TEdit(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);
  ~TEdit() override;
  const char* GetClassName() override { return "EDIT"; }
  void SetupWindow() override;
  bool CanClose() override;
  UINT Transfer(void* buffer, TTransferDirection direction) override;

  // Takes ownership of the validator (deletes the previous one).
  void SetValidator(TValidator* validator);
  bool IsValid(bool reportError = false);

  virtual void Clear() { SetText(""); }
  virtual void GetSelection(int& start, int& end) const;
  // Positions are byte offsets into the window text, whatever the control counts in.
  virtual void SetSelection(int start, int end);
  virtual int GetCurrentPosition() const;
  virtual void Paste() { SendMessage(WM_PASTE); }
  // Finds text from startPos (-1: the caret) forward, or backward with up; selects and
  // answers its position, or -1. Never matches inside a double-byte character.
  virtual int Search(int startPos, const char* text, bool caseSensitive = false,
                     bool up = false);
  void Insert(const char* text) { SendMessage(EM_REPLACESEL, TRUE, (LPARAM)text); }
  void Cut() { SendMessage(WM_CUT); }
  void Undo() { SendMessage(EM_UNDO); }
  bool IsModified() const { return SendMessage(EM_GETMODIFY) != 0; }
  void LimitText(UINT limit) { SendMessage(EM_LIMITTEXT, limit); }

  void EvChar(UINT key, UINT repeat, UINT flags);

 protected:
  TValidator* Validator = nullptr;

 private:
  // Would the text with key typed over the selection be acceptable input?
  bool KeyWouldBeValid(const char* typed);
  unsigned char pendingLead_ = 0;
  DECLARE_RESPONSE_TABLE(TEdit);
};
