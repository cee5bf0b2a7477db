#include "analyzer/data/lexicon.h"

#include <numeric>
#include <string>

#include "analyzer/data/exchange_order.h"
#include "analyzer/data/fields.h"
#include "common/stops.h"
#include "common/text_output.h"

namespace analyzer {

namespace {

// Dictionary lines are seldom shorter: a short word, its class letter and a short note.
constexpr size_t kUsualLineBytes = 16;

[[noreturn]] void StopAtTooFewFields(std::string_view name, const DataLines& lines) {
  common::OrderlyStop(
      std::string(name) + ": stroka " + std::to_string(lines.Number()) + " - net 3 polej !!!",
      TooFewFieldsExplanation(name, lines, "an entry is a word, a class letter and a note"));
}

}  // namespace

DataEnd ReadLexicon(common::ByteSource& file, Lexicon& lexicon, std::string_view name) {
  DataLines lines(file, 3);
  lexicon.entries.resize(1);
  // Room for the entries of lines of the usual length, so that the table seldom moves.
  lexicon.entries.reserve(1 + file.SizeHint() / kUsualLineBytes);
  lexicon.bySlot.resize(1);
  while (lines.Next()) {
    if (lines.FieldCount() < 3) StopAtTooFewFields(name, lines);
    LexEntry& entry = lexicon.entries.emplace_back();
    entry.word.Assign(lines.Text(1));
    entry.classLetter = lines.Text(2).front();
    entry.note.Assign(lines.From(3));
    entry.lineNumber = lines.Number();
  }
  lexicon.hits.assign(lexicon.entries.size(), 0);
  return lines.End();
}

void FinishLexicon(Lexicon& lexicon, common::ByteSink& console) {
  console.Write("n_slov=");
  common::PutInt(console, lexicon.Count());
  common::PutLineEnd(console);
  SortLexicon(lexicon);
  common::PutLine(console, "Otsortir. slovarh.");
}

void SortLexicon(Lexicon& lexicon) {
  // The exchange sort changes places only where a word is greater than one after it: a
  // dictionary already in order keeps it.
  const auto& entries = lexicon.entries;
  bool inOrder = true;
  for (size_t entry = 2; entry < entries.size() && inOrder; ++entry) {
    inOrder = Compare(entries[entry - 1].word, entries[entry].word) <= 0;
  }
  if (inOrder) {
    lexicon.bySlot.resize(entries.size());
    std::iota(lexicon.bySlot.begin(), lexicon.bySlot.end(), 0);
    return;
  }
  std::vector<std::string_view> words;
  words.reserve(entries.size() - 1);
  for (size_t entry = 1; entry < entries.size(); ++entry)
    words.push_back(entries[entry].word.View());
  const std::vector<int32_t> order = ExchangeSortOrder(words);
  lexicon.bySlot.resize(1);
  for (const int32_t item : order) lexicon.bySlot.push_back(item + 1);
}

}  // namespace analyzer
