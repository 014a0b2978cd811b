#pragma once
// The reduction of measurement lines, one at a time, to the rows of their
// located spots: the line read in the form of its file, its instant read
// and the model evaluated once for consecutive lines of one instant, the
// place mapped to the disc frame and reduced to heliographic coordinates,
// the area corrected for foreshortening, and the row written.  The command
// (--locate) and the observer's page reduce through it alike, so that the
// same lines give the same bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "measurement/instant.h"
#include "measurement/locate.h"
#include "measurement/table.h"
#include "sunpole/heliographic.h"

// How the lines of one file of measurements are read and written.
struct ReductionOptions {
  MeasurementFrame Frame;  // the form of the measurements
  bool JulianDates = false;  // the instants are Julian Dates
  sunpole::DiscProjection Projection = sunpole::DiscProjection::Perspective;
  TableOptions Table;        // the rows' format and decimals
  int64_t (*SystemTime)() = nullptr;  // the clock of "now" (ReadInstantText)
};

// The lines of one file of measurements, in their order: the first line
// that holds text decides the form (blanks or commas), and a
// comma-separated first line may name the columns.
class MeasurementReduction {
 public:
  explicit MeasurementReduction(const ReductionOptions& Options) : Options_(Options) {}

  // Reduces the next line of the file.
  //
  // Given:    Line      a line that holds text, as LineSource::Next gives it
  // Returned: true when the line is taken: Row tells whether a row was
  //           appended to Out (LocatedTable's, in Options.Table), false
  //           for the header of column names; Warnings (appended to) the
  //           texts of the line's warnings: a place a hair outside the
  //           limb taken as on it, an area corrected at a mu below
  //           LeastCorrectedMu.  false with Problem, the line refused: the
  //           text of its error line, the field or line quoted.
  bool Reduce(std::string_view Line, std::string& Out, bool& Row, std::vector<std::string>& Warnings,
              std::string& Problem);

  const TableShape& Shape() const { return LocatedTable; }

 private:
  ReductionOptions Options_;
  Measurement M_;
  ReadInstantValue Value_;
  bool FormKnown_ = false;
  FieldSeparator Separator_ = FieldSeparator::Blanks;
  // The instant of the last line and its geometry.
  std::string LastInstant_;
  bool HaveGeometry_ = false;
  sunpole::DiscGeometry Geometry_{};
};
