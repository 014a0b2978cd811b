// The rows of sunpole-ephemeris.

#include "ephemeris_tool/table.h"

#include "common/number_text.h"
#include "ephemeris/constants.h"
#include "sunpole/solar_axis.h"

using namespace sunpole;

namespace {

long double Degrees(double Radians) { return TableDegrees(static_cast<long double>(Radians)); }

// WriteFixed without the point it leaves after 0 decimals.
void AppendNumber(std::string& Out, long double X, int32_t Decimals) {
  WriteFixed(Out, X, 0, Decimals);
  // The point WriteFixed leaves with 0 decimals is the last character appended, so popping it
  // turns "12." into "12".
  if (Decimals == 0) Out.pop_back();
}

}  // namespace

void AppendLongitude(std::string& Out, long double L0, int32_t Decimals) {
  // A negative value is shifted once by 360, so a rounding error such as -1e-12 lands just under
  // 360 and is then caught by the check below.
  if (L0 < 0.0L) L0 = L0 + 360.0L;
  const std::size_t Start = Out.size();
  AppendNumber(Out, L0, Decimals);
  // A value just under 360 can round up: 359.99996 at 4 decimals appends "360.0000", so those
  // appended characters are dropped and 0 is written at the same decimals.
  if (Out.compare(Start, 3, "360") == 0) {
    Out.resize(Start);
    AppendNumber(Out, 0.0L, Decimals);
  }
}

RowValues ComputeRow(JulianDate JD) {
  const AxisOrientation Axis = SolarOrientationAt(JD);
  RowValues Values;
  Values.P = Degrees(Axis.P);
  Values.B0 = Degrees(Axis.B0);
  Values.L0 = Degrees(Axis.L0);
  // The rotation number is derived from the same orientation Axis as the three angles of the row.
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
    // The Julian Date always uses JulianDateDecimals, whatever Options.Decimals holds.
    AppendNumber(Out, JD, JulianDateDecimals);
    Out += ",\"P\":";
    AppendNumber(Out, Values.P, D);
    Out += ",\"B0\":";
    AppendNumber(Out, Values.B0, D);
    Out += ",\"L0\":";
    AppendLongitude(Out, Values.L0, D);
    Out += ",\"rotation\":";
    // With the default 4 decimals the rotation gets 6.
    AppendNumber(Out, Values.Rotation, D + RotationExtraDecimals);
    Out += "}\n";
    return;
  }
  // Csv takes a comma; Tsv, the only other format reaching here, takes a tab.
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
  AppendNumber(Out, Values.Rotation, D + RotationExtraDecimals);
  Out.push_back('\n');
}
