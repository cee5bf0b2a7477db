/*
 * Cuts lines into fields, steps through a data file's lines that have any, and words the complaint
 * about a line with too few.
 */
#include "fields.h"

namespace analyzer {

// Positions count from 1: " ab  c" gives {2, 3} and {6, 6}. `fields` needs room for `wanted`;
// fields beyond that are ignored.
int CutFields(const TextLine& line, int wanted, Field fields[]) {
  const int length = line.Length();
  int p = 1;
  int found = 0;
  while (found < wanted) {
    while (p <= length && IsFieldSeparator(line, p)) ++p;
    if (p > length) break;
    const int first = p;
    while (p <= length && !IsFieldSeparator(line, p)) ++p;
    fields[found++] = {first, p - 1};
  }
  return found;
}

bool DataLines::Next() {
  while (!reader_.AtEnd()) {
    length_ = reader_.ReadLine(line_);
    // Blank lines are counted too, so the number is the line's place in the file.
    ++number_;
    found_ = CutFields(line_, wanted_, fields_);
    if (found_ != 0) return true;
  }
  return false;
}

std::string TooFewFieldsExplanation(std::string_view file, const DataLines& lines,
                                    std::string_view shape) {
  const int found = lines.FieldCount();
  std::string text = std::string(file) + ": line " + std::to_string(lines.Number()) + " has " +
                     std::to_string(found) + (found == 1 ? " field" : " fields");
  // Fields past the capacity were not seen, so the message says how much of the line the count
  // covers.
  if (lines.Length() > static_cast<size_t>(TextLine::kCapacity)) {
    text += " in its first " + std::to_string(TextLine::kCapacity) +
            " characters, all that is read of its " + std::to_string(lines.Length());
  }
  return text + "; " + std::string(shape);
}

}  // namespace analyzer
