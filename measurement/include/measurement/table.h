#pragma once
// The rows of sunpole-ephemeris: P, B0, L0 and the Carrington rotation of
// an instant, written as TSV, CSV or JSON lines.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sunpole/julian_date.h"

enum class TableFormat { Tsv, Csv, Json };

// The format from its name: "tsv", "csv" or "json".
//
// Returned: Format (true); Problem "must be tsv, csv or json" (false)
bool ReadTableFormat(std::string_view Text, TableFormat& Format, std::string& Problem);

// The decimals --decimals takes, and its default.
inline constexpr int32_t FewestDecimals = 0;
inline constexpr int32_t MostDecimals = 12;

struct TableOptions {
  TableFormat Format = TableFormat::Tsv;
  int32_t Decimals = 4;  // of P, B0 and L0, FewestDecimals..MostDecimals
};

// ---------------------------------------------------------------- writer

// How a column writes its cells.
enum class CellKind {
  Instant,    // Cell.Text as it is (a canonical instant): a JSON string
              // without escapes
  Label,      // Cell.Text, escaped by the format: TSV writes each control
              // byte (a tab included) as a space; CSV does the same and
              // encloses a text holding a comma or a quote in quotes, each
              // quote doubled; JSON escapes the quote, the backslash and the
              // control bytes.  Bytes from 128 on are written as they are.
  Number,     // Cell.Number by AppendNumber
  Longitude,  // Cell.Number by AppendLongitude
  Rotation,   // Cell.Number by AppendRotation
  Whole,      // Cell.Whole, a whole number
  Flag,       // Cell.Flag as true or false
};

// One column of a table.
struct TableColumn {
  const char* Name;  // in the header line and as the JSON key
  CellKind Kind;
  int32_t Decimals;  // Number, Longitude, Rotation: decimals added to the
                     // table's (Relative) or the decimals themselves
  bool Relative;
  bool Optional;     // a cell may be absent (Cell.Present false): an empty
                     // field in TSV and CSV, no key in JSON
};

// The columns of one kind of table.
struct TableShape {
  const TableColumn* Columns;
  std::size_t Count;
};

// The value of one cell; the field that its column's kind reads.
struct Cell {
  long double Number = 0.0L;
  std::string_view Text;
  int64_t Whole = 0;
  bool Flag = false;
  bool Present = true;
};

// Appends the header line of Shape: the column names separated by tabs
// (TSV) or commas (CSV), ending in LF; nothing for JSON.
void AppendTableHeader(std::string& Out, const TableShape& Shape, const TableOptions& Options);

// Appends the row of Cells (one per column of Shape), ending in LF: the
// fields separated by tabs (TSV) or commas (CSV), or one JSON object of the
// column names and the cells.
void AppendTableRow(std::string& Out, const TableShape& Shape, const Cell* Cells,
                    const TableOptions& Options);

// The table of the angles: instant jd P B0 L0 rotation.
extern const TableShape AnglesTable;

// Decimals of the jd column: 10^-6 day is 0.0864 s.
inline constexpr int32_t JulianDateDecimals = 6;
// Decimals of the rotation column: Decimals + 2, about the resolution of
// L0 at its decimals (10^-2 rotation is 3.6 degrees).
inline constexpr int32_t RotationExtraDecimals = 2;
// The most decimals AppendRotation cuts exactly: 12 + RotationExtraDecimals.
inline constexpr int32_t MaxRotationDecimals = 14;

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

// Appends X with Decimals by the rule of WriteFixed, but without the point
// it leaves after 0 decimals and without a minus sign on a value that
// rounds to zero (-0.00003 at 4 decimals is 0.0000).
void AppendNumber(std::string& Out, long double X, int32_t Decimals);

// Appends L0 in degrees as AppendNumber does, kept in [0, 360) as written:
// a value that rounds up to 360, or a rounding error just below 0, is
// written as 0.
void AppendLongitude(std::string& Out, long double L0, int32_t Decimals);

// Appends the decimal Carrington rotation number with Decimals decimals
// (0..MaxRotationDecimals), cut, not rounded: the exact decimal value of Rotation rounded
// toward minus infinity at the last decimal, so that the whole part shown is
// always a rotation that has begun (2199.9999998 at 6 decimals is
// 2199.999999, never 2200.000000).  No point with 0 decimals; a result of
// zero has no sign.
void AppendRotation(std::string& Out, long double Rotation, int32_t Decimals);

// Appends the header line (TSV and CSV; nothing for JSON), ending in LF.
void AppendHeader(std::string& Out, const TableOptions& Options);

// Appends one row, ending in LF: the instant text as given (canonical, with
// Z), the Julian Date with JulianDateDecimals and P, B0, L0 with
// Options.Decimals by AppendNumber and AppendLongitude, and the rotation
// with Options.Decimals + RotationExtraDecimals by AppendRotation.
void AppendRow(std::string& Out, std::string_view InstantText, sunpole::JulianDate JD,
               const RowValues& Values, const TableOptions& Options);
