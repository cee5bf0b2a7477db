/*
 * Prints one line per dictionary entry, pairing the entry with its hit counter through their
 * shared number, which runs from 1.
 */
#include "usage_report.h"

#include "text_output.h"

namespace analyzer {

namespace {

// The entry text fills at least this many columns.
constexpr int kEntryTextWidth = 45;

}  // namespace

void WriteUsageReport(const Lexicon& lexicon, common::TextSink& report) {
  common::ByteSink& bytes = report.Bytes();
  for (int number = 1; number <= lexicon.Count(); ++number) {
    const LexEntry& entry = lexicon.entries[number];
    report.Text(entry.word.View());
    bytes.Put(' ');
    report.Text({&entry.classLetter, 1});
    bytes.Put(' ');
    report.Text(entry.note.View());
    // The 3 stands for two blanks and the class letter: a 10-letter word with a 5-letter note
    // fills 18 columns, so 27 blanks are asked for.
    common::PutBlanks(bytes, kEntryTextWidth - (entry.word.Length() + 3 + entry.note.Length()));
    bytes.Put(' ');
    common::PutInt(bytes, entry.lineNumber, 4);
    bytes.Put(' ');
    common::PutInt(bytes, lexicon.hits[number], 5);
    common::PutLineEnd(bytes);
  }
}

}  // namespace analyzer
