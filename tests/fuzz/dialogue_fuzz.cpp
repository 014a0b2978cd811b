// The whole dialogue, RunDialogue on an in-memory console whose input is the
// fuzz data.
//
// Two runs per input, on sinks that fail once they hold a set number of
// bytes (so that a time a million hours back costs a few thousand rows, not
// a million):
//   A  input in pieces of varying size (drawn from the data), end of input
//      at its end, output capped at 80 KiB (above one output block, so that
//      a table hands on one block and fails at the next);
//   B  input in one piece with interrupted reads, ending in end of input, a
//      broken pipe or a read error (drawn from the data); output taken in
//      short and interrupted writes, capped at A's cap or at 0..16383 bytes.
// Checks:
// - the exit code is 0 or 1, and 1 exactly when a sink or the source
//   failed; the error sink is empty on 0 and holds one line ending in CR LF
//   on 1;
// - the output depends on the bytes alone: B writes what A wrote, up to
//   where A first read past the end when B's input ends in a read error (a
//   line cut by the end is a line in A, lost in B), and up to B's cap; B
//   ends as A did when it wrote all of it, else with the failure that cut
//   it;
// - layout: the banner first; every CR is followed by LF and every LF
//   follows a CR (the last byte of output cut at the cap excepted); on exit
//   0 the output ends with a prompt's ") " and CR LF (the answer n is
//   followed by a line end, end of input at a prompt ends the prompt's
//   line), after a read error with the prompt's ") " alone, after a write
//   failure it is exactly the cap long;
// - every line between a table heading and the next empty line is a row:
//   the time in six characters or more with two decimals, not below
//   -1000000 and at most 19.00, ": ", the angle in twelve characters or
//   more with eight decimals (or NAN, INF, -INF), at most 13 without the
//   padding (|P| <= 180 degrees), the byte 248, CR LF; each row's clock
//   value is the one before plus 1, and a table that is not cut ends at a
//   clock value of 18 or more;
// - size: with n input lines (line feeds + 1) and the longest line of
//   Lmax bytes, there are at most n + 1 prompts (each one but the last
//   reads a line), at most (n + 1) / 5 + 1 cycles and at most n / 4 tables
//   (four lines are read before each).  A prompt writes at most 19 + 4 +
//   max(8, Lmax) bytes (its default is the initial one or a typed line) and
//   a bell or a CR LF, a cycle 120 bytes of headings and empty lines, the
//   banner 200: every byte outside the rows is within that sum, and a
//   table has at most 1000020 rows of at most 29 bytes (a clock value from
//   -1000000 to below 19).

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialogue/console.h"
#include "dialogue/dialogue_loop.h"
#include "tests/fuzz/fuzz_support.h"

using namespace sunpole;

namespace {

constexpr std::size_t OutputCap = 80 * 1024;
const std::string_view Banner =
    " Calculation of the position angle of the sun's north pole\r\n"
    " =========================================================\r\n\r\n";
const std::string_view Heading = "Position angle of the solar north pole:";

struct Sink {
  std::string Data;
  std::size_t Capacity = OutputCap;
  std::size_t Piece = SIZE_MAX;  // most bytes taken by one write
  uint32_t InterruptEvery = 0;   // every k-th write is interrupted first
  uint32_t Calls = 0;
  bool Failed = false;
};

std::ptrdiff_t SinkWrite(void* Context, const char* Bytes, std::size_t Size, int& Error) {
  Sink& S = *static_cast<Sink*>(Context);
  ++S.Calls;
  if (S.InterruptEvery != 0 && S.Calls % S.InterruptEvery == 0) {
    Error = EINTR;
    return -1;
  }
  if (S.Data.size() >= S.Capacity) {
    S.Failed = true;
    Error = ENOSPC;
    return -1;
  }
  std::size_t N = Size < S.Piece ? Size : S.Piece;
  if (N > S.Capacity - S.Data.size()) N = S.Capacity - S.Data.size();
  S.Data.append(Bytes, N);
  return static_cast<std::ptrdiff_t>(N);
}

// Chunk sizes and other choices drawn from a hash of the data.
struct Draws {
  uint64_t State;
  uint64_t Next() {
    State ^= State << 13;
    State ^= State >> 7;
    State ^= State << 17;
    return State;
  }
};

struct Source {
  const uint8_t* Data;
  std::size_t Size;
  std::size_t Pos = 0;
  Draws* Pieces = nullptr;      // piece sizes; none: all that is asked for
  int EndError = 0;             // at the end: 0 end of input, else this errno
  uint32_t InterruptEvery = 0;  // every k-th read is interrupted first
  uint32_t Calls = 0;
  bool ReadPastEnd = false;
  bool Failed = false;            // reported a failure other than a broken pipe
  const Sink* Watched = nullptr;  // the output sink of the same console
  std::size_t OutputAtEnd = 0;    // bytes it held at the first read past the end
};

std::ptrdiff_t SourceRead(void* Context, char* Buffer, std::size_t Size, int& Error) {
  Source& S = *static_cast<Source*>(Context);
  ++S.Calls;
  if (S.InterruptEvery != 0 && S.Calls % S.InterruptEvery == 0) {
    Error = EINTR;
    return -1;
  }
  if (S.Pos == S.Size) {
    if (!S.ReadPastEnd && S.Watched != nullptr) S.OutputAtEnd = S.Watched->Data.size();
    S.ReadPastEnd = true;
    if (S.EndError == 0) return 0;
    if (S.EndError != EPIPE) S.Failed = true;
    Error = S.EndError;
    return -1;
  }
  std::size_t N = S.Size - S.Pos;
  if (N > Size) N = Size;
  if (S.Pieces != nullptr) {
    const uint64_t R = S.Pieces->Next();
    const std::size_t Piece = 1 + static_cast<std::size_t>(R % 8 == 0 ? R % 4096 : R % 24);
    if (N > Piece) N = Piece;
  }
  for (std::size_t I = 0; I < N; ++I) Buffer[I] = static_cast<char>(S.Data[S.Pos + I]);
  S.Pos += N;
  return static_cast<std::ptrdiff_t>(N);
}

struct Run {
  int Code;
  Sink Out, Err;
  Source In;
};

void Execute(Run& R) {
  R.In.Watched = &R.Out;
  Console Con = OpenConsole(ByteSource{SourceRead, &R.In}, ByteSink{SinkWrite, &R.Out},
                            ByteSink{SinkWrite, &R.Err}, "sunpole");
  R.Err.Capacity = SIZE_MAX;
  R.Code = RunDialogue(Con);
}

std::string Summary(const char* Name, const Run& R) {
  const std::size_t Tail = R.Out.Data.size() < 80 ? R.Out.Data.size() : 80;
  return std::string(Name) + ": exit " + std::to_string(R.Code) + ", " +
         std::to_string(R.Out.Data.size()) + " bytes ending " +
         Shown(R.Out.Data.substr(R.Out.Data.size() - Tail)) + ", error " + Shown(R.Err.Data);
}

bool EndsWith(std::string_view S, std::string_view End) {
  return S.size() >= End.size() && S.substr(S.size() - End.size()) == End;
}

void CheckExit(const char* Name, const Run& R) {
  const std::string Case = Summary(Name, R);
  FUZZ_CHECK(R.Code == 0 || R.Code == 1, Case);
  FUZZ_CHECK((R.Code == 1) == (R.Out.Failed || R.In.Failed), Case);
  if (R.Code == 0) {
    FUZZ_CHECK(R.Err.Data.empty(), Case);
    FUZZ_CHECK(EndsWith(R.Out.Data, ") \r\n"), Case);
  } else {
    const std::string& E = R.Err.Data;
    FUZZ_CHECK(E.size() > 2 && EndsWith(E, "\r\n") && E.find_first_of("\r\n") == E.size() - 2,
               Case);
    if (R.Out.Failed) FUZZ_CHECK(R.Out.Data.size() == R.Out.Capacity, Case);
    if (R.In.Failed) FUZZ_CHECK(EndsWith(R.Out.Data, ") "), Case);
  }
}

// "[blanks][-]digits.digits" with exactly Decimals decimals (or NAN, INF,
// -INF), blanks in front up to Width and no more; returns the length of the
// text without the blanks, 0 when malformed.
std::size_t FixedField(std::string_view F, std::size_t Width, std::size_t Decimals) {
  std::size_t I = 0;
  while (I < F.size() && F[I] == ' ') ++I;
  const std::string_view T = F.substr(I);
  if (F.size() != (T.size() > Width ? T.size() : Width)) return 0;
  if (T == "NAN" || T == "INF" || T == "-INF") return T.size();
  const std::size_t Start = !T.empty() && T[0] == '-' ? 1 : 0;
  const std::size_t Point = T.find('.');
  if (Point == std::string_view::npos || Point == Start || T.size() != Point + 1 + Decimals)
    return 0;
  for (std::size_t K = Start; K < T.size(); ++K) {
    if (K != Point && (T[K] < '0' || T[K] > '9')) return 0;
  }
  return T.size();
}

// Checks one table row and returns its clock value as printed.
double CheckRow(std::string_view Row, const std::string& Case) {
  // Row without its CR LF: time ": " angle byte-248.
  const std::string RowCase = Case + ", row " + Shown(std::string(Row));
  FUZZ_CHECK(!Row.empty() && Row.back() == '\xF8', RowCase);
  const std::size_t Colon = Row.find(": ");
  FUZZ_CHECK(Colon != std::string_view::npos && Colon >= 6, RowCase);
  const std::string_view Time = Row.substr(0, Colon);
  const std::string_view Angle = Row.substr(Colon + 2, Row.size() - Colon - 3);
  FUZZ_CHECK(FixedField(Time, 6, 2) != 0 && FixedField(Angle, 12, 8) != 0, RowCase);
  FUZZ_CHECK(FixedField(Time, 6, 2) <= 11 && FixedField(Angle, 12, 8) <= 13, RowCase);
  const double Clock = std::strtod(std::string(Time).c_str(), nullptr);
  FUZZ_CHECK(Clock >= -1000000.0 && Clock <= 19.0, RowCase);
  return Clock;
}

void CheckLayout(const Run& R, const uint8_t* Data, std::size_t Size) {
  const std::string& Out = R.Out.Data;
  const std::string Case = Summary("A", R);
  FUZZ_CHECK(Out.compare(0, Banner.size(), Banner) == 0, Case);
  const bool Cut = R.Out.Failed;
  for (std::size_t I = 0; I < Out.size(); ++I) {
    if (Out[I] == '\r') FUZZ_CHECK(I + 1 < Out.size() ? Out[I + 1] == '\n' : Cut, Case);
    if (Out[I] == '\n') FUZZ_CHECK(I > 0 && Out[I - 1] == '\r', Case);
  }

  std::size_t Lines = 1, Longest = 0, Current = 0;
  for (std::size_t I = 0; I < Size; ++I) {
    if (Data[I] == '\n') {
      ++Lines;
      Current = 0;
    } else if (++Current > Longest) {
      Longest = Current;
    }
  }
  // Rows of a table step by exactly one hour in the clock value (printed
  // with two decimals, so their texts differ by 1.00 up to the rounding of
  // each), and a table that is not cut ends with the last row before 19 h:
  // its clock value is 18 or more.  So the rows of a table are its first
  // row's clock value and every whole hour after it, none twice or missed.
  std::size_t Rows = 0, RowBytes = 0, Tables = 0;
  bool InTable = false, TableHasRow = false;
  double Previous = 0.0;
  for (std::size_t Start = 0; Start < Out.size();) {
    const std::size_t End = Out.find("\r\n", Start);
    if (End == std::string::npos) break;  // the last, unended piece
    const std::string_view Line(Out.data() + Start, End - Start);
    if (InTable && Line.empty()) {
      InTable = false;
      FUZZ_CHECK(!TableHasRow || Previous >= 18.0 - 0.0051,
                 Case + ", table ends at the clock value " + std::to_string(Previous));
    } else if (InTable) {
      const double Clock = CheckRow(Line, Case);
      FUZZ_CHECK(!TableHasRow || std::fabs(Clock - Previous - 1.0) <= 0.0101,
                 Case + ", row " + std::to_string(Clock) + " after " + std::to_string(Previous));
      Previous = Clock;
      TableHasRow = true;
      ++Rows;
      RowBytes += Line.size() + 2;
    } else if (EndsWith(Line, Heading)) {
      InTable = true;
      TableHasRow = false;
      ++Tables;
    }
    Start = End + 2;
  }
  const std::size_t Prompts = Lines + 1;
  const std::size_t Cycles = Prompts / 5 + 1;
  const std::size_t PerPrompt = 19 + 4 + (Longest > 8 ? Longest : 8) + 2;
  const std::string Counts = Case + ", " + std::to_string(Lines) + " lines, longest " +
                             std::to_string(Longest) + ", " + std::to_string(Tables) + " tables, " +
                             std::to_string(Rows) + " rows";
  FUZZ_CHECK(Tables * 4 <= Lines && Tables <= Cycles, Counts);
  FUZZ_CHECK(Rows <= Tables * 1000020 && RowBytes <= Rows * 29, Counts);
  FUZZ_CHECK(Out.size() - RowBytes <= 200 + Cycles * 120 + Prompts * PerPrompt, Counts);
}

void CheckSameAs(const char* Name, const Run& R, const Run& A) {
  FUZZ_CHECK(R.Code == A.Code && R.Out.Data == A.Out.Data && R.Err.Data == A.Err.Data,
             Summary(Name, R) + " differs from " + Summary("A", A));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  uint64_t Hash = 1469598103934665603ull;
  for (std::size_t I = 0; I < Size; ++I) Hash = (Hash ^ Data[I]) * 1099511628211ull;
  Draws Choice{Hash | 1u};

  Draws Pieces{Choice.Next() | 1u};
  Run A{};
  A.In = Source{Data, Size};
  A.In.Pieces = &Pieces;
  Execute(A);
  CheckExit("A", A);
  CheckLayout(A, Data, Size);

  Run B{};
  B.In = Source{Data, Size};
  const int Ends[] = {0, EPIPE, EIO};
  B.In.EndError = Ends[Choice.Next() % 3];
  B.In.InterruptEvery = 2 + static_cast<uint32_t>(Choice.Next() % 3);
  B.Out.Piece = 1 + static_cast<std::size_t>(Choice.Next() % 4096);
  B.Out.InterruptEvery = 3;
  const uint64_t Cap = Choice.Next();
  B.Out.Capacity = Cap % 2 == 0 ? OutputCap : static_cast<std::size_t>(Cap % 16384);
  Execute(B);
  CheckExit("B", B);
  // What B must write: A's output, up to where A first read past the end
  // when B meets a read error there.  A cut by its cap wanted more.
  const bool ReadError = B.In.EndError == EIO && A.In.ReadPastEnd;
  const std::string Want = ReadError ? A.Out.Data.substr(0, A.In.OutputAtEnd) : A.Out.Data;
  const std::string Case = Summary("B", B) + " against " + Summary("A", A);
  if (Want.size() > B.Out.Capacity ||
      (!ReadError && A.Out.Failed && Want.size() == B.Out.Capacity)) {
    FUZZ_CHECK(B.Code == 1 && B.Out.Failed && B.Out.Data == Want.substr(0, B.Out.Capacity), Case);
  } else if (ReadError) {
    FUZZ_CHECK(B.Code == 1 && B.In.Failed && !B.Out.Failed && B.Out.Data == Want, Case);
  } else {  // all of A's output, and A's ending
    CheckSameAs("B", B, A);
  }
  return 0;
}
