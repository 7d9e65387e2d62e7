// A scope guard that restores a variable: it saves the variable's value and writes it back
// when the scope ends, however the scope is left.
//
//   auto_store<long> keep(&gCurrentZoom, 32);  // 32 for the length of the scope
#pragma once

template <typename T>
class auto_store {
 public:
  explicit auto_store(T* variable) : saved_(*variable), variable_(variable) {}
  auto_store(T* variable, const T& value) : saved_(*variable), variable_(variable) {
    *variable = value;
  }
  ~auto_store() { *variable_ = saved_; }
  auto_store(const auto_store&) = delete;
  auto_store& operator=(const auto_store&) = delete;

 private:
  T saved_;
  T* variable_;
};
