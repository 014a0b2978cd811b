// The rows of sunpole-ephemeris.

#include "measurement/table.h"

#include <cmath>

#include "common/number_text.h"
#include "sunpole/angles.h"
#include "sunpole/solar_axis.h"

using namespace sunpole;

namespace {

// Rotations of this magnitude and beyond (2^40, far outside the accepted
// years) are written rounded: the exact cut below needs |Rotation| < 2^40.
constexpr long double LargestCutRotation = 1099511627776.0L;

}  // namespace

void AppendNumber(std::string& Out, long double X, int32_t Decimals) {
  const std::size_t Start = Out.size();
  WriteFixed(Out, X, 0, Decimals);
  if (Decimals == 0) Out.pop_back();
  // A value that rounds to zero has no sign.
  if (Out.size() > Start && Out[Start] == '-' &&
      Out.find_first_not_of("0.", Start + 1) == std::string::npos)
    Out.erase(Start, 1);
}

void AppendRotation(std::string& Out, long double Rotation, int32_t Decimals) {
  if (Decimals < 0 || Decimals > MaxRotationDecimals || !(std::fabs(Rotation) < LargestCutRotation)) {
    AppendNumber(Out, Rotation, Decimals);
    return;
  }
  // |Rotation| = Mantissa * 2^-Shift exactly, Mantissa < 2^64; times
  // 10^Decimals < 2^47 the product stays below 2^111.
  int Exponent = 0;
  const long double Fraction = std::frexp(std::fabs(Rotation), &Exponent);
  const uint64_t Mantissa = static_cast<uint64_t>(std::ldexp(Fraction, 64));
  const int32_t Shift = 64 - Exponent;  // more than 24 here
  const uint64_t Scale = PowerOfTenInteger(Decimals);
  const unsigned __int128 Scaled = static_cast<unsigned __int128>(Mantissa) * Scale;
  unsigned __int128 Cut = 0;
  bool Remainder = Scaled != 0;
  if (Shift < 128) {
    Cut = Scaled >> Shift;
    Remainder = (Scaled & ((static_cast<unsigned __int128>(1) << Shift) - 1)) != 0;
  }
  const bool Negative = Rotation < 0.0L;
  // Toward minus infinity: a negative value with a remainder cuts away from
  // zero.
  if (Negative && Remainder) Cut += 1;
  const uint64_t Units = static_cast<uint64_t>(Cut);
  if (Negative && Units != 0) Out.push_back('-');
  AppendUnsigned(Out, Units / Scale, 1);
  if (Decimals > 0) {
    Out.push_back('.');
    AppendUnsigned(Out, Units % Scale, Decimals);
  }
}

void AppendLongitude(std::string& Out, long double L0, int32_t Decimals) {
  if (L0 < 0.0L) L0 = L0 + 360.0L;
  const std::size_t Start = Out.size();
  AppendNumber(Out, L0, Decimals);
  if (Out.compare(Start, 3, "360") == 0) {
    Out.resize(Start);
    AppendNumber(Out, 0.0L, Decimals);
  }
}

RowValues ComputeRow(JulianDate JD) {
  const AxisOrientation Axis = SolarOrientationAt(JD);
  RowValues Values;
  Values.P = TableDegrees(Axis.P);
  Values.B0 = TableDegrees(Axis.B0);
  Values.L0 = TableDegrees(Axis.L0);
  Values.Rotation = CarringtonRotationOf(JD, Axis);
  return Values;
}

void AppendHeader(std::string& Out, const TableOptions& Options) {
  if (Options.Format == TableFormat::Tsv) Out += "instant\tjd\tP\tB0\tL0\trotation\n";
  if (Options.Format == TableFormat::Csv) Out += "instant,jd,P,B0,L0,rotation\n";
}

void AppendRow(std::string& Out, std::string_view InstantText, JulianDate JD,
               const RowValues& Values, const TableOptions& Options) {
  const int32_t D = Options.Decimals;
  if (Options.Format == TableFormat::Json) {
    Out += "{\"instant\":\"";
    Out += InstantText;
    Out += "\",\"jd\":";
    AppendNumber(Out, JD, JulianDateDecimals);
    Out += ",\"P\":";
    AppendNumber(Out, Values.P, D);
    Out += ",\"B0\":";
    AppendNumber(Out, Values.B0, D);
    Out += ",\"L0\":";
    AppendLongitude(Out, Values.L0, D);
    Out += ",\"rotation\":";
    AppendRotation(Out, Values.Rotation, D + RotationExtraDecimals);
    Out += "}\n";
    return;
  }
  const char Separator = Options.Format == TableFormat::Csv ? ',' : '\t';
  Out += InstantText;
  Out.push_back(Separator);
  AppendNumber(Out, JD, JulianDateDecimals);
  Out.push_back(Separator);
  AppendNumber(Out, Values.P, D);
  Out.push_back(Separator);
  AppendNumber(Out, Values.B0, D);
  Out.push_back(Separator);
  AppendLongitude(Out, Values.L0, D);
  Out.push_back(Separator);
  AppendRotation(Out, Values.Rotation, D + RotationExtraDecimals);
  Out.push_back('\n');
}
