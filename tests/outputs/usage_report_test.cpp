/*
 * Checks the usage report byte for byte for dictionaries held in memory. The helper reads and
 * sorts the entries, sets their hit counts directly instead of searching a text, and returns the
 * bytes written; both tests compare these with lines padded by hand. The entries are sorted before
 * the report is written, yet its lines are expected in the order of the file.
 */
#include "analyzer/outputs/usage_report.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The hits are given by line of the dictionary file.
std::string Report(const std::string& dictionary, const std::vector<int64_t>& hitsByLine) {
  auto lexicon = std::make_unique<analyzer::Lexicon>();
  common::MemorySource file(dictionary);
  analyzer::ReadLexicon(file, *lexicon);
  analyzer::SortLexicon(*lexicon);
  // Slots count from 1 and after sorting need not follow the file, so the count is looked up by
  // the entry's line number. Entries past the end of the list are left as they were.
  for (int slot = 1; slot <= lexicon->Count(); ++slot) {
    const size_t line = static_cast<size_t>(lexicon->entries[slot].lineNumber);
    if (line <= hitsByLine.size()) lexicon->hits[slot] = hitsByLine[line - 1];
  }
  common::MemorySink report;
  common::TextSink text(report, common::TextEncoding::kCp866);
  analyzer::WriteUsageReport(*lexicon, text);
  return report.Bytes();
}

TEST(UsageReport, OneLinePerEntryInTheOrderOfTheFile) {
  const std::string text45 = "abcdefghijklmnopqrstuvwxy s " + std::string(17, 'n');  // 45
  const std::string text50 = "abcdefghijklmnopqrstuvwxy s " + std::string(22, 'n');  // 50
  const std::string report =
      Report("zz s last\r\ndom s abc\r\n" + text45 + "\r\n" + text50 + "\r\nblanks s a  \r\n",
             {3, 0, 123456, 7, 0});
  // The text is padded to 45 columns; a blank and four columns for the line follow, then a blank
  // and five for the hits: 9 + 36 + 5 + 6 = 56.
  const std::string expected =
      "zz s last" + std::string(36, ' ') + "    1     3\r\n" + "dom s abc" + std::string(36, ' ') +
      "    2     0\r\n" + text45 + "    3 123456\r\n" +           // wider numbers in full
      text50 + "    4     7\r\n" +                                // shifts the numbers right
      "blanks s a  " + std::string(33, ' ') + "    5     0\r\n";  // trailing blanks of the note
  EXPECT_EQ(report, expected);
  EXPECT_EQ(report.find("\r\n"), 56u) << "the dom line is 56 characters";
}

TEST(UsageReport, KeepsPhysicalLineNumbersAndIsEmptyForNoEntries) {
  EXPECT_EQ(Report("\r\nb s x\r\n\r\na s y\r\n", {}), "b s x" + std::string(40, ' ') +
                                                          "    2     0\r\n" + "a s y" +
                                                          std::string(40, ' ') + "    4     0\r\n");
  EXPECT_EQ(Report("", {}), "");
  // A line number wider than its four columns is written whole.
  std::string blankLines;
  for (int line = 1; line < 12345; ++line) blankLines += "\r\n";
  EXPECT_EQ(Report(blankLines + "w s n\r\n", {}),
            "w s n" + std::string(40, ' ') + " 12345     0\r\n");
}

}  // namespace
