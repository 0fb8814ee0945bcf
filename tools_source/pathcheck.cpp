/*
 * Checks, creates and tests folders given as absolute "/" paths, and shows boxes about them.
 * CheckFolder first checks the form of every level with IsFolderNameValid and only then creates
 * the levels one by one. ConfirmFolder wraps this with a question before creating and a box when
 * the folder is invalid or cannot be made. FolderWriteProblem tests writability by creating and
 * removing a probe file. AppendFolder extends a path buffer in place.
 */
#include "tools_source/pathcheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fspath.h"
#include "platform/msgbox.h"
#include "platform/syserror.h"

namespace pathcheck {

namespace {

bool IsEdgeChar(char c) { return c == '\t' || c == ' ' || c == '.'; }

std::string FolderMessage(LPCSTR path, const char* tail) {
  return std::string("The folder:\n\n") + path + "\n\n" + tail;
}

}  // namespace

bool FolderExists(LPCSTR path) {
  struct stat st {};
  return path != nullptr && ::stat(ToSystemPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FolderWriteProblem(LPCSTR folder) {
  // An empty string means the folder takes files; any other result is the error text to show.
  if (folder == nullptr || folder[0] == '\0') return SystemErrorText(ENOENT);
  std::string probe = ToSystemPath(folder);
  if (probe.back() != '/') probe += '/';
  // The process id in the probe name keeps two running copies from using the same probe file, and
  // O_EXCL never opens a file that is already there.
  probe += ".kelvix-schreibtest-" + std::to_string(::getpid());
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    // Left by a run that died before removing it: the folder took it, so it takes files.
    if (errno == EEXIST) return std::string();
    return SystemErrorText(errno);
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return std::string();
}

BOOL IsFolderNameValid(LPCSTR name) {
  if (name == nullptr || name[0] == '\0') return FALSE;
  const std::size_t len = std::strlen(name);
  // Leading or trailing blanks, tabs and dots are refused, so "." and ".." are invalid names.
  if (IsEdgeChar(name[0]) || IsEdgeChar(name[len - 1])) return FALSE;
  return std::strpbrk(name, "\"*/:<>?\\|") == nullptr ? TRUE : FALSE;
}

int CheckFolder(LPCSTR path, BOOL validateOnly) {
  if (path == nullptr) return kFolderInvalid;
  const std::string p(path);
  // A longer path would have to be cut, and the cut one is not what was typed.
  if (p.empty() || p.size() > static_cast<std::size_t>(MAX_PATH - 1) || p[0] != '/') return kFolderInvalid;
  // The root is never created, only tested.
  if (p.size() == 1) {
    if (validateOnly) return kFolderOk;
    return FolderExists("/") ? kFolderOk : kFolderNotCreated;
  }

  // The whole form is checked before anything is created.
  std::vector<std::size_t> levelEnds;
  std::size_t start = 1;
  // "/a/b" gives levelEnds {2, 4}. "/a//b" fails on the empty level, and "/a/" fails at the
  // trailing "/".
  for (;;) {
    const std::size_t slash = p.find('/', start);
    const std::size_t end = slash == std::string::npos ? p.size() : slash;
    if (!IsFolderNameValid(p.substr(start, end - start).c_str())) return kFolderInvalid;
    levelEnds.push_back(end);
    if (slash == std::string::npos) break;
    if (slash + 1 == p.size()) return kFolderInvalid;  // "/" after the last level
    start = slash + 1;
  }
  if (validateOnly) return kFolderOk;

  // mkdir runs on each prefix in turn, "/a" and then "/a/b", so every parent exists before its
  // child.
  for (std::size_t end : levelEnds) {
    const std::string level = p.substr(0, end);
    ::mkdir(ToSystemPath(level).c_str(), 0777);  // an existing folder is fine; the test below decides
    if (!FolderExists(level.c_str())) return kFolderNotCreated;
  }
  return kFolderOk;
}

int ConfirmFolder(LPCSTR path) {
  // A folder that already exists is accepted without a question. A "no" returns kFolderDeclined
  // with no further box, and every other failure shows one box and returns its code.
  int result = CheckFolder(path, TRUE);
  if (result == kFolderOk) {
    if (FolderExists(path)) return kFolderOk;
    const std::string question =
        FolderMessage(path, "does not exist. Do you want the folder to be created?");
    if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return kFolderDeclined;
    result = CheckFolder(path, FALSE);
    if (result == kFolderOk) return kFolderOk;
  }
  const std::string shown = path != nullptr ? path : "";
  const std::string text = result == kFolderInvalid
                               ? FolderMessage(shown.c_str(), "is invalid. Please reenter.")
                               : FolderMessage(shown.c_str(), "can not be created. Please double check.");
  AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
  return result;
}

void TellUnstorablePath(LPCSTR shown) {
  const std::string text = std::string("Der Pfad:\n\n") + (shown != nullptr ? shown : "") +
                           "\n\nenth\xE4lt Zeichen, die das Programm nicht speichern kann (oben als \"?\" gezeigt). "
                           "Bitte einen anderen Namen w\xE4hlen.";
  AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// Returns 1 for an empty path or when the result would not fit, leaving path unchanged; a null
// folder returns 0. "/" plus "x" needs 3 bytes, and "/a" plus "bc" needs 6, so a size of 5 returns
// 1.
int AppendFolder(char* path, LPCSTR folder, int size) {
  if (path == nullptr || path[0] == '\0') return 1;
  if (folder == nullptr) return 0;
  const std::size_t len = std::strlen(path);
  const bool root = len == 1 && path[0] == '/';
  const std::size_t need = len + (root ? 0 : 1) + std::strlen(folder) + 1;
  if (size <= 0 || need > static_cast<std::size_t>(size)) return 1;
  if (!root) path[len] = '/';
  std::strcpy(path + len + (root ? 0 : 1), folder);
  return 0;
}

}  // namespace pathcheck
