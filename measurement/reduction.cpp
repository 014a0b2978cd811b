// The reduction of measurement lines to the rows of their located spots.

#include "measurement/reduction.h"

#include "common/line_source.h"
#include "common/number_text.h"

// Reduces one line per call, appending at most one row to Out and reporting it through Row; a
// first line of column names returns true with no row. Out gains nothing on a refusal, since the
// row is written only after every check has passed.
bool MeasurementReduction::Reduce(std::string_view Line, std::string& Out, bool& Row,
                                  std::vector<std::string>& Warnings, std::string& Problem) {
  Row = false;
  // Only the first line decides the separator; later lines are never tested for it.
  if (!FormKnown_) {
    FormKnown_ = true;
    if (IsCommaSeparated(Line)) {
      Separator_ = FieldSeparator::Commas;
      if (IsColumnNames(Line)) return true;
    }
  }
  if (ParseMeasurement(Line, Options_.JulianDates, M_, Problem, Separator_) != LineKind::Measured)
    return false;
  // The instant is read again only when its text changes, so a run of lines with the same text,
  // "now" included, shares the first reading and its geometry.
  if (!HaveGeometry_ || M_.InstantText != LastInstant_) {
    const sunpole::JulianDate Before = Value_.JD;
    if (!ReadInstantText(M_.InstantText, Options_.JulianDates, Options_.SystemTime, Value_, Problem)) {
      Problem = QuotedText(M_.InstantText) + ": " + Problem;
      return false;
    }
    // Two different texts naming the same Julian Date keep the geometry already computed.
    if (!HaveGeometry_ || !(Value_.JD == Before))
      Geometry_ = sunpole::DiscGeometryAt(Value_.JD, Options_.Projection);
    LastInstant_ = M_.InstantText;
    HaveGeometry_ = true;
  }
  DiscOffset Offset;
  if (!DiscOffsetOf(Options_.Frame, M_.X, M_.Y, Offset, Problem)) {
    Problem = QuotedText(Line) + ": " + Problem;
    return false;
  }
  // Beyond LimbTolerance the line still gives a row; it only gains a warning.
  if (Offset.Distance > LimbTolerance) {
    std::string Distance;
    WriteFixed(Distance, Offset.Distance, 0, 4);
    Warnings.push_back(QuotedText(Line) + ": " + Distance + " radii from the centre, taken as on the limb");
  }
  sunpole::HeliographicPoint Point;
  if (!sunpole::HeliographicOfDiscPoint(Geometry_, static_cast<double>(Offset.West),
                                        static_cast<double>(Offset.North), Point)) {
    Problem = QuotedText(Line) + ": outside the disc";
    return false;
  }
  long double Area = 0.0L;
  if (M_.HasArea) {
    if (!HemisphereMillionths(M_.Area, Options_.Frame.Radius, Point.Mu, Area, Problem)) {
      Problem = QuotedText(Line) + ": " + Problem;
      return false;
    }
    // Below LeastCorrectedMu the corrected area is still written, with a warning.
    if (Point.Mu < LeastCorrectedMu) {
      std::string Mu;
      WriteFixed(Mu, Point.Mu, 0, 4);
      Warnings.push_back(QuotedText(Line) + ": AREA corrected for foreshortening at mu " + Mu + ", below " +
                         "0.1" + ": little more than a guess");
    }
  }
  const LocatedValues Located{Point.Latitude, Point.Longitude, Point.CentralMeridianDistance, Point.Mu};
  Cell Cells[7];
  LocatedCells(Value_.Text, Located, M_.HasArea, Area, M_.Label, Cells);
  AppendTableRow(Out, LocatedTable, Cells, Options_.Table);
  Row = true;
  return true;
}
