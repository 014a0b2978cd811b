#pragma once
// Console prompts that offer a default: a line, an integer with bell and
// retry, and a one-byte answer.
//
// Every prompt is written, flushed, and then one line is read.  When the
// input is already exhausted the prompt's line is ended (carriage return,
// line feed), the output flushed and the console stopped with exit code 0.
// After a failure, or on a console already stopped, a prompt does nothing
// and leaves its default as it was; the caller tests Con.Stopped.

#include <cstdint>
#include <string>

#include "console.h"

// Shows the prompt, converted to the console code page, followed by
// " (" Default ") " when Default is non-empty (the default unconverted), and
// reads one line.  A non-empty line replaces Default exactly as typed; an
// empty line keeps it.
void PromptLine(Console& Con, const std::string& Prompt, std::string& Default);

// PromptLine until Default is a valid 32-bit integer.  After each attempt
// Value receives what ParseInteger delivers, valid or not; a rejected text
// rings the bell (byte 7) and stays the default, so the repeated prompt
// shows it.
void PromptInteger(Console& Con, const std::string& Prompt, std::string& Default, int32_t& Value);

// PromptLine with the one-byte default Answer; Answer becomes the last byte
// of the resulting text (yes gives s, an empty line keeps Answer).
void PromptAnswerChar(Console& Con, const std::string& Prompt, char& Answer);
