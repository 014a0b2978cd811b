#pragma once
// The rows of sunpole-ephemeris: P, B0, L0 and the Carrington rotation of
// an instant, written as TSV, CSV or JSON lines.

#include <cstdint>
#include <string>
#include <string_view>

#include "sunpole/julian_date.h"

enum class TableFormat { Tsv, Csv, Json };

struct TableOptions {
  TableFormat Format = TableFormat::Tsv;
  int32_t Decimals = 4;  // of P, B0 and L0, 0..12
};

// Decimals of the jd column: 10^-6 day is 0.0864 s.
inline constexpr int32_t JulianDateDecimals = 6;
// Decimals of the rotation column: Decimals + 2, about the resolution of
// L0 at its decimals (10^-2 rotation is 3.6 degrees).
inline constexpr int32_t RotationExtraDecimals = 2;

// The values of one row.
struct RowValues {
  long double P;         // degrees, from the north point towards the east
  long double B0;        // degrees
  long double L0;        // degrees, [0, 360)
  long double Rotation;  // decimal Carrington rotation number
};

// Given:    JD  extended  Julian Date (UT)
// Returned:     RowValues  the angles of SolarOrientationAt(JD) in degrees
//                          (radians / pi * 180 with pi as
//                          3.1415926535897932, the dialogue's conversion,
//                          so that P at 8 decimals is the dialogue's) and
//                          CarringtonRotation(JD)
RowValues ComputeRow(sunpole::JulianDate JD);

// Appends L0 in degrees with Decimals by the rule of WriteFixed (no point
// with 0 decimals), kept in [0, 360) as written: a value that rounds up to
// 360, or a rounding error just below 0, is written as 0.
void AppendLongitude(std::string& Out, long double L0, int32_t Decimals);

// Appends the header line (TSV and CSV; nothing for JSON), ending in LF.
void AppendHeader(std::string& Out, const TableOptions& Options);

// Appends one row, ending in LF: the instant text as given (canonical, with
// Z), the Julian Date with JulianDateDecimals, P, B0, L0 with
// Options.Decimals and the rotation with Options.Decimals +
// RotationExtraDecimals, by the rule of WriteFixed.  With 0 decimals no
// point is written.  An L0 that rounds to 360 is written as 0.
void AppendRow(std::string& Out, std::string_view InstantText, sunpole::JulianDate JD,
               const RowValues& Values, const TableOptions& Options);
