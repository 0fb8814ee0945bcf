#pragma once
// Byte ring buffer whose writes and reads can be made tentatively and then
// committed or rolled back.

#include "platform/wintypes.h"

class CFifo {
 public:
  // Bytes of storage held inside each object; the largest size Create takes.
  static constexpr int FIFO_STORE_SIZE = 4096;

  // Put modes.
  static constexpr int PUT_NEW = 0;       // a new write, committed at once
  static constexpr int PUT_CONTINUE = 1;  // continues the tentative write
  static constexpr int PUT_AT = 2;        // n is a position: patches one byte there

  CFifo();
  virtual ~CFifo();
  // A copy would keep pointing at the other object's storage.
  CFifo(const CFifo&) = delete;
  CFifo& operator=(const CFifo&) = delete;

  void Reset();
  // Takes size bytes of the own storage as the ring and empties it; -1 for a
  // negative size or one larger than the storage (the ring stays as it was).
  int Create(int size);
  void Free();

  BOOL HasData() const;

  // Writes n bytes and returns their start position; -3 when they do not fit
  // between the tentative write position and the unread bytes. PUT_AT writes
  // one byte at position n and returns n, or -1 for a position outside the ring.
  int Put(const BYTE* src, int n, int mode);
  // Reads n bytes; 0 also for an empty ring (dst untouched), -3 when fewer
  // than n written bytes lie after the read position.
  int Get(BYTE* dst, int n, BOOL tentative);

  void CommitWrite();
  void RollbackWrite();
  void CommitRead();
  void RollbackRead();

  // Bytes held between the committed positions.
  int GetCount() const;
  int GetSize() const { return m_nSize; }

 private:
  int m_nSize;
  int m_nWritePos;
  int m_nWriteTmp;
  int m_nReadPos;
  int m_nReadTmp;
  BYTE* m_pBuf;
  BYTE m_abStore[FIFO_STORE_SIZE];
};
