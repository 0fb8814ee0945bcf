#include "platform/msgbox.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace {

std::mutex g_mutex;
platform::MessageBoxHandler g_handler;
std::string g_caption = "KELVIX";

int DefaultHandler(const std::string& text, const std::string& caption, UINT type) {
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  return platform::DefaultMessageBoxAnswer(type);
}

}  // namespace

namespace platform {

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return std::exchange(g_handler, std::move(handler));
}

void SetMessageBoxCaption(const std::string& caption) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_caption = caption;
}

int DefaultMessageBoxAnswer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
      return IDYES;
    case MB_RETRYCANCEL:
      return IDRETRY;
    default:
      return IDOK;
  }
}

int CancellingMessageBoxAnswer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
      return IDCANCEL;
    case MB_YESNO:
      return IDNO;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    default:
      return IDOK;
  }
}

}  // namespace platform

int MessageBoxA(LPCSTR text, LPCSTR caption, UINT type) {
  platform::MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    handler = g_handler;
  }
  // Called without the lock, so that a handler may show a box of its own.
  const std::string t = text ? text : "";
  const std::string c = caption ? caption : "";
  return handler ? handler(t, c, type) : DefaultHandler(t, c, type);
}

int AfxMessageBox(LPCSTR text, UINT type) {
  std::string caption;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    caption = g_caption;
  }
  return MessageBoxA(text, caption.c_str(), type);
}
