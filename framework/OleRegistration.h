// The OLE 1 server registration that the framework's server reads: under HKEY_CLASSES_ROOT, the
// class's key "Protocol\StdFileEditing\Server" names the program that serves the class.
#pragma once

// Reads the default value of HKEY_CLASSES_ROOT\<className>\<subKey> as text of at most
// size bytes (260 for paths); false when the key or value is missing.
bool ReadClassesRootValue(const char* className, const char* subKey, char* out, int size);

constexpr const char* kServerSubKey = "Protocol\\StdFileEditing\\Server";
