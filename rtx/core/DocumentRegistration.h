// The retouch program's document type with the shell and the OLE 1 system: the class key
// "RTX.Document.1" and the extension ".qrp" under HKEY_CLASSES_ROOT ("reg" and "unreg" on
// the command line).
#pragma once
#include <windows.h>

#include <string>

constexpr const char* kRtxOleClass = "RTX.Document.1";
constexpr const char* kRtxTypeName = "Corvinaフォトレタッチ 1.0";
constexpr const char* kRtxExtension = "qrp";

// Creates HKEY_CLASSES_ROOT\key[\subkey] and sets its default value; 0 or the error.
LONG SetClassesRootValue(const char* key, const char* subkey, const char* value);
// The six values of the class; the first failure removes the class key again.
bool RegisterOleClass(const char* className, const char* module, const char* typeName, int iconIndex);
void UnregisterOleClass(const char* className);
bool RegisterExtension(const char* extension, const char* className);

// With the running program's own file as the module.
bool RegisterDocumentType();
void UnregisterDocumentType();

// The shell's open and print commands for a program: the program's path in quotation
// marks (a path with blanks would otherwise be split by the shell), then the document.
std::string OpenCommandText(const char* module);
std::string PrintCommandText(const char* module);
