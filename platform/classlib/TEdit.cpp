/*
 * Extends the platform's edit control with a validator, positions in bytes, and a search that
 * keeps double-byte characters whole. Callers give and get byte offsets into the window text;
 * GetSelection and SetSelection convert them where the system's control counts characters, and the
 * other methods rely on those two. A validator, when set, is asked about typed characters in
 * EvChar, about the whole text in CanClose, and may take over the data transfer.
 */
#include "platform/classlib/TEdit.h"

#include <cstring>
#include <vector>

#include "platform/classlib/TValidator.h"
#include "platform/Sjis.h"

DEFINE_RESPONSE_TABLE1(TEdit, TStatic)
  EV_WM_CHAR,
END_RESPONSE_TABLE;

TEdit::TEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h,
             UINT textLimit, bool multiline, TModule* module)
    : TWindow(parent, text, module), TStatic(parent, id, text, x, y, w, h, textLimit, module) {
  Attr.Style = (Attr.Style & ~SS_LEFT) | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER;
  Attr.ExStyle |= WS_EX_CLIENTEDGE;
  if (multiline) Attr.Style |= ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL;
  if (textLimit) EnableTransfer();
}

TEdit::TEdit(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TWindow(parent, nullptr, module), TStatic(parent, resourceId, textLimit, module) {}

TEdit::~TEdit() { delete Validator; }

void TEdit::SetupWindow() {
  TStatic::SetupWindow();
  // TextLimit includes the terminating zero, so a limit of 11 lets the user enter 10.
  if (TextLimit) LimitText(TextLimit - 1);
}

void TEdit::SetValidator(TValidator* validator) {
  // The control owns its validator and deletes the former one here, so the argument must not be
  // the validator already set.
  delete Validator;
  Validator = validator;
}

bool TEdit::IsValid(bool reportError) {
  if (!Validator || !HWindow) return true;
  std::string text = GetWindowText();
  if (reportError) return Validator->Valid(text.c_str(), this);
  return Validator->IsValid(text.c_str());
}

bool TEdit::CanClose() {
  if (!TStatic::CanClose()) return false;
  if (IsValid(true)) return true;
  // Takes the user to the refused field with its whole text selected, ready to be typed over.
  SetFocus();
  SetSelection(0, -1);
  return false;
}

UINT TEdit::Transfer(void* buffer, TTransferDirection direction) {
  if (Validator && Validator->HasOption(TValidator::voTransfer) && TextLimit) {
    std::vector<char> text(TextLimit + 32, '\0');
    if (direction == tdGetData) GetText(text.data(), (int)TextLimit);
    // The text is read from the control before this call and written to it after, depending on the
    // direction. A result of 0 means the validator did not transfer, and the plain text transfer
    // below takes over.
    UINT n = Validator->Transfer(text.data(), buffer, direction);
    if (n) {
      if (direction == tdSetData) SetText(text.data());
      return n;
    }
  }
  return TStatic::Transfer(buffer, direction);
}

bool EditCountsCharacters() {
  // The probe window is made once and the answer kept for the life of the process. If the window
  // cannot be made, the control is taken to count bytes.
  static const bool characters = [] {
    HWND probe = ::CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr,
                                   ::GetModuleHandleA(nullptr), nullptr);
    if (!probe) return false;
    // One double-byte character of the ANSI code page, when it has such characters. This
    // asks the running system on purpose (not the suite's code page 932 rule): the probe
    // finds out how the system's own edit control counts characters.
    char text[3] = {};
    for (int lead = 0x81; lead < 0x100 && !text[0]; ++lead) {
      if (!::IsDBCSLeadByte((BYTE)lead)) continue;
      text[0] = (char)lead;
      text[1] = 0x40;
    }
    bool answer = false;
    if (text[0]) {
      ::SetWindowTextA(probe, text);
      ::SendMessageA(probe, EM_SETSEL, 0, -1);
      DWORD s = 0, e = 0;
      ::SendMessageA(probe, EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
      // The probe holds one character of two bytes: after selecting everything, an end of 1 means
      // characters are counted, an end of 2 bytes.
      answer = e == 1;
    }
    ::DestroyWindow(probe);
    return answer;
  }();
  return characters;
}

// The edit control counts characters by the running system's ANSI code page, so these two
// step by the system's lead bytes, as the probe above does, not by the suite's 932 rule.
int EditCharFromByte(const std::string& text, int byte) {
  int chars = 0;
  for (size_t i = 0; i < text.size() && (int)i < byte; ++chars) {
    // A lead byte that ends the text counts as a character of its own, so the step never passes
    // the end.
    const size_t step = (::IsDBCSLeadByte((BYTE)text[i]) && i + 1 < text.size()) ? 2 : 1;
    if ((int)(i + step) > byte) break;  // inside this character: its start
    i += step;
  }
  return chars;
}

int EditByteFromChar(const std::string& text, int character) {
  size_t i = 0;
  for (int c = 0; c < character && i < text.size(); ++c)
    i += (::IsDBCSLeadByte((BYTE)text[i]) && i + 1 < text.size()) ? 2 : 1;
  return (int)i;
}

void TEdit::GetSelection(int& start, int& end) const {
  DWORD s = 0, e = 0;
  SendMessage(EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
  start = (int)s;
  end = (int)e;
  if (!EditCountsCharacters()) return;
  const std::string text = GetWindowText();
  start = EditByteFromChar(text, start);
  end = EditByteFromChar(text, end);
}

void TEdit::SetSelection(int start, int end) {
  if (EditCountsCharacters()) {
    const std::string text = GetWindowText();
    // Zero needs no conversion, and negative values pass through because EM_SETSEL gives them a
    // meaning of their own: 0 to -1 selects all.
    if (start > 0) start = EditCharFromByte(text, start);
    if (end > 0) end = EditCharFromByte(text, end);
  }
  SendMessage(EM_SETSEL, start, end);
}

int TEdit::GetCurrentPosition() const {
  int s, e;
  GetSelection(s, e);
  return s;
}

int TEdit::Search(int startPos, const char* text, bool caseSensitive, bool up) {
  std::string all = GetWindowText();
  size_t n = std::strlen(text);
  if (!n || n > all.size()) return -1;
  // A negative start stands for the caret, or for the start of the selection if there is one.
  if (startPos < 0) startPos = GetCurrentPosition();
  auto fold = [caseSensitive](unsigned char c) {
    return (!caseSensitive && c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : c;
  };
  auto matchesAt = [&](size_t i) {
    for (size_t k = 0; k < n; ++k)
      if (fold((unsigned char)all[i + k]) != fold((unsigned char)text[k])) return false;
    return true;
  };
  int found = -1;
  // Walks from the beginning even when startPos lies further on, because only from a known
  // character boundary can a second byte be told from a character of its own.
  for (size_t i = 0; i + n <= all.size();) {
    bool candidate = up ? (int)i < startPos : (int)i >= startPos;
    if (candidate && matchesAt(i)) {
      found = (int)i;
      if (!up) break;  // the first after the start; going up, the last before it
    }
    i += (sjis::IsLeadByte((BYTE)all[i]) && i + 1 < all.size()) ? 2 : 1;
  }
  if (found >= 0) SetSelection(found, found + (int)n);
  return found;
}

bool TEdit::KeyWouldBeValid(const char* typed) {
  std::string text = GetWindowText();
  int s, e;
  GetSelection(s, e);
  // Keeps substr from throwing should an offset lie beyond the text.
  if (s > (int)text.size()) s = (int)text.size();
  if (e > (int)text.size()) e = (int)text.size();
  // The key replaces the selection: 15 with the 5 selected and a typed 7 gives 17. With nothing
  // selected, s equals e and the key is inserted.
  std::string result = text.substr(0, s) + typed + text.substr(e);
  std::vector<char> buf(result.begin(), result.end());
  buf.push_back('\0');
  buf.resize(buf.size() + 64, '\0');  // room for a validator that fills in characters
  // The validator works on a scratch copy; only its verdict is used, and characters it fills in
  // are dropped.
  return Validator->IsValidInput(buf.data(), false);
}

void TEdit::EvChar(UINT key, UINT repeat, UINT flags) {
  (void)repeat;
  (void)flags;
  // Control keys such as Backspace reach the edit control without being judged.
  if (!Validator || key < 0x20 || key == 0x7F) {
    DefaultProcessing();
    return;
  }
  // A double-byte character arrives as two WM_CHAR messages: judge them together.
  if (!pendingLead_ && sjis::IsLeadByte((BYTE)key)) {
    pendingLead_ = (unsigned char)key;
    return;
  }
  char typed[3] = {};
  if (pendingLead_) {
    typed[0] = (char)pendingLead_;
    typed[1] = (char)key;
  } else {
    typed[0] = (char)key;
  }
  unsigned char lead = pendingLead_;
  // Cleared before the verdict, so that a refused pair leaves no lead byte to be joined with the
  // next key.
  pendingLead_ = 0;
  if (!KeyWouldBeValid(typed)) {
    ::MessageBeep(0);
    return;
  }
  // The control never saw the lead byte, so default processing would now give it the second byte
  // alone.
  if (lead)
    Insert(typed);  // the pair as one character
  else
    DefaultProcessing();
}
