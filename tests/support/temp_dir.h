#pragma once
// A unique temporary folder per test, removed with everything in it when the
// object goes. Tests run in parallel processes, so the name carries the test
// name, the process id and a counter.

#include <string>
#include <vector>

class TempDir {
 public:
  TempDir();
  // In a folder of the caller's choice (one in memory, say), where it can be
  // made; else where the default one goes.
  explicit TempDir(const std::string& base);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, without a trailing "/".
  const std::string& path() const { return path_; }
  // path() + "/" + name (nothing is created).
  std::string file(const std::string& name) const;
  // Creates the folder path() + "/" + name with exactly these rights (0555:
  // no user may write in it, 0777: every user may) and returns its path.
  std::string folder(const std::string& name, unsigned mode) const;

 private:
  void MakeIn(std::string base);
  std::string path_;
};

// The whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Replaces the file with exactly these bytes; false on failure.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// The names in a folder as the disk holds them (no "." and ".."), sorted.
std::vector<std::string> NamesOnDisk(const std::string& folder);
