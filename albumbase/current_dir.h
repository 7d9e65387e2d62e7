// current_dir: switches the process's current directory for a scope and switches back
// when the scope ends, also when an exception passes (format plug-ins are searched and
// loaded with their folder current).
#pragma once
#include <windows.h>

class current_dir {
 public:
  explicit current_dir(const char* path);
  ~current_dir();
  current_dir(const current_dir&) = delete;
  current_dir& operator=(const current_dir&) = delete;

 private:
  char saved_[MAX_PATH] = {};
};
