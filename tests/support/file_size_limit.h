#pragma once
// Limits the size of the files this process writes while the scope lives, so
// that a write past it fails for real with EFBIG as on a full disk (SIGXFSZ is
// ignored meanwhile). The end of the scope brings back the old limit.
//
//   FileSizeLimit limit(1036 + 8 + 4);   // one record and half of the next
//   ASSERT_TRUE(limit.InForce());

#include <sys/resource.h>

#include <csignal>

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    in_force_ = getrlimit(RLIMIT_FSIZE, &old_) == 0;
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    in_force_ = in_force_ && setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool InForce() const { return in_force_; }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
  bool in_force_ = false;
};
