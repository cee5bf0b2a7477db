// Fields of a data-file line: maximal runs of characters other than blank and tab.
#pragma once

#include "line_reader.h"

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

}  // namespace analyzer
