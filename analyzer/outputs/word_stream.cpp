/*
 * Builds the stream's JSON lines in a TextBuffer, piece by piece: AppendStreamHead,
 * AppendStreamWord, one call for each entry or guess, then AppendStreamEnd. The order matters,
 * since a piece closes or continues the punctuation left open by the one before. Each function
 * first asks for room for its longest possible output, writes through a bare pointer, and gives
 * the end it reached to EndAt.
 */
#include "analyzer/outputs/word_stream.h"

#include <string_view>

namespace analyzer {

namespace {

// The keys and marks around each part of the line.
constexpr std::string_view kFile = "{\"file\":\"", kFileOffset = "\",\"offset\":";
constexpr std::string_view kOffset = "{\"offset\":", kText = ",\"text\":\"", kWord = ",\"word\":\"",
                           kEntries = "\",\"entries\":[", kEnd = "]}\n";
constexpr std::string_view kEntry = "{\"entry\":\"", kClass = "\",\"class\":\"",
                           kNote = "\",\"note\":\"",
                           kLine = "\",\"line\":", kVariant = ",\"variant\":\"",
                           kRules = "\",\"rules\":[", kEntryEnd = "]}";
// The leading 1 is for the comma before an entry that is not the first. The cells' letters and the
// rules' numbers are not in this sum; AppendEntry adds them.
constexpr size_t kEntryMarks = 1 + kEntry.size() + kClass.size() + kNote.size() + kLine.size() +
                               kMostNumberBytes + kVariant.size() + kRules.size() +
                               kEntryEnd.size();

}  // namespace

void AppendStreamHead(TextBuffer& lines, const TextPlace& place, common::TextEncoding encoding) {
  const std::string_view letters = place.letters;
  const std::string_view file = place.file;
  // Sized for the longer of the two openings; the final 1 is the quote that closes the text, whose
  // opening quote is in kText.
  char* at = lines.Room(kFile.size() + kMostSpelledBytes * file.size() + kFileOffset.size() +
                        kMostNumberBytes + kText.size() + kMostSpelledBytes * letters.size() + 1);
  if (file.empty()) {
    at = Put(at, kOffset);
  } else {
    at = Put(at, kFile);
    at = PutSpelledUtf8(at, file, kJsonSpellings);
    at = Put(at, kFileOffset);
  }
  at = PutNumber(at, place.offset);
  at = Put(at, kText);
  // Letters that stand for CP866 letters are well-formed UTF-8 and need no escape, in UTF-8 and
  // in another code page's UTF-8 alike.
  if (encoding == common::TextEncoding::kUtf8) {
    at = Put(at, letters);
  } else if (encoding == common::TextEncoding::kCp866) {
    at = PutSpelled(at, letters, kJsonSpellings);
  } else {
    const common::CodePage& page = common::CodePageOf(encoding);
    for (const char letter : letters) at = Put(at, page.Utf8Of(static_cast<unsigned char>(letter)));
  }
  *at++ = '"';
  lines.EndAt(at);
}

void AppendStreamWord(TextBuffer& lines, std::string_view word) {
  char* const at = lines.Room(kWord.size() + kMostSpelledBytes * word.size() + kEntries.size());
  // Reads from the inside out: the key, the escaped word, then kEntries, which closes the word's
  // quote and opens the array.
  lines.EndAt(Put(PutSpelled(Put(at, kWord), word, kJsonSpellings), kEntries));
}

namespace {

// The fields of an entry the line gives, from the lexicon or guessed.
struct EntryCells {
  std::string_view word;
  char classLetter;
  std::string_view note;
  int64_t line;
};

void AppendEntry(TextBuffer& lines, bool first, const EntryCells& entry, std::string_view variant,
                 std::span<const int32_t> rules) {
  const std::string_view entryWord = entry.word, note = entry.note;
  // The 1 among the sizes is the class letter, which is escaped like the other strings, and each
  // rule has a byte for its comma.
  char* at = lines.Room(kEntryMarks +
                        kMostSpelledBytes * (entryWord.size() + 1 + note.size() + variant.size()) +
                        (kMostNumberBytes + 1) * rules.size());
  if (!first) *at++ = ',';
  at = PutSpelled(Put(at, kEntry), entryWord, kJsonSpellings);
  at = PutSpelled(Put(at, kClass), {&entry.classLetter, 1}, kJsonSpellings);
  at = PutSpelled(Put(at, kNote), note, kJsonSpellings);
  at = PutNumber(Put(at, kLine), entry.line);
  at = PutSpelled(Put(at, kVariant), variant, kJsonSpellings);
  at = Put(at, kRules);
  for (size_t i = 0; i < rules.size(); ++i) {
    if (i != 0) *at++ = ',';
    at = PutNumber(at, rules[i]);
  }
  lines.EndAt(Put(at, kEntryEnd));
}

}  // namespace

void AppendStreamEntry(TextBuffer& lines, bool first, const LexEntry& entry,
                       std::string_view variant, std::span<const int32_t> rules) {
  AppendEntry(lines, first,
              {entry.word.View(), entry.classLetter, entry.note.View(), entry.lineNumber}, variant,
              rules);
}

void AppendStreamGuess(TextBuffer& lines, bool first, const GuessedEntry& guess) {
  const int32_t rule = guess.rule;
  // A rule of 0 means that no rule derived the guess, so the span is empty and so is the line's
  // array. The span points at the local copy, which outlives the call.
  AppendEntry(lines, first, {guess.word.View(), guess.classLetter, kGuessNote, 0}, {},
              std::span(&rule, guess.rule != 0 ? 1 : 0));
}

void AppendStreamEnd(TextBuffer& lines) {
  lines.EndAt(Put(lines.Room(kEnd.size()), kEnd));
}

}  // namespace analyzer
