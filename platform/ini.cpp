#include "platform/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp1252.h"

namespace {

constexpr const char* kNewLine = "\r\n";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}


enum class LineKind { kOther, kSection, kKey };

// One line of the file: [begin, end) is its text without the line end,
// next is where the following line starts.
struct Line {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t next = 0;
  LineKind kind = LineKind::kOther;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed, quotes still on
};

struct IniText {
  std::string bytes;
  std::vector<Line> lines;
};

void Parse(IniText* ini) {
  const std::string& b = ini->bytes;
  std::size_t pos = 0;
  while (pos < b.size()) {
    Line line;
    line.begin = pos;
    const std::size_t lf = b.find('\n', pos);
    if (lf == std::string::npos) {
      line.end = line.next = b.size();
    } else {
      line.next = lf + 1;
      line.end = (lf > pos && b[lf - 1] == '\r') ? lf - 1 : lf;
    }
    pos = line.next;
    const std::string_view text = Trim(std::string_view(b).substr(line.begin, line.end - line.begin));
    if (!text.empty() && text.front() == '[') {
      const std::size_t close = text.rfind(']');
      if (close != std::string_view::npos) {
        line.kind = LineKind::kSection;
        line.name = Trim(text.substr(1, close - 1));
      }
    } else if (!text.empty() && text.front() != ';') {
      const std::size_t eq = text.find('=');
      if (eq != std::string_view::npos) {
        line.kind = LineKind::kKey;
        line.name = Trim(text.substr(0, eq));
        line.value = Trim(text.substr(eq + 1));
      }
    }
    ini->lines.push_back(line);
  }
}

// Reads and parses the file; false when it cannot be read (missing included).
bool Load(const char* file, IniText* ini) {
  FILE* f = std::fopen(file, "rb");
  if (f == nullptr) return false;
  struct stat st {};
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return false;
  }
  char chunk[4096];
  std::size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) ini->bytes.append(chunk, n);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  if (ok) Parse(ini);
  return ok;
}

// The line range [first, last) of the section's body (after its header);
// header is the index of the header line. False when the section is missing.
bool FindSection(const IniText& ini, std::string_view section, std::size_t* header, std::size_t* last) {
  for (std::size_t i = 0; i < ini.lines.size(); ++i) {
    if (ini.lines[i].kind != LineKind::kSection || !EqualNoCaseCp1252(ini.lines[i].name, section)) continue;
    std::size_t j = i + 1;
    while (j < ini.lines.size() && ini.lines[j].kind != LineKind::kSection) ++j;
    *header = i;
    *last = j;
    return true;
  }
  return false;
}

bool FindKey(const IniText& ini, std::size_t header, std::size_t last, std::string_view key, std::size_t* at) {
  for (std::size_t i = header + 1; i < last; ++i) {
    if (ini.lines[i].kind == LineKind::kKey && EqualNoCaseCp1252(ini.lines[i].name, key)) {
      *at = i;
      return true;
    }
  }
  return false;
}

std::string_view StripQuotes(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

DWORD CopyValue(std::string_view v, LPSTR buf, DWORD size) {
  const std::size_t n = v.size() < size - 1 ? v.size() : size - 1;
  if (n > 0) std::memcpy(buf, v.data(), n);
  buf[n] = '\0';
  return static_cast<DWORD>(n);
}

// A list of names, each terminated, and one more NUL at the end. When it does
// not fit, it is cut and still ends in two NULs; the result is then size - 2.
DWORD CopyList(const std::vector<std::string_view>& names, LPSTR buf, DWORD size) {
  std::string list;
  for (std::string_view n : names) {
    list.append(n);
    list.push_back('\0');
  }
  if (list.empty()) list.push_back('\0');  // an empty list is two NULs as well
  if (list.size() + 1 <= size) {
    std::memcpy(buf, list.data(), list.size());
    buf[list.size()] = '\0';
    return static_cast<DWORD>(names.empty() ? 0 : list.size());
  }
  if (size == 1) {
    buf[0] = '\0';
    return 0;
  }
  std::memcpy(buf, list.data(), size - 2);
  buf[size - 2] = '\0';
  buf[size - 1] = '\0';
  return size - 2;
}

bool HasLineBreak(const char* s) { return s != nullptr && std::strpbrk(s, "\r\n") != nullptr; }

std::atomic<unsigned> g_tempCounter{0};

// Writes the new content beside the file and renames it over the file, so
// that a failed write leaves the old file as it was.
bool ReplaceFile(const char* file, const std::string& bytes) {
  std::string target = file;
  struct stat st {};
  const bool exists = lstat(file, &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    // Write through a link to the file it names, keeping the link.
    char* real = realpath(file, nullptr);
    if (real != nullptr) {
      target = real;
      std::free(real);
    }
  }
  struct stat old {};
  const bool hasOld = stat(target.c_str(), &old) == 0;
  if (hasOld && !S_ISREG(old.st_mode)) return false;
  // The rename below needs only the folder's rights: a file that may not be
  // written, or that nobody may write (the read-only attribute), is refused
  // here, as the profile functions refuse it.
  if (hasOld && ((old.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0)) return false;

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target + ".~" + std::to_string(getpid()) + "-" + std::to_string(g_tempCounter++);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = true;
  if (hasOld) ok = fchmod(fd, old.st_mode & 07777) == 0;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(w);
  }
  if (ok) ok = fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

// Appends a line end to the last line when the file does not end in one.
void TerminateLastLine(std::string* out) {
  if (!out->empty() && out->back() != '\n') out->append(kNewLine);
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size, LPCSTR file) {
  if (buf == nullptr || size == 0) return 0;
  IniText ini;
  const bool loaded = file != nullptr && Load(file, &ini);

  if (section == nullptr) {
    std::vector<std::string_view> names;
    for (const Line& l : ini.lines) {
      if (l.kind == LineKind::kSection) names.push_back(l.name);
    }
    return CopyList(names, buf, size);
  }
  std::size_t header = 0;
  std::size_t last = 0;
  const bool found = loaded && FindSection(ini, Trim(section), &header, &last);
  if (key == nullptr) {
    std::vector<std::string_view> names;
    for (std::size_t i = header + 1; found && i < last; ++i) {
      if (ini.lines[i].kind == LineKind::kKey) names.push_back(ini.lines[i].name);
    }
    return CopyList(names, buf, size);
  }
  std::size_t at = 0;
  if (found && FindKey(ini, header, last, Trim(key), &at)) return CopyValue(StripQuotes(ini.lines[at].value), buf, size);
  // Like Windows, the default loses its trailing blanks.
  std::string_view d = def != nullptr ? def : "";
  while (!d.empty() && (d.back() == ' ' || d.back() == '\t')) d.remove_suffix(1);
  return CopyValue(d, buf, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int def, LPCSTR file) {
  char buf[64];
  if (GetPrivateProfileStringA(section, key, "", buf, sizeof buf, file) == 0) return static_cast<UINT>(def);
  // Leading blanks, an optional sign, decimal digits or "0x" and hex digits;
  // the number ends at the first other character; no number gives 0.
  const char* p = buf;
  while (IsBlank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  unsigned base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  UINT value = 0;  // unsigned: an overflow wraps as on Windows
  for (;; ++p) {
    unsigned digit = 0;
    if (*p >= '0' && *p <= '9') {
      digit = static_cast<unsigned>(*p - '0');
    } else if (base == 16 && *p >= 'a' && *p <= 'f') {
      digit = static_cast<unsigned>(*p - 'a' + 10);
    } else if (base == 16 && *p >= 'A' && *p <= 'F') {
      digit = static_cast<unsigned>(*p - 'A' + 10);
    } else {
      break;
    }
    value = value * base + digit;
  }
  return negative ? 0u - value : value;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (section == nullptr || file == nullptr || *file == '\0') return FALSE;
  // A line break would split the line and could plant other keys.
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return FALSE;
  const std::string_view sec = Trim(section);
  const std::string_view k = key != nullptr ? Trim(key) : std::string_view();
  if (key != nullptr && k.find('=') != std::string_view::npos) return FALSE;

  IniText ini;
  if (!Load(file, &ini)) {
    struct stat st {};
    if (stat(file, &st) == 0) return FALSE;  // there, but not readable as a file
  }
  const std::string& b = ini.bytes;
  std::size_t header = 0;
  std::size_t last = 0;
  const bool hasSection = FindSection(ini, sec, &header, &last);
  std::string out;

  if (key == nullptr) {
    if (!hasSection) return TRUE;  // nothing to delete
    const std::size_t from = ini.lines[header].begin;
    const std::size_t to = last < ini.lines.size() ? ini.lines[last].begin : b.size();
    out = b.substr(0, from) + b.substr(to);
    return ReplaceFile(file, out) ? TRUE : FALSE;
  }

  std::size_t at = 0;
  const bool hasKey = hasSection && FindKey(ini, header, last, k, &at);
  if (value == nullptr) {
    if (!hasKey) return TRUE;
    out = b.substr(0, ini.lines[at].begin) + b.substr(ini.lines[at].next);
    return ReplaceFile(file, out) ? TRUE : FALSE;
  }

  if (hasKey) {
    // The key keeps its spelling from the file.
    const Line& l = ini.lines[at];
    out = b.substr(0, l.begin);
    out.append(l.name).append("=").append(value).append(kNewLine);
    out.append(b, l.next, std::string::npos);
  } else if (hasSection) {
    // After the section's last non-blank line, so that blank lines before
    // the next section stay where they are.
    std::size_t after = header;
    for (std::size_t i = header + 1; i < last; ++i) {
      if (!Trim(std::string_view(b).substr(ini.lines[i].begin, ini.lines[i].end - ini.lines[i].begin)).empty()) {
        after = i;
      }
    }
    out = b.substr(0, ini.lines[after].next);
    TerminateLastLine(&out);
    out.append(k).append("=").append(value).append(kNewLine);
    out.append(b, ini.lines[after].next, std::string::npos);
  } else {
    // A new section goes to the end, after one blank line when the file
    // has text and does not end in a blank line already.
    out = b;
    TerminateLastLine(&out);
    if (!ini.lines.empty() && !Trim(std::string_view(b).substr(ini.lines.back().begin, ini.lines.back().end -
                                                                                           ini.lines.back().begin))
                                   .empty()) {
      out.append(kNewLine);
    }
    out.append("[").append(sec).append("]").append(kNewLine);
    out.append(k).append("=").append(value).append(kNewLine);
  }
  return ReplaceFile(file, out) ? TRUE : FALSE;
}
