// The album program's failure currency. An operation throws PhxException carrying the id
// of one of the program's message strings (or a ready text); the command handler at the
// top catches it and shows it once with ShowExceptionMessage. The text is loaded from the
// application's module when the exception is made, so it survives the module's state.
#pragma once
#include <exception>
#include <string>

class PhxException : public std::exception {
 public:
  // A message string of the application's module; an id without string keeps an empty text.
  explicit PhxException(unsigned messageId);
  // A ready text (for example a converter's own message); Id() is 0.
  explicit PhxException(std::string text);

  unsigned Id() const { return id_; }
  const char* what() const noexcept override { return text_.c_str(); }
  const std::string& Text() const { return text_; }

 private:
  unsigned id_ = 0;
  std::string text_;
};

// The user stopped an operation: Esc during a search or an extension tool, a question
// answered No, a converter's own dialog cancelled. The operation's handler ends it without
// a failure message. The one cancel of the album program and its libraries.
class PhxCancel : public std::exception {
 public:
  const char* what() const noexcept override { return "cancelled"; }
};

[[noreturn]] void ThrowMessage(unsigned messageId);

// The text of a string resource of the application's module ("" when there is none).
std::string LoadMessageText(unsigned messageId);
