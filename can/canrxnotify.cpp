#include "can/canrxnotify.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace canrx {

namespace {

struct Registry {
  std::mutex mu;
  std::vector<HANDLE> events;
};

// Never destroyed: the CAN layer may close its workers during the static
// destruction at the program's end.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

HANDLE CreateReceiveEvent() {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (event == nullptr) return nullptr;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mu);
  r.events.push_back(event);
  return event;
}

void CloseReceiveEvent(HANDLE event) {
  if (event == nullptr) return;
  {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mu);
    r.events.erase(std::remove(r.events.begin(), r.events.end(), event), r.events.end());
  }
  CloseHandle(event);
}

void OnNotify(canNotifyData*) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mu);
  for (HANDLE event : r.events) SetEvent(event);
}

}  // namespace canrx
