// The instant of a JPEG photograph from its Exif data.
//
// Checks, on the input as a JPEG file: a found instant has the form
// YYYY-MM-DDTHH:MM:SS, optionally a point and 1 to 9 digits, and the
// offset +HH:MM or -HH:MM exactly when OffsetKnown, and no problem; a
// refusal has no instant and one of the reader's four problems.

#include <cstddef>
#include <cstdint>
#include <string>

#include "picture/exif.h"
#include "tests/fuzz/fuzz_support.h"

using namespace sunpole;

namespace {

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Text[From..] has the form of Pattern, 'd' standing for a digit.
bool HasForm(const std::string& Text, std::size_t From, const char* Pattern) {
  for (std::size_t I = 0; Pattern[I] != '\0'; ++I) {
    if (From + I >= Text.size()) return false;
    const char C = Text[From + I];
    if (Pattern[I] == 'd' ? !IsDigit(C) : C != Pattern[I]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  const ExifInstant E = ReadExifInstant(Data, Size);
  if (!E.Found) {
    FUZZ_CHECK(E.Instant.empty() && !E.OffsetKnown, Shown(E.Instant));
    FUZZ_CHECK(E.Problem == "not a JPEG file" || E.Problem == "the photograph has no Exif data" ||
                   E.Problem == "the photograph's Exif data has no time it was taken" ||
                   E.Problem == "the photograph's Exif data is damaged",
               Shown(E.Problem));
    return 0;
  }
  const std::string& T = E.Instant;
  FUZZ_CHECK(E.Problem.empty(), Shown(E.Problem));
  FUZZ_CHECK(HasForm(T, 0, "dddd-dd-ddTdd:dd:dd"), Shown(T));
  std::size_t Pos = 19;
  if (Pos < T.size() && T[Pos] == '.') {
    std::size_t Digits = 0;
    while (Pos + 1 + Digits < T.size() && IsDigit(T[Pos + 1 + Digits])) ++Digits;
    FUZZ_CHECK(Digits >= 1 && Digits <= 9, Shown(T));
    Pos += 1 + Digits;
  }
  if (E.OffsetKnown) {
    FUZZ_CHECK(T.size() == Pos + 6 && (T[Pos] == '+' || T[Pos] == '-') && HasForm(T, Pos + 1, "dd:dd"),
               Shown(T));
  } else {
    FUZZ_CHECK(T.size() == Pos, Shown(T));
  }
  return 0;
}
