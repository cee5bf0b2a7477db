// Fields of a data-file line: maximal sequences of characters other than blank
// and tab.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/line_reader.h"

namespace analyzer {

using common::TextLine;

struct Field {
  int first;  // position of the field's first character
  int last;   // position of its last character
};

// True if the character at position p is a blank or a tab.
inline bool IsFieldSeparator(const TextLine& line, int p) {
  const char byte = line.At(p);
  return byte == ' ' || byte == '\t';
}

// Cuts up to `wanted` fields from the line into `fields` and returns how many it found.
int CutFields(const TextLine& line, int wanted, Field fields[]);

// The characters of a field.
inline std::string_view FieldText(const TextLine& line, const Field& field) {
  return line.Sub(field.first, field.last - field.first + 1);
}

// How the reading of a dictionary or rules file ended.
struct DataEnd {
  // A 0x1A byte ended the text before the end of the file, and bytes other than line ends follow
  // it: they are not read as lines.
  bool cutShort = false;
  int linesRead = 0;  // the lines before it
};

// What a file whose text a 0x1A ended early is told about it, where its editor may have left the
// byte; empty for a file read to its end.
std::string CutShortRemark(const DataEnd& end);

// The lines of a dictionary or rules file that hold at least one field, each cut into its
// leading fields. Lines of blanks and tabs only are passed over; every line, passed over or
// not, counts for the line numbers.
class DataLines {
 public:
  static constexpr int kMostFields = 5;

  DataLines(common::ByteSource& file, int wanted) : file_(file), reader_(file), wanted_(wanted) {}

  // Moves to the next line that holds a field; false at the end of the file.
  bool Next();
  // Once Next() said false: how the file ended. Reads on past a 0x1A byte to tell.
  DataEnd End();

  const TextLine& Line() const { return line_; }
  // How many characters the line held: past the capacity of a TextLine they were dropped.
  size_t Length() const { return length_; }
  // The physical line number, from 1.
  int Number() const { return number_; }
  // Fields found, up to the number wanted.
  int FieldCount() const { return found_; }
  // The text of field f (from 1).
  std::string_view Text(int f) const { return FieldText(line_, fields_[f - 1]); }
  // From the first character of field f to the end of the line, separators included.
  std::string_view From(int f) const { return line_.Sub(fields_[f - 1].first, line_.Length()); }

 private:
  common::ByteSource& file_;
  common::LineReader reader_;
  int wanted_;
  TextLine line_;
  size_t length_ = 0;
  int number_ = 0;
  int found_ = 0;
  Field fields_[kMostFields];
};

// What is wrong with a line of fewer fields than wanted, in plain words for standard error:
// "<file>: line N has K fields; <shape>", where shape says what the line should hold, and where a
// line was cut at the capacity of a TextLine, that its fields were looked for only there.
std::string TooFewFieldsExplanation(std::string_view file, const DataLines& lines,
                                    std::string_view shape);

}  // namespace analyzer
