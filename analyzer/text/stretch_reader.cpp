#include "analyzer/text/stretch_reader.h"

#include <algorithm>

#include "analyzer/text/code_page_text.h"
#include "analyzer/text/letters.h"
#include "analyzer/text/utf8_text.h"
#include "analyzer/text/word_form.h"
#include "analyzer/text/word_marks.h"

namespace analyzer {

namespace {

bool IsLetter(TextCharacter character) {
  return character.cp866 >= 0 && IsCyrillicLetter(static_cast<unsigned char>(character.cp866));
}

// A letter's CP866 byte lower-cased; 0 for kNoCp866.
char LowerCased(int letter) {
  return letter < 0 ? char{0}
                    : static_cast<char>(ToLowerCyrillic(static_cast<unsigned char>(letter)));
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
    // All that waits is the start of one UTF-8 character, or a letter and the marks after it:
    // more is read.
    Fill(pending_.size() + 1);
    cut = Cut();
  }
  const std::string_view taken(pending_.data(), cut);
  const bool holdsNonLetter = afterNonLetter_ != 0;
  finished_ = ended_ && cut == pending_.size();
  stretch.text.assign(taken);
  stretch.count = count_;
  stretch.bytes = bytes_;
  stretch.wordSoFar.assign(wordSoFar_);
  stretch.endsText = finished_ && !failure_.has_value();
  stretch.endsInFailure = finished_ && failure_.has_value();

  count_ += utf8_ ? CountCharacters(taken) : static_cast<int64_t>(taken.size());
  bytes_ += static_cast<int64_t>(taken.size());
  if (holdsNonLetter) {
    wordSoFar_.clear();
    wordLetters_ = 0;
  } else {
    KeepWordSoFar(taken);
  }
  pending_.erase(0, cut);
  // What is left holds no non-letter.
  classified_ -= std::min(classified_, cut);
  afterNonLetter_ = 0;
  beforeLetter_ = beforeLetter_ > cut ? beforeLetter_ - cut : 0;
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
// else inside a word, after the last whole character where what follows it goes on the word
// with a letter or ends it, or before the last letter; 0 while none of these waits.
size_t StretchReader::Cut() {
  if (ended_) return pending_.size();
  Classify();
  if (afterNonLetter_ != 0) return afterNonLetter_;
  if (classified_ != 0 && WordGoesOnOrEndsAfterClassified()) return classified_;
  return beforeLetter_;
}

// Looks at each whole character that waits once, however many times a stretch is tried: a mark
// after a word's letter waits for what follows it, and a combining mark right after the letter it
// goes with is the word's; every other character that is no letter ends the word, if any.
void StretchReader::Classify() {
  const std::string_view bytes = pending_;
  if (!utf8_) {
    // A text in a single-byte code page holds no marks: each byte is a letter or a non-letter.
    for (; classified_ < bytes.size(); ++classified_) {
      if (!IsLetter(CharacterAt(bytes.substr(classified_), encoding_))) {
        afterNonLetter_ = classified_ + 1;
      }
    }
    return;
  }
  // Locals, not members, in the loop, which looks at every character of the text.
  const size_t whole = bytes.size() - CutCharacterLength(bytes);
  size_t at = classified_, afterNonLetter = afterNonLetter_, beforeLetter = beforeLetter_;
  Edge edge = edge_;
  int letterBefore = letterBefore_;
  while (at < whole) {
    const TextCharacter character = NextTextCharacter(bytes.substr(at, whole - at));
    const size_t start = at;
    at += static_cast<size_t>(character.length);
    if (IsLetter(character)) {
      beforeLetter = start;
      edge = Edge::kLetter;
      letterBefore = character.cp866;
    } else if (edge != Edge::kNoWord && character.cp866 == kWordMark) {
      edge = Edge::kMarks;
    } else if (edge == Edge::kLetter && MayStandInWord(character.cp866) &&
               ComposedLetter(LowerCased(letterBefore), character.cp866) != 0) {
      letterBefore = kNoCp866;  // no letter right before what follows
    } else {
      edge = Edge::kNoWord;
      afterNonLetter = at;
    }
  }
  classified_ = at;
  afterNonLetter_ = afterNonLetter;
  beforeLetter_ = beforeLetter;
  edge_ = edge;
  letterBefore_ = letterBefore;
}

// Inside a word, after the characters classified: whether the next one goes on the word with a
// letter, or, right after a letter, ends it with a character that is no mark; it is read to tell
// (a text in a single-byte code page holds no marks). The end of the text ends the word.
bool StretchReader::WordGoesOnOrEndsAfterClassified() {
  if (!utf8_) return true;
  for (;;) {
    const std::string_view next = std::string_view(pending_).substr(classified_);
    if (!next.empty() && CutCharacterLength(next) < next.size()) {
      const TextCharacter character = NextTextCharacter(next);
      return IsLetter(character) || (edge_ == Edge::kLetter && !MayStandInWord(character.cp866));
    }
    if (ended_) return true;
    Fill(pending_.size() + 1);
  }
}

// The letters of a stretch that ends inside a word, for the next one: the scanner keeps only a
// word's first letters (and a combining mark that makes the last of them another) and drops the
// others, unless whole words are kept. Marks after the last letter kept need not go on: the
// next stretch begins with a letter after them, or they stand after letters dropped.
void StretchReader::KeepWordSoFar(std::string_view letters) {
  if (wholeWords_) {
    wordSoFar_.append(letters);
    return;
  }
  size_t kept = 0;
  for (size_t at = 0; at < letters.size();) {
    const TextCharacter character = CharacterAt(letters.substr(at), encoding_);
    at += static_cast<size_t>(character.length);
    if (IsLetter(character)) {
      if (wordLetters_ == TextWord::kCapacity) break;
      ++wordLetters_;
      kept = at;
    } else if (character.cp866 != kWordMark) {
      kept = at;  // a combining mark right after a letter kept
    }
  }
  wordSoFar_.append(letters.substr(0, kept));
}

}  // namespace analyzer
