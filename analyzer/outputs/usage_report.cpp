#include "analyzer/outputs/usage_report.h"

#include <algorithm>
#include <cstring>

#include "common/text_output.h"

namespace analyzer {

namespace {

// The entry text fills at least this many columns.
constexpr int kEntryTextWidth = 45;

char* CopyOf(std::string_view text, char* at) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// The entry's line without its line end, as CP866 text; `line` has room for the longest.
std::string_view ReportLine(const LexEntry& entry, int64_t hits, char* line) {
  char* at = CopyOf(entry.word.View(), line);
  *at++ = ' ';
  *at++ = entry.classLetter;
  *at++ = ' ';
  at = CopyOf(entry.note.View(), at);
  at = std::fill_n(
      at, std::max(0, kEntryTextWidth - (entry.word.Length() + 3 + entry.note.Length())), ' ');
  *at++ = ' ';
  at = common::FormatInt(at, entry.lineNumber, 4);
  *at++ = ' ';
  at = common::FormatInt(at, hits, 5);
  return {line, static_cast<size_t>(at - line)};
}

}  // namespace

void WriteUsageReport(const Lexicon& lexicon, common::TextSink& report) {
  WriteUsageReport(lexicon, std::span(lexicon.hits).subspan(1), report);
}

void WriteUsageReport(const Lexicon& lexicon, std::span<const int64_t> hits,
                      common::TextSink& report) {
  // Each line is made whole and written in one piece; its blanks and digits are the same bytes
  // in CP866 and in UTF-8, so the padding counts characters either way.
  char line[FormWord::kCapacity + Note::kCapacity + kEntryTextWidth + 2 * 24];
  for (int number = 1; number <= lexicon.Count(); ++number) {
    report.Text(ReportLine(lexicon.entries[number], hits[static_cast<size_t>(number - 1)], line));
    common::PutLineEnd(report.Bytes());
  }
}

}  // namespace analyzer
