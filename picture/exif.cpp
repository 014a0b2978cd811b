// The instant of a JPEG photograph: the Exif TIFF structure of its APP1
// segment, IFD0 and the Exif IFD.

#include "picture/exif.h"

#include <cstring>

namespace sunpole {

namespace {

constexpr uint16_t ExifIfdPointer = 0x8769;
constexpr uint16_t DateTimeOriginal = 0x9003;
constexpr uint16_t OffsetTimeOriginal = 0x9011;
constexpr uint16_t SubSecTimeOriginal = 0x9291;
constexpr uint16_t AsciiType = 2;
constexpr uint16_t LongType = 4;

// The bytes of the TIFF structure and their order.
struct Tiff {
  const uint8_t* Data;
  std::size_t Size;
  bool BigEndian;

  bool Has(std::size_t Offset, std::size_t Length) const {
    return Offset <= Size && Length <= Size - Offset;
  }
  uint16_t U16(std::size_t Offset) const {
    return BigEndian ? static_cast<uint16_t>((Data[Offset] << 8) | Data[Offset + 1])
                     : static_cast<uint16_t>((Data[Offset + 1] << 8) | Data[Offset]);
  }
  uint32_t U32(std::size_t Offset) const {
    uint32_t V = 0;
    for (int I = 0; I < 4; ++I) {
      const std::size_t At = BigEndian ? Offset + static_cast<std::size_t>(I)
                                       : Offset + 3 - static_cast<std::size_t>(I);
      V = (V << 8) | Data[At];
    }
    return V;
  }
};

// An entry of an IFD.
struct Entry {
  bool Present = false;
  uint16_t Type = 0;
  uint32_t Count = 0;
  std::size_t ValueAt = 0;  // offset of the value field (the value itself
                            //   when it fits in 4 bytes, else its offset)
};

// The entries Tag of the IFD at Offset; false when the IFD lies outside.
bool FindEntry(const Tiff& T, std::size_t Offset, uint16_t Tag, Entry& Found) {
  if (!T.Has(Offset, 2)) return false;
  const std::size_t Count = T.U16(Offset);
  if (!T.Has(Offset + 2, Count * 12)) return false;
  for (std::size_t I = 0; I < Count; ++I) {
    const std::size_t At = Offset + 2 + I * 12;
    if (T.U16(At) == Tag) {
      Found.Present = true;
      Found.Type = T.U16(At + 2);
      Found.Count = T.U32(At + 4);
      Found.ValueAt = At + 8;
      return true;
    }
  }
  return true;
}

// The text of an ASCII entry, up to its first NUL; false when it is not
// ASCII or lies outside.
bool TextOf(const Tiff& T, const Entry& E, std::string& Text) {
  if (E.Type != AsciiType) return false;
  std::size_t At = E.ValueAt;
  if (E.Count > 4) {
    At = T.U32(E.ValueAt);
    if (!T.Has(At, E.Count)) return false;
  }
  Text.clear();
  for (std::size_t I = 0; I < E.Count; ++I) {
    const char C = static_cast<char>(T.Data[At + I]);
    if (C == '\0') break;
    Text += C;
  }
  return true;
}

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// The text with the trailing blanks off.
std::string TrimmedEnd(std::string Text) {
  while (!Text.empty() && Text.back() == ' ') Text.pop_back();
  return Text;
}

ExifInstant NotFound(const char* Problem) {
  ExifInstant Result;
  Result.Problem = Problem;
  return Result;
}

// The instant from the Exif IFD's texts.
ExifInstant InstantOf(const std::string& DateTime, const std::string& SubSec,
                      const std::string& Offset) {
  // YYYY:MM:DD HH:MM:SS
  const std::string D = TrimmedEnd(DateTime);
  static const char Form[] = "dddd:dd:dd dd:dd:dd";
  if (D.size() != sizeof Form - 1) return NotFound("the photograph's Exif data has no time it was taken");
  for (std::size_t I = 0; I < D.size(); ++I) {
    const bool Good = Form[I] == 'd' ? IsDigit(D[I]) : D[I] == Form[I];
    if (!Good) return NotFound("the photograph's Exif data has no time it was taken");
  }
  if (D.compare(0, 10, "0000:00:00") == 0)
    return NotFound("the photograph's Exif data has no time it was taken");
  ExifInstant Result;
  Result.Found = true;
  Result.Instant = D.substr(0, 4) + "-" + D.substr(5, 2) + "-" + D.substr(8, 2) + "T" + D.substr(11);
  std::string Digits;
  for (const char C : TrimmedEnd(SubSec)) {
    if (!IsDigit(C)) {
      Digits.clear();
      break;
    }
    if (Digits.size() < 9) Digits += C;
  }
  if (!Digits.empty()) Result.Instant += "." + Digits;
  const std::string O = TrimmedEnd(Offset);
  if (O.size() == 6 && (O[0] == '+' || O[0] == '-') && IsDigit(O[1]) && IsDigit(O[2]) &&
      O[3] == ':' && IsDigit(O[4]) && IsDigit(O[5])) {
    Result.Instant += O;
    Result.OffsetKnown = true;
  }
  return Result;
}

// The instant from the TIFF structure of an Exif segment.
ExifInstant InstantOfTiff(const Tiff& T) {
  if (!T.Has(0, 8) || T.U16(2) != 42) return NotFound("the photograph's Exif data is damaged");
  Entry Pointer;
  if (!FindEntry(T, T.U32(4), ExifIfdPointer, Pointer))
    return NotFound("the photograph's Exif data is damaged");
  if (!Pointer.Present) return NotFound("the photograph's Exif data has no time it was taken");
  if (Pointer.Count != 1 || (Pointer.Type != LongType && Pointer.Type != 13))
    return NotFound("the photograph's Exif data is damaged");
  const std::size_t ExifIfd = T.U32(Pointer.ValueAt);
  Entry Date, SubSec, Offset;
  if (!FindEntry(T, ExifIfd, DateTimeOriginal, Date) ||
      !FindEntry(T, ExifIfd, SubSecTimeOriginal, SubSec) ||
      !FindEntry(T, ExifIfd, OffsetTimeOriginal, Offset))
    return NotFound("the photograph's Exif data is damaged");
  if (!Date.Present) return NotFound("the photograph's Exif data has no time it was taken");
  std::string DateText, SubSecText, OffsetText;
  if (!TextOf(T, Date, DateText)) return NotFound("the photograph's Exif data is damaged");
  // A damaged fraction or offset leaves the time of day as it is.
  if (SubSec.Present && !TextOf(T, SubSec, SubSecText)) SubSecText.clear();
  if (Offset.Present && !TextOf(T, Offset, OffsetText)) OffsetText.clear();
  return InstantOf(DateText, SubSecText, OffsetText);
}

}  // namespace

ExifInstant ReadExifInstant(const uint8_t* Bytes, std::size_t Size) {
  if (Bytes == nullptr || Size < 4 || Bytes[0] != 0xFF || Bytes[1] != 0xD8)
    return NotFound("not a JPEG file");
  std::size_t Pos = 2;
  // Each turn passes at least one byte, so the walk ends within Size turns.
  while (Pos + 4 <= Size) {
    if (Bytes[Pos] != 0xFF) return NotFound("the photograph has no Exif data");
    const uint8_t Marker = Bytes[Pos + 1];
    if (Marker == 0xFF) {  // fill byte
      ++Pos;
      continue;
    }
    if (Marker == 0xD8 || Marker == 0x01 || (Marker >= 0xD0 && Marker <= 0xD7)) {
      Pos += 2;  // markers without a length
      continue;
    }
    // The image data or its end: the metadata segments come before it.
    if (Marker == 0xDA || Marker == 0xD9) break;
    const std::size_t Length = static_cast<std::size_t>((Bytes[Pos + 2] << 8) | Bytes[Pos + 3]);
    if (Length < 2 || Length > Size - Pos - 2) return NotFound("the photograph's Exif data is damaged");
    const uint8_t* Segment = Bytes + Pos + 4;
    const std::size_t SegmentSize = Length - 2;
    if (Marker == 0xE1 && SegmentSize >= 6 && std::memcmp(Segment, "Exif\0\0", 6) == 0) {
      const uint8_t* Data = Segment + 6;
      const std::size_t DataSize = SegmentSize - 6;
      if (DataSize < 8) return NotFound("the photograph's Exif data is damaged");
      if (Data[0] == 'I' && Data[1] == 'I') return InstantOfTiff(Tiff{Data, DataSize, false});
      if (Data[0] == 'M' && Data[1] == 'M') return InstantOfTiff(Tiff{Data, DataSize, true});
      return NotFound("the photograph's Exif data is damaged");
    }
    Pos += 2 + Length;
  }
  return NotFound("the photograph has no Exif data");
}

}  // namespace sunpole
