// The lines of a text input, the opening of a file to read, and the quoting
// of a text in an error line.

#include "common/line_source.h"

#include <cerrno>
#include <cstring>

#include "common/utf8_text.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

// Text without one CR at its end and without the blanks around it, and on
// the first line without a byte-order mark.
std::string_view Trimmed(std::string_view Text, bool First) {
  if (First && Text.compare(0, 3, "\xEF\xBB\xBF") == 0) Text.remove_prefix(3);
  if (!Text.empty() && Text.back() == '\r') Text.remove_suffix(1);
  std::size_t Start = 0, End = Text.size();
  while (Start < End && IsBlank(Text[Start])) ++Start;
  while (End > Start && IsBlank(Text[End - 1])) --End;
  return Text.substr(Start, End - Start);
}

// Characters that show as nothing or as a plain space on a terminal.
bool IsInvisible(int32_t Code) {
  return Code == 0x00A0 || Code == 0x00AD || Code == 0x034F || Code == 0x061C || Code == 0x115F ||
         Code == 0x1160 || Code == 0x1680 || Code == 0x180E || (Code >= 0x2000 && Code <= 0x200F) ||
         (Code >= 0x2028 && Code <= 0x202F) || (Code >= 0x205F && Code <= 0x206F) ||
         Code == 0x3000 || Code == 0x3164 || Code == 0xFEFF || (Code >= 0xFFF9 && Code <= 0xFFFB) ||
         (Code >= 0x80 && Code < 0xA0);
}

// A quoted text shows at most this many bytes of it.
constexpr std::size_t QuotedLength = 40;

}  // namespace

LineStatus LineSource::Next(std::string_view& Text, std::string& Problem, int& Error) {
  for (;;) {
    Line_.clear();
    bool Begun = false, Copied = false;
    std::string_view Whole;
    for (;;) {
      if (Pos_ == End_) {
        if (Ended_) {
          if (!Begun) return LineStatus::End;
          Whole = Line_;
          break;
        }
        if (Hook_ != nullptr) Hook_(HookContext_);
        const std::ptrdiff_t N = Source_.Read(Source_.Context, Buffer_, sizeof Buffer_, Error);
        if (N < 0) {
          if (Error == EINTR) continue;
          return LineStatus::Failed;
        }
        Pos_ = 0;
        End_ = static_cast<std::size_t>(N);
        if (N == 0) Ended_ = true;
        continue;
      }
      if (!Begun) {
        Begun = true;
        ++Number_;
      }
      const char* Begin = Buffer_ + Pos_;
      const void* Found = std::memchr(Begin, '\n', End_ - Pos_);
      const std::size_t Take =
          Found ? static_cast<std::size_t>(static_cast<const char*>(Found) - Begin) : End_ - Pos_;
      if (Line_.size() + Take > LongestLine) {
        Text = std::string_view();
        Problem = "longer than " + std::to_string(LongestLine) + " bytes";
        return LineStatus::Refused;
      }
      if (Found && !Copied) {
        // The whole line lies in the buffer: no copy.
        Pos_ += Take + 1;
        Whole = std::string_view(Begin, Take);
        break;
      }
      Line_.append(Begin, Take);
      Copied = true;
      Pos_ += Take;
      if (Found) {
        ++Pos_;
        Whole = Line_;
        break;
      }
    }
    Text = Trimmed(Whole, Number_ == 1);
    if (Text.empty() || Text[0] == '#') continue;
    if (!IsUtf8Text(Text)) {
      Problem = "not UTF-8 text";
      return LineStatus::Refused;
    }
    return LineStatus::Line;
  }
}

std::string QuotedText(std::string_view Text) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string Out = "\"";
  const std::string_view Shown = Text.substr(0, QuotedLength);
  for (std::size_t I = 0; I < Shown.size();) {
    const std::size_t Start = I;
    const int32_t Code = NextCodePoint(Shown, I);
    if (Code < 0) {
      // A sequence cut by the shortening is shown as '?' too.
      Out.push_back('?');
    } else if (Code < 32 || Code == 127) {
      Out.push_back('?');
    } else if (IsInvisible(Code)) {
      Out += "<U+";
      for (int32_t Shift = Code > 0xFFFF ? 20 : 12; Shift >= 0; Shift -= 4) Out.push_back(Hex[(Code >> Shift) & 15]);
      Out.push_back('>');
    } else {
      Out.append(Shown.data() + Start, I - Start);
    }
  }
  Out.push_back('"');
  if (Text.size() > QuotedLength) Out += "...";
  return Out;
}

bool OpenInput(const std::string& Path, int& Fd, int& Error) {
#ifdef _WIN32
  Fd = _open(Path.c_str(), _O_RDONLY | _O_BINARY);
#else
  Fd = open(Path.c_str(), O_RDONLY);
#endif
  if (Fd < 0) Error = errno;
  return Fd >= 0;
}

namespace {

std::ptrdiff_t ReadInputFd(void* Context, char* Buffer, std::size_t Size, int& Error) {
  const int Fd = *static_cast<int*>(Context);
#ifdef _WIN32
  const unsigned Chunk = Size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(Size);
  const int N = _read(Fd, Buffer, Chunk);
#else
  const ssize_t N = read(Fd, Buffer, Size);
#endif
  if (N < 0) Error = errno;
  return static_cast<std::ptrdiff_t>(N);
}

}  // namespace

ByteSource InputOfFd(int* Fd) { return ByteSource{ReadInputFd, Fd}; }

void CloseInput(int Fd) {
#ifdef _WIN32
  _close(Fd);
#else
  close(Fd);
#endif
}
