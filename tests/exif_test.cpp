// The instant of a photograph from hand-built JPEG bytes: the Exif TIFF
// structure in both byte orders, with and without the camera's offset,
// and damaged or missing Exif data.

#include "picture/exif.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace sunpole;

namespace {

// An IFD entry of type ASCII (2) holding Text and its NUL, or of type LONG
// (4) holding Value.
struct Field {
  uint16_t Tag;
  std::string Text;  // ASCII when not empty
  uint32_t Value;
};

// Writes integers in the chosen byte order.
struct Writer {
  bool BigEndian;
  std::vector<uint8_t> Bytes;
  void U16(uint16_t V) {
    if (BigEndian) {
      Bytes.push_back(static_cast<uint8_t>(V >> 8));
      Bytes.push_back(static_cast<uint8_t>(V));
    } else {
      Bytes.push_back(static_cast<uint8_t>(V));
      Bytes.push_back(static_cast<uint8_t>(V >> 8));
    }
  }
  void U32(uint32_t V) {
    if (BigEndian) {
      U16(static_cast<uint16_t>(V >> 16));
      U16(static_cast<uint16_t>(V));
    } else {
      U16(static_cast<uint16_t>(V));
      U16(static_cast<uint16_t>(V >> 16));
    }
  }
};

// The TIFF structure: header, IFD0 with the Exif IFD's pointer (at
// offset 26, right after IFD0's one entry and its next-IFD link), the Exif
// IFD's entries, then the texts longer than 4 bytes.
std::vector<uint8_t> TiffOf(bool BigEndian, const std::vector<Field>& ExifFields) {
  Writer W{BigEndian, {}};
  W.Bytes.push_back(BigEndian ? 'M' : 'I');
  W.Bytes.push_back(BigEndian ? 'M' : 'I');
  W.U16(42);
  W.U32(8);
  W.U16(1);  // IFD0: one entry
  W.U16(0x8769);
  W.U16(4);
  W.U32(1);
  W.U32(26);
  W.U32(0);  // no next IFD
  const uint32_t ExifStart = 26;
  uint32_t TextAt = ExifStart + 2 + 12 * static_cast<uint32_t>(ExifFields.size()) + 4;
  std::vector<uint8_t> Texts;
  W.U16(static_cast<uint16_t>(ExifFields.size()));
  for (const Field& F : ExifFields) {
    W.U16(F.Tag);
    if (F.Text.empty()) {
      W.U16(4);
      W.U32(1);
      W.U32(F.Value);
      continue;
    }
    const uint32_t Count = static_cast<uint32_t>(F.Text.size() + 1);
    W.U16(2);
    W.U32(Count);
    if (Count <= 4) {
      for (uint32_t I = 0; I < 4; ++I) W.Bytes.push_back(I < F.Text.size() ? static_cast<uint8_t>(F.Text[I]) : 0);
    } else {
      W.U32(TextAt + static_cast<uint32_t>(Texts.size()));
      Texts.insert(Texts.end(), F.Text.begin(), F.Text.end());
      Texts.push_back(0);
    }
  }
  W.U32(0);
  W.Bytes.insert(W.Bytes.end(), Texts.begin(), Texts.end());
  return W.Bytes;
}

// A JPEG: SOI, a JFIF APP0, an XMP APP1 (skipped), the Exif APP1 around
// Tiff, and the start of the image data.
std::vector<uint8_t> JpegOf(const std::vector<uint8_t>& Tiff) {
  std::vector<uint8_t> J = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  const std::string Xmp = "http://ns.adobe.com/xap/1.0/";
  J.insert(J.end(), {0xFF, 0xE1, 0x00, static_cast<uint8_t>(Xmp.size() + 2)});
  J.insert(J.end(), Xmp.begin(), Xmp.end());
  const std::size_t Length = Tiff.size() + 8;
  J.insert(J.end(), {0xFF, 0xE1, static_cast<uint8_t>(Length >> 8), static_cast<uint8_t>(Length), 'E', 'x', 'i',
                     'f', 0, 0});
  J.insert(J.end(), Tiff.begin(), Tiff.end());
  J.insert(J.end(), {0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34, 0xFF, 0xD9});
  return J;
}

const Field Original{0x9003, "2026:12:17 10:30:00", 0};
const Field Offset{0x9011, "+01:00", 0};
const Field SubSec{0x9291, "25", 0};  // 3 bytes: inside the entry

struct ExifCase {
  const char* Label;
  bool BigEndian;
  std::vector<Field> Fields;
  bool Found, OffsetKnown;
  const char* Text;  // the instant, or the problem
};

const ExifCase ExifCases[] = {
    {"LittleEndianWithOffset", false, {Original, Offset}, true, true, "2026-12-17T10:30:00+01:00"},
    {"BigEndianWithOffset", true, {Original, Offset}, true, true, "2026-12-17T10:30:00+01:00"},
    {"LittleEndianCameraClock", false, {Original}, true, false, "2026-12-17T10:30:00"},
    {"BigEndianCameraClock", true, {Original}, true, false, "2026-12-17T10:30:00"},
    {"FractionAndWestOffset", true, {Original, {0x9011, "-05:00", 0}, SubSec}, true, true,
     "2026-12-17T10:30:00.25-05:00"},
    {"LongFractionCut", false, {Original, {0x9291, "1234567890123", 0}}, true, false,
     "2026-12-17T10:30:00.123456789"},
    {"BlankOffsetIgnored", false, {Original, {0x9011, "      ", 0}}, true, false, "2026-12-17T10:30:00"},
    {"ClockNeverSet", false, {{0x9003, "0000:00:00 00:00:00", 0}}, false, false,
     "the photograph's Exif data has no time it was taken"},
    {"NoOriginalTime", true, {Offset}, false, false, "the photograph's Exif data has no time it was taken"},
    // The text's offset beyond the segment.
    {"DateBeyondTheData", false, {{0x9003, "", 0xFFFFFF00u}}, false, false,
     "the photograph's Exif data is damaged"},
};

class ExifTest : public testing::TestWithParam<ExifCase> {};

TEST_P(ExifTest, GivesTheInstantOrWhy) {
  const ExifCase& C = GetParam();
  std::vector<uint8_t> Tiff = TiffOf(C.BigEndian, C.Fields);
  const std::vector<uint8_t> Jpeg = JpegOf(Tiff);
  const ExifInstant E = ReadExifInstant(Jpeg.data(), Jpeg.size());
  EXPECT_EQ(E.Found, C.Found);
  EXPECT_EQ(E.OffsetKnown, C.OffsetKnown);
  EXPECT_EQ(C.Found ? E.Instant : E.Problem, C.Text);
}

INSTANTIATE_TEST_SUITE_P(Jpeg, ExifTest, testing::ValuesIn(ExifCases),
                         [](const auto& I) { return std::string(I.param.Label); });

// Damage to the bytes around a good Exif structure.
struct DamageCase {
  const char* Label;
  int32_t Kind;
  const char* Problem;
};

const DamageCase DamageCases[] = {
    {"NotAJpeg", 0, "not a JPEG file"},
    {"NoExifSegment", 1, "the photograph has no Exif data"},
    {"SegmentLongerThanFile", 2, "the photograph's Exif data is damaged"},
    {"ExifIfdPointerOutside", 3, "the photograph's Exif data is damaged"},
    {"EntryCountOverTheEnd", 4, "the photograph's Exif data is damaged"},
    {"CutInTheMiddle", 5, "the photograph's Exif data is damaged"},
};

class ExifDamageTest : public testing::TestWithParam<DamageCase> {};

TEST_P(ExifDamageTest, IsRefused) {
  const DamageCase& C = GetParam();
  const std::vector<uint8_t> Tiff = TiffOf(false, {Original, Offset});
  std::vector<uint8_t> Jpeg = JpegOf(Tiff);
  // The Exif APP1's TIFF header starts after SOI (2), APP0 (18), the XMP
  // APP1 (4 + 28) and the Exif APP1's marker, length and "Exif\0\0" (10).
  const std::size_t TiffAt = 2 + 18 + 32 + 10;
  switch (C.Kind) {
    case 0: Jpeg[0] = 0x89; break;
    case 1: Jpeg = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9}; break;
    case 2: Jpeg[TiffAt - 8] = 0xFF; break;   // the APP1 length's high byte
    case 3: Jpeg[TiffAt + 18] = 0xF0; break;  // IFD0's value field: the Exif IFD far out
    case 4: Jpeg[TiffAt + 27] = 0x7F; break;  // the Exif IFD's count's high byte
    case 5: Jpeg.resize(TiffAt + 30); break;  // the segment now runs past the end
  }
  const ExifInstant E = ReadExifInstant(Jpeg.data(), Jpeg.size());
  EXPECT_FALSE(E.Found);
  EXPECT_EQ(E.Problem, C.Problem);
}

INSTANTIATE_TEST_SUITE_P(Jpeg, ExifDamageTest, testing::ValuesIn(DamageCases),
                         [](const auto& I) { return std::string(I.param.Label); });

}  // namespace
