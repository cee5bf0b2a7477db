#include "scanner.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "letters.h"
#include "text_output.h"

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

// Scans bytes that hold no progress point: letters go into the word, and the first byte after a
// word hands the word on before the run of non-letters it begins is copied.
void ScanStretch(std::string_view bytes, TextWord& word, common::ByteSink& outfile,
                 WordSearch& search) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at < end) {
    for (; at < end && LetterOf(*at) != 0; ++at) word.Append(static_cast<char>(LetterOf(*at)));
    if (at == end) break;
    if (!word.IsEmpty()) AnalyzeWord(word, outfile, search);
    const char* const run = at;
    while (at < end && LetterOf(*at) == 0) ++at;
    outfile.Write({run, static_cast<size_t>(at - run)});
  }
}

}  // namespace

void ScanText(common::ByteSource& infile, common::ByteSink& outfile, common::ByteSink& console,
              WordSearch& search) {
  int64_t byteCount = 0;
  TextWord word;
  while (!infile.AtEnd()) {
    std::string_view window = infile.Window();
    infile.Skip(window.size());
    while (!window.empty()) {
      // Bytes 1, 1001, 2001, ... are counted on the console as they are read, before they are
      // looked at.
      if (byteCount % kProgressStep == 0) {
        common::PutInt(console, byteCount + 1);
        common::PutLineEnd(console);
      }
      const auto stretch = std::min<size_t>(
          window.size(), static_cast<size_t>(kProgressStep - byteCount % kProgressStep));
      ScanStretch(window.substr(0, stretch), word, outfile, search);
      byteCount += static_cast<int64_t>(stretch);
      window.remove_prefix(stretch);
    }
  }
}

}  // namespace analyzer
