#pragma once
// The byte layout of the data file, shared by its writer and its reader:
// little-endian values and the channel parameters as they stand in the
// header. Only the data file's own sources include this.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "measure/qorn_datafile.h"
#include "tools_source/logfile.h"

// The data file's pieces report under the one source name that its report
// lines have always carried, whichever piece found the failure.
inline constexpr char kDataFileSource[] = "qorn_datafile";
#define DATAFILE_REPORT(code, text) g_LogFile.Report((code), (text), __LINE__, kDataFileSource, FALSE, FALSE)

namespace datafile {

// Little-endian serialisation, independent of the host's byte order and of
// structure packing.
class ByteWriter {
 public:
  explicit ByteWriter(BYTE* p) : m_p(p) {}
  void U16(WORD v) {
    for (int i = 0; i < 2; ++i) *m_p++ = static_cast<BYTE>(v >> (8 * i));
  }
  void U32(DWORD v) {
    for (int i = 0; i < 4; ++i) *m_p++ = static_cast<BYTE>(v >> (8 * i));
  }
  void U64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) *m_p++ = static_cast<BYTE>(v >> (8 * i));
  }
  void F32(float f) {
    DWORD v;
    std::memcpy(&v, &f, sizeof v);
    U32(v);
  }
  void F64(double d) {
    std::uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    U64(v);
  }
  void Bytes(const void* src, std::size_t n) {
    std::memcpy(m_p, src, n);
    m_p += n;
  }
  void Zeros(std::size_t n) {
    std::memset(m_p, 0, n);
    m_p += n;
  }

 private:
  BYTE* m_p;
};

class ByteReader {
 public:
  explicit ByteReader(const BYTE* p) : m_p(p) {}
  WORD U16() {
    WORD v = 0;
    for (int i = 0; i < 2; ++i) v = static_cast<WORD>(v | (static_cast<WORD>(*m_p++) << (8 * i)));
    return v;
  }
  DWORD U32() {
    DWORD v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<DWORD>(*m_p++) << (8 * i);
    return v;
  }
  std::uint64_t U64() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(*m_p++) << (8 * i);
    return v;
  }
  float F32() {
    const DWORD v = U32();
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
  }
  double F64() {
    const std::uint64_t v = U64();
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
  }
  void Bytes(void* dst, std::size_t n) {
    std::memcpy(dst, m_p, n);
    m_p += n;
  }
  void Skip(std::size_t n) { m_p += n; }

 private:
  const BYTE* m_p;
};

void PutChannelPara(ByteWriter& w, const ChannelPara& cp);
// Every text field comes back terminated inside its field.
void GetChannelParaFrom(ByteReader& r, ChannelPara& cp);
// The six calendar fields of a stored start time, each 32-bit; the tenths
// are left as they are.
void ReadStartFields(const BYTE* p, DataFileStart* start);

}  // namespace datafile
