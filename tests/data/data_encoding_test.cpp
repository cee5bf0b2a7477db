// Each data file is read in the encoding it shows: UTF-8 for a byte order mark or for a text that
// is well-formed UTF-8 throughout with a Russian letter in it, CP866 otherwise; so an analysis
// gives the same bytes whichever encoding its data files are stored in.
#include "analyzer/data/data_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "analyzer/data/lexicon.h"
#include "common/cp866_utf8.h"
#include "common/stops.h"
#include "reference/memory_job.h"
#include "reference/plain_data_encoding.h"
#include "tests/support/chunked_source.h"
#include "tests/support/cp866.h"
#include "tests/support/random_cases.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::ChunkedSource;
using testing_support::Cp866;

// The words of the entries a dictionary's bytes give, "|" after each, or the stop's message.
std::string WordsRead(common::ByteSource& file) {
  analyzer::Lexicon lexicon;
  try {
    analyzer::ReadDataFile(file, "slovarh.txt", analyzer::DataEncoding::kItsOwn,
                           [&](common::ByteSource& bytes) {
                             return analyzer::ReadLexicon(bytes, lexicon, "slovarh.txt");
                           });
  } catch (const common::Stop& stop) {
    return stop.message;
  }
  std::string words;
  for (int n = 1; n <= lexicon.Count(); ++n)
    words += std::string(lexicon.entries[n].word.View()) + "|";
  return words;
}

TEST(DataEncoding, EachFileIsReadInTheEncodingItShows) {
  struct Case {
    const char* name;
    std::string file;
    std::string words;  // CP866, or the stop
  };
  const std::string bom = "\xef\xbb\xbf";
  // Enough UTF-8 for several windows of the program's files. Read as CP866, a UTF-8 file gives
  // its own bytes, which in this source are the UTF-8 of the words.
  std::string longFile, longWords;
  while (longFile.size() < 200000) {
    longFile += "кот x кошка\r\n";
    longWords += "кот|";
  }
  const Case cases[] = {
      {"CP866", Cp866("кот x cat\r\nпёс x dog\r\n"), Cp866("кот|пёс|")},
      {"UTF-8", "кот x cat\r\nпёс x dog\r\n", Cp866("кот|пёс|")},
      {"UTF-8 after a byte order mark", bom + "кот x cat\r\n", Cp866("кот|")},
      {"a byte order mark before ASCII alone", bom + "cat x 1\r\n", "cat|"},
      {"ASCII alone", "cat x 1\r\n", "cat|"},
      {"UTF-8 with a broken byte further on is CP866", "кот x cat\r\nпёс x \xff\r\n", "кот|пёс|"},
      {"UTF-8 cut inside its last character is CP866", "кот x cat\xd0", "кот|"},
      {"well-formed UTF-8 without a Russian letter is CP866", "€ x euro\r\n", "€|"},
      {"the text ends at a 0x1A: what follows shows nothing", "кот x cat\r\n\x1a\xff\r\n",
       Cp866("кот|")},
      {"a Russian letter after the 0x1A shows nothing", "€ x euro\r\n\x1aкот", "€|"},
      {"a byte order mark before a broken byte stops there", bom + "кот x cat\r\n\xff x 1\r\n",
       "slovarh.txt: stroka 2 - ne UTF-8 !!!"},
      {"a UTF-8 character CP866 lacks stops there", "кот x cat\r\nкит x €\r\n",
       "slovarh.txt: stroka 2 - ne CP866 !!!"},
      {"long UTF-8", longFile, Cp866(longWords)},
      {"long UTF-8 broken at its end", longFile + "кот x \xff", longWords + "кот|"},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) {
    common::MemorySource whole(c.file);
    EXPECT_EQ(WordsRead(whole), c.words) << c.name;
    // Windows from one byte on, cutting the byte order mark and characters, and the program's.
    for (const size_t chunk :
         {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{8}, size_t{13}, size_t{1} << 16}) {
      ChunkedSource pieces(c.file, chunk);
      EXPECT_EQ(WordsRead(pieces), c.words) << c.name << " in pieces of " << chunk;
    }
  }
}

// Random files of the pieces a data file may hold, whole and in windows that cut them anywhere:
// the look ahead, which takes ASCII and two-byte characters eight bytes at a time, reads each in
// the encoding the plain reading of its characters gives.
TEST(DataEncoding, TheLookAheadReadsAsThePlainReadingOfTheCharacters) {
  const char* const pieces[] = {"a",        " ",        "\r\n",         "\xd0\xb0",
                                "\xd1\x91", "\xc3\xa9", "\xe2\x94\x80", "\xf0\x9f\x98\x80",
                                "\xd0",     "\x80",     "\xc1\x81",     "\xe2\x94",
                                "\xff",     "\x1a",     "\xef\xbb\xbf"};
  testing_support::Random random(2027);
  for (int trial = 0; trial < 3000; ++trial) {
    std::string file;
    for (int i = random.Below(40); i > 0; --i) file += pieces[random.Below(trial % 2 ? 8 : 15)];
    const bool utf8 = reference::PlainShowsUtf8(file);
    for (const size_t chunk : {size_t{1}, size_t{3}, size_t{7}, size_t{9}, file.size() + 1}) {
      ChunkedSource windows(file, chunk);
      const analyzer::DataFileLookahead lookahead(windows);
      ASSERT_EQ(lookahead.IsUtf8(), utf8)
          << testing::PrintToString(file) << " in pieces of " << chunk;
    }
  }
}

// The stop for a broken byte in a file marked as UTF-8 says what to do about the mark.
TEST(DataEncoding, ABrokenByteAfterAByteOrderMarkIsExplained) {
  const analyzer::MemoryOutcome outcome =
      analyzer::AnalyzeInMemory({"\xef\xbb\xbfкот x cat\r\n\xff x 1\r\n", "", ""}, {});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.errors,
            "slovarh.txt: line 2 holds a byte that is not UTF-8 (0xFF); save the file as UTF-8, or "
            "as CP866 without the byte order mark it begins with\n");
}

// The starter data in CP866, in UTF-8 and in UTF-8 after a byte order mark, under a CP866 and a
// UTF-8 text, in debug mode and not: every byte the run writes, standard error too, is the same
// whichever form the data are in.
TEST(DataEncoding, TheRunIsTheSameWhicheverEncodingTheDataAreIn) {
  const auto read = [](const std::string& name) {
    return testing_support::ReadFile(std::string(EXAMPLES_DIR) + "/" + name);
  };
  const std::string dictionary = read("slovarh.txt"), rules = read("pravila.txt");
  const std::string bom = "\xef\xbb\xbf";
  const std::string forms[][2] = {
      {dictionary, rules},
      {common::Utf8String(dictionary), common::Utf8String(rules)},
      {bom + common::Utf8String(dictionary), bom + common::Utf8String(rules)},
      {common::Utf8String(dictionary), rules},
  };
  for (const bool utf8 : {false, true}) {
    const std::string text = read(utf8 ? "utf8/text.txt" : "text.txt");
    for (const bool debugMode : {false, true}) {
      const analyzer::JobSettings settings{
          .debugMode = debugMode,
          .encoding = utf8 ? common::TextEncoding::kUtf8 : common::TextEncoding::kCp866,
          .table = true};
      const analyzer::MemoryOutcome wanted =
          analyzer::AnalyzeInMemory({dictionary, rules, text}, settings);
      EXPECT_EQ(wanted.status, 0);
      EXPECT_EQ(wanted.errors, "");
      for (const auto& [dictionaryForm, rulesForm] : forms) {
        EXPECT_TRUE(analyzer::AnalyzeInMemory({dictionaryForm, rulesForm, text}, settings) ==
                    wanted)
            << "utf8 " << utf8 << ", debug " << debugMode;
      }
    }
  }
}

}  // namespace
