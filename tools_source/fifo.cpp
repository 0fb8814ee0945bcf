#include "tools_source/fifo.h"

#include <cstring>

#include "tools_source/logfile.h"

CFifo::CFifo() { Reset(); }

CFifo::~CFifo() { Free(); }

void CFifo::Reset() {
  m_nSize = 0;
  m_nWritePos = 0;
  m_nWriteTmp = 0;
  m_nReadPos = 0;
  m_nReadTmp = 0;
  m_pBuf = nullptr;
}

int CFifo::Create(int size) {
  if (size < 0 || size > FIFO_STORE_SIZE) return REPORT(-1, nullptr);
  Free();
  m_pBuf = m_abStore;
  m_nSize = size;
  std::memset(m_abStore, 0, static_cast<size_t>(size));
  // Old positions may lie outside a smaller ring.
  m_nWritePos = 0;
  m_nWriteTmp = 0;
  m_nReadPos = 0;
  m_nReadTmp = 0;
  return 0;
}

// The storage belongs to the object; only the ring lets go of it.
void CFifo::Free() { m_pBuf = nullptr; }

BOOL CFifo::HasData() const { return m_nWritePos != m_nReadPos ? TRUE : FALSE; }

int CFifo::GetCount() const {
  int n = m_nWritePos - m_nReadPos;
  return n < 0 ? n + m_nSize : n;
}

int CFifo::Put(const BYTE* src, int n, int mode) {
  if (mode == PUT_AT) {
    if (n < 0 || n >= m_nSize) return -1;
    if (m_pBuf != nullptr && src != nullptr) m_pBuf[n] = *src;
    return n;
  }
  if (n < 0 || m_nSize <= 0) return REPORT(-3, nullptr);
  if (mode == PUT_NEW) m_nWriteTmp = m_nWritePos;

  // Room from the tentative position up to the unread bytes; one byte always
  // stays free, so that a full ring differs from an empty one. Measured from
  // the tentative position, so that a continued write cannot run over bytes
  // that are still unread.
  int room = m_nReadPos - m_nWriteTmp - 1;
  if (room < 0) room += m_nSize;
  if (n > room) return REPORT(-3, nullptr);

  const int start = m_nWriteTmp;
  const int first = n < m_nSize - start ? n : m_nSize - start;
  if (m_pBuf != nullptr && src != nullptr) {
    std::memcpy(m_pBuf + start, src, static_cast<size_t>(first));
    std::memcpy(m_pBuf, src + first, static_cast<size_t>(n - first));
  }
  m_nWriteTmp = start + n < m_nSize ? start + n : n - first;

  if (mode == PUT_NEW) m_nWritePos = m_nWriteTmp;
  return start;
}

int CFifo::Get(BYTE* dst, int n, BOOL tentative) {
  if (n < 0) return REPORT(-3, nullptr);
  if (m_nWritePos == m_nReadPos) return 0;
  if (!tentative) m_nReadTmp = m_nReadPos;

  // Only committed bytes after the tentative read position may be handed out.
  int held = m_nWritePos - m_nReadTmp;
  if (held < 0) held += m_nSize;
  if (n > held) return REPORT(-3, nullptr);

  const int start = m_nReadTmp;
  const int first = n < m_nSize - start ? n : m_nSize - start;
  if (m_pBuf != nullptr && dst != nullptr) {
    std::memcpy(dst, m_pBuf + start, static_cast<size_t>(first));
    std::memcpy(dst + first, m_pBuf, static_cast<size_t>(n - first));
  }
  m_nReadTmp = start + n < m_nSize ? start + n : n - first;

  if (!tentative) m_nReadPos = m_nReadTmp;
  return 0;
}

void CFifo::CommitWrite() { m_nWritePos = m_nWriteTmp; }

void CFifo::RollbackWrite() { m_nWriteTmp = m_nWritePos; }

void CFifo::CommitRead() { m_nReadPos = m_nReadTmp; }

void CFifo::RollbackRead() { m_nReadTmp = m_nReadPos; }
