#pragma once
// A measuring module for the cycle tests: it takes the requests from a CAN
// channel object's transmit FIFO after each cycle and puts its answers into
// the channel's receive FIFO, where the next cycle finds them. It measures on
// the manual monotonic clock.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "can/cankvaser.h"
#include "measure/modproto.h"
#include "platform/clock.h"
#include "tools_source/crctools.h"

class FakeModule {
 public:
  struct Received {
    int cycle;
    std::string text;  // data bytes joined by ':', e.g. "4:5:60"
  };

  FakeModule() {
    const int sizes[5] = {0, 54, 68, 31, 108};
    for (int n = 1; n <= 4; ++n) {
      std::vector<BYTE>& b = blocks[n];
      b.resize(static_cast<size_t>(sizes[n]));
      for (size_t i = 0; i + 2 < b.size(); ++i) b[i] = static_cast<BYTE>(n * 31 + 7 * i);
      SetCrc(b, true);
    }
    for (int i = 1; i <= 6; ++i) values[i] = static_cast<WORD>(10779 + 100 * i);  // about 20 degrees and up
  }

  static void SetCrc(std::vector<BYTE>& b, bool good) {
    WORD crc = 0;
    Crc16(b.data(), static_cast<WORD>(b.size() - 2), &crc, 1);
    if (!good) crc ^= 0x5A5A;
    b[b.size() - 2] = static_cast<BYTE>(crc & 0xFF);
    b[b.size() - 1] = static_cast<BYTE>(crc >> 8);
  }

  static std::string Text(const CanMsg& m) {
    std::string s;
    for (DWORD i = 0; i < m.dlc && i < 8; ++i) s += (i ? ":" : "") + std::to_string(m.data[i]);
    return s;
  }

  // After a cycle: measure, then answer every request that the cycle sent.
  void Serve(CCanKvaserChannel& ch, int cycle) {
    Measure();
    CanMsg req{};
    while (ch.m_TxFifo.Pop(&req)) {
      if (req.id != CANID_REQUEST || req.dlc < 1) continue;
      if (journal) received.push_back({cycle, Text(req)});
      if (silent) continue;
      if (Ignored(Text(req)) || Lost(lose, Text(req))) continue;
      Answer(ch, req, !Lost(loseAnswer, Text(req)));
    }
  }

  // The module measures on its own at this interval, as after a power-on.
  void MeasureOnItsOwn(int sec) {
    measuring = true;
    interval = sec;
    counter = 0;
    nextMs_ = platform::MonotonicMs() + sec * 1000LL;
  }

  // Requests received, in order, with the cycle that sent them.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Received& r : received) out.push_back(r.text);
    return out;
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (const Received& r : received) n += r.text == text ? 1 : 0;
    return n;
  }
  // Cycle of the first request with this text after the given cycle, -1 when none.
  int CycleOf(const std::string& text, int after = 0) const {
    for (const Received& r : received)
      if (r.cycle > after && r.text == text) return r.cycle;
    return -1;
  }

  // Behaviour.
  bool journal = true;  // requests are kept in `received` (a long run turns it off)
  bool silent = false;
  std::set<std::string> ignore;  // requests never answered, by leading bytes: "7", "4:5", "13:1:1:4"
  // Requests lost on the way (neither taken nor answered), and requests taken
  // whose answer is lost, by leading bytes, each as often as given.
  std::map<std::string, int> lose;
  std::map<std::string, int> loseAnswer;
  bool fetchWithoutHeader = false;
  std::set<int> noEndMarker;  // block numbers sent without their end frame
  std::vector<BYTE> blocks[5];
  bool measured[7] = {false, false, false, false, false, false, false};  // by input 1..6
  WORD values[7] = {};

  // State.
  bool measuring = false;
  int interval = 0;
  int average = 0;
  DWORD counter = 0;
  BYTE newData = 0;
  int selectedBlock = 0;
  std::vector<Received> received;

 private:
  static bool Matches(const std::string& prefix, const std::string& text) {
    return text.compare(0, prefix.size(), prefix) == 0 && (text.size() == prefix.size() || text[prefix.size()] == ':');
  }

  bool Ignored(const std::string& text) const {
    for (const std::string& p : ignore) {
      if (Matches(p, text)) return true;
    }
    return false;
  }

  static bool Lost(std::map<std::string, int>& losses, const std::string& text) {
    for (auto& [prefix, count] : losses) {
      if (count > 0 && Matches(prefix, text)) {
        --count;
        return true;
      }
    }
    return false;
  }

  void Measure() {
    if (!measuring || interval <= 0) return;
    const std::int64_t now = platform::MonotonicMs();
    while (now >= nextMs_) {
      ++counter;
      newData = 1;
      nextMs_ += interval * 1000LL;
    }
  }

  static void Push(CCanKvaserChannel& ch, std::int32_t id, std::vector<BYTE> bytes) {
    CanMsg m{};
    m.id = id;
    for (size_t i = 0; i < bytes.size() && i < 8; ++i) m.data[i] = bytes[i];
    m.dlc = static_cast<DWORD>(bytes.size());
    ch.m_RxFifo.Push(&m);
  }

  void Answer(CCanKvaserChannel& ch, const CanMsg& req, bool reply) {
    const BYTE cmd = req.data[0];
    switch (cmd) {
      case CMD_IDENT:
        if (reply) Push(ch, CANID_ANSWER, {CMD_IDENT, MODULE_SIGNATURE_1, MODULE_SIGNATURE_2, 1, 2, newData, 3, 4});
        return;
      case CMD_CONTROL:
        if (req.data[1] == CTRL_START) {
          // A set of the measurement before is gone with it.
          measuring = true;
          counter = 0;
          newData = 0;
          nextMs_ = platform::MonotonicMs() + interval * 1000LL;
        } else if (req.data[1] == CTRL_STOP) {
          measuring = false;
        } else if (req.data[1] == CTRL_INTERVAL) {
          interval = req.data[2];
        } else if (req.data[1] == CTRL_AVERAGE) {
          average = req.data[2];
        }
        break;
      case CMD_INPUTS:
        for (int i = 1; i <= 4; ++i) measured[i] = req.data[i] != 0;
        break;
      case CMD_FETCH:
        if (!fetchWithoutHeader) {
          Push(ch, CANID_VALUE_HEADER,
               {static_cast<BYTE>(counter), static_cast<BYTE>(counter >> 8), static_cast<BYTE>(counter >> 16),
                static_cast<BYTE>(counter >> 24), 0, 0, 0, 0});
          for (int i = 1; i <= 6; ++i) {
            if (measured[i])
              Push(ch, CANID_VALUE,
                   {static_cast<BYTE>(i), static_cast<BYTE>(counter), static_cast<BYTE>(values[i] & 0xFF),
                    static_cast<BYTE>(values[i] >> 8)});
          }
        }
        newData = 0;
        break;
      case CMD_BLOCK:
        if (req.data[1] == 1) {
          selectedBlock = req.data[3];
        } else if (req.data[1] == 3 && selectedBlock >= 1 && selectedBlock <= 4) {
          const std::vector<BYTE>& b = blocks[selectedBlock];
          for (size_t ofs = 0; ofs < b.size(); ofs += 6) {
            std::vector<BYTE> f = {static_cast<BYTE>(ofs & 0xFF), static_cast<BYTE>(ofs >> 8)};
            for (size_t i = ofs; i < ofs + 6 && i < b.size(); ++i) f.push_back(b[i]);
            Push(ch, CANID_BLOCK, f);
          }
          if (!noEndMarker.count(selectedBlock)) Push(ch, CANID_BLOCK, {0xFF, 0xFF, 0, 0});
        }
        break;
      default: break;
    }
    if (reply) Push(ch, CANID_ANSWER, {cmd});
  }

  std::int64_t nextMs_ = 0;
};
