#include "analyzer/text/stretch_reader.h"

#include <algorithm>

#include "analyzer/text/code_page_text.h"
#include "analyzer/text/letters.h"
#include "analyzer/text/utf8_text.h"
#include "analyzer/text/word_form.h"

namespace analyzer {

namespace {

bool IsLetter(TextCharacter character) {
  return character.cp866 >= 0 && IsCyrillicLetter(static_cast<unsigned char>(character.cp866));
}

int64_t CountCharacters(std::string_view bytes) {
  int64_t characters = 0;
  for (size_t at = 0; at < bytes.size(); ++characters) {
    at += static_cast<size_t>(NextTextCharacter(bytes.substr(at)).length);
  }
  return characters;
}

}  // namespace

StretchReader::StretchReader(common::ByteSource& text, common::TextEncoding encoding,
                             size_t stretchBytes, bool wholeWords)
    : text_(text),
      encoding_(encoding),
      utf8_(encoding == common::TextEncoding::kUtf8),
      stretchBytes_(stretchBytes),
      wholeWords_(wholeWords) {
  // A UTF-8 character is at most four bytes.
  pending_.reserve(stretchBytes_ + 4);
}

void StretchReader::Next(Stretch& stretch) {
  Fill(stretchBytes_);
  size_t cut = Cut();
  while (cut == 0 && !ended_) {
    // All that waits is the start of one UTF-8 character: it is read whole.
    Fill(pending_.size() + 1);
    cut = Cut();
  }
  const std::string_view taken(pending_.data(), cut);
  finished_ = ended_ && cut == pending_.size();
  stretch.text.assign(taken);
  stretch.count = count_;
  stretch.bytes = bytes_;
  stretch.wordSoFar.assign(wordSoFar_);
  stretch.endsText = finished_ && !failure_.has_value();
  stretch.endsInFailure = finished_ && failure_.has_value();

  count_ += utf8_ ? CountCharacters(taken) : static_cast<int64_t>(taken.size());
  bytes_ += static_cast<int64_t>(taken.size());
  if (afterNonLetter_ == 0) {
    KeepWordSoFar(taken);
  } else {
    wordSoFar_.clear();
    wordLetters_ = 0;
  }
  pending_.erase(0, cut);
  // What is left holds no non-letter.
  classified_ -= std::min(classified_, cut);
  afterNonLetter_ = 0;
}

void StretchReader::StopIfReadingFailed() const {
  if (failure_) throw *failure_;
}

// Reads until `bytes` wait or the text has ended, taking a window only in part where it holds
// more than that.
void StretchReader::Fill(size_t bytes) {
  try {
    while (!ended_ && pending_.size() < bytes) {
      if (text_.AtEnd()) {
        ended_ = true;
        return;
      }
      const std::string_view window = text_.Window().substr(0, bytes - pending_.size());
      pending_.append(window);
      text_.Skip(window.size());
    }
  } catch (const common::Stop& stop) {
    failure_ = stop;
    ended_ = true;
  }
}

// Where the next stretch ends: at the end of the text, after the last non-letter that waits, or
// else after the last whole character, inside a word; 0 while all that waits is a UTF-8
// character cut short.
size_t StretchReader::Cut() {
  if (ended_) return pending_.size();
  Classify();
  return afterNonLetter_ != 0 ? afterNonLetter_ : classified_;
}

// Looks at each whole character that waits once, however many times a stretch is tried.
void StretchReader::Classify() {
  const std::string_view bytes = pending_;
  const size_t whole = bytes.size() - (utf8_ ? CutCharacterLength(bytes) : 0);
  while (classified_ < whole) {
    const TextCharacter character =
        CharacterAt(bytes.substr(classified_, whole - classified_), encoding_);
    classified_ += static_cast<size_t>(character.length);
    if (!IsLetter(character)) afterNonLetter_ = classified_;
  }
}

// The letters of a stretch that ends inside a word, for the next one: the scanner keeps only a
// word's first letters and drops the others, unless whole words are kept.
void StretchReader::KeepWordSoFar(std::string_view letters) {
  if (wholeWords_) {
    wordSoFar_.append(letters);
    return;
  }
  size_t kept = 0;
  for (; kept < letters.size() && wordLetters_ < TextWord::kCapacity; ++wordLetters_) {
    kept += static_cast<size_t>(CharacterAt(letters.substr(kept), encoding_).length);
  }
  wordSoFar_.append(letters.substr(0, kept));
}

}  // namespace analyzer
