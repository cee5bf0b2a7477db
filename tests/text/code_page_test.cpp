// Texts in CP1251, KOI8-R and ISO-8859-5: the code pages' tables against the system's converter,
// and whole analyses of a text in each, whose outfile, report and console are those of the same
// text in CP866 in the code page, a character of the data that it lacks written as "?".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cp866_utf8.h"
#include "common/text_encoding.h"
#include "reference/memory_job.h"
#include "tests/support/cp866.h"
#include "tests/support/posix_only.h"
#include "tests/support/run_program.h"

namespace {

using common::TextEncoding;
using testing_support::Cp866;

constexpr TextEncoding kCodePages[] = {TextEncoding::kCp1251, TextEncoding::kKoi8R,
                                       TextEncoding::kIso88595};

// The lines of bytes converted by the system's converter, a line the converter cannot convert
// left empty.
std::vector<std::string> Converted(const std::vector<std::string>& lines, const std::string& from,
                                   const std::string& to) {
  std::string input;
  for (const std::string& line : lines) input += line + "\n";
  testing_support::ProgramRun run;
  run.arguments = {"-c", "-f", from, "-t", to};
  run.input = input;
  const std::string output = testing_support::Execute(ICONV_PATH, run).output;
  std::vector<std::string> converted;
  for (size_t at = 0; at < output.size();) {
    const size_t end = output.find('\n', at);
    converted.push_back(output.substr(at, end - at));
    at = end + 1;
  }
  return converted;
}

// Every byte but the line end, the one that parts the lines.
std::vector<std::string> EveryByte() {
  std::vector<std::string> bytes;
  for (int byte = 0; byte < 256; ++byte) {
    if (byte != '\n') bytes.push_back(std::string(1, static_cast<char>(byte)));
  }
  return bytes;
}

TEST(CodePages, TheTablesAreTheSystemConvertersOnes) {
  SKIP_WITHOUT_POSIX("compared with the host's iconv, which Wine starts without a dependable pipe");
  const std::vector<std::string> bytes = EveryByte();
  for (const TextEncoding encoding : kCodePages) {
    const std::string name(common::DisplayName(encoding));
    const common::CodePage& page = common::CodePageOf(encoding);
    const std::vector<std::string> utf8 = Converted(bytes, name, "UTF-8");
    const std::vector<std::string> fromCp866 = Converted(bytes, "CP866", name);
    ASSERT_EQ(utf8.size(), bytes.size()) << name;
    ASSERT_EQ(fromCp866.size(), bytes.size()) << name;
    for (size_t i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i][0]);
      // A byte that stands for no character is shown as U+FFFD and stands for no CP866 byte.
      const std::string character = utf8[i].empty() ? "\xEF\xBF\xBD" : utf8[i];
      EXPECT_EQ(page.Utf8Of(byte), character) << name << " " << int{byte};
      const int cp866 =
          utf8[i].empty() ? -1 : common::Cp866OfUnicode(common::DecodeUtf8(utf8[i]).character);
      EXPECT_EQ(page.cp866[byte], cp866) << name << " " << int{byte};
      EXPECT_EQ(page.ofCp866[byte], fromCp866[i].empty() ? '?' : fromCp866[i][0])
          << name << " from CP866 " << int{byte};
    }
  }
}

TEST(CodePages, EachHasItsOptionsNameAndItsOwn) {
  for (const TextEncoding encoding : common::kTextEncodings) {
    EXPECT_EQ(common::EncodingNamed(common::OptionName(encoding)), encoding);
  }
  for (const char* name : {"", "CP1251", "koi8r", "utf-8", "iso8859-5", "cp866 "}) {
    EXPECT_FALSE(common::EncodingNamed(name).has_value()) << name;
  }
}

// UTF-8 text in a code page, by the system's converter, "?" for each character it lacks.
std::string InCodePage(const std::string& utf8, TextEncoding encoding) {
  std::vector<std::string> characters, lines;  // line ends part the lines
  for (size_t at = 0; at < utf8.size();) {
    const auto length = static_cast<size_t>(common::DecodeUtf8(utf8.substr(at)).length);
    characters.push_back(utf8.substr(at, length));
    if (characters.back() != "\n") lines.push_back(characters.back());
    at += length;
  }
  const std::vector<std::string> converted =
      Converted(lines, "UTF-8", std::string(common::DisplayName(encoding)));
  std::string text;
  size_t line = 0;
  for (const std::string& character : characters) {
    const std::string written = character == "\n" ? character : converted.at(line++);
    text += written.empty() ? "?" : written;
  }
  return text;
}

// A text in each code page, with its own signs and letters around the words: what the analyzer
// writes is the CP866 run's in the code page, the data's box drawing as "?".
TEST(CodePageAnalysis, IsTheCp866AnalysisInTheCodePage) {
  SKIP_WITHOUT_POSIX("compared with the host's iconv, which Wine starts without a dependable pipe");
  const std::string dictionary = Cp866("ёлка s дерево\r\nель s ") + "\xc4\xc4\r\n";  // ── in CP866
  const std::string rules =
      Cp866("x......... *и s......... *а .\r\nx......... *и s......... *ь .\r\n");
  const std::string text = "«Ёлки», ели; ЁЛКИ№1 ёж.\r\n";
  const std::string header = " ----------------\r\n";
  const std::string found = header + "  -+++-   1 ёлка s......... дерево\r\n";
  const std::string outfile = "«ёлки" + found + "», ели" + header +
                              "  -+++-   2 ель s......... ──\r\n; ёлки" + found + "№1 ёж" + header +
                              ".\r\n";
  for (const TextEncoding encoding : kCodePages) {
    const std::string name(common::DisplayName(encoding));
    const analyzer::MemoryOutcome outcome = analyzer::AnalyzeInMemory(
        {dictionary, rules, InCodePage(text, encoding)}, {.encoding = encoding, .stats = true});
    EXPECT_EQ(outcome.status, 0) << name;
    EXPECT_EQ(outcome.outfile, InCodePage(outfile, encoding)) << name;
    EXPECT_EQ(outcome.console,
              "n_slov=2\r\nOtsortir. slovarh.\r\nn_pravil=2\r\n1\r\nslov=4 najdeno=3 neizw.=1\r\n")
        << name;
    EXPECT_EQ(outcome.report,
              InCodePage("ёлка s дерево" + std::string(32, ' ') + "    1     2\r\nель s ──" +
                             std::string(37, ' ') + "    2     1\r\n",
                         encoding))
        << name;
  }
}

}  // namespace
