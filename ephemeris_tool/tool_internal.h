#pragma once
// What the parts of sunpole-ephemeris share among themselves: the help
// text, the usage error and the reading of an instant (options.cpp), and
// the writer of the rows and the files of -o (output.cpp), used by the run
// of the modes (tool.cpp).  Not part of the tool's public face, tool.h.

#include <cstddef>
#include <string>

#include "common/byte_io.h"
#include "tool.h"

// ---------------------------------------------------------------- options

// The text of --help: the usages, the form of an instant, and one line per
// option in the order of the option table, each block under its heading.
std::string HelpText();

// Writes the error line "sunpole-ephemeris: Argument: Problem" on
// Streams.Error.
//
// Returned: ExitUsage
int Usage(const ToolStreams& Streams, const std::string& Argument, const std::string& Problem);

// ---------------------------------------------------------------- output

// Output is handed on in blocks of about this size, bytes.
inline constexpr std::size_t OutputBlock = 65536;

// The destination of the rows or the page with its pending bytes.  After a
// failure nothing more is written and Failed holds the errno value.
struct Writer {
  ByteSink Sink;
  std::string Where;  // "standard output" or "-o FILE", for the error line
  bool Pipe;          // standard output: a closed pipe ends the run quietly
  std::string Pending;
  int Failed = 0;
};

// Writes the pending bytes of W (none after a failure) and empties them.
void Flush(Writer& W);

// Flush once OutputBlock bytes or more are pending.
void FlushIfFull(Writer& W);

// Flushes and returns the exit code: ExitSuccess, ExitBrokenPipe when the
// reader of standard output has gone, or ExitWriteFailure with its line.
int Finish(Writer& W, const ToolStreams& Streams);

// Whether Target exists and cannot be written, Error its errno value
// (true); false with Error 0 when it does not exist, -1 when it exists and
// may be written.
bool ExistingFileRefusesWriting(const std::string& Target, int& Error);

// A ByteSink's write on the file descriptor that Context points to (int).
std::ptrdiff_t WriteFd(void* Context, const char* Data, std::size_t Size, int& Error);

// A new temporary file beside Target, open for writing; its name in Path.
// It takes the owner and group of Target where this process may give them
// (else it keeps its own) and the permissions of Target, or those of a new
// file.
//
// Returned: the file descriptor, or -1 with errno set
int CreateTemporaryBeside(const std::string& Target, std::string& Path);

// Closes Fd.  Returned: 0, or -1 with errno set.
int CloseFd(int Fd);

// Where the rows for Target go.
//
// - A name for an open file descriptor of this process: /dev/stdin,
//   /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N (or the process's
//   own number for self), or a symbolic link that leads to one of these.
//   The rows are written to that descriptor itself, as with "-": a file
//   opened for appending keeps what it holds, and the bytes written before
//   and after by others sharing the descriptor stay in their order.
// - A target that exists and is not a regular file (a device such as
//   /dev/null, a FIFO) is written in place: it has no old contents to keep,
//   and a file renamed over it would take its name.
// - A symbolic link to a regular file stays a link: the file it names is
//   the one replaced.
// - A regular file that this user may not write (access W_OK) is refused
//   with the reason, although its folder may allow a rename over it.
// - A symbolic link that leads to nothing, or a descriptor name for a
//   descriptor that is not open, is refused: a file put in its place would
//   replace the link (or a system's /dev/stdout).
struct OutputTarget {
  bool InPlace = false;
  int Descriptor = -1;  // the descriptor to write to, or -1
  std::string File;     // the file to replace, or to write in place
  std::string Refusal;  // when not empty, why nothing can be written
};

OutputTarget OutputTargetOf(const std::string& Target);

// Target opened for writing in place, truncated where it can be.
//
// Returned: the file descriptor, or -1 with errno set
int OpenInPlace(const std::string& Target);

// What became of the rows of the temporary file given to RenameOver.
enum class Placed {
  Done,         // in place, the temporary file gone
  DoneButLeft,  // copied into place; the temporary file could not be removed (errno)
  Untouched,    // not in place, the target as it was (errno); the temporary file left
  Kept,         // a copy failed once the target was touched (errno); the temporary
                // file, the only complete copy of the rows, kept and no longer noted
};

// Puts the complete temporary file From in the place of To: renamed over
// it, replacing To at once; or, where To is a regular file with more than
// one name (hard links) or with an owner or group that From could not
// take, its bytes copied into To, which keeps its names, owner, group and
// permissions, and From removed.  The copy reserves the space of the rows
// first: a full disk or quota refuses it before To has changed.  Only a
// failure after that (an I/O error, a filesystem that cannot reserve) can
// leave To part written, and then From is kept.
Placed RenameOver(const std::string& From, const std::string& To);

// Removes the temporary file Path after a failure.
void RemoveTemporary(const std::string& Path);

// ---------------------------------------------------------------- signals

// The temporary file of -o is noted, from its creation by
// CreateTemporaryBeside until RenameOver or RemoveTemporary, in a static
// buffer, so that a signal that ends the run can remove it.  Each of these
// steps runs with SIGINT, SIGTERM and SIGHUP blocked, so that the file and
// its note never part.

// Removes the temporary file noted, if any.  Async-signal-safe: one unlink
// of a name prepared before.
void RemoveTemporaryAfterSignal();
