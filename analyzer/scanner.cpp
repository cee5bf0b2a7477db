#include "scanner.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "letters.h"
#include "text_output.h"
#include "utf8_text.h"

namespace analyzer {

namespace {

constexpr int64_t kProgressStep = 1000;

// The lower-cased letter for each byte, 0 for every non-letter.
constexpr std::array<unsigned char, 256> kLetterOf = [] {
  std::array<unsigned char, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    if (IsCyrillicLetter(static_cast<unsigned char>(byte))) {
      table[byte] = ToLowerCyrillic(static_cast<unsigned char>(byte));
    }
  }
  return table;
}();

unsigned char LetterOf(char byte) {
  return kLetterOf[static_cast<unsigned char>(byte)];
}

void PutProgress(common::ByteSink& console, int64_t count) {
  common::PutInt(console, count + 1);
  common::PutLineEnd(console);
}

// Scans bytes that hold no progress point: letters go into the word, and the first byte after a
// word hands the word on before the run of non-letters it begins is copied.
void ScanStretch(std::string_view bytes, TextWord& word, common::TextSink& outfile,
                 WordSearch& search) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at < end) {
    for (; at < end && LetterOf(*at) != 0; ++at) word.Append(static_cast<char>(LetterOf(*at)));
    if (at == end) break;
    if (!word.IsEmpty()) AnalyzeWord(word, outfile, search);
    const char* const run = at;
    while (at < end && LetterOf(*at) == 0) ++at;
    outfile.Raw({run, static_cast<size_t>(at - run)});
  }
}

// The same for UTF-8 bytes that end on a whole character, up to `budget` characters; returns
// the bytes taken and adds the characters to `counted`.
size_t ScanUtf8Stretch(std::string_view bytes, int64_t budget, int64_t& counted, TextWord& word,
                       common::TextSink& outfile, WordSearch& search) {
  size_t at = 0;
  size_t run = 0;  // where the non-letters not yet copied begin
  int64_t characters = 0;
  for (; at < bytes.size() && characters < budget; ++characters) {
    const TextCharacter character = NextTextCharacter(bytes.substr(at));
    const unsigned char letter = character.cp866 < 0 ? 0 : kLetterOf[character.cp866];
    if (letter != 0) {
      if (at > run) outfile.Raw(bytes.substr(run, at - run));
      word.Append(static_cast<char>(letter));
      run = at + static_cast<size_t>(character.length);
    } else if (!word.IsEmpty()) {
      AnalyzeWord(word, outfile, search);
    }
    at += static_cast<size_t>(character.length);
  }
  if (at > run) outfile.Raw(bytes.substr(run, at - run));
  counted += characters;
  return at;
}

}  // namespace

void ScanText(common::ByteSource& infile, common::TextSink& outfile, common::ByteSink& console,
              WordSearch& search) {
  int64_t byteCount = 0;
  TextWord word;
  while (!infile.AtEnd()) {
    std::string_view window = infile.Window();
    infile.Skip(window.size());
    while (!window.empty()) {
      // Bytes 1, 1001, 2001, ... are counted on the console as they are read, before they are
      // looked at.
      if (byteCount % kProgressStep == 0) PutProgress(console, byteCount);
      const auto stretch = std::min<size_t>(
          window.size(), static_cast<size_t>(kProgressStep - byteCount % kProgressStep));
      ScanStretch(window.substr(0, stretch), word, outfile, search);
      byteCount += static_cast<int64_t>(stretch);
      window.remove_prefix(stretch);
    }
  }
}

void ScanUtf8Text(common::ByteSource& infile, common::TextSink& outfile, common::ByteSink& console,
                  WordSearch& search) {
  int64_t characterCount = 0;
  TextWord word;
  // A character that a window cuts short is carried over to the next: the window is copied
  // behind the bytes carried.
  std::vector<char> chunk;
  size_t carried = 0;
  bool atEnd = infile.AtEnd();
  while (!atEnd || carried != 0) {
    const std::string_view window = atEnd ? std::string_view() : infile.Window();
    chunk.resize(carried + window.size());
    std::memcpy(chunk.data() + carried, window.data(), window.size());
    infile.Skip(window.size());
    atEnd = atEnd || infile.AtEnd();
    std::string_view bytes(chunk.data(), chunk.size());
    // At the end of the text a character cut short is bytes outside a character.
    const size_t cut = atEnd ? 0 : CutCharacterLength(bytes);
    bytes.remove_suffix(cut);
    while (!bytes.empty()) {
      if (characterCount % kProgressStep == 0) PutProgress(console, characterCount);
      const size_t taken = ScanUtf8Stretch(bytes, kProgressStep - characterCount % kProgressStep,
                                           characterCount, word, outfile, search);
      bytes.remove_prefix(taken);
    }
    std::memmove(chunk.data(), chunk.data() + chunk.size() - cut, cut);
    carried = cut;
  }
}

}  // namespace analyzer
