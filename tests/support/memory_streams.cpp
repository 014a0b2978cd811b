/*
 * Read and write routines behind MemorySource and MemorySink: each call first spends a pending
 * EINTR, then moves at most Chunk bytes, and fails or ends once the string is used up or full.
 */
#include "tests/support/memory_streams.h"

#include <algorithm>
#include <cstring>

namespace sunpole::tests {

std::ptrdiff_t SinkWrite(void* Context, const char* Bytes, std::size_t Size, int& Error) {
  MemorySink& S = *static_cast<MemorySink*>(Context);
  if (S.Interrupts > 0) {
    --S.Interrupts;
    Error = EINTR;
    return -1;
  }
  if (S.Data.size() >= S.Capacity) {
    Error = S.FailErrno;
    return -1;
  }
  // With Chunk 3, Capacity 5, Data holding 4 and Size 10, N is 1, and the next write fails.
  std::size_t N = std::min({Size, S.Chunk, S.Capacity - S.Data.size()});
  S.Data.append(Bytes, N);
  ++S.Calls;
  return static_cast<std::ptrdiff_t>(N);
}

std::ptrdiff_t SourceRead(void* Context, char* Buffer, std::size_t Size, int& Error) {
  MemorySource& S = *static_cast<MemorySource*>(Context);
  ++S.Calls;
  // The snapshot is taken before the EINTR check, so interrupted reads add one too.
  if (S.Watched != nullptr) S.SeenAtRead.push_back(S.Watched->Data);
  if (S.Interrupts > 0) {
    --S.Interrupts;
    Error = EINTR;
    return -1;
  }
  if (S.Pos == S.Data.size()) {
    if (S.Endless) {
      const std::size_t N = std::min(Size, S.Chunk);
      std::memset(Buffer, 0, N);
      S.Delivered += N;
      return static_cast<std::ptrdiff_t>(N);
    }
    if (S.FailErrno == 0) return 0;
    Error = S.FailErrno;
    return -1;
  }
  const std::size_t N = std::min({Size, S.Chunk, S.Data.size() - S.Pos});
  S.Data.copy(Buffer, N, S.Pos);
  S.Pos += N;
  S.Delivered += N;
  return static_cast<std::ptrdiff_t>(N);
}

}  // namespace sunpole::tests
