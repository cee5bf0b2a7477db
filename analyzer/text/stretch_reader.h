// The text cut into stretches, one piece for each search of a parallel analysis. Scanned one
// after another, each by a scanner of its own that starts at its count and with its word so far,
// the stretches give exactly what one scanner gives for the whole text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "analyzer/text/word_marks.h"
#include "common/byte_stream.h"
#include "common/stops.h"
#include "common/text_encoding.h"

namespace analyzer {

struct Stretch {
  std::string text;
  int64_t count = 0;  // the bytes or characters of the text before it
  int64_t bytes = 0;  // the bytes of the text before it
  // When it begins inside a word: the word's letters before it, as the text holds them, up to
  // the last one the scanner keeps (all of them where the reader keeps whole words); else empty.
  std::string wordSoFar;
  // The text ends with it, read to its end: its scanner finishes the text. Any other stretch
  // ends on a whole character, whatever its last bytes seem to begin.
  bool endsText = false;
  // The text could not be read past it: what it cuts short at its end is never finished, as the
  // scanner of the whole text would not finish it either.
  bool endsInFailure = false;
};

// A stretch ends after a non-letter, so that the words before it are its own; one that holds
// no non-letter is the middle of a long word and ends on a whole character where the word goes
// on with a letter after it, or ends with a non-letter, never beside a mark (word_marks.h) that
// the word may hold. A stretch holds at most stretchBytes bytes, or a single character, or a
// letter, the marks after it and the character after those, where that is longer; only so much of
// the text is held at once, however long its windows or, unless whole words are kept, its words.
class StretchReader {
 public:
  // wholeWords: a word that goes on across stretches is carried with all its letters.
  StretchReader(common::ByteSource& text, common::TextEncoding encoding, size_t stretchBytes,
                bool wholeWords = false);

  // False once the last stretch has been taken.
  bool More() const { return !finished_; }
  // Puts the next stretch into `stretch`, reusing its buffers.
  void Next(Stretch& stretch);
  // A failure to read ends the text where it happened; it is the stop of the analysis once every
  // stretch before it has been written out.
  void StopIfReadingFailed() const;

 private:
  // What the characters classified so far leave open.
  enum class Edge {
    kNoWord,  // no word: the last is a non-letter
    kLetter,  // a word's letter, or the combining mark that made it another
    kMarks,   // marks after a word's letter
  };

  void Fill(size_t bytes);
  size_t Cut();
  void Classify();
  bool WordGoesOnOrEndsAfterClassified();
  void KeepWordSoFar(std::string_view letters);

  common::ByteSource& text_;
  const common::TextEncoding encoding_;
  const bool utf8_;
  const size_t stretchBytes_;
  const bool wholeWords_;
  std::string pending_;    // read, and not yet in a stretch
  size_t classified_ = 0;  // the bytes of pending_ whose characters are known to be letters or not
  size_t afterNonLetter_ = 0;    // the end of the last non-letter among them, or 0
  size_t beforeLetter_ = 0;      // the start of the last letter among them, or 0
  Edge edge_ = Edge::kNoWord;    // what the last of them leaves
  int letterBefore_ = kNoCp866;  // the last of them where it is a letter, its CP866 byte
  std::string wordSoFar_;        // the word the next stretch begins inside
  int wordLetters_ = 0;          // the letters in wordSoFar_
  int64_t count_ = 0;
  int64_t bytes_ = 0;
  bool ended_ = false;
  bool finished_ = false;
  std::optional<common::Stop> failure_;
};

}  // namespace analyzer
