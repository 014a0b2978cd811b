#pragma once
// The lines of a text input (standard input, a file of instants, of
// measurements or of marks), read one at a time from a byte source with
// bounded memory: the line numbers, the longest line, the line ends (LF or
// CR LF), a UTF-8 byte-order mark, the blank and comment lines, the UTF-8
// check and the failures of reading, the same for every reader.  Beside it
// the opening of a named file as a byte source, and the quoting of a text
// in an error line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/byte_io.h"

// The longest line, bytes, its line end (LF, or CR LF) not counted.
inline constexpr std::size_t LongestLine = 4096;

// What LineSource::Next found.
enum class LineStatus {
  Line,     // a line that holds text
  End,      // the end of the input
  Refused,  // a line that cannot be read (Problem); reading ends
  Failed,   // the byte source failed (Error, an errno value); reading ends
};

class LineSource {
 public:
  explicit LineSource(ByteSource Source) : Source_(Source) {}

  // Hook called each time the bytes read so far are used up, before the
  // next read of the byte source, which may wait for more input: the rows
  // of the lines so far can go out then.
  void WhenDrained(void (*Hook)(void* Context), void* Context) {
    Hook_ = Hook;
    HookContext_ = Context;
  }

  // The next line that holds text.
  //
  // Returned:          LineStatus
  //           Text     Line: the line without its line end, without a
  //                    byte-order mark on the first line and without the
  //                    blanks (spaces and tabs) around it; never empty and
  //                    never beginning with '#' (blank lines and comments
  //                    are passed over).  Refused: the line as far as it
  //                    was read, without its blanks (empty for a line too
  //                    long).  Valid until the next call.
  //           Problem  Refused: "longer than 4096 bytes" as soon as the
  //                    line holds more than LongestLine bytes (without
  //                    reading the rest), or "not UTF-8 text"
  //           Error    Failed: the errno value of the failed read
  LineStatus Next(std::string_view& Text, std::string& Problem, int& Error);

  // The number of the line that Next returned last, from 1.
  uint64_t Number() const { return Number_; }

 private:
  ByteSource Source_;
  void (*Hook_)(void*) = nullptr;
  void* HookContext_ = nullptr;
  char Buffer_[LongestLine];
  std::size_t Pos_ = 0, End_ = 0;
  bool Ended_ = false;
  uint64_t Number_ = 0;
  std::string Line_;
};

// The text of a line as an error line quotes it: in double quotes, each
// control byte and each byte that is not part of well-formed UTF-8 as '?',
// each invisible or blank character other than the space (a no-break
// space, a byte-order mark, a zero-width space, ...) as <U+XXXX>, and cut
// after 40 bytes with "..." so that the error line stays one short line.
std::string QuotedText(std::string_view Text);

// A file opened for reading as a byte source.
//
// Given:    Path   the file's name
// Returned: Fd     the file descriptor (true), to close with CloseInput
//           Error  the errno value when it cannot be opened (false)
bool OpenInput(const std::string& Path, int& Fd, int& Error);
ByteSource InputOfFd(int* Fd);
void CloseInput(int Fd);
