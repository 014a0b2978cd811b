#pragma once
// The command line of the dialogue program: no arguments for the dialogue,
// or one of --help (-h) and --version.

#include <string_view>

#include "console.h"

// Answers the command line, or leaves it to the dialogue.
//
// Given:    Count      int           argc, 1 or more (the program's name first)
//           Arguments  char* const*  argv, Count entries
//           Version    text          the version written by --version, "1.1"
//           Out, Err   sinks         standard output and standard error
// Returned: int  -1 when there is no argument (the dialogue is to run);
//                0 after the usage (--help, -h) or the version (--version)
//                went to Out; 2 after one error line on Err for any other
//                argument, or more than one; 1 when writing to Out failed
//                (one line on Err)
//
// Every line written here ends in LF; the dialogue's own lines end in CR LF.
int AnswerArguments(int Count, const char* const* Arguments, std::string_view Version,
                    const ByteSink& Out, const ByteSink& Err);
