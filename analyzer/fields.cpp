#include "fields.h"

namespace analyzer {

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
    reader_.ReadLine(line_);
    ++number_;
    found_ = CutFields(line_, wanted_, fields_);
    if (found_ != 0) return true;
  }
  return false;
}

}  // namespace analyzer
