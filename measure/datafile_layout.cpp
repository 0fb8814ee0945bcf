/*
 * Converts channel parameters and stored start fields between structures and the file's
 * little-endian bytes. Writing and reading walk the same field order, each text field at its full
 * size, so every field comes back where it was put.
 */
#include "measure/datafile_layout.h"

namespace datafile {

void PutChannelPara(ByteWriter& w, const ChannelPara& cp) {
  w.Bytes(cp.szName, sizeof cp.szName);
  w.U32(cp.nCode);
  w.Bytes(cp.reserved1, sizeof cp.reserved1);
  w.Bytes(cp.szUnit, sizeof cp.szUnit);
  w.Bytes(cp.szComment, sizeof cp.szComment);
  w.Bytes(cp.reserved2, sizeof cp.reserved2);
  for (double d : cp.dParam) w.F64(d);
}

void GetChannelParaFrom(ByteReader& r, ChannelPara& cp) {
  r.Bytes(cp.szName, sizeof cp.szName);
  cp.nCode = r.U32();
  r.Bytes(cp.reserved1, sizeof cp.reserved1);
  r.Bytes(cp.szUnit, sizeof cp.szUnit);
  r.Bytes(cp.szComment, sizeof cp.szComment);
  r.Bytes(cp.reserved2, sizeof cp.reserved2);
  for (double& d : cp.dParam) d = r.F64();
  // A file written elsewhere may fill a field to its end.
  cp.szName[sizeof cp.szName - 1] = 0;
  cp.szUnit[sizeof cp.szUnit - 1] = 0;
  cp.szComment[sizeof cp.szComment - 1] = 0;
}

// Reads the first 24 bytes at p: six consecutive 32-bit values, year first.
void ReadStartFields(const BYTE* p, DataFileStart* start) {
  ByteReader f(p);
  start->nYear = f.U32();
  start->nMonth = f.U32();
  start->nDay = f.U32();
  start->nHour = f.U32();
  start->nMinute = f.U32();
  start->nSecond = f.U32();
}

}  // namespace datafile
