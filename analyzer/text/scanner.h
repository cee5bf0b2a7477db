// The text scanner: Cyrillic letters are lower-cased and gathered into words, every other
// character ends the word before it and is copied to the output unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/text/code_page_text.h"
#include "analyzer/text/utf8_text.h"
#include "analyzer/text/word_search.h"
#include "common/byte_stream.h"
#include "common/cp866_utf8.h"

namespace analyzer {

// Scans a text fed to it a piece at a time, writes the progress counts 1, 1001, 2001, ... to the
// console as it reaches them and hands every finished word to AnalyzeWord, with the case of its
// first letter as the text has it. A text in a
// single-byte code page counts bytes; in one other than CP866 a byte whose character CP866 holds
// stands for its CP866 byte, and every other byte is a non-letter, copied as it stands. In a
// UTF-8 text a character that CP866 holds stands for its CP866 byte, every other character and
// every byte outside a well-formed character is a non-letter, copied as its own bytes, and the
// counts count characters, a byte outside a character as one. But for the marks a word holds in
// a UTF-8 text (word_marks.h): marks that stand between two letters of a word are in the word,
// though none of its letters, and a combining mark right after и or е makes it й or ё; outfile
// gets the word's block in place of all of it, and its place holds all of it.
class TextScanner {
 public:
  // `count`: how many bytes or characters of the text come before the first piece.
  TextScanner(common::TextSink& outfile, common::ByteSink& console, WordSearch& search,
              common::TextEncoding encoding, int64_t count = 0);

  // The scanner puts where each word stands into `place` before it hands the word on;
  // `bytesBefore`: the bytes of the text before the first piece. Before ResumeWord.
  void KeepPlaces(TextPlace& place, int64_t bytesBefore);
  // The text before the first piece ended inside a word: the word's letters so far, as the text
  // holds them (with the marks among them, and those after the last one that the next letter
  // shows inside the word), go into the word, neither counted nor written.
  void ResumeWord(std::string_view letters);
  // The next bytes of the text. A UTF-8 character that they cut short waits for the next piece.
  void Feed(std::string_view bytes);
  // The bytes fed so far end on a whole character: a UTF-8 character they seem to cut short is
  // bytes outside a character. Marks after a word's last letter still wait for the character
  // after them.
  void EndOnWholeCharacter();
  // The text ends: a character cut short is bytes outside a character, and a word still open is
  // analyzed like every other.
  void Finish();

 private:
  void FeedSingleByte(std::string_view bytes);
  void FeedUtf8(std::string_view bytes);
  // UTF-8 bytes that end on a whole character, or at the end of the text.
  void ScanWholeCharacters(std::string_view bytes);
  size_t ScanUtf8UpToProgressPoint(std::string_view bytes, int64_t budget, int64_t& counted,
                                   int64_t offset);
  struct Scanned {
    size_t bytes = 0;
    int64_t characters = 0;
  };
  Scanned SettleHeldMarks(std::string_view bytes, int64_t budget);
  bool ComposeWithLetterBefore(TextCharacter mark, std::string_view bytes, size_t at);
  void EndWord();
  void PutProgress();

  common::TextSink& outfile_;
  common::ByteSink& console_;
  WordSearch& search_;
  const common::TextEncoding encoding_;
  const bool utf8_;
  const LetterTable& letters_;  // of a single-byte text
  int64_t count_;
  TextWord word_;
  WordCase wordCase_ = WordCase::kSmall;  // of the word being read
  TextPlace* place_ = nullptr;            // none unless asked for
  int64_t bytes_ = 0;                     // the bytes of the text scanned, where places are kept
  // A UTF-8 piece is scanned behind the bytes of a character the one before it cut short.
  std::vector<char> staged_;
  // Marks after the word's last letter in the bytes scanned before: the character after them
  // tells whether they are in the word or non-letters after it.
  std::string heldMarks_;
  // The word's last letter where it is the last character of the bytes scanned before, for a
  // combining mark that follows it; else 0.
  char letterBefore_ = 0;
  // The word has met more letters than it holds: its last one is not the text's last.
  bool wordFull_ = false;
};

// Reads the whole text from infile through a scanner; with a place, keeps each word's in it.
void ScanText(common::ByteSource& infile, common::TextSink& outfile, common::ByteSink& console,
              WordSearch& search, common::TextEncoding encoding, TextPlace* place = nullptr);

}  // namespace analyzer
