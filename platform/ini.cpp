#include "platform/ini.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/cp1252.h"
#include "platform/fspath.h"
#include "platform/syserror.h"

namespace {

constexpr const char* kNewLine = "\r\n";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string Fold(std::string_view s) {
  std::string folded(s);
  for (char& c : folded) c = static_cast<char>(FoldCaseCp1252(static_cast<unsigned char>(c)));
  return folded;
}

enum class LineKind { kOther, kSection, kKey };
enum class LineEnd { kNone, kLf, kCrLf };

// One line of the file: its text without the line end, and what the reader
// makes of it.
struct Line {
  std::string text;
  LineEnd end = LineEnd::kNone;
  LineKind kind = LineKind::kOther;
  // Into text: the section or key name (trimmed), the key's value (trimmed,
  // quotes still on).
  std::size_t nameAt = 0;
  std::size_t nameLen = 0;
  std::size_t valueAt = 0;
  std::size_t valueLen = 0;

  std::string_view Name() const { return std::string_view(text).substr(nameAt, nameLen); }
  std::string_view Value() const { return std::string_view(text).substr(valueAt, valueLen); }
  bool IsBlankLine() const { return Trim(text).empty(); }
};

void Classify(Line* line) {
  line->kind = LineKind::kOther;
  line->nameAt = line->nameLen = line->valueAt = line->valueLen = 0;
  const std::string_view all(line->text);
  const std::string_view text = Trim(all);
  if (text.empty()) return;
  auto offset = [&](std::string_view part) { return static_cast<std::size_t>(part.data() - all.data()); };
  if (text.front() == '[') {
    const std::size_t close = text.rfind(']');
    if (close == std::string_view::npos) return;
    const std::string_view name = Trim(text.substr(1, close - 1));
    line->kind = LineKind::kSection;
    line->nameAt = offset(name);
    line->nameLen = name.size();
  } else if (text.front() != ';') {
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) return;
    const std::string_view name = Trim(text.substr(0, eq));
    const std::string_view value = Trim(text.substr(eq + 1));
    line->kind = LineKind::kKey;
    line->nameAt = offset(name);
    line->nameLen = name.size();
    line->valueAt = offset(value);
    line->valueLen = value.size();
  }
}

Line MakeLine(std::string text, LineEnd end) {
  Line line;
  line.text = std::move(text);
  line.end = end;
  Classify(&line);
  return line;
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

// "<name>.~<pid>-<n>": the temporary file of a replacement of <name>.
const char kTempMark[] = ".~";

std::string TempName(const std::string& target) {
  return target + kTempMark + std::to_string(getpid()) + "-" + std::to_string(g_tempCounter++);
}

// The process id in a temporary name of the file `base`, or 0 when the
// name is no such name.
long TempOwner(std::string_view entry, std::string_view base) {
  if (entry.size() <= base.size() + 2 || entry.substr(0, base.size()) != base ||
      entry.substr(base.size(), 2) != kTempMark) {
    return 0;
  }
  const std::string_view rest = entry.substr(base.size() + 2);
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size() || dash > 9) return 0;
  long pid = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (i == dash) continue;
    if (rest[i] < '0' || rest[i] > '9') return 0;
    if (i < dash) pid = pid * 10 + (rest[i] - '0');
  }
  return pid;
}

// Removes the temporary files of `target` whose writer no longer runs: left
// by a save that was killed before its rename. `target` is in its form on
// disk, so the names are compared as the folder holds them.
void RemoveStaleTemps(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(d)) {
    const long pid = TempOwner(entry->d_name, base);
    if (pid <= 0 || pid == static_cast<long>(getpid())) continue;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) stale.emplace_back(entry->d_name);
  }
  closedir(d);
  for (const std::string& name : stale) unlink((slash == std::string::npos ? name : dir + name).c_str());
}

// "<what> fehlgeschlagen: <the system's text>" for the error of the call that
// just failed.
std::string StepFailed(const char* what) { return std::string(what) + " fehlgeschlagen: " + SystemErrorText(errno); }

// Writes the new content beside the file and renames it over the file, so
// that a failed write leaves the old file as it was. A failure says why in
// *why, as it follows a file name.
// Works on the path's form on disk throughout: the temporary names are made
// from it and the folder is searched in it.
bool ReplaceFile(const char* file, const std::string& bytes, bool cleanUp, std::string* why) {
  std::string target = ToSystemPath(file);
  struct stat st {};
  const bool exists = lstat(target.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    // Write through a link to the file it names, keeping the link.
    char* real = realpath(target.c_str(), nullptr);
    if (real != nullptr) {
      target = real;
      std::free(real);
    }
  }
  struct stat old {};
  const bool hasOld = stat(target.c_str(), &old) == 0;
  if (hasOld && !S_ISREG(old.st_mode)) {
    *why = S_ISDIR(old.st_mode) ? "ist ein Ordner" : "ist keine normale Datei";
    return false;
  }
  // The rename below needs only the folder's rights: a file that may not be
  // written, or that nobody may write (the read-only attribute), is refused
  // here, as the profile functions refuse it.
  if (hasOld && ((old.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0)) {
    *why = "ist schreibgesch\xFCtzt";
    return false;
  }
  if (cleanUp) RemoveStaleTemps(target);

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = TempName(target);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *why = StepFailed("Anlegen");
    return false;
  }
  bool ok = true;
  if (hasOld && fchmod(fd, old.st_mode & 07777) != 0) {
    ok = false;
    *why = StepFailed("Rechte setzen");
  }
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = EIO;
      ok = false;
      *why = StepFailed("Schreiben");
      break;
    }
    done += static_cast<std::size_t>(w);
  }
  // A file system that cannot flush (EINVAL) still takes the file.
  if (ok && fsync(fd) != 0 && errno != EINVAL) {
    ok = false;
    *why = StepFailed("Flush");
  }
  if (close(fd) != 0 && ok) {
    ok = false;
    *why = StepFailed("Schreiben");
  }
  if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    *why = StepFailed("Ersetzen");
  }
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  if (cleanUp) {
    // The rename itself on disk as well.
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      fsync(dfd);
      close(dfd);
    }
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// CIniDocument

struct CIniDocument::Impl {
  using LineIt = std::list<Line>::iterator;
  struct Section {
    LineIt header;
    std::unordered_map<std::string, LineIt> keys;  // folded name -> first key line
  };

  std::list<Line> lines;
  // Folded name -> the first section of that name; rebuilt after removals.
  std::unordered_map<std::string, Section> index;
  bool indexValid = false;
  bool modified = false;
  LoadResult loadResult = kMissing;
  int loadErrno = ENOENT;
  std::string saveFailure;  // why the last Save failed

  void BuildIndex() {
    index.clear();
    Section* current = nullptr;
    for (LineIt it = lines.begin(); it != lines.end(); ++it) {
      if (it->kind == LineKind::kSection) {
        auto [pos, added] = index.try_emplace(Fold(it->Name()));
        current = added ? &pos->second : nullptr;  // a later section of the same name is never read
        if (added) current->header = it;
      } else if (it->kind == LineKind::kKey && current != nullptr) {
        current->keys.try_emplace(Fold(it->Name()), it);
      }
    }
    indexValid = true;
  }

  Section* Find(std::string_view section) {
    if (!indexValid) BuildIndex();
    auto it = index.find(Fold(section));
    return it != index.end() ? &it->second : nullptr;
  }

  LineIt FindKey(Section* s, std::string_view key) {
    if (s == nullptr) return lines.end();
    auto it = s->keys.find(Fold(key));
    return it != s->keys.end() ? it->second : lines.end();
  }

  // The line after the section's last line.
  LineIt SectionEnd(LineIt header) {
    LineIt it = std::next(header);
    while (it != lines.end() && it->kind != LineKind::kSection) ++it;
    return it;
  }

  // A key line was added to section s for the key `key`: the index learns it,
  // or is dropped when the line reads as something else (a key written as
  // "[a" with the value "b]" makes a section).
  void NoteAdded(Section* s, LineIt added, std::string_view key) {
    if (added->kind == LineKind::kSection) {
      indexValid = false;
    } else if (added->kind == LineKind::kKey && s != nullptr) {
      s->keys.try_emplace(Fold(key), added);
    }
  }

  void Parse(const std::string& b) {
    std::size_t pos = 0;
    while (pos < b.size()) {
      const std::size_t lf = b.find('\n', pos);
      if (lf == std::string::npos) {
        lines.push_back(MakeLine(b.substr(pos), LineEnd::kNone));
        break;
      }
      if (lf > pos && b[lf - 1] == '\r') {
        lines.push_back(MakeLine(b.substr(pos, lf - 1 - pos), LineEnd::kCrLf));
      } else {
        lines.push_back(MakeLine(b.substr(pos, lf - pos), LineEnd::kLf));
      }
      pos = lf + 1;
    }
  }
};

CIniDocument::CIniDocument() : m_p(std::make_unique<Impl>()) {}

CIniDocument::~CIniDocument() = default;

void CIniDocument::Clear() { *m_p = Impl(); }

CIniDocument::LoadResult CIniDocument::GetLoadResult() const { return m_p->loadResult; }

bool CIniDocument::IsModified() const { return m_p->modified; }

CIniDocument::LoadResult CIniDocument::Load(LPCSTR file) {
  Clear();
  Impl& d = *m_p;
  auto fail = [&](LoadResult result, int err) {
    d.loadResult = result;
    d.loadErrno = err;
    return result;
  };
  if (file == nullptr || *file == '\0') return fail(kMissing, ENOENT);
  // Non-blocking: opening a pipe for reading would wait for a writer.
  const int fd = open(ToSystemPath(file).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int err = errno;
    switch (err) {
      case ENOENT:
      case ENOTDIR:
        return fail(kMissing, err);
      case EACCES:
      case EPERM:
        return fail(kNoAccess, err);
      case EISDIR:
        return fail(kFolder, err);
      case ENXIO:
      case ENODEV:
        return fail(kNotAFile, err);
      default:
        return fail(kReadError, err);
    }
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    return fail(kReadError, err);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return fail(S_ISDIR(st.st_mode) ? kFolder : kNotAFile, 0);
  }
  std::string bytes;
  if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      close(fd);
      return fail(kReadError, err);
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  close(fd);
  d.Parse(bytes);
  d.loadResult = kLoaded;
  d.loadErrno = 0;
  return kLoaded;
}

std::string CIniDocument::GetFailureText() const {
  switch (m_p->loadResult) {
    case kLoaded:
      return std::string();
    case kMissing:
      return "nicht gefunden";
    case kFolder:
      return "ist ein Ordner";
    case kNotAFile:
      return "ist keine normale Datei";
    case kNoAccess:
      return "nicht lesbar (keine Berechtigung)";
    case kReadError:
    default:
      return "nicht lesbar (Fehler " + std::to_string(m_p->loadErrno) + ")";
  }
}

DWORD CIniDocument::GetString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size) const {
  if (buf == nullptr || size == 0) return 0;
  Impl& d = *m_p;
  std::vector<std::string_view> names;
  if (section == nullptr) {
    // A nameless section would end the list early: it is left out.
    for (const Line& l : d.lines) {
      if (l.kind == LineKind::kSection && l.nameLen > 0) names.push_back(l.Name());
    }
    return CopyList(names, buf, size);
  }
  Impl::Section* s = d.Find(Trim(section));
  if (key == nullptr) {
    if (s != nullptr) {
      for (auto it = std::next(s->header); it != d.lines.end() && it->kind != LineKind::kSection; ++it) {
        if (it->kind == LineKind::kKey) names.push_back(it->Name());
      }
    }
    return CopyList(names, buf, size);
  }
  const auto at = d.FindKey(s, Trim(key));
  if (at != d.lines.end()) return CopyValue(StripQuotes(at->Value()), buf, size);
  // Like Windows, the default loses its trailing blanks.
  std::string_view v = def != nullptr ? def : "";
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  return CopyValue(v, buf, size);
}

UINT CIniDocument::GetInt(LPCSTR section, LPCSTR key, int def) const {
  char buf[64];
  if (GetString(section, key, "", buf, sizeof buf) == 0) return static_cast<UINT>(def);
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

bool CIniDocument::HasKey(LPCSTR section, LPCSTR key) const {
  if (section == nullptr || key == nullptr) return false;
  Impl& d = *m_p;
  return d.FindKey(d.Find(Trim(section)), Trim(key)) != d.lines.end();
}

std::vector<std::string> CIniDocument::GetSectionNames() const {
  std::vector<std::string> names;
  for (const Line& l : m_p->lines) {
    if (l.kind == LineKind::kSection && l.nameLen > 0) names.emplace_back(l.Name());
  }
  return names;
}

BOOL CIniDocument::Write(LPCSTR section, LPCSTR key, LPCSTR value) {
  if (section == nullptr) return FALSE;
  // A line break would split the line and could plant other keys.
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return FALSE;
  const std::string_view sec = Trim(section);
  const std::string_view k = key != nullptr ? Trim(key) : std::string_view();
  if (key != nullptr && k.find('=') != std::string_view::npos) return FALSE;

  Impl& d = *m_p;
  Impl::Section* s = d.Find(sec);
  if (key == nullptr) {
    if (s == nullptr) return TRUE;  // nothing to delete
    d.lines.erase(s->header, d.SectionEnd(s->header));
    d.indexValid = false;
    d.modified = true;
    return TRUE;
  }

  const auto at = d.FindKey(s, k);
  if (value == nullptr) {
    if (at == d.lines.end()) return TRUE;
    d.lines.erase(at);
    d.indexValid = false;
    d.modified = true;
    return TRUE;
  }
  d.modified = true;

  if (at != d.lines.end()) {
    // The key keeps its spelling from the file; the line stays the same key.
    std::string text(at->Name());
    text.append("=").append(value);
    at->text = std::move(text);
    at->end = LineEnd::kCrLf;
    Classify(&*at);
    return TRUE;
  }

  std::string line(k);
  line.append("=").append(value);
  if (s != nullptr) {
    // After the section's last non-blank line, so that blank lines before
    // the next section stay where they are.
    auto after = s->header;
    for (auto it = std::next(s->header); it != d.lines.end() && it->kind != LineKind::kSection; ++it) {
      if (!it->IsBlankLine()) after = it;
    }
    if (after->end == LineEnd::kNone) after->end = LineEnd::kCrLf;
    const auto added = d.lines.insert(std::next(after), MakeLine(std::move(line), LineEnd::kCrLf));
    d.NoteAdded(s, added, k);
    return TRUE;
  }

  // A new section goes to the end, after one blank line when the file has
  // text and does not end in a blank line already.
  if (!d.lines.empty()) {
    Line& last = d.lines.back();
    const bool blank = last.IsBlankLine();
    if (last.end == LineEnd::kNone) last.end = LineEnd::kCrLf;
    if (!blank) d.lines.push_back(MakeLine(std::string(), LineEnd::kCrLf));
  }
  std::string head = "[";
  head.append(sec).append("]");
  const auto header = d.lines.insert(d.lines.end(), MakeLine(std::move(head), LineEnd::kCrLf));
  const auto added = d.lines.insert(d.lines.end(), MakeLine(std::move(line), LineEnd::kCrLf));
  Impl::Section& fresh = d.index[Fold(header->Name())];
  fresh.header = header;
  d.NoteAdded(&fresh, added, k);
  return TRUE;
}

int CIniDocument::RemoveSections(const std::function<bool(std::string_view name)>& test) {
  Impl& d = *m_p;
  int removed = 0;
  for (auto it = d.lines.begin(); it != d.lines.end();) {
    if (it->kind == LineKind::kSection && test(it->Name())) {
      it = d.lines.erase(it, d.SectionEnd(it));
      ++removed;
    } else {
      ++it;
    }
  }
  if (removed > 0) {
    d.indexValid = false;
    d.modified = true;
  }
  return removed;
}

std::string CIniDocument::GetText() const {
  std::size_t size = 0;
  for (const Line& l : m_p->lines) size += l.text.size() + 2;
  std::string out;
  out.reserve(size);
  for (const Line& l : m_p->lines) {
    out.append(l.text);
    if (l.end == LineEnd::kCrLf) {
      out.append(kNewLine);
    } else if (l.end == LineEnd::kLf) {
      out.push_back('\n');
    }
  }
  return out;
}

BOOL CIniDocument::Save(LPCSTR file) const {
  m_p->saveFailure.clear();
  if (file == nullptr || *file == '\0') {
    m_p->saveFailure = "Dateiname fehlt";
    return FALSE;
  }
  return ReplaceFile(file, GetText(), true, &m_p->saveFailure) ? TRUE : FALSE;
}

std::string CIniDocument::GetSaveFailureText() const { return m_p->saveFailure; }

// ---------------------------------------------------------------------------
// The profile functions: one load per call.

std::string IniValueText(std::string_view text) {
  const bool padded = !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()));
  const bool quoted =
      text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
  std::string value;
  if (padded || quoted) value.push_back('"');
  value.append(text);
  if (padded || quoted) value.push_back('"');
  return value;
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size, LPCSTR file) {
  if (buf == nullptr || size == 0) return 0;
  CIniDocument doc;
  if (file != nullptr) doc.Load(file);
  return doc.GetString(section, key, def, buf, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int def, LPCSTR file) {
  CIniDocument doc;
  if (file != nullptr) doc.Load(file);
  return doc.GetInt(section, key, def);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (section == nullptr || file == nullptr || *file == '\0') return FALSE;
  CIniDocument doc;
  const CIniDocument::LoadResult loaded = doc.Load(file);
  // There, but not readable as a file.
  if (loaded != CIniDocument::kLoaded && loaded != CIniDocument::kMissing) return FALSE;
  if (!doc.Write(section, key, value)) return FALSE;
  if (!doc.IsModified()) return TRUE;
  std::string why;
  return ReplaceFile(file, doc.GetText(), false, &why) ? TRUE : FALSE;
}
