#include "analyzer/data/lexicon.h"

#include <cstdint>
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

void ReportCount(common::ByteSink& console, const Lexicon& lexicon) {
  console.Write("n_slov=");
  common::PutInt(console, lexicon.Count());
  common::PutLineEnd(console);
}

constexpr std::string_view kSortedLine = "Otsortir. slovarh.";

// Whether slot 0 holds 0 and every other slot an entry; without a branch.
std::string SlotsFlaw(std::span<const int32_t> bySlot) {
  if (bySlot[0] != 0) return "its slot 0 holds an entry";
  const auto entries = static_cast<uint32_t>(bySlot.size() - 1);
  bool allEntries = true;
  for (const int32_t entry : bySlot.subspan(1))
    allEntries &= static_cast<uint32_t>(entry) - 1 < entries;
  if (!allEntries) return "a slot of it holds no entry";
  return {};
}

}  // namespace

Lexicon::Lexicon() : readEntries(1), sortedSlots(1, 0) {
  entries = readEntries;
  bySlot = sortedSlots;
}

Lexicon::Lexicon(std::span<const LexEntry> heldEntries, std::span<const int32_t> heldSlots)
    : entries(heldEntries), bySlot(heldSlots), hits(heldEntries.size(), 0) {}

DataEnd ReadLexicon(common::ByteSource& file, Lexicon& lexicon, std::string_view name) {
  DataLines lines(file, 3);
  auto& entries = lexicon.readEntries;
  entries.resize(1);
  // Room for the entries of lines of the usual length, so that the table seldom moves.
  entries.reserve(1 + file.SizeHint() / kUsualLineBytes);
  lexicon.sortedSlots.resize(1);
  lexicon.entries = entries;
  lexicon.bySlot = lexicon.sortedSlots;
  while (lines.Next()) {
    if (lines.FieldCount() < 3) StopAtTooFewFields(name, lines);
    LexEntry& entry = entries.emplace_back();
    entry.word.Assign(lines.Text(1));
    entry.classLetter = lines.Text(2).front();
    entry.note.Assign(lines.From(3));
    entry.lineNumber = lines.Number();
    // The entries read stay in view when a later line stops the reading.
    lexicon.entries = entries;
  }
  lexicon.hits.assign(entries.size(), 0);
  return lines.End();
}

void FinishLexicon(Lexicon& lexicon, common::ByteSink& console) {
  ReportCount(console, lexicon);
  SortLexicon(lexicon);
  common::PutLine(console, kSortedLine);
}

void ReportSortedLexicon(const Lexicon& lexicon, common::ByteSink& console) {
  ReportCount(console, lexicon);
  common::PutLine(console, kSortedLine);
}

void SortLexicon(Lexicon& lexicon) {
  // The exchange sort changes places only where a word is greater than one after it: a
  // dictionary already in order keeps it.
  const std::span<const LexEntry> entries = lexicon.entries;
  std::vector<int32_t>& slots = lexicon.sortedSlots;
  bool inOrder = true;
  for (size_t entry = 2; entry < entries.size() && inOrder; ++entry) {
    inOrder = Compare(entries[entry - 1].word, entries[entry].word) <= 0;
  }
  if (inOrder) {
    slots.resize(entries.size());
    std::iota(slots.begin(), slots.end(), 0);
  } else {
    std::vector<std::string_view> words;
    words.reserve(entries.size() - 1);
    for (size_t entry = 1; entry < entries.size(); ++entry)
      words.push_back(entries[entry].word.View());
    const std::vector<int32_t> order = ExchangeSortOrder(words);
    slots.resize(1);
    for (const int32_t item : order) slots.push_back(item + 1);
  }
  lexicon.bySlot = slots;
}

bool EntriesFit(std::span<const LexEntry> entries, size_t from, size_t to) {
  // The lengths are read as bytes: any may stand there.
  bool allFit = true;
  for (size_t n = from; n < to; ++n) {
    const LexEntry& entry = entries[n];
    allFit &= entry.word.Length() <= FormWord::kCapacity;
    allFit &= entry.note.Length() <= Note::kCapacity;
    allFit &= entry.lineNumber > entries[n - 1].lineNumber;
  }
  return allFit;
}

std::string LexiconFlaw(std::span<const LexEntry> entries, std::span<const int32_t> bySlot) {
  if (entries.empty()) return "it holds no entry 0";
  if (entries.size() > static_cast<size_t>(INT32_MAX)) return "it holds too many entries";
  if (bySlot.size() != entries.size()) return "its slots are not as many as its entries";
  const LexEntry& none = entries[0];
  if (none.word.Length() != 0 || none.classLetter != 0 || none.note.Length() != 0 ||
      none.lineNumber != 0) {
    return "its entry 0 is not empty";
  }
  return SlotsFlaw(bySlot);
}

}  // namespace analyzer
