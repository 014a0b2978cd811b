// Console prompts with defaults.

#include "prompts.h"

#include "code_page.h"
#include "common/number_text.h"

void PromptLine(Console& Con, const std::string& Prompt, std::string& Default) {
  if (Con.Stopped) return;
  std::string Shown = AnsiToOemText(Prompt);
  if (!Default.empty()) {
    Shown += " (";
    Shown += Default;
    Shown += ") ";
  }
  WriteText(Con, Shown);
  FlushOutput(Con);
  // A failed write or flush may have stopped the console, so return before trying to read.
  if (Con.Stopped) return;

  std::string Line;
  switch (ReadTextLine(Con, Line)) {
    case LineRead::Line:
      // Swapping is enough because Line is discarded afterwards; an empty line leaves Default as
      // it was.
      if (!Line.empty()) Default.swap(Line);
      break;
    case LineRead::EndOfInput:
      // Nothing more will be typed: end the prompt's line and stop.
      WriteLineEnd(Con);
      FlushOutput(Con);
      StopConsole(Con);
      break;
    case LineRead::Failure:
      break;
  }
}

void PromptInteger(Console& Con, const std::string& Prompt, std::string& Default, int32_t& Value) {
  for (;;) {
    PromptLine(Con, Prompt, Default);
    if (Con.Stopped) return;
    int32_t ErrorPos = 0;
    // The typed text has already become Default, so a rejected text is offered again at the next
    // prompt.
    ParseInteger(Default, Value, ErrorPos);
    if (ErrorPos == 0) return;
    WriteByte(Con, '\a');
    FlushOutput(Con);
  }
}

void PromptAnswerChar(Console& Con, const std::string& Prompt, char& Answer) {
  std::string Text(1, Answer);
  PromptLine(Con, Prompt, Text);
  if (Con.Stopped) return;
  // Text is never empty here: it starts with one byte and only a non-empty line replaces it. For
  // example, "no" gives 'o'.
  Answer = Text.back();
}
