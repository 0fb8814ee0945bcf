// The library's own thread in the vendor-Linux build: it carries the
// devices' frames over the bus and tells the handles of every frame they
// received, as the vendor's Linux library calls its notification.

#include <algorithm>
#include <vector>

#include "canlib_sim/simbus.h"

namespace cansim {

namespace {

// Marks the carrier thread, so StopCarrier and WaitCallsLocked can tell when they are called from
// inside a notification.
thread_local bool t_onCarrier = false;

struct Owed {
  void (*callback)(canNotifyData*);
  void* tag;
  std::uint32_t count;
  Frame last;
};

}  // namespace

void Bus::WakeCarrierLocked() {
  if (!m_carrier.joinable()) {
    const std::uint64_t generation = m_carrierGeneration;
    m_carrier = std::thread([this, generation] { CarrierLoop(generation); });
  }
  m_carrierWork.notify_one();
}

void Bus::StopCarrier() {
  std::thread ending;
  {
    std::lock_guard<std::mutex> lock(m_mu);
    ++m_carrierGeneration;
    m_inFlight.clear();
    // Owed counts are dropped along with the frames on their way, so a stopped carrier leaves
    // nothing for WaitCarried to wait for.
    for (Handle& h : m_handles) h.owed = 0;
    ending.swap(m_carrier);
  }
  m_carrierWork.notify_all();
  if (!ending.joinable()) return;
  if (t_onCarrier) {
    // Joining would wait on the calling thread itself; detached, the thread sees the new
    // generation once the notification returns and leaves the loop.
    ending.detach();  // stopped from a notification: it ends on its return
  } else {
    ending.join();
  }
}

bool Bus::CarriedLocked() const {
  // Carried means no frame on its way, no batch being worked and no handle owed a notification.
  // The loop signals m_carrierDone each time it goes idle or finishes a batch.
  return m_inFlight.empty() && !m_carrierBusy &&
         std::none_of(std::begin(m_handles), std::end(m_handles), [](const Handle& h) { return h.owed != 0; });
}

std::int32_t Bus::WaitCarried(std::uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(m_mu);
  return m_carrierDone.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return CarriedLocked(); })
             ? canOK
             : canERR_TIMEOUT;
}

void Bus::WaitCallsLocked(std::unique_lock<std::mutex>& lock) {
  // The carrier thread would wait forever for its own batch, because m_calling still counts that
  // batch.
  if (!kLibraryThread || t_onCarrier) return;
  m_carrierDone.wait(lock, [this] { return m_calling == 0; });
}

void Bus::CarrierLoop(std::uint64_t generation) {
  t_onCarrier = true;
  std::vector<InFlight> carried;
  std::vector<Owed> owed;
  std::unique_lock<std::mutex> lock(m_mu);
  while (m_carrierGeneration == generation) {
    // In batches: every frame due now, then every notification owed.
    carried.clear();
    owed.clear();
    const auto now = std::chrono::steady_clock::now();
    while (!m_inFlight.empty() && m_inFlight.front().due <= now) {
      carried.push_back(m_inFlight.front());
      m_inFlight.pop_front();
      // The Due list is thrown away; the handles are told through their owed counts, which are
      // collected below under the same lock.
      Due unused;
      Deliver(carried.back().frame, nullptr, &unused);
    }
    for (Handle& h : m_handles) {
      if (h.owed == 0) continue;
      if (h.used && h.notify != nullptr && (h.notifyFlags & canNOTIFY_RX) != 0)
        owed.push_back(Owed{h.notify, h.notifyTag, h.owed, h.last});
      // A count is cleared even when the handle has no RX notification, so frames received while
      // notification is off are never told later.
      h.owed = 0;
    }
    if (carried.empty() && owed.empty()) {
      m_carrierBusy = false;
      m_carrierDone.notify_all();
      if (m_inFlight.empty()) {
        m_carrierWork.wait(lock);
      } else {
        m_carrierWork.wait_until(lock, m_inFlight.front().due);
      }
      continue;
    }
    m_carrierBusy = true;
    // m_calling lets WaitCallsLocked on other threads wait until these callbacks have returned.
    // The calls run unlocked so that a callback can call into the bus again.
    ++m_calling;
    lock.unlock();
    for (const Owed& o : owed) {
      // There is one call per frame owed, each with the newest frame: three frames received give
      // three calls that all carry the last one.
      for (std::uint32_t i = 0; i < o.count; ++i) CallOne(o.callback, o.tag, o.last);
    }
    for (const InFlight& f : carried) Notify(f.frame, f.from);
    lock.lock();
    --m_calling;
    m_carrierDone.notify_all();
  }
}

}  // namespace cansim
