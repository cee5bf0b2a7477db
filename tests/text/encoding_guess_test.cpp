// The encoding a text plainly is in, by its letters: real Russian texts made in each encoding by
// the system's converter, short ones, and texts that are plainly in none.
#include "analyzer/text/encoding_guess.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/text_encoding.h"
#include "reference/memory_job.h"
#include "tests/support/posix_only.h"
#include "tests/support/run_program.h"

namespace {

using common::TextEncoding;

// UTF-8 text in an encoding, by the system's converter.
std::string Encoded(const std::string& utf8, TextEncoding encoding) {
  testing_support::ProgramRun run;
  run.arguments = {"-f", "UTF-8", "-t", std::string(common::DisplayName(encoding))};
  run.input = utf8;
  const testing_support::ProgramResult converted = testing_support::Execute(ICONV_PATH, run);
  EXPECT_EQ(converted.status, 0) << common::DisplayName(encoding);
  return converted.output;
}

// The encodings a Russian text is told in: each itself, but ISO-8859-5 none.
std::optional<TextEncoding> ToldAs(TextEncoding encoding) {
  if (encoding == TextEncoding::kIso88595) return std::nullopt;
  return encoding;
}

TEST(EncodingGuess, ARussianTextIsToldInEachEncoding) {
  SKIP_WITHOUT_POSIX("compared with the host's iconv, which Wine starts without a dependable pipe");
  const std::string texts[] = {
      testing_support::ReadFile(std::string(EXAMPLES_DIR) + "/utf8/text.txt"),
      "Мороз и солнце; день чудесный! Ещё ты дремлешь, друг прелестный.\r\n",
      "В лесу родилась ёлочка, в лесу она росла.",
      "ВНИМАНИЕ! ПОЕЗД ДАЛЬШЕ НЕ ИДЁТ, ПРОСЬБА ОСВОБОДИТЬ ВАГОНЫ.",
      "См. раздел 3.2 (стр. 15): \"Настройка\" - там всё описано.",
  };
  for (const std::string& text : texts) {
    for (const TextEncoding encoding : common::kTextEncodings) {
      EXPECT_EQ(analyzer::PlainEncodingOf(Encoded(text, encoding)), ToldAs(encoding))
          << common::DisplayName(encoding) << ": " << text.substr(0, 40);
    }
  }
}

TEST(EncodingGuess, ATextOfFewOrNoRussianLettersIsPlainlyInNone) {
  const std::string frame = "\xc9" + std::string(30, '\xcd') + "\xbb\r\n";  // CP866 box drawing
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"nothing", ""},
      {"ASCII", "The quick brown fox jumps over the lazy dog.\r\n"},
      {"a word too short to tell", Encoded("Привет", TextEncoding::kCp1251)},
      {"an English text with signs of CP1251", "Copyright \xa9 2024 \x96 all rights reserved"},
      {"an English text in a CP866 frame", frame + "\xba Table of contents \xba\r\n" + frame},
      {"UTF-8 with a stray byte", "Мама мыла раму, а папа читал газету.\xff"},
      {"UTF-8 beside as many CP866 letters", "мама\xac\xa0\xac\xa0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(analyzer::PlainEncodingOf(c.bytes), std::nullopt) << c.name;
  }
}

// The text read in another encoding than the one it plainly is in gets one line on standard
// error that names the option to give, and is read as it was asked to be.
TEST(EncodingGuess, ATextReadInAnotherEncodingIsNamed) {
  SKIP_WITHOUT_POSIX("compared with the host's iconv, which Wine starts without a dependable pipe");
  const std::string text = "Мороз и солнце; день чудесный! Ещё ты дремлешь, друг прелестный.\r\n";
  const struct {
    TextEncoding plain, read;
    std::string errors;
  } cases[] = {
      {TextEncoding::kCp1251, TextEncoding::kUtf8,
       "looks like CP1251 text; give --encoding=cp1251"},
      {TextEncoding::kCp1251, TextEncoding::kCp866,
       "looks like CP1251 text; give --encoding=cp1251"},
      {TextEncoding::kKoi8R, TextEncoding::kCp1251,
       "looks like KOI8-R text; give --encoding=koi8-r"},
      {TextEncoding::kCp866, TextEncoding::kIso88595,
       "looks like CP866 text; give --encoding=cp866"},
      {TextEncoding::kCp866, TextEncoding::kUtf8, "looks like CP866 text; drop --utf8"},
      {TextEncoding::kUtf8, TextEncoding::kKoi8R,
       "looks like UTF-8 text; give --utf8 before infile to read it so"},
      {TextEncoding::kIso88595, TextEncoding::kCp1251, ""},
      {TextEncoding::kKoi8R, TextEncoding::kKoi8R, ""},
  };
  for (const auto& c : cases) {
    const std::string bytes = Encoded(text, c.plain);
    const analyzer::MemoryOutcome outcome =
        analyzer::AnalyzeInMemory({"", "", bytes}, {.encoding = c.read});
    const analyzer::MemoryOutcome unnamed = analyzer::AnalyzeInMemory(
        {"", "", std::string(1 << 16, ' ') + bytes}, {.encoding = c.read});
    const std::string what = std::string(common::DisplayName(c.plain)) + " read as " +
                             std::string(common::DisplayName(c.read));
    EXPECT_EQ(outcome.errors, c.errors.empty() ? "" : "infile: " + c.errors + "\n") << what;
    // Past the first 64 KiB the text is not looked at; blanks before it change nothing else.
    EXPECT_EQ(unnamed.errors, "") << what;
    EXPECT_EQ(outcome.status, 0) << what;
    EXPECT_EQ(std::string(1 << 16, ' ') + outcome.outfile, unnamed.outfile) << what;
  }
}

}  // namespace
