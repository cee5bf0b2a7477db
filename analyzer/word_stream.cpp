/*
 * Builds one JSON line straight into a TextBuffer. Each step asks for room for the longest form
 * its part can take, writes through a moving pointer, and gives the place reached to EndAt. The
 * head leaves the object open after the text's closing quote, so the tail must be appended next:
 * it adds the word and its entries and closes the line.
 */
#include "word_stream.h"

#include <string_view>

namespace analyzer {

namespace {

// The keys and marks around each part of the line.
constexpr std::string_view kOffset = "{\"offset\":", kText = ",\"text\":\"", kWord = ",\"word\":\"",
                           kEntries = "\",\"entries\":[", kEnd = "]}\n";
constexpr std::string_view kEntry = "{\"entry\":\"", kClass = "\",\"class\":\"",
                           kNote = "\",\"note\":\"",
                           kLine = "\",\"line\":", kVariant = ",\"variant\":\"",
                           kRules = "\",\"rules\":[", kEntryEnd = "]}";
// The most bytes of an entry apart from its spelled strings and its rules. The leading 1 is the
// comma before an entry that is not the first, and kMostNumberBytes is for the line number.
constexpr size_t kEntryMarks = 1 + kEntry.size() + kClass.size() + kNote.size() + kLine.size() +
                               kMostNumberBytes + kVariant.size() + kRules.size() +
                               kEntryEnd.size();

}  // namespace

void AppendStreamHead(TextBuffer& lines, const TextPlace& place, bool utf8Text) {
  const std::string_view letters = place.letters;
  char* at = lines.Room(kOffset.size() + kMostNumberBytes + kText.size() +
                        kMostSpelledBytes * letters.size() + 1);
  at = Put(at, kOffset);
  at = PutNumber(at, place.offset);
  at = Put(at, kText);
  // Letters that stand for CP866 letters are well-formed UTF-8 and need no escape.
  at = utf8Text ? Put(at, letters) : PutSpelled(at, letters, kJsonSpellings);
  *at++ = '"';
  lines.EndAt(at);
}

void AppendStreamTail(TextBuffer& lines, const WordResult& result, const Lexicon& lexicon) {
  const std::string_view word = result.Word().View();
  char* at = lines.Room(kWord.size() + kMostSpelledBytes * word.size() + kEntries.size());
  at = Put(at, kWord);
  at = PutSpelled(at, word, kJsonSpellings);
  // Closed here because each entry below asks for its own room and writes from its own `at`.
  lines.EndAt(Put(at, kEntries));
  bool first = true;
  result.ForEachEntry([&](int e, const TextWord& variant, std::span<const int32_t> rules) {
    const LexEntry& entry = lexicon.entries[static_cast<size_t>(e)];
    const std::string_view entryWord = entry.word.View(), note = entry.note.View();
    // The 1 among the string sizes is the class letter. Each rule is counted with a comma, so
    // three rules reserve three commas though two are written.
    char* at = lines.Room(kEntryMarks +
                          kMostSpelledBytes *
                              (entryWord.size() + 1 + note.size() + variant.View().size()) +
                          (kMostNumberBytes + 1) * rules.size());
    if (!first) *at++ = ',';
    first = false;
    at = PutSpelled(Put(at, kEntry), entryWord, kJsonSpellings);
    at = PutSpelled(Put(at, kClass), {&entry.classLetter, 1}, kJsonSpellings);
    at = PutSpelled(Put(at, kNote), note, kJsonSpellings);
    at = PutNumber(Put(at, kLine), entry.lineNumber);
    at = PutSpelled(Put(at, kVariant), variant.View(), kJsonSpellings);
    at = Put(at, kRules);
    for (size_t i = 0; i < rules.size(); ++i) {
      if (i != 0) *at++ = ',';
      at = PutNumber(at, rules[i]);
    }
    lines.EndAt(Put(at, kEntryEnd));
  });
  // Written with no entries too, which then gives an empty array.
  lines.EndAt(Put(lines.Room(kEnd.size()), kEnd));
}

}  // namespace analyzer
