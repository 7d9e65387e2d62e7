/*
 * Writes and removes the registry entries that tie the document extension to this program.
 * RegisterDocumentType finds the program's path, RegisterOleClass writes the class values through
 * SetClassesRootValue, and RegisterExtension then points the extension at the class. A failure
 * part way through the class values undoes them through UnregisterOleClass.
 */
#include "rtx/core/DocumentRegistration.h"

#include <cstdio>
#include <cstring>

#include "platform/Scoped.h"

LONG SetClassesRootValue(const char* key, const char* subkey, const char* value) {
  std::string path = key ? key : "";
  if (subkey && *subkey) path = path + "\\" + subkey;
  HKEY raw = nullptr;
  LONG status = RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &raw, nullptr);
  if (status != ERROR_SUCCESS) return status;
  ScopedRegKey handle(raw);
  const char* text = value ? value : "";
  // The size of a REG_SZ value has to include the terminating zero.
  return RegSetValueExA(raw, nullptr, 0, REG_SZ, (const BYTE*)text, (DWORD)std::strlen(text) + 1);
}

std::string OpenCommandText(const char* module) {
  return std::string("\"") + module + "\" \"%1\"";
}

// The document must follow /p directly, because CommandLineHasPrint looks only at the next
// argument.
std::string PrintCommandText(const char* module) {
  return std::string("\"") + module + "\" /nologo /p \"%1\"";
}

bool RegisterOleClass(const char* className, const char* module, const char* typeName, int iconIndex) {
  if (!className || !module || !*module) return false;
  // The 16 extra bytes hold the comma, an index of up to 11 characters and the terminating zero.
  char icon[MAX_PATH + 16];
  std::snprintf(icon, sizeof icon, "%s,%d", module, iconIndex);
  const std::string open = OpenCommandText(module);
  const std::string print = PrintCommandText(module);
  // The OLE 1 server entry stays the plain path: the framework compares it with the
  // program's own path to decide whether it serves the class.
  const struct {
    // Null stands for the class key itself, whose default value is the type name.
    const char* subkey;
    const char* value;
  } values[] = {
      {nullptr, typeName},
      {"DefaultIcon", icon},
      {"protocol\\StdFileEditing\\server", module},
      {"protocol\\StdFileEditing\\verb\\0", "編集"},
      {"Shell\\Open\\Command", open.c_str()},
      {"Shell\\Print\\Command", print.c_str()},
  };
  for (const auto& v : values) {
    if (SetClassesRootValue(className, v.subkey, v.value) != ERROR_SUCCESS) {
      UnregisterOleClass(className);
      return false;
    }
  }
  WriteProfileStringA("embedding", className, nullptr);
  return true;
}

void UnregisterOleClass(const char* className) {
  // With an empty name the deletion would be aimed at HKEY_CLASSES_ROOT itself.
  if (!className || !*className) return;
  RegDeleteTreeA(HKEY_CLASSES_ROOT, className);
  RegDeleteKeyA(HKEY_CLASSES_ROOT, className);
  WriteProfileStringA("embedding", className, nullptr);
}

bool RegisterExtension(const char* extension, const char* className) {
  const std::string key = std::string(".") + extension;
  if (SetClassesRootValue(key.c_str(), nullptr, className) != ERROR_SUCCESS) return false;
  // A null string deletes the extension's entry from the [extensions] section of WIN.INI.
  WriteProfileStringA("extensions", extension, nullptr);
  return true;
}

bool RegisterDocumentType() {
  char module[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, module, sizeof module);
  // A result equal to the buffer size means the path was cut off, and a cut path must not be
  // registered.
  if (n == 0 || n >= sizeof module) return false;
  if (!RegisterOleClass(kRtxOleClass, module, kRtxTypeName, 1)) return false;
  // Comes last so that the extension is not pointed at a class whose registration failed.
  return RegisterExtension(kRtxExtension, kRtxOleClass);
}

void UnregisterDocumentType() { UnregisterOleClass(kRtxOleClass); }
