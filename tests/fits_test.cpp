// The FITS reader on FITS files built here (every BITPIX, BZERO and
// BSCALE, headers that lie about the data), the disc of a helioprojective
// coordinate system against hand-worked geometry, and the instant of a
// header.

#include "picture/fits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "measurement/locate.h"

using namespace sunpole;

namespace {

// A header of the given cards (each padded to 80 bytes), END, padded with
// blanks to whole blocks of 2880 bytes; then the data as given.
std::vector<uint8_t> FitsFile(const std::vector<std::string>& Cards, const std::vector<uint8_t>& Data,
                              bool WithEnd = true) {
  std::string Header;
  for (const std::string& Card : Cards) Header += (Card + std::string(80, ' ')).substr(0, 80);
  if (WithEnd) Header += (std::string("END") + std::string(80, ' ')).substr(0, 80);
  Header.resize((Header.size() + 2879) / 2880 * 2880, ' ');
  std::vector<uint8_t> File(Header.begin(), Header.end());
  File.insert(File.end(), Data.begin(), Data.end());
  return File;
}

// A card KEYWORD = VALUE, the keyword in columns 1 to 8.
std::string Card(const std::string& Keyword, const std::string& Value) {
  return (Keyword + "        ").substr(0, 8) + "= " + Value;
}

// Big-endian bytes of the stored values as BITPIX has them.
std::vector<uint8_t> BigEndian(int32_t Bitpix, const std::vector<double>& Values) {
  std::vector<uint8_t> Bytes;
  for (const double V : Values) {
    uint64_t Bits = 0;
    int32_t Count = 0;
    switch (Bitpix) {
      case 8: Bits = static_cast<uint64_t>(V); Count = 1; break;
      case 16: Bits = static_cast<uint16_t>(static_cast<int16_t>(V)); Count = 2; break;
      case 32: Bits = static_cast<uint32_t>(static_cast<int32_t>(V)); Count = 4; break;
      case 64: Bits = static_cast<uint64_t>(static_cast<int64_t>(V)); Count = 8; break;
      case -32: {
        const float F = static_cast<float>(V);
        uint32_t U;
        std::memcpy(&U, &F, 4);
        Bits = U;
        Count = 4;
        break;
      }
      default: std::memcpy(&Bits, &V, 8); Count = 8; break;
    }
    for (int32_t I = Count - 1; I >= 0; --I) Bytes.push_back(static_cast<uint8_t>(Bits >> (8 * I)));
  }
  return Bytes;
}

// A 3 x 2 picture: the stored values, FITS row 1 (the bottom) first, are
// chosen so that the physical values are A + B k for k = 0, 50, 100 and
// 100, 0, 25 (B > 0).  With six values the 0.5th percentile is the least
// and the 99.5th the fifth, here 100 again, so k maps to 255 k / 100,
// rounded half up: 0, 128, 255 and 255, 0, 64; top row first on return.
const std::vector<uint8_t> RampGrey = {255, 0, 64, 0, 128, 255};

struct PixelCase {
  const char* Label;
  int32_t Bitpix;
  std::vector<std::string> Extra;  // BZERO, BSCALE, BLANK cards
  std::vector<double> Stored;      // FITS order
  std::vector<uint8_t> Grey;       // top row first
};

const double NotANumber = std::nan("");

const PixelCase PixelCases[] = {
    {"Bytes", 8, {}, {0, 50, 100, 100, 0, 25}, RampGrey},
    {"SignedShorts", 16, {}, {-1000, -950, -900, -900, -1000, -975}, RampGrey},
    // The unsigned convention: 32768 + stored, bytes of both halves used.
    {"UnsignedShorts", 16, {Card("BZERO", "32768")}, {27232, 27282, 27332, 27332, 27232, 27257}, RampGrey},
    {"LongsScaled", 32, {Card("BZERO", "-1.0D1"), Card("BSCALE", "0.5")}, {0, 100, 200, 200, 0, 50}, RampGrey},
    {"LongLongs", 64, {}, {1e12, 1e12 + 50, 1e12 + 100, 1e12 + 100, 1e12, 1e12 + 25}, RampGrey},
    {"Floats", -32, {}, {0.25, 0.5, 0.75, 0.75, 0.25, 0.375}, RampGrey},
    // A negative BSCALE: the stored values fall as the physical ones rise.
    {"DoublesNegativeScale", -64, {Card("BSCALE", "-1")}, {0, -50, -100, -100, 0, -25}, RampGrey},
    // No value: grey 0.  Five values left, 0 0 50 100 100: the 99.5th
    // percentile (rank 3) is still 100.
    {"FloatNaN", -32, {}, {0, 50, 100, 100, 0, NotANumber}, {255, 0, 0, 0, 128, 255}},
    {"ShortBlank", 16, {Card("BLANK", "-1")}, {0, 50, 100, 100, 0, -1}, {255, 0, 0, 0, 128, 255}},
    {"Flat", 16, {}, {7, 7, 7, 7, 7, 7}, {0, 0, 0, 0, 0, 0}},
};

class FitsPixelTest : public testing::TestWithParam<PixelCase> {};

TEST_P(FitsPixelTest, ScalesForDisplayTopRowFirst) {
  const PixelCase& C = GetParam();
  std::vector<std::string> Cards = {Card("SIMPLE", "T"), Card("BITPIX", std::to_string(C.Bitpix)),
                                    Card("NAXIS", "2"), Card("NAXIS1", "3"), Card("NAXIS2", "2")};
  Cards.insert(Cards.end(), C.Extra.begin(), C.Extra.end());
  const std::vector<uint8_t> File = FitsFile(Cards, BigEndian(C.Bitpix, C.Stored));
  const FitsPicture P = ReadFits(File.data(), File.size());
  ASSERT_TRUE(P.Read) << P.Problem;
  EXPECT_EQ(P.Width, 3);
  EXPECT_EQ(P.Height, 2);
  EXPECT_EQ(P.Header.Bitpix, C.Bitpix);
  EXPECT_EQ(P.Pixels, C.Grey);
}

INSTANTIATE_TEST_SUITE_P(Bitpix, FitsPixelTest, testing::ValuesIn(PixelCases),
                         [](const auto& I) { return std::string(I.param.Label); });

const std::vector<std::string> Plain16 = {Card("SIMPLE", "T"), Card("BITPIX", "16"), Card("NAXIS", "2")};

std::vector<std::string> With(std::vector<std::string> Cards, const std::vector<std::string>& More) {
  Cards.insert(Cards.end(), More.begin(), More.end());
  return Cards;
}

struct RefusalCase {
  const char* Label;
  std::vector<uint8_t> File;
  const char* Problem;
};

const RefusalCase RefusalCases[] = {
    {"NotFits", {'G', 'I', 'F', '8', '9', 'a'}, "not a FITS file: it does not begin with SIMPLE = T"},
    {"SimpleFalse", FitsFile({Card("SIMPLE", "F")}, {}), "not a FITS file: it does not begin with SIMPLE = T"},
    {"NoEnd", FitsFile(With(Plain16, {Card("NAXIS1", "2"), Card("NAXIS2", "2")}), {}, false),
     "the FITS header has no END"},
    {"TruncatedData", FitsFile(With(Plain16, {Card("NAXIS1", "100"), Card("NAXIS2", "100")}),
                               std::vector<uint8_t>(1000, 0)),
     "the FITS data is truncated: the header announces 20000 bytes, the file holds 1000"},
    // 20000 x 20000 doubles would be 3.2 GB: refused before any allocation.
    {"MoreThan20000Rows",
     FitsFile({Card("SIMPLE", "T"), Card("BITPIX", "-64"), Card("NAXIS", "2"), Card("NAXIS1", "20000"),
               Card("NAXIS2", "20001")}, {}),
     "the FITS image is larger than 20000 pixels on a side"},
    // The largest size taken, 400 megapixels, announced with no data:
    // refused from the sizes alone, 3.2 GB never allocated.
    {"LargestWithoutData",
     FitsFile({Card("SIMPLE", "T"), Card("BITPIX", "-64"), Card("NAXIS", "2"), Card("NAXIS1", "20000"),
               Card("NAXIS2", "20000")}, {}),
     "the FITS data is truncated: the header announces 3200000000 bytes, the file holds 0"},
    // A size whose product with the other would overflow 64 bits.
    {"OverflowingSize", FitsFile(With(Plain16, {Card("NAXIS1", "999999999999999999"), Card("NAXIS2", "999999999999999999")}), {}),
     "the FITS image is larger than 20000 pixels on a side"},
    {"NegativeSize", FitsFile(With(Plain16, {Card("NAXIS1", "-5"), Card("NAXIS2", "2")}), {}),
     "the FITS header's NAXIS1 is not a size"},
    {"OddBitpix", FitsFile({Card("SIMPLE", "T"), Card("BITPIX", "12")}, {}),
     "the FITS header's BITPIX is not 8, 16, 32, 64, -32 or -64"},
    {"ThreePlanes", FitsFile({Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", "3"), Card("NAXIS1", "2"),
                              Card("NAXIS2", "2"), Card("NAXIS3", "3")}, std::vector<uint8_t>(12, 0)),
     "the FITS image has more than one plane (NAXIS3 is not 1)"},
    {"NoImage", FitsFile({Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", "0")}, {}),
     "the FITS file holds no image in its primary part"},
};

class FitsRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(FitsRefusalTest, SaysWhyInOneLine) {
  const RefusalCase& C = GetParam();
  const FitsPicture P = ReadFits(C.File.data(), C.File.size());
  EXPECT_FALSE(P.Read);
  EXPECT_EQ(P.Problem, C.Problem);
  EXPECT_TRUE(P.Pixels.empty());
}

INSTANTIATE_TEST_SUITE_P(BadInput, FitsRefusalTest, testing::ValuesIn(RefusalCases),
                         [](const auto& I) { return std::string(I.param.Label); });

TEST(FitsHeaderTest, ReadsThePlacingValuesAndASingleEmptyPlane) {
  const std::vector<uint8_t> File = FitsFile(
      {Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", "3"), Card("NAXIS1", "2"), Card("NAXIS2", "2"),
       Card("NAXIS3", "1"), Card("DATE_OBS", "'2014-01-01T00:00:07.84' / start"),
       Card("CTYPE1", "'HPLN-TAN'"), Card("CTYPE2", "'HPLT-TAN'"), Card("CUNIT1", "'arcsec  '"),
       Card("CRPIX1", "1.5"), Card("CRVAL2", "-2.5E+01 / arcsec"), Card("CROTA", "12.5"),
       Card("RSUN_ARC", "975.3"), Card("DSUN_OBS", "1.47D11"), "COMMENT = 'not a value card'",
       Card("PC1_2", "0.25"), Card("CUNIT2", std::string("'arc\x01sec\xF8'"))},
      {1, 2, 3, 4});
  const FitsPicture P = ReadFits(File.data(), File.size());
  ASSERT_TRUE(P.Read) << P.Problem;
  const FitsHeader& H = P.Header;
  EXPECT_EQ(H.DateObs, "2014-01-01T00:00:07.84");
  EXPECT_EQ(H.Ctype1, "HPLN-TAN");
  EXPECT_EQ(H.Cunit1, "arcsec");
  // Bytes a header may not hold, shown as '?' so the text stays one line.
  EXPECT_EQ(H.Cunit2, "arc?sec?");
  EXPECT_TRUE(H.Crpix1.Present && H.Crpix1.Value == 1.5);
  EXPECT_FALSE(H.Crpix2.Present);
  EXPECT_TRUE(H.Crval2.Present && H.Crval2.Value == -25.0);
  EXPECT_TRUE(H.Crota2.Present && H.Crota2.Value == 12.5);
  EXPECT_TRUE(H.RsunObs.Present && H.RsunObs.Value == 975.3);
  EXPECT_TRUE(H.DsunObs.Present && H.DsunObs.Value == 1.47e11);
  EXPECT_TRUE(H.Pc12.Present && H.Pc12.Value == 0.25);
  EXPECT_FALSE(H.Pc11.Present);
}

// Real values of cards, read into CRPIX1.
struct RealCase {
  const char* Label;
  const char* Text;
  bool Present;
  double Value;
};

const RealCase RealCases[] = {
    {"Plain", "1.5", true, 1.5},
    {"PointFirst", "-.5", true, -0.5},
    {"PointLast", "+3.", true, 3.0},
    {"FortranExponent", "1.0D-3", true, 0.001},
    {"LeadingZeros", "000.000125", true, 0.000125},
    {"WithComment", "2048.5 / reference pixel", true, 2048.5},
    // 23 digits: the first 19 kept, the rest counted as tens; the decimal
    // value is 1.2345678901234567890123e22, nearest double below 1 ulp.
    {"PastNineteenDigits", "12345678901234567890123", true, 1.2345678901234568e22},
    {"Enormous", "1E400", false, 0.0},
    {"Logical", "T", false, 0.0},
    {"TwoPoints", "1.2.3", false, 0.0},
    {"ExponentWithoutDigits", "1E+", false, 0.0},
    {"QuotedNumber", "'1.5'", false, 0.0},
};

class FitsRealTest : public testing::TestWithParam<RealCase> {};

TEST_P(FitsRealTest, ReadsTheCardsNumber) {
  const RealCase& C = GetParam();
  const std::vector<uint8_t> File = FitsFile(
      {Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", "2"), Card("NAXIS1", "1"), Card("NAXIS2", "1"),
       Card("CRPIX1", C.Text)},
      {0});
  const FitsPicture P = ReadFits(File.data(), File.size());
  ASSERT_TRUE(P.Read) << P.Problem;
  EXPECT_EQ(P.Header.Crpix1.Present, C.Present);
  if (C.Present) {
    EXPECT_NEAR(P.Header.Crpix1.Value, C.Value, std::fabs(C.Value) * 2.3e-16);
  }
}

INSTANTIATE_TEST_SUITE_P(Cards, FitsRealTest, testing::ValuesIn(RealCases),
                         [](const auto& I) { return std::string(I.param.Label); });

// The disc of a coordinate system, worked by hand.
struct WcsCase {
  const char* Label;
  int32_t Height;
  FitsHeader Header;
  double CentreX, CentreY, Radius, SolarNorth;
  bool Mirror;
  double Tolerance;  // pixels and degrees
};

FitsNumber N(double V) { return FitsNumber{true, V}; }

FitsHeader Tan(double Crpix1, double Crpix2, double Cdelt1, double Cdelt2) {
  FitsHeader H;
  H.Ctype1 = "HPLN-TAN";
  H.Ctype2 = "HPLT-TAN";
  H.Cunit1 = H.Cunit2 = "arcsec";
  H.Crpix1 = N(Crpix1);
  H.Crpix2 = N(Crpix2);
  H.Cdelt1 = N(Cdelt1);
  H.Cdelt2 = N(Cdelt2);
  H.Crval1 = N(0);
  H.Crval2 = N(0);
  H.RsunObs = N(960);
  return H;
}

FitsHeader Changed(FitsHeader H, void (*Change)(FitsHeader&)) {
  Change(H);
  return H;
}

// Radius 960" on pixels of 0.6": the gnomonic plane holds the limb at
// tan(rho), rho = 960" = 4.654211e-3 rad, so 1600 (1 + rho^2 / 3 + ...) =
// 1600.011553 px.
constexpr double Radius960 = 1600.011553;

const WcsCase WcsCases[] = {
    // FITS pixel 2048.5 is the middle of 4096: image x = 2048.5 - 0.5; the
    // rows turned, y = 4096 + 0.5 - 2048.5.
    {"Centred", 4096, Tan(2048.5, 2048.5, 0.6, 0.6), 2048, 2048, Radius960, 0, false, 1e-6},
    // The reference 100" west and 50" south of the Sun's centre, pixels of
    // 0.5": the centre 200 px left of and 100 px above the reference
    // pixel (1000.5, 1000.5), i.e. at x = 800, y = 2000.5 - 1100.5 = 900,
    // and the gnomonic terms move it by some 2e-5 px: tan(100") / cos(50")
    // over 0.5" is 200.0000215 px, tan(50") over 0.5" 100.0000020 px (SunPy's
    // world_to_pixel of the same header gives 799.9999785, 899.9999980).
    {"ReferenceOffTheCentre", 2000, Changed(Tan(1000.5, 1000.5, 0.5, 0.5), [](FitsHeader& H) {
       H.Crval1 = N(100);
       H.Crval2 = N(-50);
     }), 799.9999785, 899.9999980, 1920.0138636, 0, false, 1e-6},
    // CROTA2 30: the world's y axis 30 degrees clockwise of the pixels'.
    {"Crota30", 1024, Changed(Tan(512.5, 512.5, 0.6, 0.6), [](FitsHeader& H) { H.Crota2 = N(30); }), 512, 512,
     Radius960, -30, false, 1e-9},
    {"PcOfCrota30", 1024, Changed(Tan(512.5, 512.5, 0.6, 0.6), [](FitsHeader& H) {
       H.Pc11 = N(std::cos(30.0 * M_PI / 180.0));
       H.Pc12 = N(-std::sin(30.0 * M_PI / 180.0));
       H.Pc21 = N(std::sin(30.0 * M_PI / 180.0));
       H.Pc22 = N(std::cos(30.0 * M_PI / 180.0));
       H.Crota2 = N(77);  // the PC matrix wins
     }), 512, 512, Radius960, -30, false, 1e-9},
    // West to the left: mirrored, north still up.
    {"ColumnsReversed", 1024, Tan(512.5, 512.5, -0.6, 0.6), 512, 512, Radius960, 0, true, 1e-9},
    // Rows counted from the top: north down, and mirrored.
    {"RowsReversed", 1024, Tan(512.5, 512.5, 0.6, -0.6), 512, 512, Radius960, 180, true, 1e-9},
    // CROTA2 90, 1" pixels, the reference 60" west of the centre: north
    // points right, east up, so the centre is 60 px above the reference
    // pixel (100.5, 100.5): x = 100, y = 200.5 - 160.5 = 40, less the
    // gnomonic 1.7e-6 px (tan 60" / 1"; SunPy gives 39.9999983).
    {"Crota90Offset", 200, Changed(Tan(100.5, 100.5, 1, 1), [](FitsHeader& H) {
       H.Crota2 = N(90);
       H.Crval1 = N(60);
     }), 100, 39.9999983, 960.006932, -90, false, 1e-6},
    // The linear solar-x/y axes, arcsec by default, and the radius from
    // RSUN_REF / DSUN_OBS = 0.5: asin 0.5 = 30 degrees = 108000", over
    // 100" pixels 1080 px.
    {"SolarXLinear", 100, Changed(Tan(50.5, 50.5, 100, 100), [](FitsHeader& H) {
       H.Ctype1 = "solar-x";
       H.Ctype2 = "solar_y";
       H.Cunit1 = H.Cunit2 = "";
       H.RsunObs = FitsNumber{};
       H.RsunRef = N(6.957e8);
       H.DsunObs = N(2 * 6.957e8);
     }), 50, 50, 1080, 0, false, 1e-9},
};

class WcsDiscTest : public testing::TestWithParam<WcsCase> {};

TEST_P(WcsDiscTest, MatchesHandWorkedGeometry) {
  const WcsCase& C = GetParam();
  FitsPicture P;
  P.Read = true;
  P.Width = P.Height = C.Height;
  P.Header = C.Header;
  const WcsDisc D = DiscFromWcs(P);
  ASSERT_TRUE(D.Found) << D.Problem;
  EXPECT_NEAR(D.CentreX, C.CentreX, C.Tolerance);
  EXPECT_NEAR(D.CentreY, C.CentreY, C.Tolerance);
  EXPECT_NEAR(D.Radius, C.Radius, std::max(C.Tolerance, 1e-6));
  EXPECT_NEAR(D.SolarNorth, C.SolarNorth, 1e-9);
  EXPECT_EQ(D.Mirror, C.Mirror);
}

INSTANTIATE_TEST_SUITE_P(Geometry, WcsDiscTest, testing::ValuesIn(WcsCases),
                         [](const auto& I) { return std::string(I.param.Label); });

struct WcsRefusalCase {
  const char* Label;
  FitsHeader Header;
  const char* Problem;
};

const WcsRefusalCase WcsRefusalCases[] = {
    {"NoSolarAxes", Changed(Tan(1, 1, 1, 1), [](FitsHeader& H) { H.Ctype1 = "RA---TAN"; }),
     "the FITS header has no solar coordinates (CTYPE HPLN-TAN, HPLT-TAN)"},
    {"NotSquare", Tan(1, 1, 0.6, 0.7), "the FITS picture's pixels are not square"},
    {"NoRadius", Changed(Tan(1, 1, 1, 1), [](FitsHeader& H) { H.RsunObs = FitsNumber{}; }),
     "the FITS header does not give the Sun's radius (RSUN_OBS)"},
    {"UnitNotAnAngle", Changed(Tan(1, 1, 1, 1), [](FitsHeader& H) { H.Cunit2 = "m"; }),
     "the FITS header's CUNIT is not an angle"},
    {"NoPixelSize", Changed(Tan(1, 1, 1, 0), [](FitsHeader&) {}), "the FITS header has no pixel size (CDELT)"},
};

class WcsRefusalTest : public testing::TestWithParam<WcsRefusalCase> {};

TEST_P(WcsRefusalTest, SaysWhy) {
  FitsPicture P;
  P.Read = true;
  P.Width = P.Height = 10;
  P.Header = GetParam().Header;
  const WcsDisc D = DiscFromWcs(P);
  EXPECT_FALSE(D.Found);
  EXPECT_EQ(D.Problem, GetParam().Problem);
}

INSTANTIATE_TEST_SUITE_P(Geometry, WcsRefusalTest, testing::ValuesIn(WcsRefusalCases),
                         [](const auto& I) { return std::string(I.param.Label); });

// The Sun's north pole seen in a picture lies at position angle P, read
// through the command's image form: a point one radius from the centre in
// the direction SolarNorth (counterclockwise from up), with --north set to
// CelestialNorthOf, is at position angle P from celestial north through
// east.
struct NorthCase {
  const char* Label;
  double SolarNorth, P;
  bool Mirror;
};

const NorthCase NorthCases[] = {
    {"Upright", 0, 20, false},       {"UprightMirrored", 0, 20, true},
    {"Turned", -30, -24.5, false},   {"TurnedMirrored", 135, 12, true},
    {"AcrossTheHalfTurn", 175, 15, false},
};

class CelestialNorthTest : public testing::TestWithParam<NorthCase> {};

TEST_P(CelestialNorthTest, PutsTheSolarPoleAtPositionAngleP) {
  const NorthCase& C = GetParam();
  const double North = CelestialNorthOf(C.SolarNorth, C.P, C.Mirror);
  EXPECT_GT(North, -180.0);
  EXPECT_LE(North, 180.0);
  MeasurementFrame Frame;
  Frame.Form = MeasurementForm::Image;
  Frame.Radius = 100.0L;
  Frame.Mirror = C.Mirror;
  Frame.CentreX = 500.0L;
  Frame.CentreY = 500.0L;
  Frame.North = North;
  const double A = C.SolarNorth * M_PI / 180.0;
  // Counterclockwise from up as shown, rows growing downward.
  const long double X = 500.0L - 100.0L * std::sin(A), Y = 500.0L - 100.0L * std::cos(A);
  DiscOffset Offset;
  std::string Problem;
  ASSERT_TRUE(DiscOffsetOf(Frame, X, Y, Offset, Problem)) << Problem;
  const double PositionAngle =
      std::atan2(static_cast<double>(-Offset.West), static_cast<double>(Offset.North)) * 180.0 / M_PI;
  EXPECT_NEAR(std::remainder(PositionAngle - C.P, 360.0), 0.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Orientation, CelestialNorthTest, testing::ValuesIn(NorthCases),
                         [](const auto& I) { return std::string(I.param.Label); });

struct InstantCase {
  const char* Label;
  const char* DateObs;
  const char* TimeObs;
  bool Taken;
  const char* Instant;
};

const InstantCase InstantCases[] = {
    {"DateAndTime", "2011-06-07T06:33:02.88", "", true, "2011-06-07T06:33:02.88Z"},
    {"WithZ", "2011-06-07T06:33:02Z", "", true, "2011-06-07T06:33:02Z"},
    {"MinutesOnly", "2011-06-07T06:33", "", true, "2011-06-07T06:33Z"},
    {"LongFractionCut", "2011-06-07T06:33:02.1234567891", "", true, "2011-06-07T06:33:02.123456789Z"},
    {"TimeObsBeside", "2011-06-07", "12:00:01.5", true, "2011-06-07T12:00:01.5Z"},
    {"OldDayMonthYear", "17/12/96", "08:30:00", true, "1996-12-17T08:30:00Z"},
    {"DateAlone", "2011-06-07", "", true, "2011-06-07"},
    {"NotADate", "June 7", "", false, ""},
    {"BrokenTime", "2011-06-07T6:33", "", false, ""},
};

class FitsInstantTest : public testing::TestWithParam<InstantCase> {};

TEST_P(FitsInstantTest, GivesTheCommandsText) {
  const InstantCase& C = GetParam();
  FitsHeader H;
  H.DateObs = C.DateObs;
  H.TimeObs = C.TimeObs;
  std::string Instant = "unchanged";
  EXPECT_EQ(FitsInstantText(H, Instant), C.Taken);
  EXPECT_EQ(Instant, C.Taken ? C.Instant : "unchanged");
}

INSTANTIATE_TEST_SUITE_P(DateObs, FitsInstantTest, testing::ValuesIn(InstantCases),
                         [](const auto& I) { return std::string(I.param.Label); });

}  // namespace
