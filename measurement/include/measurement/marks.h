#pragma once
// The spots to mark on the disc as the command reads them: the value of
// --mark, "LAT,LON[,LABEL]", and the lines of a marks file,
// "LAT LON [LABEL...]".  LAT is the heliographic latitude and LON the
// Carrington longitude, both in degrees, written as decimal numbers: an
// optional sign, digits with an optional point and decimals (or a point
// and decimals), an optional exponent of at most 4 digits; no blank, no
// locale, no inf or nan.

#include <cstdint>
#include <string>
#include <vector>

#include "common/byte_io.h"
#include "disc/disc.h"

// The most marks one page takes, and the longest line of a marks file,
// bytes (its line feed not counted).
inline constexpr std::size_t MostMarks = 10000;
inline constexpr std::size_t LongestMarksLine = 4096;

// The value of --mark.
//
// Given:    Text     "LAT,LON" or "LAT,LON,LABEL"; the label is the rest
//                    after the second comma (commas included), without the
//                    blanks around it
// Returned: Mark     the mark (true)
//           Problem  what is wrong, one line without the text (false):
//                    the form, a number that is not one, is not finite or
//                    (the latitude) lies beyond -90 to 90, or the label
//                    (DiscMarkLabelProblem)
bool ParseMarkOption(const std::string& Text, DiscMark& Mark, std::string& Problem);

// One line of a marks file, without its line end.
//
// Given:    Line     "LAT LON" or "LAT LON LABEL...": fields separated by
//                    blanks (spaces and tabs), the label the rest of the
//                    line after LON and its blanks; blanks around the line
//                    and one CR at its end are not read
// Returned: Mark     the mark (true)
//           Problem  as ParseMarkOption (false)
bool ParseMarkLine(const std::string& Line, DiscMark& Mark, std::string& Problem);

// Whether a line of a marks file holds no mark: blank, or a comment (its
// first byte after the blanks '#').
bool IsMarksCommentLine(const std::string& Line);

// Reads the marks of a byte source, line by line, to its end.
//
// Given:    Source   the lines of marks (a file, or standard input for
//                    --marks -)
// Returned: Marks    the marks appended, in the order of their lines
//                    (true)
//           Problem  (false) "cannot read: REASON", or "line N: PROBLEM"
//                    for the first bad line: a problem of ParseMarkLine,
//                    "longer than 4096 bytes" or "more than 10000 marks"
//                    (counting the marks already in Marks)
//
// A UTF-8 byte-order mark at the start is skipped.  Memory stays bounded
// for any input: a line is refused as soon as it is too long.
bool ReadMarks(const ByteSource& Source, std::vector<DiscMark>& Marks, std::string& Problem);

// ReadMarks of the file named Path ("cannot read: REASON" when it cannot
// be opened or read).
bool ReadMarksFile(const std::string& Path, std::vector<DiscMark>& Marks, std::string& Problem);
