// The text-line reader with the field cutter, and the dictionary loader with its sort, lookup
// and usage report, on one fuzzed dictionary file.
#include <memory>
#include <vector>

#include "entry_index.h"
#include "fields.h"
#include "fuzz_support.h"
#include "lexicon.h"
#include "line_reader.h"
#include "literal_exchange_sort.h"
#include "plain_search.h"
#include "stops.h"
#include "usage_report.h"

namespace {

using analyzer::Field;
using analyzer::TextLine;
using fuzzing::Require;

constexpr int kMostFields = 5;

// Fields are separator-free runs in order, with separators and nothing else between and after.
void CheckFields(const TextLine& line) {
  Field fields[kMostFields];
  const int found = analyzer::CutFields(line, kMostFields, fields);
  Require(found >= 0 && found <= kMostFields, "field count within what was asked");
  int next = 1;  // the first position not yet accounted for
  for (int f = 0; f < found; ++f) {
    Require(fields[f].first >= next && fields[f].first <= fields[f].last &&
                fields[f].last <= line.Length(),
            "a field lies inside the line, after the one before it");
    for (int p = next; p < fields[f].first; ++p) {
      Require(analyzer::IsFieldSeparator(line, p), "only separators before a field");
    }
    for (int p = fields[f].first; p <= fields[f].last; ++p) {
      Require(!analyzer::IsFieldSeparator(line, p), "no separator inside a field");
    }
    Require(fields[f].last == line.Length() || analyzer::IsFieldSeparator(line, fields[f].last + 1),
            "a field runs to a separator or the line end");
    next = fields[f].last + 1;
  }
  if (found < kMostFields) {
    for (int p = next; p <= line.Length(); ++p) {
      Require(analyzer::IsFieldSeparator(line, p), "only separators after the last field");
    }
  }
  Field leading[3];
  const int fewer = analyzer::CutFields(line, 3, leading);
  Require(fewer == std::min(found, 3), "asking for fewer fields gives the leading ones");
  for (int f = 0; f < fewer; ++f) {
    Require(leading[f].first == fields[f].first && leading[f].last == fields[f].last,
            "the leading fields are the same");
  }
}

void CheckLines(std::string_view bytes) {
  common::MemorySource source(bytes);
  common::LineReader reader(source);
  TextLine line;
  size_t lines = 0;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    Require(++lines <= bytes.size(), "every line takes at least one byte");
    Require(line.Find('\r') == 0 && line.Find('\n') == 0 && line.Find(common::kEndOfText) == 0,
            "CR, LF and 0x1A never stand inside a line");
    CheckFields(line);
  }
}

void CheckLexicon(std::string_view bytes) {
  const auto lexicon = std::make_unique<analyzer::Lexicon>();
  common::MemorySource source(bytes);
  try {
    analyzer::ReadLexicon(source, *lexicon);
  } catch (const common::Stop& stop) {
    Require(!stop.IsFatal() && stop.status == common::kFailureStatus &&
                stop.message.starts_with("slovarh.txt: "),
            "a bad dictionary is an orderly stop that names the dictionary");
    return;
  }
  std::vector<std::string_view> words;
  for (int entry = 1; entry <= lexicon->Count(); ++entry)
    words.push_back(lexicon->entries[entry].word.View());
  const std::vector<int> literal = reference::LiteralExchangeSort(words);
  common::MemorySink console;
  analyzer::FinishLexicon(*lexicon, console);
  std::vector<int> slotOf(static_cast<size_t>(lexicon->Count()) + 1);
  for (int slot = 1; slot <= lexicon->Count(); ++slot) {
    Require(lexicon->bySlot[slot] == literal[slot - 1] + 1,
            "the fast sort fills every slot as the literal exchange sort does");
    slotOf[lexicon->bySlot[slot]] = slot;
  }
  const auto index = std::make_unique<analyzer::EntryIndex>();
  index->Build(*lexicon);
  for (int slot = 1; slot <= lexicon->Count(); ++slot) {
    const analyzer::LexEntry& entry = lexicon->InSlot(slot);
    const analyzer::WordForm form{entry.word,
                                  analyzer::Signature(std::string_view(&entry.classLetter, 1))};
    const int found = reference::FindEntry(*lexicon, form);
    Require(index->Find(*lexicon, form, analyzer::PackForm(form)) == found,
            "the hashed lookup finds what the halving lookup finds");
    Require(found >= 1 && slotOf[found] <= slot && lexicon->entries[found].word == entry.word &&
                lexicon->entries[found].classLetter == entry.classLetter,
            "the lookup finds the first entry with the word and class letter");
  }
  common::MemorySink report;
  common::TextSink text(report, false);
  analyzer::WriteUsageReport(*lexicon, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzzing::kMaxInputSize) return 0;
  const std::string_view bytes = fuzzing::BytesOf(data, size);
  CheckLines(bytes);
  CheckLexicon(bytes);
  return 0;
}
