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

#include "disc/disc.h"

// The most marks one page takes.
inline constexpr std::size_t MostMarks = 10000;

// The value of --mark.
//
// Given:    Text     "LAT,LON" or "LAT,LON,LABEL"; the label is the rest
//                    after the second comma (commas included), without the
//                    blanks around it
// Returned: Mark     the mark (true)
//           Problem  what is wrong, one line without the text (false):
//                    the form, a number that is not one, is not finite,
//                    the latitude beyond -90 to 90, the longitude beyond
//                    -720 to 720 (ReadLongitude; within, it is reduced
//                    modulo 360 exactly), or the label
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
