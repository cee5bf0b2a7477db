/*
 * Formats the search's trace lines for the outfile and its warnings for the console. Fixed wording
 * of the warnings goes out through Raw, while words and signatures go through Text.
 */
#include "analyzer/search/trace.h"

#include <algorithm>
#include <iterator>

#include "common/text_output.h"

namespace analyzer {

namespace {

// The rule number in three columns, blanks in front; a wider one is written whole.
char* PutRuleNumber(char* at, int number) {
  // Digits are filled in from the back, so 42 leaves two at the end and gets 3 - 2 = 1 blank. The
  // number must not be negative, as no sign is handled.
  char digits[12];
  char* start = std::end(digits);
  do *--start = static_cast<char>('0' + number % 10);
  while ((number /= 10) != 0);
  at = std::fill_n(at, std::max<std::ptrdiff_t>(0, 3 - (std::end(digits) - start)), ' ');
  return std::copy(start, std::end(digits), at);
}

void WriteWarning(common::TextSink& console, std::string_view reason, const WordForm& form,
                  int ruleNumber) {
  console.Raw(reason);
  common::PutInt(console.Bytes(), ruleNumber);
  console.Raw(" /");
  console.Text(form.word.View());
  console.Raw("/");
  console.Text(form.signature.View());
  common::PutLine(console.Bytes(), "/ !!!");
}

}  // namespace

void WriteTraceLine(common::TextSink& outfile, int depth, std::string_view mark,
                    const WordForm& form, int ruleNumber, const Note* note) {
  // The line is put together first and written in one piece.
  char line[kMaxSearchDepth + 128];
  // No step checks the room left: depth must stay within kMaxSearchDepth, and everything after the
  // blanks must fit in the other 128 bytes.
  char* at = std::fill_n(line, depth, ' ');
  const auto put = [&](std::string_view text) { at = std::copy(text.begin(), text.end(), at); };
  put(mark);
  at = PutRuleNumber(at, ruleNumber);
  *at++ = ' ';
  put(form.word.View());
  *at++ = ' ';
  put(form.signature.View());
  // The separating blank belongs to the note, so a line without one ends at the signature.
  if (note != nullptr) {
    *at++ = ' ';
    put(note->View());
  }
  outfile.Text({line, static_cast<size_t>(at - line)});
  common::PutLineEnd(outfile.Bytes());
}

void WriteCycleWarning(common::TextSink& console, const WordForm& form, int ruleNumber) {
  WriteWarning(console, "derive: tsikl, prawilo i=", form, ruleNumber);
}

// The 100 is plain text and does not follow kMaxSearchDepth.
void WriteDepthWarning(common::TextSink& console, const WordForm& form, int ruleNumber) {
  WriteWarning(console, "derive: glubina 100, prawilo i=", form, ruleNumber);
}

void WriteFormBoundWarning(common::TextSink& console, int64_t maxForms, const TextWord& word) {
  console.Raw("derive: predel ");
  common::PutInt(console.Bytes(), maxForms);
  console.Raw(" form, slovo /");
  console.Text(word.View());
  common::PutLine(console.Bytes(), "/ !!!");
}

}  // namespace analyzer
