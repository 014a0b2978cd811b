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

// Rounds X to Decimals places through WriteFixed; a result made only of zeros and points loses its
// minus sign, so -0.0004 at 2 decimals is written 0.00.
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
  // Decimals outside 0 to MaxRotationDecimals, NaN (the negated test fails for it) and magnitudes
  // of 2^40 and more are rounded by AppendNumber instead.
  if (Decimals < 0 || Decimals > MaxRotationDecimals || !(std::fabs(Rotation) < LargestCutRotation)) {
    AppendNumber(Out, Rotation, Decimals);
    return;
  }
  // |Rotation| = Mantissa * 2^-Shift exactly, Mantissa < 2^64; times
  // 10^Decimals < 2^47 the product stays below 2^111.
  int Exponent = 0;
  // Zero gives Fraction 0 and Exponent 0, hence Shift 64, Scaled 0 and Cut 0.
  const long double Fraction = std::frexp(std::fabs(Rotation), &Exponent);
  const uint64_t Mantissa = static_cast<uint64_t>(std::ldexp(Fraction, 64));
  const int32_t Shift = 64 - Exponent;  // more than 24 here
  const uint64_t Scale = PowerOfTenInteger(Decimals);
  const unsigned __int128 Scaled = static_cast<unsigned __int128>(Mantissa) * Scale;
  unsigned __int128 Cut = 0;
  // Shifts of 128 or more would be undefined on a 128-bit integer; the value then lies below one
  // unit of the last decimal, so Cut stays 0.
  bool Remainder = Scaled != 0;
  if (Shift < 128) {
    Cut = Scaled >> Shift;
    Remainder = (Scaled & ((static_cast<unsigned __int128>(1) << Shift) - 1)) != 0;
  }
  const bool Negative = Rotation < 0.0L;
  // Toward minus infinity: a negative value with a remainder cuts away from
  // zero.
  if (Negative && Remainder) Cut += 1;
  // Cut, up to 2^40 * 10^14 units, exceeds 64 bits; its whole part
  // (below 2^40) and its decimals (below 10^14) do not.
  if (Negative && Cut != 0) Out.push_back('-');
  // Cut / Scale is the whole part and Cut % Scale the decimals: Cut 22909999 with Scale 10^4 gives
  // 2290 and 9999.
  AppendUnsigned(Out, static_cast<uint64_t>(Cut / Scale), 1);
  if (Decimals > 0) {
    Out.push_back('.');
    AppendUnsigned(Out, static_cast<uint64_t>(Cut % Scale), Decimals);
  }
}

// Negative longitudes are moved up by 360, and a value that rounds up to 360, such as 359.999 at 2
// decimals, is written as 0 instead, keeping the column below 360.
void AppendLongitude(std::string& Out, long double L0, int32_t Decimals) {
  if (L0 < 0.0L) L0 = L0 + 360.0L;
  const std::size_t Start = Out.size();
  AppendNumber(Out, L0, Decimals);
  if (Out.compare(Start, 3, "360") == 0) {
    Out.resize(Start);
    AppendNumber(Out, 0.0L, Decimals);
  }
}

// P, B0, L0 and the rotation number all come from one orientation at JD, so the columns of a row
// agree.
RowValues ComputeRow(JulianDate JD) {
  const AxisOrientation Axis = SolarOrientationAt(JD);
  RowValues Values;
  Values.P = TableDegrees(Axis.P);
  Values.B0 = TableDegrees(Axis.B0);
  Values.L0 = TableDegrees(Axis.L0);
  Values.Rotation = CarringtonRotationOf(JD, Axis);
  return Values;
}

// ---------------------------------------------------------------- writer

namespace {

// Bytes 0 to 31 and 127; bytes from 128 up, as in UTF-8, are not control bytes.
bool IsControl(char C) {
  const unsigned char U = static_cast<unsigned char>(C);
  return U < 32 || U == 127;
}

void AppendLabel(std::string& Out, std::string_view Label, TableFormat Format) {
  if (Format == TableFormat::Json) {
    static const char Hex[] = "0123456789abcdef";
    Out.push_back('"');
    for (const char C : Label) {
      const unsigned char U = static_cast<unsigned char>(C);
      if (C == '"' || C == '\\') {
        Out.push_back('\\');
        Out.push_back(C);
      } else if (C == '\t') {
        Out += "\\t";
      } else if (C == '\r') {
        Out += "\\r";
      } else if (IsControl(C)) {
        Out += "\\u00";
        Out.push_back(Hex[U >> 4]);
        Out.push_back(Hex[U & 15]);
      } else {
        Out.push_back(C);
      }
    }
    Out.push_back('"');
    return;
  }
  // CSV quotes a label only when it holds a comma or a quote, doubling inner quotes: ab"c,d
  // becomes "ab""c,d". TSV never quotes, since the loop below blanks its tabs.
  const bool Quoted = Format == TableFormat::Csv && Label.find_first_of(",\"") != std::string_view::npos;
  if (Quoted) Out.push_back('"');
  for (const char C : Label) {
    if (IsControl(C)) Out.push_back(' ');
    else if (C == '"' && Quoted) Out += "\"\"";
    else Out.push_back(C);
  }
  if (Quoted) Out.push_back('"');
}

void AppendCell(std::string& Out, const TableColumn& Column, const Cell& Value,
                const TableOptions& Options) {
  // Relative columns add their own Decimals to the requested Options.Decimals, the others use
  // their own alone; the rotation, for one, gets RotationExtraDecimals more than the angles.
  const int32_t D = Column.Relative ? Options.Decimals + Column.Decimals : Column.Decimals;
  switch (Column.Kind) {
    case CellKind::Instant:
      if (Options.Format == TableFormat::Json) Out.push_back('"');
      Out += Value.Text;
      if (Options.Format == TableFormat::Json) Out.push_back('"');
      break;
    case CellKind::Label: AppendLabel(Out, Value.Text, Options.Format); break;
    case CellKind::Number: AppendNumber(Out, Value.Number, D); break;
    case CellKind::Longitude: AppendLongitude(Out, Value.Number, D); break;
    case CellKind::Rotation: AppendRotation(Out, Value.Number, D); break;
    case CellKind::Whole:
      // The magnitude is taken in unsigned arithmetic so that the most negative value does not
      // overflow when negated.
      if (Value.Whole < 0) Out.push_back('-');
      AppendUnsigned(Out, Value.Whole < 0 ? 0 - static_cast<uint64_t>(Value.Whole)
                                          : static_cast<uint64_t>(Value.Whole), 1);
      break;
    case CellKind::Flag: Out += Value.Flag ? "true" : "false"; break;
  }
}

}  // namespace

void AppendTableHeader(std::string& Out, const TableShape& Shape, const TableOptions& Options) {
  if (Options.Format == TableFormat::Json) return;
  const char Separator = Options.Format == TableFormat::Csv ? ',' : '\t';
  for (std::size_t K = 0; K < Shape.Count; ++K) {
    if (K > 0) Out.push_back(Separator);
    Out += Shape.Columns[K].Name;
  }
  Out.push_back('\n');
}

void AppendTableRow(std::string& Out, const TableShape& Shape, const Cell* Cells,
                    const TableOptions& Options) {
  // JSON writes one object per line and leaves absent cells out; Before stays '{' until a member
  // is written, so a row with no cell present comes out as {}.
  if (Options.Format == TableFormat::Json) {
    char Before = '{';
    for (std::size_t K = 0; K < Shape.Count; ++K) {
      const TableColumn& Column = Shape.Columns[K];
      if (!Cells[K].Present) continue;
      Out.push_back(Before);
      Out.push_back('"');
      Out += Column.Name;
      Out += "\":";
      AppendCell(Out, Column, Cells[K], Options);
      Before = ',';
    }
    if (Before == '{') Out.push_back('{');
    Out += "}\n";
    return;
  }
  const char Separator = Options.Format == TableFormat::Csv ? ',' : '\t';
  // An absent cell leaves an empty field between separators, so the columns stay aligned.
  for (std::size_t K = 0; K < Shape.Count; ++K) {
    if (K > 0) Out.push_back(Separator);
    if (Cells[K].Present) AppendCell(Out, Shape.Columns[K], Cells[K], Options);
  }
  Out.push_back('\n');
}

namespace {

// clang-format off
constexpr TableColumn AnglesColumns[] = {
  {"instant",  CellKind::Instant,  0,                     false, false},
  {"jd",       CellKind::Number,   JulianDateDecimals,    false, false},
  {"P",        CellKind::Number,   0,                     true,  false},
  {"B0",       CellKind::Number,   0,                     true,  false},
  {"L0",       CellKind::Longitude, 0,                    true,  false},
  {"rotation", CellKind::Rotation, RotationExtraDecimals, true,  false},
};
// clang-format on

}  // namespace

const TableShape AnglesTable{AnglesColumns, sizeof AnglesColumns / sizeof AnglesColumns[0]};

void AppendHeader(std::string& Out, const TableOptions& Options) {
  AppendTableHeader(Out, AnglesTable, Options);
}

void AppendRow(std::string& Out, std::string_view InstantText, JulianDate JD,
               const RowValues& Values, const TableOptions& Options) {
  Cell Cells[6];
  Cells[0].Text = InstantText;
  Cells[1].Number = JD;
  Cells[2].Number = Values.P;
  Cells[3].Number = Values.B0;
  Cells[4].Number = Values.L0;
  Cells[5].Number = Values.Rotation;
  AppendTableRow(Out, AnglesTable, Cells, Options);
}

// Names match exactly and with case; on a refusal Format is left as it was.
bool ReadTableFormat(std::string_view Text, TableFormat& Format, std::string& Problem) {
  if (Text == "tsv") Format = TableFormat::Tsv;
  else if (Text == "csv") Format = TableFormat::Csv;
  else if (Text == "json") Format = TableFormat::Json;
  else {
    Problem = "must be tsv, csv or json";
    return false;
  }
  return true;
}
