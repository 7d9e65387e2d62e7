#include "albumbase/PhxException.h"

#include <windows.h>

#include <utility>

std::string LoadMessageText(unsigned messageId) {
  // The resource format allows strings of up to 4095 bytes; the program's messages are short.
  char buffer[1024];
  int n = LoadStringA(GetModuleHandleA(nullptr), messageId, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, n) : std::string();
}

PhxException::PhxException(unsigned messageId)
    : id_(messageId), text_(LoadMessageText(messageId)) {}

PhxException::PhxException(std::string text) : text_(std::move(text)) {}

void ThrowMessage(unsigned messageId) { throw PhxException(messageId); }
