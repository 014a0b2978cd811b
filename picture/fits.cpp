// FITS pictures: the primary header's cards, the big-endian data scaled to
// grey levels, and the disc of a helioprojective coordinate system.

#include "picture/fits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "picture/limb_fit.h"

namespace sunpole {

namespace {

// The header and the data are laid out in blocks of this many bytes, so the data starts at the
// first block boundary after the END card.
constexpr std::size_t BlockSize = 2880;
constexpr std::size_t CardSize = 80;

// The percentiles of the values that become grey levels 0 and 255, and the
// most values sampled for them.
constexpr double LowPercentile = 0.005;
constexpr double HighPercentile = 0.995;
// With 2^20 = 1048576 as the cap, a picture of up to that many pixels is sampled whole and a
// larger one is sampled with a stride.
constexpr std::size_t MostSampled = std::size_t{1} << 20;

// Pixels square to this fraction.
constexpr double SquareTolerance = 0.001;

constexpr double Pi = 3.14159265358979323846;
constexpr double DegreesPerRadian = 180.0 / Pi;

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Any byte outside 32 to 126 becomes '?'; the page shows these texts, and this keeps each one on a
// single line.
char Printable(char C) {
  const unsigned char U = static_cast<unsigned char>(C);
  return U >= 32 && U < 127 ? C : '?';
}

// Only spaces are stripped, not tabs or other blanks; an all-space text comes back empty.
std::string Trimmed(const std::string& Text) {
  std::size_t Begin = 0, End = Text.size();
  while (Begin < End && Text[Begin] == ' ') ++Begin;
  while (End > Begin && Text[End - 1] == ' ') --End;
  return Text.substr(Begin, End - Begin);
}

std::string Upper(std::string Text) {
  for (char& C : Text)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return Text;
}

// The value of a card (columns 11 to 80 after "= "): a quoted string with
// '' for a quote, else the text before a comment's '/', trimmed.  A byte
// outside printable ASCII, which a header may not hold, becomes '?', so
// that a text shown on the page is always one line.
struct CardValue {
  bool IsString = false;
  std::string Text;
};

// The value begins at index 10, just after the "= " that ReadFits checks. For example, `OBJECT  =
// 'It''s  ' / note` gives the string "It's", and `NAXIS   =    2 / axes` gives "2".
CardValue ValueOf(const char* Card) {
  CardValue Value;
  std::size_t Pos = 10;
  while (Pos < CardSize && Card[Pos] == ' ') ++Pos;
  if (Pos < CardSize && Card[Pos] == '\'') {
    Value.IsString = true;
    ++Pos;
    while (Pos < CardSize) {
      if (Card[Pos] == '\'') {
        if (Pos + 1 < CardSize && Card[Pos + 1] == '\'') {
          Value.Text += '\'';
          Pos += 2;
          continue;
        }
        // A single quote closes the string, and the comment after it is ignored; a string with no
        // closing quote runs to column 80.
        break;
      }
      Value.Text += Printable(Card[Pos++]);
    }
    Value.Text = Trimmed(Value.Text);
    return Value;
  }
  // Any value that is not quoted runs up to the first '/' or to column 80.
  std::size_t End = Pos;
  while (End < CardSize && Card[End] != '/') ++End;
  for (std::size_t I = Pos; I < End; ++I) Value.Text += Printable(Card[I]);
  Value.Text = Trimmed(Value.Text);
  return Value;
}

// A whole number of at most 18 digits with an optional sign.
bool WholeNumberOf(const CardValue& Value, int64_t& Number) {
  // A quoted value is never taken as a number, even when it holds digits.
  if (Value.IsString) return false;
  const std::string& T = Value.Text;
  std::size_t Pos = 0;
  bool Negative = false;
  if (Pos < T.size() && (T[Pos] == '+' || T[Pos] == '-')) Negative = T[Pos++] == '-';
  // This rejects a sign with no digits, and it rejects more than 18 digits, which keeps N below
  // 10^18 < 2^63 so that the loop cannot overflow.
  if (Pos == T.size() || T.size() - Pos > 18) return false;
  int64_t N = 0;
  for (; Pos < T.size(); ++Pos) {
    if (!IsDigit(T[Pos])) return false;
    N = N * 10 + (T[Pos] - '0');
  }
  Number = Negative ? -N : N;
  return true;
}

// A real number: an optional sign, digits with an optional point (at
// least one digit), an optional exponent E or D (Fortran's), its sign and
// digits.  The first 19 significant digits are kept as an integer and
// scaled by the power of ten, exact to 10^22: within an ulp or two of the
// decimal value, far finer than any header value is known.  Infinite for
// enormous exponents.
bool RealOf(const CardValue& Value, double& Number) {
  // A trace of "0.00123E2": the leading zero is skipped, and the two zeros after the point take
  // Scale to -2. Keeping 1, 2 and 3 takes it to -5, and E2 brings it to -3, so the result is 123 /
  // 10^3 = 0.123.
  if (Value.IsString) return false;
  const std::string& T = Value.Text;
  std::size_t Pos = 0;
  bool Negative = false;
  if (Pos < T.size() && (T[Pos] == '+' || T[Pos] == '-')) Negative = T[Pos++] == '-';
  uint64_t Digits = 0;
  int32_t Kept = 0, Scale = 0, Seen = 0;
  bool Point = false;
  for (; Pos < T.size(); ++Pos) {
    const char C = T[Pos];
    if (C == '.' && !Point) {
      Point = true;
      continue;
    }
    if (!IsDigit(C)) break;
    ++Seen;
    // Leading zeros are not kept, so the 19 kept digits are all significant; 19 digits stay below
    // 10^19, which fits in a uint64_t.
    if (Kept < 19 && (Digits != 0 || C != '0')) {
      Digits = Digits * 10 + static_cast<uint64_t>(C - '0');
      ++Kept;
      if (Point) --Scale;
    } else if (Kept >= 19 && !Point) {
      ++Scale;  // an integer digit past those kept
    } else if (Kept == 0 && Point) {
      --Scale;  // a leading zero after the point
    }
  }
  // This rejects ".", "+", "E5" and the empty text, none of which has a digit.
  if (Seen == 0) return false;
  if (Pos < T.size() && (T[Pos] == 'E' || T[Pos] == 'e' || T[Pos] == 'D' || T[Pos] == 'd')) {
    ++Pos;
    bool NegativeExponent = false;
    if (Pos < T.size() && (T[Pos] == '+' || T[Pos] == '-')) NegativeExponent = T[Pos++] == '-';
    if (Pos == T.size()) return false;
    int32_t Exponent = 0;
    for (; Pos < T.size(); ++Pos) {
      if (!IsDigit(T[Pos])) return false;
      // The exponent stops growing once it reaches 100000, so it stays below 10^6 and can never
      // overflow int32_t, however many digits follow.
      if (Exponent < 100000) Exponent = Exponent * 10 + (T[Pos] - '0');
    }
    Scale += NegativeExponent ? -Exponent : Exponent;
  }
  // Trailing text such as "1.5 m" is rejected, so a value is either a whole number or no number at
  // all.
  if (Pos != T.size()) return false;
  double X = static_cast<double>(Digits);
  if (Digits != 0) {
    const int32_t Magnitude = Scale < 0 ? -Scale : Scale;
    double Power = 1.0;
    // Every power of ten up to 10^22 is exact in a double, so the scaling adds only one rounding
    // to the value.
    if (Magnitude <= 22) {
      for (int32_t I = 0; I < Magnitude; ++I) Power *= 10.0;
    } else {
      // The power is capped at 10^400, which overflows to infinity. A huge positive scale then
      // gives infinity, and a huge negative scale gives X / infinity = 0.
      Power = std::pow(10.0, static_cast<double>(std::min(Magnitude, 400)));
    }
    X = Scale < 0 ? X / Power : X * Power;
  }
  Number = Negative ? -X : X;
  return true;
}

// When the value is not a finite number, Number is left as it was: an absent value stays absent,
// and an earlier good card keeps its value. A later good card replaces the earlier one.
void SetNumber(const CardValue& Value, FitsNumber& Number) {
  double X = 0.0;
  if (RealOf(Value, X) && std::isfinite(X)) {
    Number.Present = true;
    Number.Value = X;
  }
}

std::string Decimal(uint64_t N) { return std::to_string(N); }

FitsPicture Refused(const std::string& Problem) {
  FitsPicture Picture;
  Picture.Problem = Problem;
  return Picture;
}

// The stored value at byte Offset of the data, big-endian, as a double;
// Blank true when it is the header's BLANK.
double StoredValue(const uint8_t* Data, int32_t Bitpix, bool HasBlank, int64_t BlankValue,
                   bool& Blank) {
  // Only the integer formats are compared with BLANK; for floating point a missing value is a NaN,
  // and Physical turns that into no value.
  Blank = false;
  switch (Bitpix) {
    // BITPIX 8 is unsigned, from 0 to 255; the wider integers are two's complement, and memcpy
    // gives them their signed value.
    case 8: {
      const int64_t V = Data[0];
      Blank = HasBlank && V == BlankValue;
      return static_cast<double>(V);
    }
    case 16: {
      const uint16_t U = static_cast<uint16_t>((Data[0] << 8) | Data[1]);
      int16_t V;
      std::memcpy(&V, &U, sizeof V);
      Blank = HasBlank && V == BlankValue;
      return V;
    }
    case 32: {
      uint32_t U = 0;
      for (int I = 0; I < 4; ++I) U = (U << 8) | Data[I];
      int32_t V;
      std::memcpy(&V, &U, sizeof V);
      Blank = HasBlank && V == BlankValue;
      return V;
    }
    case 64: {
      uint64_t U = 0;
      for (int I = 0; I < 8; ++I) U = (U << 8) | Data[I];
      int64_t V;
      std::memcpy(&V, &U, sizeof V);
      Blank = HasBlank && V == BlankValue;
      return static_cast<double>(V);
    }
    case -32: {
      uint32_t U = 0;
      for (int I = 0; I < 4; ++I) U = (U << 8) | Data[I];
      float V;
      std::memcpy(&V, &U, sizeof V);
      return static_cast<double>(V);
    }
    // ReadFits admits only six BITPIX values, so reaching this branch means -64.
    default: {  // -64
      uint64_t U = 0;
      for (int I = 0; I < 8; ++I) U = (U << 8) | Data[I];
      double V;
      std::memcpy(&V, &U, sizeof V);
      return V;
    }
  }
}

// The value at Rank (0-based) of Values in order (reordered).
double ValueAtRank(std::vector<double>& Values, std::size_t Rank) {
  // nth_element puts the value of that rank in place, average linear time. It reorders the vector,
  // but a later call for another rank still returns the right value.
  std::nth_element(Values.begin(), Values.begin() + static_cast<std::ptrdiff_t>(Rank),
                   Values.end());
  return Values[Rank];
}

// Radians per unit of a CUNIT text; 0 when it is not an angle.
double RadiansPerUnit(const std::string& Unit, bool Linear) {
  // With no unit given, the linear SOLAR-X/Y axes are taken in arcseconds and the gnomonic axes in
  // degrees.
  const std::string U = Upper(Unit);
  if (U.empty()) return Linear ? Pi / 648000.0 : Pi / 180.0;
  if (U == "ARCSEC") return Pi / 648000.0;
  if (U == "ARCMIN") return Pi / 10800.0;
  if (U == "DEG") return Pi / 180.0;
  if (U == "RAD") return 1.0;
  if (U == "MAS") return Pi / 648000000.0;
  return 0.0;
}

// An angle in degrees brought into (-180, 180].
double Normalised(double Degrees) {
  // fmod keeps the sign of its argument, so A falls in (-360, 360) before the two corrections. For
  // example, -190 becomes 170, 540 becomes 180, and -180 becomes 180.
  double A = std::fmod(Degrees, 360.0);
  if (A > 180.0) A -= 360.0;
  if (A <= -180.0) A += 360.0;
  return A;
}

WcsDisc NoDisc(const std::string& Problem) {
  WcsDisc Disc;
  Disc.Problem = Problem;
  return Disc;
}

// Two digits at Text[Pos].
bool TwoDigits(const std::string& Text, std::size_t Pos) {
  // The bounds test comes first, so both characters read lie inside Text.
  return Pos + 1 < Text.size() && IsDigit(Text[Pos]) && IsDigit(Text[Pos + 1]);
}

// A time hh:mm[:ss[.s...]] from Pos to the end (or to a final Z), as the
// command reads it: the fraction cut to 9 digits.
bool TimeText(const std::string& Text, std::size_t Pos, std::string& Out) {
  // For example, "10:30:05.1234567891Z" appends "10:30:05.123456789". Out is touched only on
  // success, and a bare "10:30" is also accepted.
  std::size_t End = Text.size();
  if (End > Pos && (Text[End - 1] == 'Z' || Text[End - 1] == 'z')) --End;
  if (!(TwoDigits(Text, Pos) && Pos + 2 < End && Text[Pos + 2] == ':' && TwoDigits(Text, Pos + 3)))
    return false;
  std::string Time = Text.substr(Pos, 5);
  Pos += 5;
  if (Pos < End) {
    if (!(Text[Pos] == ':' && TwoDigits(Text, Pos + 1))) return false;
    Time += Text.substr(Pos, 3);
    Pos += 3;
    if (Pos < End) {
      // A point with no digits after it, as in "10:30:05.", is rejected.
      if (Text[Pos] != '.' || Pos + 1 == End) return false;
      std::string Fraction;
      for (std::size_t I = Pos + 1; I < End; ++I) {
        if (!IsDigit(Text[I])) return false;
        if (Fraction.size() < 9) Fraction += Text[I];
      }
      Time += "." + Fraction;
      Pos = End;
    }
  }
  if (Pos != End) return false;
  Out += Time;
  return true;
}

}  // namespace

FitsPicture ReadFits(const uint8_t* Bytes, std::size_t Size) {
  // Only the first card is tested, and it must begin exactly with "SIMPLE  =".
  if (Bytes == nullptr || Size < CardSize ||
      std::memcmp(Bytes, "SIMPLE  =", 9) != 0)
    return Refused("not a FITS file: it does not begin with SIMPLE = T");
  {
    const CardValue Simple = ValueOf(reinterpret_cast<const char*>(Bytes));
    if (Simple.IsString || Simple.Text != "T")
      return Refused("not a FITS file: it does not begin with SIMPLE = T");
  }
  FitsPicture Picture;
  FitsHeader& H = Picture.Header;
  bool HasBitpix = false, HasNaxis = false, HasBlank = false;
  int64_t Naxis = 0, Blank = 0;
  int64_t Axes[4] = {0, 0, 0, 0};
  bool HasAxis[4] = {false, false, false, false};
  double Bzero = 0.0, Bscale = 1.0;
  std::size_t DataStart = 0;
  bool Ended = false;
  // The loop reads cards until END or until the whole cards run out; it is not limited to the
  // first block.
  for (std::size_t At = 0; At + CardSize <= Size; At += CardSize) {
    const char* Card = reinterpret_cast<const char*>(Bytes + At);
    const std::string Keyword = Trimmed(std::string(Card, 8));
    if (Keyword == "END") {
      Ended = true;
      // For example, END at offset 2800 gives a DataStart of 2880, and END at offset 2880 gives
      // 5760.
      DataStart = (At / BlockSize + 1) * BlockSize;
      break;
    }
    // Cards without "= " in columns 9 and 10 carry no value, such as COMMENT, HISTORY and blank
    // cards.
    if (Card[8] != '=' || Card[9] != ' ') continue;  // commentary card
    const CardValue Value = ValueOf(Card);
    int64_t Whole = 0;
    if (Keyword == "BITPIX") {
      if (!WholeNumberOf(Value, Whole)) return Refused("the FITS header's BITPIX is not a number");
      if (Whole != 8 && Whole != 16 && Whole != 32 && Whole != 64 && Whole != -32 && Whole != -64)
        return Refused("the FITS header's BITPIX is not 8, 16, 32, 64, -32 or -64");
      H.Bitpix = static_cast<int32_t>(Whole);
      HasBitpix = true;
    } else if (Keyword == "NAXIS") {
      if (!WholeNumberOf(Value, Naxis)) return Refused("the FITS header's NAXIS is not a number");
      HasNaxis = true;
    } else if (Keyword == "NAXIS1" || Keyword == "NAXIS2" || Keyword == "NAXIS3") {
      // The sixth character is the axis digit, 1 to 3, and it indexes Axes and HasAxis directly,
      // so element 0 is unused.
      const int Axis = Keyword[5] - '0';
      if (!WholeNumberOf(Value, Whole) || Whole < 0)
        return Refused("the FITS header's " + Keyword + " is not a size");
      Axes[Axis] = Whole;
      HasAxis[Axis] = true;
    } else if (Keyword == "BZERO") {
      if (!RealOf(Value, Bzero)) return Refused("the FITS header's BZERO is not a number");
    } else if (Keyword == "BSCALE") {
      if (!RealOf(Value, Bscale)) return Refused("the FITS header's BSCALE is not a number");
    } else if (Keyword == "BLANK") {
      // A BLANK that is not a whole number is ignored rather than refused; the last BLANK card
      // read decides.
      HasBlank = WholeNumberOf(Value, Blank);
    } else if (Keyword == "DATE-OBS" || (Keyword == "DATE_OBS" && H.DateObs.empty())) {
      H.DateObs = Value.Text;
    } else if (Keyword == "TIME-OBS") {
      H.TimeObs = Value.Text;
    } else if (Keyword == "CTYPE1") {
      H.Ctype1 = Value.Text;
    } else if (Keyword == "CTYPE2") {
      H.Ctype2 = Value.Text;
    } else if (Keyword == "CUNIT1") {
      H.Cunit1 = Value.Text;
    } else if (Keyword == "CUNIT2") {
      H.Cunit2 = Value.Text;
    } else if (Keyword == "CRPIX1") {
      SetNumber(Value, H.Crpix1);
    } else if (Keyword == "CRPIX2") {
      SetNumber(Value, H.Crpix2);
    } else if (Keyword == "CRVAL1") {
      SetNumber(Value, H.Crval1);
    } else if (Keyword == "CRVAL2") {
      SetNumber(Value, H.Crval2);
    } else if (Keyword == "CDELT1") {
      SetNumber(Value, H.Cdelt1);
    } else if (Keyword == "CDELT2") {
      SetNumber(Value, H.Cdelt2);
    } else if (Keyword == "CROTA2" || (Keyword == "CROTA" && !H.Crota2.Present)) {
      SetNumber(Value, H.Crota2);
    } else if (Keyword == "PC1_1") {
      SetNumber(Value, H.Pc11);
    } else if (Keyword == "PC1_2") {
      SetNumber(Value, H.Pc12);
    } else if (Keyword == "PC2_1") {
      SetNumber(Value, H.Pc21);
    } else if (Keyword == "PC2_2") {
      SetNumber(Value, H.Pc22);
    } else if (Keyword == "RSUN_OBS" || (Keyword == "RSUN_ARC" && !H.RsunObs.Present)) {
      SetNumber(Value, H.RsunObs);
    } else if (Keyword == "RSUN_REF") {
      SetNumber(Value, H.RsunRef);
    } else if (Keyword == "DSUN_OBS") {
      SetNumber(Value, H.DsunObs);
    }
  }
  if (!Ended) return Refused("the FITS header has no END");
  if (!HasBitpix) return Refused("the FITS header has no BITPIX");
  if (!HasNaxis) return Refused("the FITS header has no NAXIS");
  if (Naxis == 0) return Refused("the FITS file holds no image in its primary part");
  // This check comes before the dimensionality check, so a cube gets the message about planes.
  if (Naxis == 3 && !(HasAxis[3] && Axes[3] == 1))
    return Refused("the FITS image has more than one plane (NAXIS3 is not 1)");
  if (Naxis != 2 && Naxis != 3) return Refused("the FITS image is not two-dimensional");
  if (!HasAxis[1] || !HasAxis[2]) return Refused("the FITS header has no NAXIS1 or NAXIS2");
  if (Axes[1] == 0 || Axes[2] == 0) return Refused("the FITS image is empty");
  if (Axes[1] > LargestPictureSide || Axes[2] > LargestPictureSide)
    return Refused("the FITS image is larger than 20000 pixels on a side");
  const uint64_t Count = static_cast<uint64_t>(Axes[1]) * static_cast<uint64_t>(Axes[2]);
  if (Count > static_cast<uint64_t>(LargestPicturePixels))
    return Refused("the FITS image has more than 400 megapixels");
  // The form !(Bscale != 0.0) also refuses a NaN BSCALE.
  if (!(Bscale != 0.0) || !std::isfinite(Bscale) || !std::isfinite(Bzero))
    return Refused("the FITS header's BSCALE or BZERO is not usable");
  const uint64_t PixelBytes = static_cast<uint64_t>(H.Bitpix < 0 ? -H.Bitpix : H.Bitpix) / 8;
  const uint64_t DataBytes = Count * PixelBytes;
  // Size - DataStart is formed only once DataStart <= Size, so it cannot wrap. Padding after the
  // data is not required.
  if (DataStart > Size || DataBytes > Size - DataStart)
    return Refused("the FITS data is truncated: the header announces " + Decimal(DataBytes) +
                   " bytes, the file holds " + Decimal(DataStart > Size ? 0 : Size - DataStart));

  const int32_t W = static_cast<int32_t>(Axes[1]), Hgt = static_cast<int32_t>(Axes[2]);
  const uint8_t* Data = Bytes + DataStart;
  // Index counts pixels in FITS order, with row 1 first. A value is valid when it is not BLANK and
  // stays finite after scaling.
  auto Physical = [&](uint64_t Index, bool& Valid) {
    bool IsBlank = false;
    const double Stored = StoredValue(Data + Index * PixelBytes, H.Bitpix, HasBlank, Blank, IsBlank);
    const double V = Bzero + Bscale * Stored;
    Valid = !IsBlank && std::isfinite(V);
    return V;
  };
  std::vector<double> Sample;
  // Stride is the ceiling of Count / 2^20. For example, 3000000 pixels give a stride of 3 and a
  // sample of 1000000 values.
  const uint64_t Stride = (Count + MostSampled - 1) / MostSampled;
  // (Count + Stride - 1) / Stride is exactly the number of indices the loop visits, so the vector
  // never grows past its reserve.
  Sample.reserve(static_cast<std::size_t>((Count + Stride - 1) / Stride));
  for (uint64_t I = 0; I < Count; I += Stride) {
    bool Valid = false;
    const double V = Physical(I, Valid);
    if (Valid) Sample.push_back(V);
  }
  double Low = 0.0, High = 0.0;
  if (!Sample.empty()) {
    // The ranks are the floors of 0.005 * Last and 0.995 * Last. With 1000000 samples, Last is
    // 999999 and the ranks are 4999 and 994999.
    const std::size_t Last = Sample.size() - 1;
    Low = ValueAtRank(Sample, static_cast<std::size_t>(LowPercentile * static_cast<double>(Last)));
    High = ValueAtRank(Sample, static_cast<std::size_t>(HighPercentile * static_cast<double>(Last)));
    // When most values are equal, the percentiles meet, and the extremes take their place. If
    // those meet too, the picture stays all 0.
    if (!(High > Low)) {
      Low = *std::min_element(Sample.begin(), Sample.end());
      High = *std::max_element(Sample.begin(), Sample.end());
    }
  }
  // Every level starts at 0, so a pixel with no value stays black.
  Picture.Pixels.assign(static_cast<std::size_t>(Count), 0);
  if (High > Low) {
    // In halves, so that the span of two extreme doubles does not overflow.
    const double Span = 0.5 * High - 0.5 * Low;
    for (int32_t Row = 0; Row < Hgt; ++Row) {
      // Output row 0 is read from the last FITS row, which turns the picture so that its top row
      // comes first.
      const uint64_t FitsRow = static_cast<uint64_t>(Hgt - 1 - Row);
      uint8_t* Out = Picture.Pixels.data() + static_cast<std::size_t>(Row) * static_cast<std::size_t>(W);
      for (int32_t X = 0; X < W; ++X) {
        bool Valid = false;
        const double V = Physical(FitsRow * static_cast<uint64_t>(W) + static_cast<uint64_t>(X), Valid);
        if (!Valid) continue;
        // A value halfway between Low and High gives 127.5, which rounds to 128; values beyond the
        // percentiles clamp to 0 or 255.
        const double Level = std::min(255.0, std::max(0.0, 255.0 * ((0.5 * V - 0.5 * Low) / Span)));
        Out[X] = static_cast<uint8_t>(Level + 0.5);
      }
    }
  }
  Picture.Read = true;
  Picture.Width = W;
  Picture.Height = Hgt;
  return Picture;
}

WcsDisc DiscFromWcs(const FitsPicture& Picture) {
  const FitsHeader& H = Picture.Header;
  if (!Picture.Read) return NoDisc("the picture was not read");
  const std::string C1 = Upper(H.Ctype1), C2 = Upper(H.Ctype2);
  bool Linear = false;
  // CTYPE is compared after conversion to upper case, so "hpln-tan" is accepted too.
  if (C1 == "HPLN-TAN" && C2 == "HPLT-TAN") {
    Linear = false;
  } else if ((C1 == "SOLAR-X" || C1 == "SOLAR_X") && (C2 == "SOLAR-Y" || C2 == "SOLAR_Y")) {
    Linear = true;
  } else {
    return NoDisc("the FITS header has no solar coordinates (CTYPE HPLN-TAN, HPLT-TAN)");
  }
  const double U1 = RadiansPerUnit(H.Cunit1, Linear), U2 = RadiansPerUnit(H.Cunit2, Linear);
  if (U1 == 0.0 || U2 == 0.0) return NoDisc("the FITS header's CUNIT is not an angle");
  if (!H.Crpix1.Present || !H.Crpix2.Present)
    return NoDisc("the FITS header has no reference pixel (CRPIX)");
  if (!H.Cdelt1.Present || !H.Cdelt2.Present || H.Cdelt1.Value == 0.0 || H.Cdelt2.Value == 0.0)
    return NoDisc("the FITS header has no pixel size (CDELT)");
  double Pc[2][2] = {{1.0, 0.0}, {0.0, 1.0}};
  // When any PC element is present, the missing ones take their identity values and CROTA2 is
  // ignored.
  if (H.Pc11.Present || H.Pc12.Present || H.Pc21.Present || H.Pc22.Present) {
    if (H.Pc11.Present) Pc[0][0] = H.Pc11.Value;
    if (H.Pc12.Present) Pc[0][1] = H.Pc12.Value;
    if (H.Pc21.Present) Pc[1][0] = H.Pc21.Value;
    if (H.Pc22.Present) Pc[1][1] = H.Pc22.Value;
  } else if (H.Crota2.Present) {
    const double Rho = H.Crota2.Value / DegreesPerRadian;
    // The CDELT ratio makes M, after CDELT is applied, a pure rotation of scaled axes. With Rho =
    // 0 the matrix stays the identity.
    const double Ratio = H.Cdelt2.Value / H.Cdelt1.Value;
    Pc[0][0] = std::cos(Rho);
    Pc[0][1] = -std::sin(Rho) * Ratio;
    Pc[1][0] = std::sin(Rho) / Ratio;
    Pc[1][1] = std::cos(Rho);
  }
  // Radians of intermediate coordinates per pixel: M (p - CRPIX).
  const double M[2][2] = {{U1 * H.Cdelt1.Value * Pc[0][0], U1 * H.Cdelt1.Value * Pc[0][1]},
                          {U2 * H.Cdelt2.Value * Pc[1][0], U2 * H.Cdelt2.Value * Pc[1][1]}};
  const double Det = M[0][0] * M[1][1] - M[0][1] * M[1][0];
  // Size1 and Size2 are the lengths, in radians, of one pixel step along p1 and along p2.
  const double Size1 = std::hypot(M[0][0], M[1][0]), Size2 = std::hypot(M[0][1], M[1][1]);
  if (!(std::fabs(Det) > 0.0) || !std::isfinite(Det))
    return NoDisc("the FITS header's coordinates are degenerate");
  const double Dot = M[0][0] * M[0][1] + M[1][0] * M[1][1];
  // The pixels count as square when the two step lengths agree to 0.1% and the steps are
  // perpendicular to within the same fraction.
  if (std::fabs(Size1 - Size2) > SquareTolerance * std::max(Size1, Size2) ||
      std::fabs(Dot) > SquareTolerance * Size1 * Size2)
    return NoDisc("the FITS picture's pixels are not square");
  // For square pixels, the root of |Det| is the side of a pixel in radians.
  const double PixelSize = std::sqrt(std::fabs(Det));

  double Rsun = 0.0;  // radians
  if (H.RsunObs.Present && H.RsunObs.Value > 0.0) {
    // Arcseconds are converted to radians; for example, 960 arcseconds is about 0.004654 radians.
    Rsun = H.RsunObs.Value * (Pi / 648000.0);
  } else if (H.RsunRef.Present && H.DsunObs.Present && H.RsunRef.Value > 0.0 &&
             H.DsunObs.Value > H.RsunRef.Value) {
    // The Sun's angular radius is asin(R / D), as seen from a distance D greater than its radius
    // R.
    Rsun = std::asin(H.RsunRef.Value / H.DsunObs.Value);
  } else {
    return NoDisc("the FITS header does not give the Sun's radius (RSUN_OBS)");
  }
  // tan is taken of this value below, so it must stay under 90 degrees; this also rejects a NaN.
  if (!(Rsun < 0.5 * Pi)) return NoDisc("the FITS header's solar radius is not usable");

  // The intermediate coordinates of helioprojective (0, 0).
  const double Alpha0 = (H.Crval1.Present ? H.Crval1.Value : 0.0) * U1;
  const double Delta0 = (H.Crval2.Present ? H.Crval2.Value : 0.0) * U2;
  double Xi = 0.0, Eta = 0.0, Radius = 0.0;
  if (Linear) {
    Xi = -Alpha0;
    Eta = -Delta0;
    Radius = Rsun;
  } else {
    // In the gnomonic projection with its tangent point at (Alpha0, Delta0), the point (0, 0) has
    // cos c = cos Delta0 cos Alpha0. The point can be projected only when cos c > 0, on the near
    // hemisphere.
    const double CosC = std::cos(Delta0) * std::cos(Alpha0);
    if (!(CosC > 0.0)) return NoDisc("the FITS header's reference value looks away from the Sun");
    Xi = -std::sin(Alpha0) / CosC;
    Eta = -std::tan(Delta0);
    Radius = std::tan(Rsun);
  }
  // p - CRPIX = M^-1 (Xi, Eta).
  const double Dp1 = (M[1][1] * Xi - M[0][1] * Eta) / Det;
  const double Dp2 = (M[0][0] * Eta - M[1][0] * Xi) / Det;
  WcsDisc Disc;
  // The offset turns the 1-based FITS position into image x. For example, CRPIX1 = 512.5 with Dp1
  // = 0 gives 512.
  Disc.CentreX = H.Crpix1.Value + Dp1 - 0.5;
  // Y is flipped for the rows that run top first. With Height 1024 and CRPIX2 + Dp2 = 512.5, the
  // result is 1024 + 0.5 - 512.5 = 512.
  Disc.CentreY = static_cast<double>(Picture.Height) + 0.5 - (H.Crpix2.Value + Dp2);
  Disc.Radius = Radius / PixelSize;
  // The pixel step along +y of the intermediate plane: right = +p1, up = +p2.
  const double Right = -M[0][1] / Det, Up = M[0][0] / Det;
  // A direction with parts (right, up) lies atan2(-right, up) counterclockwise from up. For
  // example, straight left, (-1, 0), gives 90 degrees.
  Disc.SolarNorth = Normalised(std::atan2(-Right, Up) * DegreesPerRadian);
  // A negative determinant means the axes have the opposite handedness, that is, the picture is
  // mirrored.
  Disc.Mirror = Det < 0.0;
  if (!std::isfinite(Disc.CentreX) || !std::isfinite(Disc.CentreY) || !std::isfinite(Disc.Radius))
    return NoDisc("the FITS header's coordinates are not usable");
  Disc.Found = true;
  return Disc;
}

double CelestialNorthOf(double SolarNorth, double P, bool Mirror) {
  // For example, SolarNorth 10 and P 20 give -10 unmirrored and 30 mirrored.
  return Normalised(Mirror ? SolarNorth + P : SolarNorth - P);
}

bool FitsInstantText(const FitsHeader& Header, std::string& Instant) {
  const std::string& D = Header.DateObs;
  std::string Date;
  std::size_t Rest = 0;
  // The first ten characters must have the shape YYYY-MM-DD, and a time may follow them.
  if (D.size() >= 10 && IsDigit(D[0]) && IsDigit(D[1]) && IsDigit(D[2]) && IsDigit(D[3]) &&
      D[4] == '-' && TwoDigits(D, 5) && D[7] == '-' && TwoDigits(D, 8)) {
    Date = D.substr(0, 10);
    Rest = 10;
  } else if (D.size() == 8 && TwoDigits(D, 0) && D[2] == '/' && TwoDigits(D, 3) && D[5] == '/' &&
             TwoDigits(D, 6)) {
    // Two-digit years are taken as 19YY; for example, "17/12/98" becomes "1998-12-17".
    Date = "19" + D.substr(6, 2) + "-" + D.substr(3, 2) + "-" + D.substr(0, 2);
    Rest = 8;
  } else {
    return false;
  }
  std::string Text = Date;
  if (Rest < D.size()) {
    // After the date, only a 'T' followed by a time is accepted.
    if (D[Rest] != 'T' || Rest + 1 == D.size()) return false;
    Text += 'T';
    if (!TimeText(D, Rest + 1, Text)) return false;
    // TimeText has already dropped any final Z from its input, so the text gets exactly one Z.
    Text += 'Z';
  } else if (!Header.TimeObs.empty()) {
    Text += 'T';
    if (!TimeText(Header.TimeObs, 0, Text)) return false;
    Text += 'Z';
  }
  // Instant is written only on success and is left unchanged when the function returns false.
  Instant = Text;
  return true;
}

}  // namespace sunpole
