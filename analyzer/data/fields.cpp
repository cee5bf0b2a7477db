/*
 * Cuts data lines into fields and passes over lines that hold none. DataLines::Next reads each
 * line into the same buffer, so texts viewed in one line must be copied before the next call. Once
 * Next returns false, End examines the same byte source to learn whether a 0x1A stopped the
 * reading.
 */
#include "analyzer/data/fields.h"

namespace analyzer {

int CutFields(const TextLine& line, int wanted, Field fields[]) {
  const std::string_view bytes = line.View();
  const auto length = static_cast<int>(bytes.size());
  const auto separates = [&bytes](int at) { return bytes[at] == ' ' || bytes[at] == '\t'; };
  int at = 0;  // from 0, where a field's positions count from 1
  int found = 0;
  while (found < wanted) {
    while (at < length && separates(at)) ++at;
    if (at == length) break;
    const int first = at;
    while (at < length && !separates(at)) ++at;
    // Here `at` is one past the field counting from 0, which equals its last position counting
    // from 1: " ab c" gives {2, 3} first.
    fields[found++] = {first + 1, at};
  }
  return found;
}

bool DataLines::Next() {
  while (!reader_.AtEnd()) {
    length_ = reader_.ReadLine(line_);
    ++number_;
    found_ = CutFields(line_, wanted_, fields_);
    if (found_ != 0) return true;
  }
  return false;
}

DataEnd DataLines::End() {
  const DataEnd end{.cutShort = false, .linesRead = number_};
  if (file_.AtEnd()) return end;
  // Right only after Next returned false, when the bytes left over begin with the byte that
  // stopped the line reader.
  file_.Skip(1);  // the 0x1A
  while (!file_.AtEnd()) {
    const std::string_view window = file_.Window();
    // One byte other than CR or LF settles it, even a blank or a second 0x1A.
    if (window.find_first_not_of("\r\n") != std::string_view::npos) {
      return {.cutShort = true, .linesRead = number_};
    }
    file_.Skip(window.size());
  }
  return end;
}

std::string TooFewFieldsExplanation(std::string_view file, const DataLines& lines,
                                    std::string_view shape) {
  const int found = lines.FieldCount();
  std::string text = std::string(file) + ": line " + std::to_string(lines.Number()) + " has " +
                     std::to_string(found) + (found == 1 ? " field" : " fields");
  // Length counts the dropped characters too, so it exceeds the capacity when the line was cut.
  if (lines.Length() > static_cast<size_t>(TextLine::kCapacity)) {
    text += " in its first " + std::to_string(TextLine::kCapacity) +
            " characters, all that is read of its " + std::to_string(lines.Length());
  }
  return text + "; " + std::string(shape);
}

std::string CutShortRemark(const DataEnd& end) {
  if (!end.cutShort) return {};
  return "reading stopped " +
         (end.linesRead == 0 ? std::string("before line 1")
                             : "after line " + std::to_string(end.linesRead)) +
         " at an end-of-file byte (0x1A), which more than line ends follow; remove the byte to "
         "read them";
}

}  // namespace analyzer
