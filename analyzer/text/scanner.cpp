#include "analyzer/text/scanner.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analyzer/text/code_page_text.h"
#include "analyzer/text/utf8_text.h"
#include "analyzer/text/word_marks.h"
#include "common/text_output.h"

namespace analyzer {

namespace {

constexpr int64_t kProgressStep = 1000;

// The lower-cased letter for each CP866 byte, 0 for every non-letter.
const LetterTable& kLetterOf = LettersOf(common::TextEncoding::kCp866);

// Where the outputs that show a word's place ask for it, the letters of the word being read go
// into its place as they are met: `offset` is where `letters` stand in the text.
void KeepPlace(TextPlace& place, bool wordBegins, int64_t offset, std::string_view letters) {
  if (wordBegins) {
    place.offset = offset;
    // Emptied and appended to, which is quicker than assigned to where the letters fit.
    place.letters.clear();
  }
  place.letters.append(letters);
}

// The case of a word of a single-byte text whose first letter is the byte.
WordCase CaseOfByte(char byte, common::TextEncoding encoding) {
  return CaseOfFirstLetter(CharacterAt({&byte, 1}, encoding).cp866);
}

// Scans bytes of a single-byte text that hold no progress point: letters go into the word (the
// case of its first one into wordCase), and the first byte after a word hands the word on before
// the non-letters from there on are copied. With kPlaces, `offset` is where the bytes stand in
// the text.
template <bool kPlaces>
void ScanUpToProgressPoint(std::string_view bytes, common::TextEncoding encoding,
                           const LetterTable& letterOf, TextWord& word, WordCase& wordCase,
                           common::TextSink& outfile, WordSearch& search, TextPlace* place,
                           int64_t offset) {
  const auto LetterOf = [&](char byte) { return letterOf[static_cast<unsigned char>(byte)]; };
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at < end) {
    const char* const letters = at;
    const bool wordBegins = word.IsEmpty();
    for (; at < end && LetterOf(*at) != 0; ++at) word.Append(static_cast<char>(LetterOf(*at)));
    if (wordBegins && at > letters) wordCase = CaseOfByte(*letters, encoding);
    if constexpr (kPlaces) {
      if (at > letters) {
        KeepPlace(*place, wordBegins, offset + (letters - bytes.data()),
                  {letters, static_cast<size_t>(at - letters)});
      }
    }
    if (at == end) break;
    if (!word.IsEmpty()) AnalyzeWord(word, wordCase, outfile, search);
    const char* const nonLetters = at;
    while (at < end && LetterOf(*at) == 0) ++at;
    outfile.Raw({nonLetters, static_cast<size_t>(at - nonLetters)});
  }
}

// The lower-cased letter whose two bytes end at `at`, where a letter of a word stands; else 0.
char LetterEndingAt(std::string_view bytes, size_t at) {
  if (at < 2) return 0;
  const TextCharacter character = NextTextCharacter(bytes.substr(at - 2, 2));
  return character.cp866 < 0 ? char{0} : static_cast<char>(kLetterOf[character.cp866]);
}

}  // namespace

TextScanner::TextScanner(common::TextSink& outfile, common::ByteSink& console, WordSearch& search,
                         common::TextEncoding encoding, int64_t count)
    : outfile_(outfile),
      console_(console),
      search_(search),
      encoding_(encoding),
      utf8_(encoding == common::TextEncoding::kUtf8),
      letters_(LettersOf(encoding)),
      count_(count) {}

void TextScanner::PutProgress() {
  common::PutInt(console_, count_ + 1);
  common::PutLineEnd(console_);
}

void TextScanner::KeepPlaces(TextPlace& place, int64_t bytesBefore) {
  place_ = &place;
  bytes_ = bytesBefore;
}

void TextScanner::ResumeWord(std::string_view letters) {
  const int64_t offset = bytes_ - static_cast<int64_t>(letters.size());
  if (utf8_) {
    // Letters and marks alone: nothing is written.
    int64_t uncounted = 0;
    ScanUtf8UpToProgressPoint(letters, static_cast<int64_t>(letters.size()), uncounted, offset);
    return;
  }
  if (place_ != nullptr) KeepPlace(*place_, true, offset, letters);
  if (!letters.empty()) wordCase_ = CaseOfByte(letters[0], encoding_);
  for (const char byte : letters) {
    word_.Append(static_cast<char>(letters_[static_cast<unsigned char>(byte)]));
  }
}

void TextScanner::Feed(std::string_view bytes) {
  if (utf8_) {
    FeedUtf8(bytes);
  } else {
    FeedSingleByte(bytes);
  }
}

void TextScanner::FeedSingleByte(std::string_view bytes) {
  while (!bytes.empty()) {
    // Bytes 1, 1001, 2001, ... are counted on the console as they are read, before they are
    // looked at.
    if (count_ % kProgressStep == 0) PutProgress();
    const auto untilProgress =
        std::min<size_t>(bytes.size(), static_cast<size_t>(kProgressStep - count_ % kProgressStep));
    const std::string_view piece = bytes.substr(0, untilProgress);
    if (place_ != nullptr) {
      ScanUpToProgressPoint<true>(piece, encoding_, letters_, word_, wordCase_, outfile_, search_,
                                  place_, bytes_);
      bytes_ += static_cast<int64_t>(untilProgress);
    } else {
      ScanUpToProgressPoint<false>(piece, encoding_, letters_, word_, wordCase_, outfile_, search_,
                                   nullptr, 0);
    }
    count_ += static_cast<int64_t>(untilProgress);
    bytes.remove_prefix(untilProgress);
  }
}

void TextScanner::FeedUtf8(std::string_view bytes) {
  std::string_view whole = bytes;
  if (!staged_.empty()) {
    staged_.insert(staged_.end(), bytes.begin(), bytes.end());
    whole = {staged_.data(), staged_.size()};
  }
  const size_t cut = CutCharacterLength(whole);
  ScanWholeCharacters(whole.substr(0, whole.size() - cut));
  if (staged_.empty()) {
    staged_.assign(whole.end() - cut, whole.end());
  } else {
    staged_.erase(staged_.begin(), staged_.end() - static_cast<std::ptrdiff_t>(cut));
  }
}

void TextScanner::ScanWholeCharacters(std::string_view bytes) {
  while (!bytes.empty()) {
    if (count_ % kProgressStep == 0) PutProgress();
    const size_t taken =
        ScanUtf8UpToProgressPoint(bytes, kProgressStep - count_ % kProgressStep, count_, bytes_);
    bytes_ += static_cast<int64_t>(taken);
    bytes.remove_prefix(taken);
  }
}

// The same for UTF-8 bytes that end on a whole character, up to `budget` characters; returns
// the bytes taken and adds the characters to `counted`. `offset` is where the bytes stand in the
// text.
size_t TextScanner::ScanUtf8UpToProgressPoint(std::string_view bytes, int64_t budget,
                                              int64_t& counted, int64_t offset) {
  const Scanned settled = heldMarks_.empty() ? Scanned{} : SettleHeldMarks(bytes, budget);
  size_t at = settled.bytes;
  int64_t characters = settled.characters;
  size_t uncopied = at;  // where the bytes neither written nor taken into the word begin
  TextPlace* const place = place_;
  for (; at < bytes.size() && characters < budget; ++characters) {
    const TextCharacter character = NextTextCharacter(bytes.substr(at));
    const auto length = static_cast<size_t>(character.length);
    const unsigned char letter = character.cp866 < 0 ? 0 : kLetterOf[character.cp866];
    if (letter != 0) {
      if (at > uncopied) {
        // Non-letters after the word before, or marks inside this word, which its place keeps.
        const std::string_view between = bytes.substr(uncopied, at - uncopied);
        if (word_.IsEmpty()) {
          outfile_.Raw(between);
        } else if (place != nullptr) {
          place->letters.append(between);
        }
      }
      if (place != nullptr) {
        KeepPlace(*place, word_.IsEmpty(), offset + static_cast<int64_t>(at),
                  bytes.substr(at, length));
      }
      if (word_.IsEmpty()) wordCase_ = CaseOfFirstLetter(character.cp866);
      if (!word_.Append(static_cast<char>(letter))) wordFull_ = true;
      uncopied = at + length;
    } else if (!word_.IsEmpty() && character.cp866 != kWordMark) {
      // A mark waits, uncopied, for the character after it; a combining mark right after the
      // letter it goes with is the word's, and every other character ends the word.
      if (MayStandInWord(character.cp866) && at == uncopied &&
          ComposeWithLetterBefore(character, bytes, at)) {
        uncopied = at + length;
      } else {
        EndWord();
      }
    }
    at += length;
  }
  if (at > uncopied) {
    // Non-letters, or marks after the word's last letter, which wait for the next character.
    if (word_.IsEmpty()) {
      outfile_.Raw(bytes.substr(uncopied, at - uncopied));
    } else {
      heldMarks_.assign(bytes.substr(uncopied, at - uncopied));
    }
  } else if (!word_.IsEmpty()) {
    letterBefore_ = LetterEndingAt(bytes, at);
  }
  counted += characters;
  return at;
}

// Marks held after the word's last letter: the first character after them that is no such mark
// puts them into the word where it is a letter, and after the word's block where it is not.
// Returns the marks taken before that character, up to `budget` characters.
TextScanner::Scanned TextScanner::SettleHeldMarks(std::string_view bytes, int64_t budget) {
  Scanned marks;
  for (; marks.bytes < bytes.size() && marks.characters < budget; ++marks.characters) {
    const TextCharacter character = NextTextCharacter(bytes.substr(marks.bytes));
    if (character.cp866 != kWordMark) {
      if (character.cp866 >= 0 && kLetterOf[character.cp866] != 0) {
        if (place_ != nullptr) place_->letters.append(heldMarks_);
      } else {
        EndWord();
        outfile_.Raw(heldMarks_);
      }
      heldMarks_.clear();
      break;
    }
    heldMarks_.append(bytes.substr(marks.bytes, static_cast<size_t>(character.length)));
    marks.bytes += static_cast<size_t>(character.length);
  }
  return marks;
}

// A combining mark right after a letter of the word, at `at`: true where it makes that letter
// another, which the word then holds in its place (where it holds the letter at all), and the
// word's place holds the mark.
bool TextScanner::ComposeWithLetterBefore(TextCharacter mark, std::string_view bytes, size_t at) {
  const char before = at == 0 ? letterBefore_ : LetterEndingAt(bytes, at);
  const char composed = ComposedLetter(before, mark.cp866);
  if (composed == 0) return false;
  if (!wordFull_) word_.Set(word_.Length(), composed);
  if (place_ != nullptr) place_->letters.append(bytes.substr(at, static_cast<size_t>(mark.length)));
  return true;
}

void TextScanner::EndWord() {
  AnalyzeWord(word_, wordCase_, outfile_, search_);
  wordFull_ = false;
}

void TextScanner::EndOnWholeCharacter() {
  // Nothing follows a character cut short: its bytes are outside a character, each counted and
  // copied.
  const std::vector<char> cut = std::move(staged_);
  staged_.clear();
  ScanWholeCharacters({cut.data(), cut.size()});
}

void TextScanner::Finish() {
  EndOnWholeCharacter();
  if (!word_.IsEmpty()) EndWord();
  if (!heldMarks_.empty()) {
    // Marks after the last word's last letter: no letter follows them.
    outfile_.Raw(heldMarks_);
    heldMarks_.clear();
  }
}

void ScanText(common::ByteSource& infile, common::TextSink& outfile, common::ByteSink& console,
              WordSearch& search, common::TextEncoding encoding, TextPlace* place) {
  TextScanner scanner(outfile, console, search, encoding);
  if (place != nullptr) scanner.KeepPlaces(*place, 0);
  while (!infile.AtEnd()) {
    scanner.Feed(infile.Window());
    infile.Skip(infile.Window().size());
  }
  scanner.Finish();
}

}  // namespace analyzer
