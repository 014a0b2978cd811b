#pragma once
// Standard streams in memory for the tests: a byte source over a string and
// a byte sink into one, either of which can deliver in small pieces, be
// interrupted or fail, as the streams of a process can.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/byte_io.h"

namespace sunpole::tests {

// Output collected in Data.  Each write takes at most Chunk bytes; once
// Data holds Capacity bytes every write fails with FailErrno (Capacity 0
// and EPIPE: a pipe whose reader has gone).
struct MemorySink {
  std::string Data;
  std::size_t Chunk = SIZE_MAX;      // most bytes taken by one write
  std::size_t Capacity = SIZE_MAX;   // writes beyond this fail with FailErrno
  int FailErrno = ENOSPC;
  int Interrupts = 0;                // writes that fail with EINTR first
  int Calls = 0;                     // writes that took bytes
};

// Input handed out from Data, at most Chunk bytes a read.  Once Data is used
// up the input ends, or every read fails with FailErrno, or with Endless
// zero bytes follow without end (as from /dev/zero).
struct MemorySource {
  std::string Data;
  std::size_t Pos = 0;
  std::size_t Chunk = SIZE_MAX;  // most bytes delivered by one read
  int FailErrno = 0;             // once Data is used up: 0 ends the input, else reads fail
  bool Endless = false;          // once Data is used up: zero bytes without end
  int Interrupts = 0;            // reads that fail with EINTR first
  int Calls = 0;
  std::size_t Delivered = 0;     // bytes handed out, the zero bytes included
  const MemorySink* Watched = nullptr;  // output seen by the source at each read
  std::vector<std::string> SeenAtRead;
};

// The write and read routines of the records above, for ByteSink and
// ByteSource (Context: the record).
std::ptrdiff_t SinkWrite(void* Context, const char* Bytes, std::size_t Size, int& Error);
std::ptrdiff_t SourceRead(void* Context, char* Buffer, std::size_t Size, int& Error);

inline ByteSink SinkOf(MemorySink& Sink) { return ByteSink{SinkWrite, &Sink}; }
inline ByteSource SourceOf(MemorySource& Source) { return ByteSource{SourceRead, &Source}; }

}  // namespace sunpole::tests
