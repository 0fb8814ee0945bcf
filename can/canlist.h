#pragma once
// The process-wide list of CAN channel names and the bit-rate texts.

#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"

// The nine bit rates by index: text, rate in bit/s, the library's bus-parameter code.
struct CanBitrate {
  LPCSTR text;
  int rate;
  int code;
};
constexpr int kCanBitrateCount = 9;
extern const CanBitrate g_CanBitrates[kCanBitrateCount];

class CCanListItem {
 public:
  CCanListItem(LPCSTR name, BYTE flag);
  virtual ~CCanListItem();
  void Init();

  char m_szName[40];
  BYTE m_bFlag;
};

class CCanList {
 public:
  CCanList();
  ~CCanList();
  CCanList(const CCanList&) = delete;
  CCanList& operator=(const CCanList&) = delete;

  int Add(LPCSTR name, BYTE flag);
  int Find(LPCSTR name) const;  // position + 1; 0 when none
  int SetFlag(int i, BYTE flag);
  void DeleteAll();
  int Sort();
  int GetBaudCount() const;
  int GetBaudText(int i, std::string& out) const;
  int GetCount() const;
  int GetName(int i, std::string& out) const;
  int GetFlag(int i) const;  // -1 for no such item

 private:
  std::vector<std::unique_ptr<CCanListItem>> m_Items;
};

extern CCanList g_CanList;
