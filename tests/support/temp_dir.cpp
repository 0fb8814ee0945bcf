#include "support/temp_dir.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::atomic<unsigned> g_counter{0};

std::string CurrentTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (info == nullptr) return "notest";
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Parameterised names carry "/"; keep the folder name flat and portable.
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
  }
  return name;
}

}  // namespace

TempDir::TempDir() { MakeIn(::testing::TempDir()); }

TempDir::TempDir(const std::string& base) {
  std::error_code ec;
  MakeIn(std::filesystem::is_directory(base, ec) && ::access(base.c_str(), W_OK | X_OK) == 0 ? base
                                                                                             : ::testing::TempDir());
}

void TempDir::MakeIn(std::string base) {
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  for (;;) {
    std::ostringstream name;
    name << base << "/" << CurrentTestName() << "-" << ::getpid() << "-" << g_counter++;
    std::error_code ec;
    if (std::filesystem::create_directory(name.str(), ec)) {
      path_ = name.str();
      return;
    }
    if (ec) {
      ADD_FAILURE() << "cannot create temporary folder " << name.str() << ": " << ec.message();
      path_ = name.str();
      return;
    }
    // It existed already (a leftover of an earlier run): take the next number.
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may have made parts read-only; give the owner rights back first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code ignored;
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

std::string TempDir::folder(const std::string& name, unsigned mode) const {
  const std::string path = file(name);
  std::error_code ec;
  std::filesystem::create_directory(path, ec);
  if (ec || ::chmod(path.c_str(), mode) != 0) ADD_FAILURE() << "cannot create folder " << path;
  return path;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

std::vector<std::string> NamesOnDisk(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = opendir(folder.c_str());
  if (d == nullptr) return names;
  while (const dirent* entry = readdir(d)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}
