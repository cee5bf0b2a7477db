#include "scanner.h"

#include <cstdint>

#include "letters.h"
#include "text_output.h"

namespace analyzer {

void ScanText(common::ByteSource& infile, common::ByteSink& outfile, common::ByteSink& console,
              WordSearch& search) {
  int64_t byteCount = 0;
  TextWord word;
  while (!infile.AtEnd()) {
    const auto byte = static_cast<unsigned char>(infile.Take());
    ++byteCount;
    if (byteCount % 1000 == 1) {
      common::PutInt(console, byteCount);
      common::PutLineEnd(console);
    }
    if (IsCyrillicLetter(byte)) {
      word.Append(static_cast<char>(ToLowerCyrillic(byte)));
    } else {
      if (!word.IsEmpty()) AnalyzeWord(word, outfile, search);
      outfile.Put(static_cast<char>(byte));
    }
  }
}

}  // namespace analyzer
