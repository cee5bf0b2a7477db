/*
 * Writes both conversion tables to the console as raw bytes, beside the values they belong to, and
 * holds the run at a prompt until a line of keyboard input ends.
 */
#include "xlate/table_display.h"

#include "common/line_reader.h"
#include "common/text_output.h"

namespace xlate {

namespace {

template <typename Table>
void PutRowOf(common::ByteSink& console, const Table& table, int row) {
  for (int j = 0; j < 16; ++j) console.Put(static_cast<char>(table[16 * row + j]));
}

}  // namespace

void ShowTables(common::ByteSink& console, const ConversionTables& tables) {
  common::PutLineEnd(console);
  // Starting at row 2 leaves out the control bytes 0 to 31; row 8 begins at 16 * 8 = 128.
  for (int row = 2; row <= 15; ++row) {
    if (row == 8) common::PutLineEnd(console);
    for (int j = 0; j < 16; ++j) console.Put(static_cast<char>(16 * row + j));
    common::PutText(console, "  ");
    PutRowOf(console, tables.forward, row);
    common::PutText(console, "  ");
    PutRowOf(console, tables.back, row);
    common::PutLineEnd(console);
  }
  common::PutLineEnd(console);
}

void WaitForEnter(common::ByteSink& console, common::ByteSource& keyboard) {
  common::PutLine(console, kEnterPrompt);
  // The read below may block, so the prompt has to be out first.
  console.Flush();
  while (!keyboard.AtEnd()) {
    const char byte = keyboard.Take();
    if (byte == '\r' || byte == '\n' || byte == common::kEndOfText) break;
  }
}

}  // namespace xlate
