// The flat functions: the only entry into the library from outside this folder. Each one
// checks its object, catches whatever the C++ runtime might throw and turns it into the
// object's error code.
#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

#include "phx/search/qlas/CQlas4System.h"
#include "phx/search/qlas/Qlas4.h"

// The constructor reports through code. A nonzero code destroys the new system again, so the
// caller gets either an object with code 0 or null with the reason in *error; error itself may be
// null.
CQlas4System* Qlas4SystemCreate(const QlasChar* expression, int32_t version, int32_t* error) {
  int32_t code = 0;
  CQlas4System* system = new (std::nothrow) CQlas4System(expression, version, &code);
  if (!system) code = kQlas4ErrMemory;
  if (error) *error = code;
  if (code) {
    // Deleting null does nothing, so a failed allocation and a failed constructor share this path.
    delete system;
    return nullptr;
  }
  return system;
}

void Qlas4SystemDelete(CQlas4System* system) { delete system; }

// Parses into a temporary parser that is gone on return. The result is the parser's syntax detail,
// not one of the kQlas4Err codes, and position is filled whether or not the expression parsed.
int32_t Qlas4CheckExpression(int32_t version, const QlasChar* expression, int32_t* position) {
  CQlas4Parser parser(expression, version, 2, nullptr);
  if (position) *position = parser.ErrorPosition();
  return parser.SyntaxDetail();
}

int32_t Qlas4SystemMatch(CQlas4System* system, Qlas4MatchRequest* request) {
  return system ? system->Match(request) : 0;
}

Qlas4ResultTable* Qlas4SystemGetResults(CQlas4System* system) {
  return system ? system->RefreshResults() : nullptr;
}

// Writes states and hit positions back into the terms; the entries' wildcard records are not read.
// Entries are applied in order, so a term number out of range sets kQlas4ErrRange and returns 0
// with the earlier entries already stored.
int32_t Qlas4SystemSetResults(CQlas4System* system, const Qlas4ResultTable* table) {
  if (!system || !table) return 0;
  for (int32_t i = 0; i < table->termCount; ++i) {
    const Qlas4ResultEntry& e = table->entries[i];
    if (e.term < 1 || e.term > system->Parser().TermCount()) {
      system->SetError(kQlas4ErrRange);
      return 0;
    }
    system->Parser().SetTermState(e.term, e.state);
    // Term numbers start at 1 and records at 0: term 3 is Terms()[2]. The range check above must
    // come first, since the index is not checked again.
    TermRecord& r = const_cast<TermRecord&>(system->Terms()[size_t(e.term - 1)]);
    r.hitStart = e.hitStart;
    r.hitEnd = e.hitEnd;
  }
  return 1;
}

// Parses the group's own text with a second parser whose mode argument is the caller's, then
// copies the term states that parser starts with onto the group's terms. If the text does not
// parse, the error is passed on to the system and no state changes.
int32_t Qlas4SystemSetGroupState(CQlas4System* system, int32_t group, int32_t mode) {
  if (!system) return 0;
  CQlas4Parser& parser = system->Parser();
  if (group < 1 || group > int32_t(parser.Groups().size())) {
    system->SetError(kQlas4ErrRange);
    return 0;
  }
  const std::wstring text = parser.GetGroupText(group);
  CQlas4Parser own(text.c_str(), 400, mode, nullptr);
  if (own.Error()) {
    system->SetError(own.Error());
    return 0;
  }
  const CQlas4Parser::Group& g = parser.Groups()[size_t(group - 1)];
  // firstTerm counts from 0 and term numbers from 1: with firstTerm 4, the second parser's term 1
  // sets term 5. Both counts bound the loop, so a shorter second term list is not overrun.
  for (int32_t k = 0; k < g.terms && k < own.TermCount(); ++k)
    parser.SetTermState(g.firstTerm + 1 + k, own.GetTermState(k + 1));
  return 1;
}

Qlas4GroupTable* Qlas4SystemGetGroupTable(CQlas4System* system) {
  return system ? system->Parser().GetGroupTable() : nullptr;
}

Qlas4ItemRecord* Qlas4SystemGetItems(CQlas4System* system, int32_t group) {
  if (!system) return nullptr;
  Qlas4ItemTable* table = system->Parser().GetItemTable();
  // Groups are numbered from 1. A number out of range gives null here but leaves the system's
  // error code as it was, unlike Qlas4SystemSetGroupState.
  if (!table || group < 1 || group > table->count) return nullptr;
  return table->groups[group - 1];
}

Qlas4TermTable* Qlas4SystemGetTermTable(CQlas4System* system) {
  return system ? system->Parser().GetTermTable() : nullptr;
}

uint32_t Qlas4SystemGetExpressionClasses(CQlas4System* system, int32_t* codes) {
  return system ? system->Parser().GetExpressionClasses(codes) : 0;
}

const int32_t* Qlas4SystemFindTerms(CQlas4System* system, const QlasChar* word, uint32_t flags,
                                    int32_t* count) {
  if (!system || !word) {
    // A missing system or word is reported as count -1, not 0, so it does not read as an empty
    // list.
    if (count) *count = -1;
    return nullptr;
  }
  return system->FindTerms(word, flags, count);
}

int32_t Qlas4SystemEvaluate(CQlas4System* system) { return system ? system->Parser().Evaluate() : 0; }

int32_t Qlas4SystemReset(CQlas4System* system) { return system ? system->ResetForText() : 0; }

int32_t Qlas4GetVersion() { return kQlas4Version; }

int32_t Qlas4SystemGetError(CQlas4System* system) { return system ? system->Error() : 0; }

int32_t Qlas4SystemSetOptions(CQlas4System* system, const AimaiOptions* options) {
  if (!system || !options) return 0;
  return system->ApplyOptions(*options);
}

int32_t Qlas4SystemGetMatcherOptions(CQlas4System* system, AimaiOptions* options) {
  if (!system || !options) return 0;
  return system->Matcher().GetOptions(options);
}

// Folds under the options the caller requested, which can differ from the current ones that
// searching uses. The text counts as one complete piece whatever record->lastPiece says, so
// nothing is held back for a next call.
int32_t Qlas4SystemNormalize(CQlas4System* system, Qlas4TextRecord* record) {
  if (!system || !record) return 0;
  CAimai4& matcher = system->Matcher();
  matcher.SetOptions(system->RequestedOptions());
  NormalizeRequest n = {};
  n.text = record->text;
  n.length = record->length;
  n.lastPiece = 1;
  n.forward = 1;
  const int32_t ok = matcher.Normalize(n);
  if (ok) {
    record->normalized = n.outText;
    record->normalizedLength = n.outLength;
  }
  // Reached after success and failure alike. Without it the next search would fold its text under
  // other options than the patterns.
  matcher.SetOptions(system->CurrentOptions());
  return ok;
}

int32_t Qlas4SystemReserved(CQlas4System*, int32_t) { return 0; }

Qlas4Conflict* Qlas4SystemGetConflicts(CQlas4System* system, int32_t* count) {
  if (!system) {
    if (count) *count = 0;
    return nullptr;
  }
  return system->CompactConflicts(count);
}

// Takes the code from the parser's own Error() once the object exists, replacing whatever the
// constructor wrote. As with the system, a nonzero code means null is returned and the parser is
// gone.
CQlas4Parser* Qlas4ParserCreate(const QlasChar* expression, int32_t version, int32_t* error) {
  int32_t code = 0;
  CQlas4Parser* parser = new (std::nothrow) CQlas4Parser(expression, version, 2, &code);
  if (!parser) code = kQlas4ErrMemory;
  else code = parser->Error();
  if (error) *error = code;
  if (code) {
    delete parser;
    return nullptr;
  }
  return parser;
}

void Qlas4ParserDelete(CQlas4Parser* parser) { delete parser; }

int32_t Qlas4ParserEvaluate(CQlas4Parser* parser) { return parser ? parser->Evaluate() : 0; }

int32_t Qlas4ParserSetTermState(CQlas4Parser* parser, int32_t term, int32_t state) {
  return parser ? parser->SetTermState(term, state) : 0;
}

int32_t Qlas4ParserGetTermState(CQlas4Parser* parser, int32_t term) {
  // -1 lies outside the term states 0 to 2, so a missing parser cannot be mistaken for an absent
  // term.
  return parser ? parser->GetTermState(term) : -1;
}

Qlas4Program* Qlas4ParserGetProgram(CQlas4Parser* parser) {
  return parser ? parser->GetProgram() : nullptr;
}

int32_t Qlas4ParserHasUndecided(CQlas4Parser* parser) { return parser ? parser->HasUndecidedTerm() : 0; }

int32_t Qlas4GetErrorCode(const void* object) {
  // Both objects keep their error code in their first field.
  int32_t code = 0;
  // Copies the leading bytes because the object's type is unknown here. The pointer must be a
  // system or a parser; a matcher has its own Qlas4AimaiGetError.
  if (object) std::memcpy(&code, object, sizeof(code));
  return code;
}

// Unlike the system and parser creators, this one returns the matcher even when status is nonzero.
// The caller has to look at *error and still owns the object.
CAimai4* Qlas4AimaiCreate(uint32_t flags, int32_t level, int32_t* error) {
  int32_t status = 0;
  CAimai4* matcher = new (std::nothrow) CAimai4(level, flags, &status);
  if (!matcher) status = kQlas4ErrMemory;
  if (error) *error = status;
  return matcher;
}

void Qlas4AimaiDelete(CAimai4* matcher) { delete matcher; }

namespace {

// Switches the matcher's options for one call and puts them back afterwards.
class OptionSwitch {
 public:
  // Flags of 0 keep the matcher's own options. Otherwise just the option word changes and the
  // saved level stays; switched_ records whether the matcher accepted the change, so the
  // destructor knows if there is anything to undo.
  OptionSwitch(CAimai4& matcher, uint32_t flags) : matcher_(matcher) {
    matcher_.GetOptions(&saved_);
    if (flags) switched_ = matcher_.SetOptions(AimaiOptions{saved_.level, flags}) != 0;
  }
  ~OptionSwitch() {
    if (switched_) matcher_.SetOptions(saved_);
  }

 private:
  CAimai4& matcher_;
  AimaiOptions saved_;
  bool switched_ = false;
};

}  // namespace

int32_t Qlas4AimaiNormalize(CAimai4* matcher, Qlas4TextRecord* record, uint32_t flags) {
  if (!matcher || !record) return 0;
  // Declared before the fold so that each return below restores the options.
  OptionSwitch options(*matcher, flags);
  NormalizeRequest n = {};
  n.text = record->text;
  n.length = record->length;
  n.lastPiece = record->lastPiece;
  n.forward = 1;
  if (!matcher->Normalize(n)) return 0;
  // These pointers lie inside the matcher's buffer, not in the record, so the caller must use or
  // copy them while the matcher exists and before it folds another text. On failure both fields
  // keep their old values.
  record->normalized = n.outText;
  record->normalizedLength = n.outLength;
  return 1;
}

// Folds both strings under the same options and compares the results exactly. 0 means different
// but also failed, so a caller that needs the distinction has to read the matcher's error code.
int32_t Qlas4AimaiCompare(CAimai4* matcher, const QlasChar* a, const QlasChar* b, uint32_t flags) {
  if (!matcher || !a || !b) return 0;
  OptionSwitch options(*matcher, flags);
  try {
    // The parameters are const while the request takes a writable pointer, so each string is
    // folded from a copy.
    std::vector<QlasChar> copy(a, a + std::wcslen(a));
    NormalizeRequest n = {};
    n.text = copy.data();
    n.length = int32_t(copy.size());
    n.lastPiece = 1;
    n.forward = 1;
    if (!matcher->Normalize(n)) return 0;
    // The first result must be copied out before the second fold, because both use the matcher's
    // buffer.
    const std::wstring first(n.outText, n.outText + n.outLength);
    copy.assign(b, b + std::wcslen(b));
    n = NormalizeRequest{};
    n.text = copy.data();
    n.length = int32_t(copy.size());
    n.lastPiece = 1;
    n.forward = 1;
    if (!matcher->Normalize(n)) return 0;
    return first == std::wstring(n.outText, n.outText + n.outLength) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    matcher->SetStatus(kQlas4ErrMemory);
    return 0;
  }
}

int32_t Qlas4AimaiGetError(CAimai4* matcher) { return matcher ? matcher->Status() : 0; }
