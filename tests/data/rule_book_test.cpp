/*
 * Checks how lines of rule text become numbered rules and how the listing shows them. Read parses
 * bytes from memory into a fresh rule book and, in debug mode, also lists it as CP866 bytes, so a
 * test can look at the stored fields or at the listing. Rules are numbered without comments and
 * blank lines, whereas the stop messages give the line of the file.
 */
#include "analyzer/data/rule_book.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/stops_caught.h"

namespace {

using analyzer::RuleBook;

struct Loaded {
  std::unique_ptr<RuleBook> book = std::make_unique<RuleBook>();
  std::string listing;
};

Loaded Read(const std::string& bytes, bool debugMode = true) {
  Loaded loaded;
  common::MemorySource file(bytes);
  analyzer::ReadRuleBook(file, *loaded.book);
  common::MemorySink outfile;
  common::TextSink listing(outfile, common::TextEncoding::kCp866);
  if (debugMode) analyzer::ListRuleBook(*loaded.book, listing);
  loaded.listing = outfile.Bytes();
  return loaded;
}

std::string StopMessage(const std::string& bytes) {
  return testing_support::OrderlyMessageOf([&] { Read(bytes); });
}

TEST(ReadRuleBook, ListsEveryRuleInRecordOrder) {
  struct Case {
    const char* name;
    std::string bytes, listing;
  };
  // The file puts the input pattern second and the output signature third, and the listing
  // exchanges them, so A B C D E appears as A/C/B/D/E. A semicolon starts a comment only as the
  // very first character of a line.
  const Case cases[] = {
      {"fields in record order", "A B C D E\r\n", "    1/A/C/B/D/E/\r\n"},
      {"comments and empty lines take no number", ";one\r\n;two\r\n\r\n;three\r\nA B C D E\r\n",
       "    1/A/C/B/D/E/\r\n"},
      {"blank lines take no number", " \t \r\nA B C D E\r\n", "    1/A/C/B/D/E/\r\n"},
      {"a ';' after a blank is a rule", " ;x B C D E\r\n", "    1/;x/C/B/D/E/\r\n"},
      {"tabs, and a sixth field ignored", "A\tB\t\tC D E F G\r\n", "    1/A/C/B/D/E/\r\n"},
      {"fields cut to 12, 25, 12, 25, 10",
       "s234567890123 p23456789012345678901234567890 t234567890123 "
       "q23456789012345678901234567890 proc56789012\r\n",
       "    1/s23456789012/t23456789012/p234567890123456789012345/q234567890123456789012345/"
       "proc567890/\r\n"},
      {"short signatures stay as written", "x. a s. b .\r\n", "    1/x./s./a/b/./\r\n"},
      {"empty file", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.bytes).listing, c.listing) << c.name;

  std::string many;
  for (int i = 0; i < 12; ++i) many += "A B C D E\r\n";
  const Loaded loaded = Read(many);
  EXPECT_EQ(loaded.book->Count(), 12);
  // Each row is 18 bytes: a number padded to 5, 11 characters of fields and slashes, and CR LF.
  // Skipping 11 rows leaves the twelfth, whose two digits take up one blank of the padding.
  EXPECT_EQ(loaded.listing.substr(11 * 18), "   12/A/C/B/D/E/\r\n");
  EXPECT_EQ(Read(many, false).listing, "");
}

TEST(ReadRuleBook, StoresTheFieldsOfEachRule) {
  const Loaded loaded = Read("x......... *am s......... *a .\r\n");
  // Rules count from 1, as in the listing.
  const analyzer::Rule& rule = loaded.book->rules[1];
  EXPECT_EQ(rule.inSignature.View(), "x.........");
  EXPECT_EQ(rule.inPattern.View(), "*am");
  EXPECT_EQ(rule.outSignature.View(), "s.........");
  EXPECT_EQ(rule.outPattern.View(), "*a");
  EXPECT_EQ(rule.procedure.View(), ".");

  common::MemorySink console;
  analyzer::ReportRuleBook(*loaded.book, console);
  EXPECT_EQ(console.Bytes(), "n_pravil=1\r\n");
}

TEST(ReadRuleBook, LinesOutsideTheFormatStopWithTheirNumber) {
  EXPECT_EQ(StopMessage(";c\r\nA B C D E\r\nA B C D\r\n"),
            "pravila.txt: stroka 3 - net 5 polej !!!");
  EXPECT_EQ(StopMessage("A\r\n"), "pravila.txt: stroka 1 - net 5 polej !!!");
}

TEST(ReadRuleBook, HoldsEveryRuleAndListsWideNumbersWhole) {
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "A B C D E\r\n";
  const Loaded loaded = Read(many);
  EXPECT_EQ(loaded.book->Count(), 100000);
  // Six digits, 11 characters of fields and CR LF make 19 bytes: a number wider than the padding
  // lengthens the row and loses no digit.
  EXPECT_EQ(loaded.listing.substr(loaded.listing.size() - 19), "100000/A/C/B/D/E/\r\n");
  EXPECT_EQ(StopMessage(many + "A\r\n"), "pravila.txt: stroka 100001 - net 5 polej !!!");
}

}  // namespace
