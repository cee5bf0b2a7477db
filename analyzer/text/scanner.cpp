#include "analyzer/text/scanner.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analyzer/text/code_page_text.h"
#include "analyzer/text/utf8_text.h"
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
    place.letters.assign(letters);
  } else {
    place.letters.append(letters);
  }
}

// Scans bytes of a single-byte text that hold no progress point: letters go into the word, and
// the first byte after a word hands the word on before the non-letters from there on are copied.
// With kPlaces, `offset` is where the bytes stand in the text.
template <bool kPlaces>
void ScanUpToProgressPoint(std::string_view bytes, const LetterTable& letterOf, TextWord& word,
                           common::TextSink& outfile, WordSearch& search, TextPlace* place,
                           int64_t offset) {
  const auto LetterOf = [&](char byte) { return letterOf[static_cast<unsigned char>(byte)]; };
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at < end) {
    const char* const letters = at;
    const bool wordBegins = word.IsEmpty();
    for (; at < end && LetterOf(*at) != 0; ++at) word.Append(static_cast<char>(LetterOf(*at)));
    if constexpr (kPlaces) {
      if (at > letters) {
        KeepPlace(*place, wordBegins, offset + (letters - bytes.data()),
                  {letters, static_cast<size_t>(at - letters)});
      }
    }
    if (at == end) break;
    if (!word.IsEmpty()) AnalyzeWord(word, outfile, search);
    const char* const nonLetters = at;
    while (at < end && LetterOf(*at) == 0) ++at;
    outfile.Raw({nonLetters, static_cast<size_t>(at - nonLetters)});
  }
}

// The same for UTF-8 bytes that end on a whole character, up to `budget` characters; returns
// the bytes taken and adds the characters to `counted`.
size_t ScanUtf8UpToProgressPoint(std::string_view bytes, int64_t budget, int64_t& counted,
                                 TextWord& word, common::TextSink& outfile, WordSearch& search,
                                 TextPlace* place, int64_t offset) {
  size_t at = 0;
  size_t uncopied = 0;  // where the non-letters not yet copied begin
  int64_t characters = 0;
  for (; at < bytes.size() && characters < budget; ++characters) {
    const TextCharacter character = NextTextCharacter(bytes.substr(at));
    const unsigned char letter = character.cp866 < 0 ? 0 : kLetterOf[character.cp866];
    if (letter != 0) {
      if (at > uncopied) outfile.Raw(bytes.substr(uncopied, at - uncopied));
      if (place != nullptr) {
        KeepPlace(*place, word.IsEmpty(), offset + static_cast<int64_t>(at),
                  bytes.substr(at, static_cast<size_t>(character.length)));
      }
      word.Append(static_cast<char>(letter));
      uncopied = at + static_cast<size_t>(character.length);
    } else if (!word.IsEmpty()) {
      AnalyzeWord(word, outfile, search);
    }
    at += static_cast<size_t>(character.length);
  }
  if (at > uncopied) outfile.Raw(bytes.substr(uncopied, at - uncopied));
  counted += characters;
  return at;
}

}  // namespace

TextScanner::TextScanner(common::TextSink& outfile, common::ByteSink& console, WordSearch& search,
                         common::TextEncoding encoding, int64_t count)
    : outfile_(outfile),
      console_(console),
      search_(search),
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
  if (place_ != nullptr) {
    KeepPlace(*place_, true, bytes_ - static_cast<int64_t>(letters.size()), letters);
  }
  if (!utf8_) {
    for (const char byte : letters)
      word_.Append(static_cast<char>(letters_[static_cast<unsigned char>(byte)]));
    return;
  }
  for (size_t at = 0; at < letters.size();) {
    const TextCharacter character = NextTextCharacter(letters.substr(at));
    word_.Append(static_cast<char>(kLetterOf[character.cp866]));
    at += static_cast<size_t>(character.length);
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
      ScanUpToProgressPoint<true>(piece, letters_, word_, outfile_, search_, place_, bytes_);
      bytes_ += static_cast<int64_t>(untilProgress);
    } else {
      ScanUpToProgressPoint<false>(piece, letters_, word_, outfile_, search_, nullptr, 0);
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
        ScanUtf8UpToProgressPoint(bytes, kProgressStep - count_ % kProgressStep, count_, word_,
                                  outfile_, search_, place_, bytes_);
    bytes_ += static_cast<int64_t>(taken);
    bytes.remove_prefix(taken);
  }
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
  if (!word_.IsEmpty()) AnalyzeWord(word_, outfile_, search_);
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
