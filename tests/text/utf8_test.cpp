// The UTF-8 mode: the tables against iconv, the fast decoding against a plain decoder, texts cut
// anywhere, and whole analyses whose files are the UTF-8 form of a CP866 case, which must give
// the UTF-8 form of that case's files and console.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "analyzer/data/utf8_data_file.h"
#include "analyzer/text/scanner.h"
#include "analyzer/text/utf8_text.h"
#include "common/cp866_utf8.h"
#include "common/stops.h"
#include "reference/agreement.h"
#include "reference/memory_job.h"
#include "reference/plain_text_character.h"
#include "tests/support/chunked_source.h"
#include "tests/support/cp866.h"
#include "tests/support/posix_only.h"
#include "tests/support/random_cases.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::ChunkedSource;
using testing_support::Cp866;
using testing_support::Random;

// Checks the tables in both directions: each of the 256 bytes must give iconv's UTF-8, and the
// character decoded from that must lead back to the byte. The loop over Unicode then rules out
// further characters that would also map to a byte.
TEST(Cp866Utf8, TheTablesAreIconvsCp866) {
  SKIP_WITHOUT_POSIX("compared with the host's iconv, which Wine starts without a dependable pipe");
  for (int byte = 0; byte < 256; ++byte) {
    testing_support::ProgramRun run;
    run.arguments = {"-f", "CP866", "-t", "UTF-8"};
    // The string is built by count, not from a C string, so that byte 0 goes to iconv as one byte
    // of input instead of as an empty one.
    run.input = std::string(1, static_cast<char>(byte));
    const std::string utf8 = testing_support::Execute(ICONV_PATH, run).output;
    EXPECT_EQ(common::Utf8OfCp866(static_cast<unsigned char>(byte)), utf8) << byte;
    const common::Utf8Character decoded = common::DecodeUtf8(utf8);
    // The decoded character must take up all of iconv's output, which shows that one CP866 byte
    // became exactly one character.
    EXPECT_EQ(decoded.length, static_cast<int>(utf8.size()));
    EXPECT_EQ(common::Cp866OfUnicode(decoded.character), byte);
  }
  // The loop above has shown that the 256 characters lead back to 256 different bytes, so they
  // differ from one another. A count of exactly 256 over the whole range therefore leaves no byte
  // for any other character, whose result must be negative.
  int held = 0;
  for (char32_t character = 0; character <= 0x10FFFF; ++character) {
    held += common::Cp866OfUnicode(character) >= 0;
  }
  EXPECT_EQ(held, 256) << "every other character is one CP866 lacks";
}

// The writer copies eight ASCII bytes at once and every other byte through its table entry, and
// the appending makes room for the longest first: the same bytes as one character at a time,
// wherever the runs of ASCII begin and end, within and across the writer's pieces of 1024 bytes.
TEST(Cp866Utf8, TheWriterAndTheAppendingGiveEachCharactersBytes) {
  // The mix holds characters of one, two and three UTF-8 bytes: ASCII, Russian letters, and 0xB0,
  // a shade character (U+2591) that takes three.
  const std::string mixed = "ab cd,\r\n" + Cp866("ёЁяа") + std::string(1, '\xB0');
  Random random(20261225);
  for (int round = 0; round < 200; ++round) {
    // The first 20 rounds take the lengths 0 to 19, so the empty string and the lengths on both
    // sides of 8 and 16 are certain to be tried. Later lengths go up to 2999, enough to pass 1024
    // and 2048.
    const int length = round < 20 ? round : random.Below(3000);
    // About half the rounds draw from the mix throughout. The others put a long run of ASCII
    // before at most 11 mixed bytes, so that the copying by eights meets its end at varying
    // places.
    const std::string cp866 =
        random.OneIn(2) ? random.From(mixed, length)
                        : random.From("xyz 0123", length) + random.From(mixed, random.Below(12));
    common::MemorySink sink;
    common::PutUtf8(sink, cp866);
    EXPECT_EQ(sink.Bytes(), common::Utf8String(cp866)) << round;
    // The string already holds a byte before the appending, which must keep it and write after it.
    // A lone 0xD0 also shows that the bytes already there need not be whole UTF-8.
    std::string appended = "\xD0";
    common::AppendUtf8(appended, cp866);
    EXPECT_EQ(appended, "\xD0" + common::Utf8String(cp866)) << round;
  }
}

TEST(TextCharacters, TheFastDecodingIsThePlainOne) {
  // A failed ASSERT inside a lambda leaves only the lambda, so the loops below go on and show the
  // other byte sequences that differ.
  const auto check = [](std::string_view bytes) {
    const analyzer::TextCharacter fast = analyzer::NextTextCharacter(bytes);
    const analyzer::TextCharacter plain = reference::PlainTextCharacter(bytes);
    ASSERT_TRUE(fast.length == plain.length && fast.cp866 == plain.cp866)
        << testing::PrintToString(std::string(bytes));
  };
  // Every lead with every second byte, whole and cut short, and every three-byte form.
  for (int lead = 0; lead < 256; ++lead) {
    check(std::string(1, static_cast<char>(lead)));
    for (int second = 0; second < 256; ++second) {
      std::string bytes{static_cast<char>(lead), static_cast<char>(second)};
      check(bytes);
      if (lead >= 0xE0) {
        // The range runs past both ends of the continuation bytes 0x80 to 0xBF: 16 values below
        // them and 8 above, so a wrong bound at either end shows.
        for (int third = 0x70; third < 0xC8; ++third) {
          check(bytes + static_cast<char>(third));
          // The added byte can complete a four-byte form for leads from 0xF0. After a lead of 0xE0
          // to 0xEF it is a byte beyond the longest form, which the decoders must treat alike.
          check(bytes + static_cast<char>(third) + '\x80');
        }
      }
    }
  }
}

// Takes the place of a dictionary search and only writes down the forms it would have to look up,
// so that two scans can be compared by the words they hand on. The word's case is left out of the
// record.
class RecordingSearch final : public analyzer::WordSearch {
 public:
  void SearchWord(const analyzer::TextWord& word, analyzer::WordCase) override {
    analyzer::ForEachRun(word, [&](const analyzer::WordForm& form, int) {
      // The bar ends each form, so that a word cut in two does not leave the same record as the
      // whole word.
      runs += std::string(form.word.View()) + "|";
    });
  }
  std::string runs;
};

// Random bytes of the kinds a UTF-8 text holds: ASCII, Russian letters, box drawing, characters
// CP866 lacks, and broken sequences.
std::string RandomUtf8ishText(Random& random) {
  // Pieces drawn one after another can join into a character: "\xe2\x94" followed by "\x80" is the
  // box drawing character that is also a piece of its own. Whole, cut and stray bytes thus come in
  // many combinations.
  const char* const pieces[] = {
      "a",        " ",        "\r\n",         "\xd0\xb0",         "\xd0\x9a",
      "\xd1\x91", "\xd0\x81", "\xe2\x94\x80", "\xe2\x82\xac",     "\xef\xbb\xbf",
      "\xd0",     "\x80",     "\xe2\x94",     "\xf0\x9f\x98\x80", "\xff"};
  std::string text;
  // The 15 is the number of pieces above and must change with them: too small leaves pieces
  // undrawn, too large reads past the array. The loop may also run no times, which gives an empty
  // text.
  for (int i = random.Below(60); i > 0; --i) text += pieces[random.Below(15)];
  return text;
}

TEST(Utf8Text, ReadsTheSameWhereverItsWindowsEnd) {
  Random random(866);
  for (int trial = 0; trial < 400; ++trial) {
    const std::string text = RandomUtf8ishText(random);
    // Joins the copied text, the progress lines and the words into one string, so that a single
    // comparison covers all three. No piece of the random texts holds "#", which keeps the parts
    // apart.
    const auto scan = [&](common::ByteSource& source) {
      common::MemorySink outfile, console;
      common::TextSink sink(outfile, common::TextEncoding::kUtf8);
      RecordingSearch search;
      analyzer::ScanText(source, sink, console, search, common::TextEncoding::kUtf8);
      return outfile.Bytes() + "#" + console.Bytes() + "#" + search.runs;
    };
    common::MemorySource whole(text);
    const std::string expected = scan(whole);
    // A window of one byte ends inside every character longer than a byte. The sizes up to 7 move
    // the cuts to other places, so that characters and line ends fall across a border in some
    // windows and whole into others.
    for (size_t chunk = 1; chunk < 8; ++chunk) {
      ChunkedSource pieces(text, chunk);
      ASSERT_EQ(scan(pieces), expected)
          << testing::PrintToString(text) << " in pieces of " << chunk;
    }
  }
}

// The case and its UTF-8 form, which must give the UTF-8 form of its files and console, under
// every setting.
void CheckUtf8Form(const analyzer::MemoryInputs& inputs, bool debugMode, const std::string& what) {
  // The disagreement is a text, empty when the settings agree, so a failure prints what differed.
  // EXPECT does not stop the caller, which has to look for the failure itself if it wants to end
  // early.
  EXPECT_EQ(
      reference::RunUnderEverySetting({.inputs = inputs, .debugMode = debugMode}).disagreement, "")
      << what;
}

TEST(Utf8Analysis, IsTheUtf8FormOfTheCp866Analysis) {
  Random random(8);
  for (int trial = 0; trial < 300; ++trial) {
    const testing_support::AnalyzerCase made = testing_support::RandomAnalyzerCase(random);
    CheckUtf8Form(made.Inputs(), made.debugMode, "random case " + std::to_string(trial));
    // Ends the whole test at the first random case that fails, the corpus below included, instead
    // of reporting hundreds of cases that may share one cause.
    if (::testing::Test::HasFailure()) return;
  }
  // The inputs the analyzer's fuzz target starts from: dictionary, 0, rules, 0, text[, 0, debug].
  for (const auto& entry : std::filesystem::directory_iterator(FUZZ_CORPUS_DIR "/analyzer")) {
    // Opened as binary, since line ends and 0x1A are part of the input and must arrive unchanged
    // on every platform.
    std::ifstream in(entry.path(), std::ios::binary);
    std::string parts[4];
    // Reading past the end leaves a part empty, so a file with only three parts runs without debug
    // mode. A zero byte inside the text would end the text there.
    for (std::string& part : parts) std::getline(in, part, '\0');
    CheckUtf8Form({parts[0], parts[1], parts[2]}, !parts[3].empty(),
                  entry.path().filename().string());
  }
}

TEST(Utf8Analysis, TheStarterDataInUtf8IsTheStarterData) {
  const auto read = [](const std::string& path) { return testing_support::ReadFile(path); };
  const std::string examples = EXAMPLES_DIR;
  for (const char* name : {"slovarh.txt", "pravila.txt", "text.txt"}) {
    // Compared byte for byte, so a change to an example file needs the same change in its copy
    // under utf8.
    EXPECT_EQ(read(examples + "/utf8/" + name), common::Utf8String(read(examples + "/" + name)))
        << name;
  }
  const std::string dictionary = read(examples + "/slovarh.txt");
  const std::string rules = read(examples + "/pravila.txt");
  const std::string text = read(examples + "/text.txt");
  CheckUtf8Form({dictionary, rules, text}, false, "the starter data");
  CheckUtf8Form({dictionary, rules, text}, true, "the starter data in debug mode");
}

struct TextCase {
  const char* name;
  std::string text;      // UTF-8
  std::string outfile;   // UTF-8
  std::string progress;  // the console after the data's lines
};

TEST(Utf8Analysis, OtherCharactersAndBrokenBytesAreCopied) {
  const std::string header = " ----------------\r\n";
  // The full output for one found word: its header line, then one line for the entry. A word that
  // is not in the dictionary, such as ёж below, gives the header alone.
  const std::string hit = "кот" + header + " -+++-   0 кот x......... cat\r\n";
  const std::string a999(999 * 2, '\0');
  // Each text is far shorter than 1001 characters, so its only progress line is 1. The bytes that
  // are no letters must come out unchanged between the word blocks, and they end a word just as a
  // space does.
  const TextCase cases[] = {
      {"a byte that begins no character", "кот\xff кот.", hit + "\xff " + hit + ".", "1\r\n"},
      {"a character CP866 lacks", "кот€кот ", hit + "€" + hit + " ", "1\r\n"},
      {"a byte order mark", "\xef\xbb\xbfкот ", "\xef\xbb\xbf" + hit + " ", "1\r\n"},
      {"box drawing, held by CP866, is no letter", "кот─кот\n", hit + "─" + hit + "\n", "1\r\n"},
      {"a text cut inside a character", "кот \xd0", hit + " \xd0", "1\r\n"},
      {"a word ended by a cut character", "кот\xe2\x94", hit + "\xe2\x94", "1\r\n"},
      {"capitals lower-cased, Yo too", "КОТ Ёж ", hit + " ёж" + header + " ", "1\r\n"},
  };
  for (const TextCase& c : cases) {
    const analyzer::MemoryOutcome outcome = analyzer::AnalyzeInMemory(
        {"кот x cat\r\n", "", c.text}, {.encoding = common::TextEncoding::kUtf8});
    EXPECT_EQ(outcome.outfile, c.outfile) << c.name;
    EXPECT_EQ(outcome.console, "n_slov=1\r\nOtsortir. slovarh.\r\nn_pravil=0\r\n" + c.progress)
        << c.name;
  }
  // Progress lines count characters: 1001 letters of two bytes each give 1 and 1001.
  std::string letters;
  // With the space after them the letters make 1002 characters but 2003 bytes, so a count of bytes
  // would add a third line, 2001.
  for (int i = 0; i < 1001; ++i) letters += "а";
  const analyzer::MemoryOutcome counted =
      analyzer::AnalyzeInMemory({"", "", letters + " "}, {.encoding = common::TextEncoding::kUtf8});
  EXPECT_EQ(counted.console, "n_slov=0\r\nOtsortir. slovarh.\r\nn_pravil=0\r\n1\r\n1001\r\n");
}

TEST(Utf8Analysis, ACharacterTheDataMayNotHoldStopsWithItsLine) {
  struct Case {
    const char* name;
    std::string dictionary, rules, console, errors;
  };
  // What the console shows once the dictionary is loaded. A stop in the dictionary comes before
  // these lines and a stop in the rules after them, so the expected console also tells how far the
  // run came.
  const std::string loaded = "n_slov=1\r\nOtsortir. slovarh.\r\n";
  const std::string lacks =
      ", a character CP866 lacks; the data may hold only characters of CP866\n";
  const std::string notUtf8 =
      "); save the file as UTF-8, or as CP866 without the byte order mark it begins with\n";
  // The cases with a byte that is not UTF-8 put this mark first. Without it a dictionary in CP866
  // is simply read as CP866, as a case below shows, and does not stop.
  const std::string bom = "\xef\xbb\xbf";
  const Case cases[] = {
      {"in the dictionary, CR LF", "кот x cat\r\nкит x €\r\n", "",
       "slovarh.txt: stroka 2 - ne CP866 !!!\r\n", "slovarh.txt: line 2 holds U+20AC" + lacks},
      {"LF and CR line ends", bom + "а x 1\nб x 2\rв x 3\n\xff x\n", "",
       "slovarh.txt: stroka 4 - ne UTF-8 !!!\r\n",
       "slovarh.txt: line 4 holds a byte that is not UTF-8 (0xFF" + notUtf8},
      {"a byte order mark at the start is passed over", "\xef\xbb\xbfкот x cat\r\n", "",
       loaded + "n_pravil=0\r\n", ""},
      {"a byte order mark further on is a character CP866 lacks",
       "кот x cat\r\n\xef\xbb\xbfкит x whale\r\n", "", "slovarh.txt: stroka 2 - ne CP866 !!!\r\n",
       "slovarh.txt: line 2 holds U+FEFF" + lacks},
      {"a dictionary cut inside a character", bom + "кот x cat\xd0", "",
       "slovarh.txt: stroka 1 - ne UTF-8 !!!\r\n",
       "slovarh.txt: line 1 holds a byte that is not UTF-8 (0xD0" + notUtf8},
      {"a CP866 dictionary is read as CP866", Cp866("кот x cat\r\n"), "", loaded + "n_pravil=0\r\n",
       ""},
      {"in the rules", "кот x cat\r\n", "; rules\r\nx......... *ам s......... * .\r\n; 😀\r\n",
       loaded + "pravila.txt: stroka 3 - ne CP866 !!!\r\n",
       "pravila.txt: line 3 holds U+1F600" + lacks},
      {"rules with a byte order mark", "кот x cat\r\n",
       "\xef\xbb\xbfx......... *ам s......... * .\r\n", loaded + "n_pravil=1\r\n", ""},
      {"nothing is read after 0x1A, but that something follows is told", "кот x cat\r\n\x1a\xff",
       "", loaded + "n_pravil=0\r\n",
       "slovarh.txt: reading stopped after line 1 at an end-of-file byte (0x1A), which more than "
       "line ends follow; remove the byte to read them\n"},
  };
  for (const Case& c : cases) {
    const analyzer::MemoryOutcome outcome = analyzer::AnalyzeInMemory(
        {c.dictionary, c.rules, ""}, {.encoding = common::TextEncoding::kUtf8});
    EXPECT_EQ(outcome.console, c.console) << c.name;
    // The expected status is derived from the expected console: a stop's message ends in "!!!" and
    // goes with status 1, while a run that only warns on standard error still ends with 0.
    EXPECT_EQ(outcome.status, c.console.ends_with("!!!\r\n") ? 1 : 0) << c.name;
    EXPECT_EQ(outcome.errors, c.errors) << c.name;
  }
  // Read a few bytes at a time, the stop names the same line, and the byte order mark is passed
  // over.
  // Window sizes from one byte, and past eight, where ASCII is taken eight bytes at a time.
  constexpr size_t kChunks[] = {1, 2, 3, 4, 5, 8, 9, 13, 4096};
  // The three lines end in LF, CR LF and LF, and the character CP866 lacks stands in the third.
  // With small windows the mark, the CR LF pair and that character are all cut in two.
  const std::string dictionary = "\xef\xbb\xbfа x 1\nб x 2\r\nв x 3 €\n";
  for (const size_t chunk : kChunks) {
    ChunkedSource file(dictionary, chunk);
    analyzer::Utf8DataFile decoded(file, "slovarh.txt");
    analyzer::Lexicon lexicon;
    try {
      analyzer::ReadLexicon(decoded, lexicon);
      // Reached only when the reading returns normally, so a missing stop cannot pass unnoticed.
      ADD_FAILURE() << "no stop";
    } catch (const common::Stop& stop) {
      EXPECT_EQ(stop.message, "slovarh.txt: stroka 3 - ne CP866 !!!") << chunk;
    }
    // The entries read before the stop stay in the lexicon. The first line's word is а, 0xA0 in
    // CP866, and it would not be equal if bytes of the byte order mark had stayed in front of it.
    EXPECT_EQ(lexicon.entries[1].word.View(), "\xa0") << chunk;
  }
  // Past a 0x1A the bytes are only looked at: a broken one is no stop, line ends alone no text.
  for (const auto& [after, cutShort] : {std::pair{"\r\n\xd0\n", true}, {"\r\n\n", false}}) {
    const std::string bytes = "а x 1\r\n\x1a" + std::string(after);
    for (const size_t chunk : kChunks) {
      ChunkedSource file(bytes, chunk);
      analyzer::Utf8DataFile decoded(file, "slovarh.txt");
      analyzer::Lexicon lexicon;
      const analyzer::DataEnd end = analyzer::ReadLexicon(decoded, lexicon);
      // Set for the first ending, where 0xD0 follows the 0x1A among the line ends, and not for the
      // second, which holds line ends alone. In both the one line before the 0x1A is the only
      // entry.
      EXPECT_EQ(end.cutShort, cutShort) << chunk;
      EXPECT_EQ(lexicon.Count(), 1) << chunk;
    }
  }
}

// An input plainly in the other encoding than the one the run reads gets a line on standard
// error; the run goes on as it is.
TEST(Utf8Analysis, AnInputInTheOtherEncodingIsNamed) {
  struct Case {
    const char* name;
    bool utf8;
    std::string dictionary, rules, text, errors;
  };
  const std::string cp866Text = Cp866("Мама мыла раму.\r\n");
  const std::string utf8Text = "Мама мыла раму.\r\n";
  // The line is about infile alone: dictionary or rules in UTF-8 do not bring it. Four stray CP866
  // letters against four UTF-8 letters are still not enough, and 65536 dots keep the CP866 letters
  // out of the part that is judged.
  const Case cases[] = {
      {"a CP866 text read as UTF-8", true, "", "", cp866Text,
       "infile: looks like CP866 text; drop --utf8\n"},
      {"a UTF-8 text with a stray byte", true, "", "", utf8Text + "\xa0", ""},
      {"a UTF-8 text with as many stray CP866 letters as letters", true, "", "",
       "мама" + Cp866("мама"), ""},
      {"an ASCII text in UTF-8", true, "", "", "\xff abc", ""},
      {"CP866 letters past the first 64 KiB", true, "", "", std::string(1 << 16, '.') + cp866Text,
       ""},
      {"UTF-8 data beside a CP866 text", false, "мама x mother\r\n",
       "x......... *s x......... * .\r\n", "", ""},
      {"UTF-8 rules beside a CP866 text", false, "", "; мн. число\r\n", "", ""},
      {"UTF-8 data and text", false, "\xef\xbb\xbfмама x mother\r\n", "", utf8Text,
       "infile: looks like UTF-8 text; give --utf8 before infile to read it so\n"},
      {"CP866 data", false, Cp866("мама x mother\r\n"), Cp866("; мн. число\r\n"), cp866Text, ""},
  };
  for (const Case& c : cases) {
    const analyzer::MemoryInputs inputs{c.dictionary, c.rules, c.text};
    const analyzer::MemoryOutcome outcome = analyzer::AnalyzeInMemory(
        inputs, {.encoding = c.utf8 ? common::TextEncoding::kUtf8 : common::TextEncoding::kCp866});
    // Status and report are checked for the inputs that get the line as well, since it must not
    // change how the run ends.
    EXPECT_EQ(outcome.status, 0) << c.name;
    EXPECT_TRUE(outcome.reported) << c.name;
    EXPECT_EQ(outcome.errors, c.errors) << c.name;
  }
}

}  // namespace
