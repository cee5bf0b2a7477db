/*
 * Cuts a text into words in separate passes over a list of decoded characters. Decoded fills the
 * list, MarkWords settles which characters belong to a word and what letter each gives, and
 * PlainWords joins neighbours that belong into words and builds outfile. Each pass relies on the
 * one before it being finished.
 */
#include "reference/plain_words.h"

#include "analyzer/text/letters.h"
#include "analyzer/text/word_form.h"
#include "common/cp866_utf8.h"
#include "reference/plain_text_character.h"

namespace reference {

namespace {

// A mark inside a word has inWord set but letter 0, so it adds to the word's text and not to its
// letters.
struct Character {
  size_t offset, length;
  int cp866;
  bool inWord = false;
  char letter = 0;  // lower-cased, as its word holds it; 0 for a character that is no letter
};

constexpr unsigned char kSmallI = 0xA8, kCapitalI = 0x88, kShortI = 0xA9;
constexpr unsigned char kSmallYe = 0xA5, kCapitalYe = 0x85, kYo = 0xF1;

std::vector<Character> Decoded(std::string_view text) {
  std::vector<Character> characters;
  // The length is at least 1 even for a malformed byte, so the loop ends.
  for (size_t at = 0; at < text.size();) {
    const analyzer::TextCharacter character = PlainTextCharacter(text.substr(at));
    characters.push_back({at, static_cast<size_t>(character.length), character.cp866});
    at += static_cast<size_t>(character.length);
  }
  return characters;
}

bool IsLetter(const Character& character) {
  return character.cp866 >= 0 &&
         analyzer::IsCyrillicLetter(static_cast<unsigned char>(character.cp866));
}

// The letter a combining mark makes of the character right before it, as the text holds that
// character, or 0.
unsigned char Composed(int before, int mark) {
  const bool shortI =
      mark == analyzer::kCombiningBreve && (before == kSmallI || before == kCapitalI);
  const bool yo =
      mark == analyzer::kCombiningDiaeresis && (before == kSmallYe || before == kCapitalYe);
  return shortI ? kShortI : yo ? kYo : 0;
}

// Letters, then the combining marks that make the letter before them another, then the marks
// that stand between a word's letter (or combining mark) and a letter.
void MarkWords(std::vector<Character>& characters) {
  // Composed sees the characters as decoded, not the letters made of them. A second combining mark
  // in a row has a mark before it, so it makes nothing and stays outside the word.
  for (size_t i = 0; i < characters.size(); ++i) {
    Character& character = characters[i];
    if (IsLetter(character)) {
      character.inWord = true;
      character.letter =
          static_cast<char>(analyzer::ToLowerCyrillic(static_cast<unsigned char>(character.cp866)));
    } else if (i > 0 && Composed(characters[i - 1].cp866, character.cp866) != 0) {
      character.inWord = true;
      // Replaces the letter the previous step gave that character, so a small or capital letter
      // with its mark ends as the one lower-case letter.
      characters[i - 1].letter =
          static_cast<char>(Composed(characters[i - 1].cp866, character.cp866));
    }
  }
  // Needs the first pass complete, since it looks at letters on both sides.
  for (size_t i = 0; i < characters.size(); ++i) {
    if (characters[i].cp866 != analyzer::kWordMark) continue;
    // Widened to the whole run of marks, from before up to but not including after, so all marks
    // of a run get the same answer.
    size_t before = i, after = i;
    while (before > 0 && characters[before - 1].cp866 == analyzer::kWordMark) --before;
    while (after < characters.size() && characters[after].cp866 == analyzer::kWordMark) ++after;
    characters[i].inWord = before > 0 && characters[before - 1].inWord &&
                           after < characters.size() && IsLetter(characters[after]);
  }
}

}  // namespace

PlainText PlainWords(std::string_view utf8) {
  std::vector<Character> characters = Decoded(utf8);
  MarkWords(characters);
  PlainText plain;
  plain.characters = static_cast<int64_t>(characters.size());
  for (size_t i = 0; i < characters.size(); ++i) {
    const Character& character = characters[i];
    if (!character.inWord) {
      plain.outfile.append(utf8.substr(character.offset, character.length));
      continue;
    }
    const bool begins = i == 0 || !characters[i - 1].inWord;
    if (begins) plain.words.push_back({static_cast<int64_t>(character.offset), {}, {}});
    // There is a word to take: a character in a word either began one just now or follows one that
    // did.
    PlainWord& word = plain.words.back();
    word.text.append(utf8.substr(character.offset, character.length));
    if (character.letter != 0) word.letters += character.letter;
    const bool ends = i + 1 == characters.size() || !characters[i + 1].inWord;
    if (ends) {
      // Cut while still CP866, one byte a letter; after the conversion the limit would count bytes
      // and could split a letter. The word's own letters stay uncut.
      plain.outfile.append(common::Utf8String(
          std::string_view(word.letters).substr(0, analyzer::TextWord::kCapacity)));
      plain.outfile.append(" ----------------\r\n");
    }
  }
  return plain;
}

}  // namespace reference
