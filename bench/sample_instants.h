#pragma once
// Instants and inputs for the benchmarks: a fixed spread of Julian Dates over
// two centuries, so that no benchmark times one repeated instant.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ephemeris/julian_date.h"

// Number of sample instants; a power of two, so a loop index wraps with a mask.
inline constexpr std::size_t SampleCount = 1024;
static_assert((SampleCount & (SampleCount - 1)) == 0);

// The next index of a loop over the samples.
inline std::size_t NextSample(std::size_t i) { return (i + 1) & (SampleCount - 1); }

// Julian Dates from 1900 January 1 to 2100 January 1 at irregular times of
// day, drawn with a fixed-seed generator: the same list on every run.
//
// Returned: SampleCount Julian Dates, extended, in no particular order
std::vector<sunpole::JulianDate> SampleJulianDates();

// Time texts "hh:mm:ss" as typed at the time prompt, from a fixed-seed
// generator: hours -99..99, minutes and seconds 0..59, some seconds with
// decimals.
//
// Returned: SampleCount texts
std::vector<std::string> SampleTimeTexts();
