// The line source of the command's readers ("-", --locate, --marks), with
// the input cut into reads where the first bytes say.
//
// Checks:
// - every line given, and every refusal, carries the number that the
//   harness counts itself (line feeds before it, plus one);
// - a line given is not empty, holds no line feed, has no blank around it,
//   does not begin with '#' and is UTF-8; a refusal comes with a one-line
//   problem;
// - each line read as an instant, a blank- and a comma-separated
//   measurement and a mark is measured or refused with a one-line problem,
//   whose error line is one line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/line_source.h"
#include "common/utf8_text.h"
#include "disc/disc.h"
#include "measurement/instant.h"
#include "measurement/locate.h"
#include "measurement/marks.h"
#include "tests/fuzz/error_line.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct Cut {
  std::string_view Data;
  std::size_t Pos = 0;
  uint8_t Step = 1;
};

std::ptrdiff_t ReadCut(void* Context, char* Buffer, std::size_t Size, int&) {
  Cut& C = *static_cast<Cut*>(Context);
  std::size_t Take = C.Step;
  if (Take > Size) Take = Size;
  if (Take > C.Data.size() - C.Pos) Take = C.Data.size() - C.Pos;
  C.Data.copy(Buffer, Take, C.Pos);
  C.Pos += Take;
  return static_cast<std::ptrdiff_t>(Take);
}

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

// The number of the line that holds byte Pos - 1 of Data (Pos bytes read).
uint64_t LineOf(std::string_view Data, std::size_t Pos, bool Ended) {
  uint64_t Feeds = 0;
  for (std::size_t K = 0; K < Pos && K < Data.size(); ++K) Feeds += Data[K] == '\n';
  // A line that ended with its feed was read up to the feed.
  if (Pos > 0 && Data[Pos - 1] == '\n' && !Ended) --Feeds;
  return Feeds + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  if (Size < 1 || Size > 20000) return 0;
  Cut C;
  C.Step = Data[0] == 0 ? 1 : Data[0];
  C.Data = std::string_view(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  LineSource Lines(ByteSource{ReadCut, &C});
  std::string_view Text;
  std::string Problem;
  for (;;) {
    int Error = 0;
    const LineStatus S = Lines.Next(Text, Problem, Error);
    FUZZ_CHECK(S != LineStatus::Failed, Shown(std::string(C.Data)));
    if (S == LineStatus::End) break;
    // The lines read so far end at the last line feed read, or at the end.
    const std::size_t Read = C.Pos;
    const uint64_t Last = LineOf(C.Data, Read, false);
    if (S == LineStatus::Refused) {
      CheckErrorLine(std::string(C.Data), "-: line " + std::to_string(Lines.Number()), Problem);
      FUZZ_CHECK(Lines.Number() <= Last + 1, Shown(std::string(C.Data)) + " refused at " + std::to_string(Lines.Number()));
      break;
    }
    FUZZ_CHECK(!Text.empty() && Text[0] != '#' && !IsBlank(Text.front()) && !IsBlank(Text.back()) &&
                   Text.find('\n') == std::string_view::npos && IsUtf8Text(Text),
               Shown(std::string(Text)));
    // The line's own number: the feeds before its first byte, plus one.
    const std::size_t Offset = static_cast<std::size_t>(Text.data() - C.Data.data());
    if (Offset < C.Data.size() && Text.data() >= C.Data.data()) {
      uint64_t Feeds = 0;
      for (std::size_t K = 0; K < Offset; ++K) Feeds += C.Data[K] == '\n';
      FUZZ_CHECK(Lines.Number() == Feeds + 1, Shown(std::string(C.Data)) + " line " + std::to_string(Lines.Number()));
    }
    // Each reader on the line.
    Instant At;
    if (!ParseInstant(Text, At, Problem)) CheckErrorLine(std::string(Text), "-: line 1", Problem);
    for (const FieldSeparator Form : {FieldSeparator::Blanks, FieldSeparator::Commas}) {
      Measurement M;
      if (ParseMeasurement(Text, false, M, Problem, Form) == LineKind::Refused)
        CheckErrorLine(std::string(Text), "-: line 1", Problem);
    }
    DiscMark Mark;
    if (!ParseMarkLine(std::string(Text), Mark, Problem)) CheckErrorLine(std::string(Text), "-: line 1", Problem);
  }
  return 0;
}
