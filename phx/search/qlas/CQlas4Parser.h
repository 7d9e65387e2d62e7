// CQlas4Parser: compiles a search expression into terms, groups, items and a postfix
// program of three-valued logic, keeps a state per term and evaluates the program over the
// states. Operators are a backslash and one character; the same character without the
// backslash is ordinary text. The parser knows nothing of texts or options.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "phx/search/qlas/Qlas4.h"

// Codes of cleaned term texts (code mode 1).
enum : int32_t {
  kCodeOrdinary = 1,
  kCodeQuestion = -990,
  kCodeStar = -989,
  kCodeTab = -988,
  kCodeNewline = -987,
  kCodeTerminator = -985,
};

// Postfix program codes.
enum : int32_t { kOpAnd = -1, kOpOr = -2, kOpNot = -3, kOpItems = -4, kOpEnd = -5 };

class CQlas4Parser {
 public:
  struct Term {
    uint32_t flags;  // 0x1000: the single term of a key-only group
    int32_t group;
    int32_t start;   // raw text in the expression; -1 for a key-only term
    int32_t length;
    int32_t wildcards;
    int32_t initial;
    int32_t state;
  };
  struct Group {
    int32_t items;
    int32_t terms;
    int32_t firstItem;
    int32_t firstTerm;
    int32_t kind;  // 1 plain word, group number + 4 for a brace group
    int32_t keyStart;
    int32_t keyLength;
    int32_t spanStart;
    int32_t spanEnd;  // inclusive
  };
  struct Item {
    int32_t start;
    int32_t length;
  };

  CQlas4Parser(const QlasChar* expression, int32_t version, int32_t mode, int32_t* error);
  ~CQlas4Parser();
  CQlas4Parser(const CQlas4Parser&) = delete;
  CQlas4Parser& operator=(const CQlas4Parser&) = delete;

  int32_t Error() const { return error_; }
  void SetError(int32_t error) { error_ = error; }
  int32_t SyntaxDetail() const { return detail_; }
  int32_t ErrorPosition() const { return position_; }

  Qlas4TermTable* GetTermTable();
  Qlas4GroupTable* GetGroupTable();
  Qlas4ItemTable* GetItemTable();
  Qlas4Program* GetProgram();
  int32_t SetTermState(int32_t term, int32_t state);
  int32_t GetTermState(int32_t term);
  void ResetStates();
  int32_t Evaluate() const;
  int32_t HasUndecidedTerm() const;
  std::wstring GetGroupText(int32_t group) const;  // 1-based
  uint32_t GetExpressionClasses(int32_t* codes) const;

  static int32_t CleanTermText(const QlasChar* raw, int32_t length, QlasChar* out, int32_t* codes,
                               int32_t* wildcardKinds, int32_t* wildcardCount, int32_t codeMode,
                               int32_t* classes);

  const std::vector<Term>& Terms() const { return terms_; }
  const std::vector<Group>& Groups() const { return groups_; }
  const std::vector<int32_t>& Program() const { return program_; }
  const std::wstring& Expression() const { return text_; }
  int32_t TermCount() const { return int32_t(terms_.size()); }

 private:
  struct Token {
    int32_t type;  // 0 end, 1 operator, 2 word, 3 double star
    QlasChar op;
    int32_t start;
    int32_t length;
    int32_t wildcards;
    int32_t starPosition;
  };
  int32_t Class(int32_t p) const;
  Token Next();
  bool Fail(int32_t detail, int32_t position);
  bool OrList(bool inGroup, int32_t group);
  bool AndList(bool inGroup, int32_t group);
  bool Primary(bool inGroup, int32_t group, int32_t tildeStart);
  bool GroupBody(int32_t braceStart, int32_t spanStart);
  bool ParseItem(int32_t group);
  int32_t AddTerm(int32_t group, uint32_t flags, int32_t start, int32_t length, int32_t wildcards);
  static int32_t Run(const std::vector<int32_t>& program, const std::vector<Term>& terms, bool absent);

  int32_t error_ = 0;  // first field: read by the flat functions for either object
  int32_t detail_ = 0;
  int32_t position_ = -1;
  int32_t version_ = 400;
  int32_t mode_ = 2;
  std::wstring text_;
  int32_t pos_ = 0;
  int32_t notDepth_ = 0;
  std::vector<Term> terms_;
  std::vector<Group> groups_;
  std::vector<Item> items_;
  std::vector<int32_t> program_;

  // Tables handed out, built on first request and kept.
  std::deque<std::wstring> strings_;  // stable addresses for the tables
  std::vector<Qlas4TermEntry> termEntries_;
  Qlas4TermTable termTable_ = {};
  bool termTableBuilt_ = false;
  std::vector<Qlas4GroupEntry> groupEntries_;
  Qlas4GroupTable groupTable_ = {};
  bool groupTableBuilt_ = false;
  std::vector<std::vector<Qlas4ItemEntry>> itemEntries_;
  std::vector<Qlas4ItemRecord> itemRecords_;
  std::vector<Qlas4ItemRecord*> itemPointers_;
  Qlas4ItemTable itemTable_ = {};
  bool itemTableBuilt_ = false;
  std::vector<int32_t> programCopy_;
  Qlas4Program programTable_ = {};
};
