// The FITS reader and the disc of a solar coordinate system.
//
// Checks, on the input as a FITS file:
// - ReadFits: a refusal gives a problem of one line (no control byte) and
//   no pixels; an accepted picture has sides 1..20000, at most 400
//   megapixels, exactly Width * Height grey levels and no problem, and the
//   header's card values are whole texts of one line;
// - DiscFromWcs on an accepted picture: a disc has a finite centre, a
//   radius above 0 and a north in (-180, 180]; a refusal gives one line;
// - FitsInstantText: an accepted text has the form YYYY-MM-DD, optionally
//   followed by T, hh:mm, optionally :ss and a fraction of 1 to 9 digits,
//   and Z.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "picture/fits.h"
#include "picture/limb_fit.h"
#include "tests/fuzz/fuzz_support.h"

using namespace sunpole;

namespace {

bool IsOneLine(const std::string& Text) {
  for (const char C : Text) {
    const unsigned char U = static_cast<unsigned char>(C);
    if (U < 32 || U == 127) return false;
  }
  return true;
}

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// The form of FitsInstantText's text.
bool IsInstantForm(const std::string& T) {
  static const char Date[] = "dddd-dd-dd";
  if (T.size() < 10) return false;
  for (std::size_t I = 0; I < 10; ++I)
    if (Date[I] == 'd' ? !IsDigit(T[I]) : T[I] != Date[I]) return false;
  if (T.size() == 10) return true;
  static const char Time[] = "Tdd:dd";
  if (T.size() < 17 || T.back() != 'Z') return false;
  for (std::size_t I = 0; I < 6; ++I)
    if (Time[I] == 'd' ? !IsDigit(T[10 + I]) : T[10 + I] != Time[I]) return false;
  const std::string Rest = T.substr(16, T.size() - 17);
  if (Rest.empty()) return true;
  if (Rest.size() != 3 && (Rest.size() < 5 || Rest.size() > 13)) return false;
  if (Rest[0] != ':' || !IsDigit(Rest[1]) || !IsDigit(Rest[2])) return false;
  if (Rest.size() == 3) return true;
  if (Rest[3] != '.') return false;
  for (std::size_t I = 4; I < Rest.size(); ++I)
    if (!IsDigit(Rest[I])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  const FitsPicture P = ReadFits(Data, Size);
  if (!P.Read) {
    FUZZ_CHECK(!P.Problem.empty() && IsOneLine(P.Problem), Shown(P.Problem));
    FUZZ_CHECK(P.Pixels.empty(), "pixels beside a refusal");
    return 0;
  }
  FUZZ_CHECK(P.Problem.empty(), Shown(P.Problem));
  FUZZ_CHECK(P.Width >= 1 && P.Width <= LargestPictureSide && P.Height >= 1 &&
                 P.Height <= LargestPictureSide &&
                 static_cast<int64_t>(P.Width) * P.Height <= LargestPicturePixels,
             std::to_string(P.Width) + " x " + std::to_string(P.Height));
  FUZZ_CHECK(P.Pixels.size() == static_cast<std::size_t>(P.Width) * static_cast<std::size_t>(P.Height),
             std::to_string(P.Pixels.size()) + " grey levels");
  const FitsHeader& H = P.Header;
  for (const std::string* Text : {&H.DateObs, &H.TimeObs, &H.Ctype1, &H.Ctype2, &H.Cunit1, &H.Cunit2})
    FUZZ_CHECK(IsOneLine(*Text) && Text->size() <= 70, Shown(*Text));

  const WcsDisc D = DiscFromWcs(P);
  if (D.Found) {
    FUZZ_CHECK(std::isfinite(D.CentreX) && std::isfinite(D.CentreY) && std::isfinite(D.Radius) &&
                   D.Radius > 0.0 && D.SolarNorth > -180.0 && D.SolarNorth <= 180.0,
               std::to_string(D.CentreX) + " " + std::to_string(D.CentreY) + " " +
                   std::to_string(D.Radius) + " " + std::to_string(D.SolarNorth));
    const double North = CelestialNorthOf(D.SolarNorth, 26.3, D.Mirror);
    FUZZ_CHECK(North > -180.0 && North <= 180.0, std::to_string(North));
  } else {
    FUZZ_CHECK(!D.Problem.empty() && IsOneLine(D.Problem), Shown(D.Problem));
  }
  std::string Instant;
  if (FitsInstantText(H, Instant)) FUZZ_CHECK(IsInstantForm(Instant), Shown(Instant));
  return 0;
}
