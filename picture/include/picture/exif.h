#pragma once
// The instant a JPEG photograph was taken, from its Exif data.

#include <cstddef>
#include <cstdint>
#include <string>

namespace sunpole {

// The camera's instant of a photograph, or why there is none.
struct ExifInstant {
  bool Found = false;
  std::string Problem;       // when not found: one line for the page
  std::string Instant;       // YYYY-MM-DDTHH:MM:SS[.fraction][+HH:MM]
  bool OffsetKnown = false;  // the text ends in the camera's UTC offset;
                             //   without it the text is the camera's local
                             //   clock, whose offset from UT is not known
};

// The instant of a JPEG photograph from its Exif data.
//
// Given:    Bytes, Size  the JPEG file, any bytes
// Returned: from the APP1 segment "Exif" (either byte order), IFD0's
//           pointer to the Exif IFD and there DateTimeOriginal (YYYY:MM:DD
//           HH:MM:SS), SubSecTimeOriginal (digits, a fraction of the
//           second, cut to 9) and OffsetTimeOriginal (+HH:MM or -HH:MM): the
//           instant in the command's text, as 2026-12-17T10:30:00+01:00
//           (Found, OffsetKnown), or without the offset when the camera
//           wrote none (Found, not OffsetKnown); else not found, with
//           "not a JPEG file", "the photograph has no Exif data", "the
//           photograph's Exif data has no time it was taken" or "the
//           photograph's Exif data is damaged".
//
// Every offset and count is checked against the segment; the segments up
// to the image data are walked once and only the two IFDs are read, so the
// work is bounded by the bytes.
ExifInstant ReadExifInstant(const uint8_t* Bytes, std::size_t Size);

}  // namespace sunpole
