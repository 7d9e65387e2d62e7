/*
 * Parses a search expression whose operators are written with a backslash and evaluates it over
 * the states of its terms. The constructor runs a recursive descent from OrList through AndList
 * and Primary, with GroupBody and ParseItem for braces, and fills the terms, groups, items and a
 * postfix program. Callers then set term states by number, starting at 1, and Evaluate runs the
 * program with 0, 1 and 2 for undecided. The term, group and item tables are built on first
 * request and kept.
 */
#include "phx/search/qlas/CQlas4Parser.h"

#include <cstring>
#include <cwchar>
#include <new>

namespace {

// The zero test comes first because wcschr also finds the terminator of its string, which would
// make a zero character an operator.
bool IsOperatorChar(QlasChar c) { return c && std::wcschr(L"&(),:{|}~", c) != nullptr; }

}  // namespace

CQlas4Parser::CQlas4Parser(const QlasChar* expression, int32_t version, int32_t mode, int32_t* error)
    : mode_(mode) {
  if (!expression) {
    error_ = kQlas4ErrSyntax;
  } else if (version != 400 && version != -1) {
    error_ = kQlas4ErrVersion;
  } else {
    try {
      text_ = expression;
      pos_ = 0;
      // OrList stops at the first token it cannot use, so whatever follows must be the end; a
      // stray closing parenthesis, for example, ends up here as -14.
      if (OrList(false, -1)) {
        Token t = Next();
        if (t.type != 0) Fail(-14, t.start);
      }
      // A failed parse leaves no partial tables behind, and Evaluate returns 0 on the empty
      // program.
      if (error_) {
        terms_.clear();
        groups_.clear();
        items_.clear();
        program_.clear();
      }
    } catch (const std::bad_alloc&) {
      error_ = kQlas4ErrMemory;
    }
  }
  // Written only on failure, so the caller must set its variable to zero beforehand to recognise
  // success.
  if (error_ && error) *error = error_;
}

CQlas4Parser::~CQlas4Parser() = default;

// Only the first failure is recorded, so the innermost cause is kept while the callers unwind.
// Returning false lets a caller fail and return in one statement.
bool CQlas4Parser::Fail(int32_t detail, int32_t position) {
  if (!error_) {
    error_ = kQlas4ErrSyntax;
    detail_ = detail;
    position_ = position;
  }
  return false;
}

// 0 end, 1 operator, 2 wildcard, 3 ordinary.
int32_t CQlas4Parser::Class(int32_t p) const {
  if (p >= int32_t(text_.size()) || text_[size_t(p)] == 0) return 0;
  // A backslash before any other character, or at the end of the text, is ordinary. In two
  // backslashes followed by a star the first is therefore ordinary and the second forms the
  // wildcard.
  if (text_[size_t(p)] == L'\\' && p + 1 < int32_t(text_.size())) {
    const QlasChar x = text_[size_t(p + 1)];
    if (IsOperatorChar(x)) return 1;
    if (x == L'*' || x == L'?') return 2;
  }
  return 3;
}

// Returns an operator, or the longest run of ordinary characters and wildcards as one term. At the
// end of the text the position does not move, so asking again gives the end again.
CQlas4Parser::Token CQlas4Parser::Next() {
  Token t = {0, 0, pos_, 0, 0, -1};
  const int32_t c = Class(pos_);
  if (c == 0) return t;
  if (c == 1) {
    t.type = 1;
    t.op = text_[size_t(pos_ + 1)];
    t.length = 2;
    pos_ += 2;
    return t;
  }
  int32_t p = pos_;
  for (;;) {
    const int32_t k = Class(p);
    if (k == 3) {
      p += 1;
    } else if (k == 2) {
      // Two star wildcards in a row make the token invalid (type 3). Reading at p + 3 stays in
      // range because class 2 at p + 2 already requires a character after the backslash.
      if (text_[size_t(p + 1)] == L'*' && Class(p + 2) == 2 && text_[size_t(p + 3)] == L'*') {
        t.type = 3;
        t.starPosition = p;
        pos_ = p;
        return t;
      }
      ++t.wildcards;
      p += 2;
    } else {
      break;
    }
  }
  t.type = 2;
  t.length = p - pos_;
  pos_ = p;
  return t;
}

int32_t CQlas4Parser::AddTerm(int32_t group, uint32_t flags, int32_t start, int32_t length,
                              int32_t wildcards) {
  // Mode 1 starts a term at 1, or at 0 under an odd number of NOTs, so the expression as a whole
  // begins as 1; mode 0 is the mirror image and begins as 0. In other modes terms start undecided.
  int32_t initial = 2;
  if (mode_ == 1) initial = (notDepth_ & 1) ? 0 : 1;
  else if (mode_ == 0) initial = (notDepth_ & 1) ? 1 : 0;
  terms_.push_back(Term{flags, group, start, length, wildcards, initial, initial});
  const int32_t index = int32_t(terms_.size()) - 1;
  Group& g = groups_[size_t(group)];
  if (g.firstTerm < 0) g.firstTerm = index;
  ++g.terms;
  // Entries from 0 up are term indexes, so the operator codes must stay negative for Run to tell
  // them apart.
  program_.push_back(index);
  return index;
}

// Each operator is appended after its right operand, and AndList binds tighter: a OR b AND c
// becomes 0 1 2 AND OR. The position is put back when the next token is not OR, leaving it to the
// caller.
bool CQlas4Parser::OrList(bool inGroup, int32_t group) {
  if (!AndList(inGroup, group)) return false;
  for (;;) {
    const int32_t save = pos_;
    Token t = Next();
    if (t.type != 1 || t.op != L'|') {
      pos_ = save;
      return true;
    }
    if (!AndList(inGroup, group)) return false;
    program_.push_back(kOpOr);
  }
}

bool CQlas4Parser::AndList(bool inGroup, int32_t group) {
  if (!Primary(inGroup, group, -1)) return false;
  for (;;) {
    const int32_t save = pos_;
    Token t = Next();
    if (t.type != 1 || t.op != L'&') {
      pos_ = save;
      return true;
    }
    if (!Primary(inGroup, group, -1)) return false;
    program_.push_back(kOpAnd);
  }
}

bool CQlas4Parser::Primary(bool inGroup, int32_t group, int32_t tildeStart) {
  Token t = Next();
  // A tilde directly before a bare term or a brace group belongs to the text GetGroupText returns.
  // With two tildes only the nearer one does.
  const int32_t spanStart = tildeStart >= 0 && tildeStart + 2 == t.start ? tildeStart : t.start;
  switch (t.type) {
    case 0:
      return Fail(-17, t.start);
    case 3:
      return inGroup ? Fail(-18, t.start) : Fail(-9, t.starPosition);
    case 2:
      if (!inGroup) {
        // A term outside braces gets a group of its own with kind 1, no key and one item, so the
        // tables can treat both forms alike.
        groups_.push_back(Group{1, 0, int32_t(items_.size()), -1, 1, -1, 0, spanStart,
                                t.start + t.length - 1});
        items_.push_back(Item{t.start, t.length});
        group = int32_t(groups_.size()) - 1;
      }
      AddTerm(group, 0, t.start, t.length, t.wildcards);
      return true;
    default:
      break;
  }
  switch (t.op) {
    case L'(': {
      const int32_t depth = notDepth_;
      if (!OrList(inGroup, group)) return false;
      notDepth_ = depth;
      Token close = Next();
      if (close.type != 1 || close.op != L')') return Fail(-16, close.start);
      return true;
    }
    case L'{':
      if (inGroup) return Fail(-12, t.start);
      return GroupBody(t.start, spanStart);
    case L'~': {
      // Raised before the operand is parsed because AddTerm reads the parity for the initial
      // state. The operand is a single Primary, so NOT binds tighter than AND.
      ++notDepth_;
      const bool ok = Primary(inGroup, group, t.start);
      --notDepth_;
      if (!ok) return false;
      program_.push_back(kOpNot);
      return true;
    }
    default:
      return Fail(-18, t.start);
  }
}

bool CQlas4Parser::GroupBody(int32_t braceStart, int32_t spanStart) {
  Token key = Next();
  if (key.type != 2) return Fail(-13, braceStart + 2);
  // The kind is the group's own index plus 5, so it never equals the 1 that marks a group without
  // a key.
  groups_.push_back(Group{0, 0, -1, -1, int32_t(groups_.size()) + 5, key.start, key.length,
                          spanStart, -1});
  const int32_t group = int32_t(groups_.size()) - 1;
  Token t = Next();
  if (t.type == 1 && t.op == L'}') {
    groups_[size_t(group)].spanEnd = t.start + 1;
    // A key without items still needs an operand in the program; start -1 makes GetTermTable give
    // it an empty text.
    AddTerm(group, 0x1000, -1, -1, 0);
    return true;
  }
  if (t.type != 1 || t.op != L':') return Fail(-11, key.start + key.length);
  if (!ParseItem(group)) return false;
  for (;;) {
    Token n = Next();
    if (n.type == 1 && n.op == L',') {
      if (!ParseItem(group)) return false;
      program_.push_back(kOpItems);
      continue;
    }
    if (n.type == 1 && n.op == L'}') {
      groups_[size_t(group)].spanEnd = n.start + 1;
      return true;
    }
    return Fail(-15, n.start);
  }
}

// The position stops before the comma or closing brace, so the item length excludes it. With key k
// and items ab and c, the items are {5, 2} and {9, 1}. Braces cannot nest, which keeps a group's
// items consecutive and lets firstItem and a count describe them.
bool CQlas4Parser::ParseItem(int32_t group) {
  const int32_t start = pos_;
  if (!OrList(true, group)) return false;
  Group& g = groups_[size_t(group)];
  if (g.firstItem < 0) g.firstItem = int32_t(items_.size());
  ++g.items;
  items_.push_back(Item{start, pos_ - start});
  return true;
}

// Strips the escapes and reports a code for what each character was. Code mode 1 writes one code
// per character; otherwise an escaped character takes two entries, 0x4000 and then its class. The
// count never exceeds length, so length + 1 places are enough with the terminator.
int32_t CQlas4Parser::CleanTermText(const QlasChar* raw, int32_t length, QlasChar* out,
                                    int32_t* codes, int32_t* wildcardKinds, int32_t* wildcardCount,
                                    int32_t codeMode, int32_t* classes) {
  struct Special { QlasChar c; int32_t code; int32_t cls; };
  static const Special kSpecials[] = {
      {L'?', -990, 0x400}, {L'*', -989, 0x800}, {L'&', -999, 0x1}, {L'|', -998, 0x2},
      {L'~', -997, 0x4},   {L'(', -996, 0x100}, {L')', -995, 0x200}, {L'{', -994, -994},
      {L':', -993, 0x10},  {L',', -992, 0x20},  {L'}', -991, 0x80}};
  int32_t n = 0, kinds = 0, wildcards = 0, bits = 0;
  auto put = [&](QlasChar c, int32_t code, int32_t cls, bool escaped) {
    if (out) out[n] = c;
    if (codeMode == 1) {
      if (codes) codes[n] = code;
      ++n;
    } else {
      if (escaped) {
        if (codes) codes[n] = 0x4000;
        ++n;
      }
      if (codes) codes[n] = cls;
      ++n;
    }
    // The brace carries a negative class, which would set unrelated high bits if it were merged.
    if (cls > 0) bits |= cls;
    if (escaped) bits |= 0x4000;
  };
  for (int32_t p = 0; p < length && raw[p];) {
    const QlasChar c = raw[p];
    if (c == L'\\' && p + 1 < length && raw[p + 1]) {
      const QlasChar x = raw[p + 1];
      // A backslash before a wildcard pair, as a typed backslash before "*" or "?" arrives
      // doubled: the tokenizer classifies the next position afresh and counts the wildcard
      // that the second backslash forms with the star, so the first one stands for nothing.
      if (x == L'\\' && p + 2 < length && (raw[p + 2] == L'*' || raw[p + 2] == L'?')) {
        ++p;
        continue;
      }
      p += 2;
      if (x == L'n') { put(L'\n', kCodeNewline, 0x2000, true); continue; }
      if (x == L't') { put(L'\t', kCodeTab, 0x1000, true); continue; }
      bool special = false;
      for (const Special& s : kSpecials)
        if (s.c == x) {
          put(x, s.code, s.cls, true);
          if (x == L'?') { kinds |= 0x2000; ++wildcards; }
          if (x == L'*') { kinds |= 0x4000; ++wildcards; }
          special = true;
          break;
        }
      if (!special) put(x, kCodeOrdinary, 0x8000, true);
      continue;
    }
    put(c, kCodeOrdinary, 0x8000, false);
    ++p;
  }
  if (out) out[codeMode == 1 ? n : n] = 0;
  if (codes) codes[n] = kCodeTerminator;
  if (wildcardKinds) *wildcardKinds = kinds;
  if (wildcardCount) *wildcardCount = wildcards;
  if (classes) *classes = bits;
  return n;
}

uint32_t CQlas4Parser::GetExpressionClasses(int32_t* codes) const {
  int32_t classes = 0;
  CleanTermText(text_.c_str(), int32_t(text_.size()), nullptr, codes, nullptr, nullptr, 0, &classes);
  return uint32_t(classes);
}

Qlas4TermTable* CQlas4Parser::GetTermTable() {
  if (termTableBuilt_) return &termTable_;
  try {
    termEntries_.clear();
    for (size_t i = 0; i < terms_.size(); ++i) {
      const Term& t = terms_[i];
      const Group& g = groups_[size_t(t.group)];
      // The tables keep c_str pointers, so strings_ must not move its elements when it grows; the
      // other tables add to it as well.
      strings_.push_back(t.start >= 0 ? text_.substr(size_t(t.start), size_t(t.length)) : std::wstring());
      const QlasChar* text = strings_.back().c_str();
      strings_.push_back(g.kind == 1 ? std::wstring()
                                     : text_.substr(size_t(g.keyStart), size_t(g.keyLength)));
      termEntries_.push_back(Qlas4TermEntry{int32_t(i) + 1, t.group + 1, text, strings_.back().c_str(),
                                            g.kind, t.wildcards});
    }
  } catch (const std::bad_alloc&) {
    error_ = kQlas4ErrMemory;
    return nullptr;
  }
  termTable_ = {int32_t(termEntries_.size()), termEntries_.data()};
  termTableBuilt_ = true;
  return &termTable_;
}

Qlas4GroupTable* CQlas4Parser::GetGroupTable() {
  if (groupTableBuilt_) return &groupTable_;
  try {
    for (size_t i = 0; i < groups_.size(); ++i) {
      const Group& g = groups_[i];
      strings_.push_back(g.kind == 1 ? std::wstring()
                                     : text_.substr(size_t(g.keyStart), size_t(g.keyLength)));
      groupEntries_.push_back(Qlas4GroupEntry{int32_t(i) + 1, g.items, g.terms, g.firstTerm + 1,
                                              strings_.back().c_str(), g.kind});
    }
  } catch (const std::bad_alloc&) {
    error_ = kQlas4ErrMemory;
    return nullptr;
  }
  groupTable_ = {int32_t(groupEntries_.size()), groupEntries_.data()};
  groupTableBuilt_ = true;
  return &groupTable_;
}

Qlas4ItemTable* CQlas4Parser::GetItemTable() {
  if (itemTableBuilt_) return &itemTable_;
  try {
    // Sized before the loop because itemPointers_ keeps addresses inside itemRecords_, which a
    // later resize could move.
    itemEntries_.resize(groups_.size());
    itemRecords_.resize(groups_.size());
    itemPointers_.resize(groups_.size());
    for (size_t i = 0; i < groups_.size(); ++i) {
      const Group& g = groups_[i];
      for (int32_t k = 0; k < g.items; ++k) {
        const Item& item = items_[size_t(g.firstItem + k)];
        strings_.push_back(text_.substr(size_t(item.start), size_t(item.length)));
        itemEntries_[i].push_back(Qlas4ItemEntry{k + 1, strings_.back().c_str()});
      }
      itemRecords_[i] = {int32_t(itemEntries_[i].size()), itemEntries_[i].data()};
      itemPointers_[i] = &itemRecords_[i];
    }
  } catch (const std::bad_alloc&) {
    error_ = kQlas4ErrMemory;
    return nullptr;
  }
  itemTable_ = {int32_t(groups_.size()), itemPointers_.data()};
  itemTableBuilt_ = true;
  return &itemTable_;
}

Qlas4Program* CQlas4Parser::GetProgram() {
  try {
    // The caller gets a copy renewed at each call; Evaluate goes on using program_.
    programCopy_ = program_;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  programTable_ = {int32_t(programCopy_.size()), programCopy_.data()};
  return &programTable_;
}

int32_t CQlas4Parser::SetTermState(int32_t term, int32_t state) {
  if (term < 1 || term > TermCount()) {
    error_ = kQlas4ErrRange;
    return 0;
  }
  terms_[size_t(term - 1)].state = state;
  return 1;
}

int32_t CQlas4Parser::GetTermState(int32_t term) {
  if (term < 1 || term > TermCount()) {
    error_ = kQlas4ErrRange;
    return -1;
  }
  return terms_[size_t(term - 1)].state;
}

void CQlas4Parser::ResetStates() {
  error_ = 0;
  detail_ = 0;
  position_ = -1;
  for (Term& t : terms_) t.state = t.initial;
}

int32_t CQlas4Parser::HasUndecidedTerm() const {
  for (const Term& t : terms_)
    if (t.state == 2) return 1;
  return 0;
}

std::wstring CQlas4Parser::GetGroupText(int32_t group) const {
  if (group < 1 || group > int32_t(groups_.size())) return std::wstring();
  const Group& g = groups_[size_t(group - 1)];
  // The span end is inclusive, hence the + 1.
  return text_.substr(size_t(g.spanStart), size_t(g.spanEnd - g.spanStart + 1));
}

// One run of the program; with absent set, every undecided operand an operator pops counts as 0.
int32_t CQlas4Parser::Run(const std::vector<int32_t>& program, const std::vector<Term>& terms,
                          bool absent) {
  int32_t stack[256];
  std::vector<int32_t> big;
  int32_t* st = stack;
  // Each entry pushes at most one value, so the program's length bounds the stack depth.
  if (program.size() > 256) {
    big.resize(program.size());
    st = big.data();
  }
  int32_t top = 0;
  auto pop = [&]() {
    // The replacement happens only when an operator pops. A program of one undecided term
    // therefore still returns 2.
    int32_t v = st[--top];
    return absent && v == 2 ? 0 : v;
  };
  for (int32_t code : program) {
    if (code >= 0) {
      st[top++] = terms[size_t(code)].state;
    } else if (code == kOpNot) {
      int32_t v = pop();
      st[top++] = v == 2 ? 2 : 1 - v;
    } else {
      int32_t b = pop(), a = pop();
      // A decided operand can settle the result: 1 OR 2 is 1 and 0 AND 2 is 0, while 0 OR 2 and 1
      // AND 2 stay 2. The code between items takes the AND branch.
      if (code == kOpOr) st[top++] = (a == 1 || b == 1) ? 1 : (a || b) ? 2 : 0;
      else st[top++] = (a == 1 && b == 1) ? 1 : (a && b) ? 2 : 0;
    }
  }
  return top > 0 ? st[0] : 0;
}

// Returns 0 or 1 when the known states settle the result. Otherwise a second run counts undecided
// terms as 0 and gives 5 if that makes the expression true, else 4: NOT a with a undecided gives
// 5, a alone gives 4.
int32_t CQlas4Parser::Evaluate() const {
  const int32_t first = Run(program_, terms_, false);
  if (first == 0 || first == 1) return first;
  return Run(program_, terms_, true) == 1 ? 5 : 4;
}
