// The text-line reader with the field cutter, and the dictionary loader with its sort, lookup
// and usage report, on one fuzzed dictionary file, read as CP866 and as UTF-8 with and without a
// byte order mark.
#include <memory>
#include <string>
#include <vector>

#include "analyzer/data/fields.h"
#include "analyzer/data/lexicon.h"
#include "analyzer/data/utf8_data_file.h"
#include "analyzer/outputs/usage_report.h"
#include "analyzer/search/entry_index.h"
#include "common/line_reader.h"
#include "common/stops.h"
#include "fuzz/fuzz_support.h"
#include "reference/literal_exchange_sort.h"
#include "reference/plain_search.h"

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

void CheckDictionaryStop(const common::Stop& stop) {
  Require(!stop.IsFatal() && stop.status == common::kFailureStatus &&
              stop.message.starts_with("slovarh.txt: "),
          "a bad dictionary is an orderly stop that names the dictionary");
  Require(stop.explanation.starts_with("slovarh.txt: line "),
          "the stop says on standard error which line of the dictionary is wrong");
}

// The text ends at the first 0x1A; the file is cut short where more than line ends follow it.
bool CutShort(std::string_view bytes) {
  const size_t end = bytes.find(common::kEndOfText);
  return end != std::string_view::npos &&
         bytes.find_first_not_of("\r\n", end + 1) != std::string_view::npos;
}

void CheckLexicon(std::string_view bytes) {
  const auto lexicon = std::make_unique<analyzer::Lexicon>();
  common::MemorySource source(bytes);
  try {
    Require(analyzer::ReadLexicon(source, *lexicon).cutShort == CutShort(bytes),
            "the loader tells a text that a 0x1A cut short");
  } catch (const common::Stop& stop) {
    CheckDictionaryStop(stop);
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
  common::TextSink text(report, common::TextEncoding::kCp866);
  analyzer::WriteUsageReport(*lexicon, text);
}

// A file that gives its bytes one at a time: decoded a character at a time, never eight ASCII
// bytes together.
class ByteAtATime final : public common::ByteSource {
 public:
  explicit ByteAtATime(std::string_view bytes) : bytes_(bytes) {}

 private:
  bool Refill() override {
    if (bytes_.empty()) return false;
    SetWindow(bytes_.data(), bytes_.data() + 1);
    bytes_.remove_prefix(1);
    return true;
  }
  std::string_view bytes_;
};

// The dictionary read as UTF-8 from a file of one window or of a byte a window: its entries, or
// the stop it ends with.
std::string ReadAsUtf8(std::string_view bytes, bool byteAtATime = false) {
  common::MemorySource whole(bytes);
  ByteAtATime single(bytes);
  analyzer::Utf8DataFile decoded(byteAtATime ? static_cast<common::ByteSource&>(single) : whole,
                                 "slovarh.txt");
  const auto lexicon = std::make_unique<analyzer::Lexicon>();
  try {
    const analyzer::DataEnd end = analyzer::ReadLexicon(decoded, *lexicon);
    Require(end.cutShort == CutShort(bytes), "in UTF-8 too the loader tells a text cut short");
  } catch (const common::Stop& stop) {
    CheckDictionaryStop(stop);
    return stop.message;
  }
  std::string entries;
  for (int entry = 1; entry <= lexicon->Count(); ++entry) {
    const analyzer::LexEntry& read = lexicon->entries[entry];
    entries.append(read.word.View()).append(1, read.classLetter).append(read.note.View());
    entries.append(std::to_string(read.lineNumber)).append(1, '\0');
  }
  return entries;
}

// A byte order mark at the start of a UTF-8 dictionary changes nothing; only that one is passed
// over, so a dictionary that begins with one is read as it stands. A byte at a time, it is read
// the same.
void CheckUtf8Lexicon(std::string_view bytes) {
  const std::string_view kByteOrderMark = "\xef\xbb\xbf";
  const std::string read = ReadAsUtf8(bytes);
  Require(read == ReadAsUtf8(bytes, true), "the decoding does not depend on the file's windows");
  if (bytes.starts_with(kByteOrderMark)) return;
  Require(read == ReadAsUtf8(std::string(kByteOrderMark) + std::string(bytes)),
          "a byte order mark in front is passed over");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzzing::kMaxInputSize) return 0;
  const std::string_view bytes = fuzzing::BytesOf(data, size);
  CheckLines(bytes);
  CheckLexicon(bytes);
  CheckUtf8Lexicon(bytes);
  return 0;
}
