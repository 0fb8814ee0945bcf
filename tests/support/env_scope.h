#pragma once
// Sets an environment variable while the scope lives; its end brings back
// the value the variable had, or its absence.
//
//   EnvScope configHome("XDG_CONFIG_HOME", dir.file("config"));   // a settings store of the test's own

#include <cstdlib>
#include <optional>
#include <string>

class EnvScope {
 public:
  EnvScope(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvScope() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};
