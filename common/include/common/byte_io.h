#pragma once
// Byte sources and sinks: the standard streams of the process read and
// written unbuffered and binary-clean, or any other reader and writer (a
// test's memory), behind one record of a function pointer and a context.

#include <cstddef>
#include <string>

// Reads up to Size bytes into Buffer.
//
// Returned: 1..Size  the count of bytes read
//           0        end of input
//           -1       a failure; Error holds the errno value (EINTR asks
//                    the caller to try again)
struct ByteSource {
  std::ptrdiff_t (*Read)(void* Context, char* Buffer, std::size_t Size, int& Error);
  void* Context;
};

// Writes up to Size bytes from Data.
//
// Returned: 1..Size  the count of bytes taken (a short count is continued)
//           -1       a failure; Error holds the errno value (EINTR asks
//                    the caller to try again)
struct ByteSink {
  std::ptrdiff_t (*Write)(void* Context, const char* Data, std::size_t Size, int& Error);
  void* Context;
};

// Hands Size bytes to Sink, continuing short writes and retrying interrupted
// ones.  Returns false with Error set to the errno value when the sink
// fails; a sink that takes no byte at all counts as failing with EIO.
bool WriteAll(const ByteSink& Sink, const char* Data, std::size_t Size, int& Error);

// Writes one error line "Program: Argument: Problem" to Sink; control
// bytes of Argument are written as '?', so the line stays one.  Argument
// may be empty: "Program: Problem".
void ReportError(const ByteSink& Sink, const char* Program, const std::string& Argument,
                 const std::string& Problem);

// The process's standard input, output and error (file descriptors 0, 1, 2;
// on Windows the standard handles), read and written unbuffered and
// binary-clean.
ByteSource StandardInput();
ByteSink StandardOutput();
ByteSink StandardError();
