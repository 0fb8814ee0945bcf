#include "can/canlist.h"

#include <cstring>

#include "tools_source/strtools.h"

const CanBitrate g_CanBitrates[kCanBitrateCount] = {
    {"1MBaud", 1000000, -1},  {"500kBaud", 500000, -2}, {"250kBaud", 250000, -3},
    {"125kBaud", 125000, -4}, {"100kBaud", 100000, -5}, {"62kBaud", 62500, -6},
    {"50kBaud", 50000, -7},   {"83kBaud", 83333, -8},   {"10kBaud", 10000, -9},
};

namespace {

constexpr std::size_t kNameLen = 39;

// Case-blind over ASCII letters only: the names are plain ASCII in any code page.
int CompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a);
    unsigned char cb = static_cast<unsigned char>(*b);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
    if (ca != cb || ca == 0) return ca - cb;
  }
}

}  // namespace

CCanListItem::CCanListItem(LPCSTR name, BYTE flag) {
  Init();
  if (name != nullptr) CopyFixedField(m_szName, sizeof m_szName, name);
  m_bFlag = flag;
}

CCanListItem::~CCanListItem() = default;

void CCanListItem::Init() {
  std::memset(m_szName, 0, sizeof m_szName);
  std::strcpy(m_szName, "--");
  m_bFlag = 0;
}

CCanList::CCanList() = default;

CCanList::~CCanList() { DeleteAll(); }

int CCanList::Add(LPCSTR name, BYTE flag) {
  const int pos = name != nullptr ? Find(name) : 0;
  if (pos == 0) {
    m_Items.push_back(std::make_unique<CCanListItem>(name, flag));
  } else {
    SetFlag(pos - 1, flag);
  }
  Sort();
  return 0;
}

int CCanList::Find(LPCSTR name) const {
  if (name == nullptr) return 0;
  for (std::size_t i = 0; i < m_Items.size(); ++i) {
    if (m_Items[i] && std::strncmp(m_Items[i]->m_szName, name, kNameLen) == 0) return static_cast<int>(i) + 1;
  }
  return 0;
}

int CCanList::SetFlag(int i, BYTE flag) {
  if (i < 0 || i >= GetCount()) return -1;
  if (!m_Items[static_cast<std::size_t>(i)]) return -2;
  if (flag != 0) m_Items[static_cast<std::size_t>(i)]->m_bFlag = flag;
  return 0;
}

void CCanList::DeleteAll() { m_Items.clear(); }

int CCanList::Sort() {
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (std::size_t i = 0; i + 1 < m_Items.size(); ++i) {
      if (m_Items[i] && m_Items[i + 1] && CompareNoCase(m_Items[i]->m_szName, m_Items[i + 1]->m_szName) > 0) {
        std::swap(m_Items[i], m_Items[i + 1]);
        swapped = true;
      }
    }
  }
  return 0;
}

int CCanList::GetBaudCount() const { return kCanBitrateCount; }

int CCanList::GetBaudText(int i, std::string& out) const {
  if (static_cast<unsigned>(i) >= static_cast<unsigned>(kCanBitrateCount)) return -1;
  out = g_CanBitrates[i].text;
  return 0;
}

int CCanList::GetCount() const { return static_cast<int>(m_Items.size()); }

int CCanList::GetName(int i, std::string& out) const {
  if (i < 0 || i >= GetCount()) return -1;
  if (!m_Items[static_cast<std::size_t>(i)]) return -2;
  out = m_Items[static_cast<std::size_t>(i)]->m_szName;
  return 0;
}

int CCanList::GetFlag(int i) const {
  if (i < 0 || i >= GetCount() || !m_Items[static_cast<std::size_t>(i)]) return -1;
  return m_Items[static_cast<std::size_t>(i)]->m_bFlag;
}
