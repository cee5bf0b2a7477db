/*
 * Checks how dictionary text becomes entries, how the entries are put in order, and how a word
 * with its class letter is found among them. Read parses bytes held in memory, Dump turns the
 * resulting lexicon into rows of text for comparison, and StopMessage runs the same parse on input
 * that must stop it. Reading comes first and sorting second, since the lookups work on slots,
 * which only a sorted lexicon has. Each lookup is put to both the index and the reference search,
 * and both must give the expected slot.
 */
#include "analyzer/data/lexicon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analyzer/search/entry_index.h"
#include "reference/plain_search.h"
#include "tests/support/cp866.h"
#include "tests/support/stops_caught.h"

namespace {

using analyzer::Lexicon;
using testing_support::Cp866;

std::unique_ptr<Lexicon> Read(const std::string& bytes) {
  auto lexicon = std::make_unique<Lexicon>();
  common::MemorySource file(bytes);
  analyzer::ReadLexicon(file, *lexicon);
  return lexicon;
}

// One line per entry, by slot once sorted: word|class letter|note|line number.
std::vector<std::string> Dump(const Lexicon& lexicon) {
  std::vector<std::string> rows;
  for (int n = 1; n <= lexicon.Count(); ++n) {
    // More than one element in bySlot is taken as the sign of a sorted lexicon. Otherwise the rows
    // follow entries, which count from 1 in the order of the file.
    const auto& entry = lexicon.bySlot.size() > 1 ? lexicon.InSlot(n) : lexicon.entries[n];
    rows.push_back(std::string(entry.word.View()) + "|" + entry.classLetter + "|" +
                   std::string(entry.note.View()) + "|" + std::to_string(entry.lineNumber));
    // Checked here so that every test that dumps a lexicon also shows that reading and sorting
    // leave the hit counts at zero.
    EXPECT_EQ(lexicon.hits[n], 0);
  }
  return rows;
}

std::string StopMessage(const std::string& bytes) {
  return testing_support::OrderlyMessageOf([&] { Read(bytes); });
}

TEST(ReadLexicon, CutsEntriesFromTheLines) {
  using Rows = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string bytes;
    Rows rows;
  };
  // 26 letters and 4 digits make 30 characters, so a cut to 25 ends at the y.
  const std::string word30 = "abcdefghijklmnopqrstuvwxyz1234";
  const Case cases[] = {
      {"empty file", "", {}},
      {"blanks and tabs between fields, also in front",
       " \tdom\t\ts  house\r\n",
       {"dom|s|house|1"}},
      {"field 2 gives its first character", "dom sv n\r\n", {"dom|s|n|1"}},
      {"the note runs to the end of the line", "dom s a b\tc  \r\n", {"dom|s|a b\tc  |1"}},
      {"word and note cut to 25",
       word30 + " s " + word30 + "\r\n",
       {word30.substr(0, 25) + "|s|" + word30.substr(0, 25) + "|1"}},
      {"no final line end", "a s n\r\nb s m", {"a|s|n|1", "b|s|m|2"}},
      {"a final line end adds no entry", "a s n\r\n", {"a|s|n|1"}},
      {"0x1A ends the file",
       "a s n\r\n\x1a"
       "b s m\r\n",
       {"a|s|n|1"}},
      {"CR, LF and CR LF each end a line",
       "a s n\rb s m\nc s o\r\nd s p\n\re s q",
       {"a|s|n|1", "b|s|m|2", "c|s|o|3", "d|s|p|4", "e|s|q|6"}},
      {"blank lines make no entry but keep the numbering",
       "\r\na s n\r\n \t\r\nb s m\r\n",
       {"a|s|n|2", "b|s|m|4"}},
      {"no case folding", Cp866("МАМА s n\r\n"), {Cp866("МАМА") + "|s|n|1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Dump(*Read(c.bytes)), c.rows) << c.name;
}

TEST(ReadLexicon, LinesOutsideTheFormatStopWithTheirNumber) {
  // The blank second line makes no entry but is counted, so the short line is number 3.
  EXPECT_EQ(StopMessage("a s n\r\n\r\nb s\r\n"), "slovarh.txt: stroka 3 - net 3 polej !!!");
  EXPECT_EQ(StopMessage("lonely\r\n"), "slovarh.txt: stroka 1 - net 3 polej !!!");
  // Past the line with too few fields nothing is read; before it, any number of entries.
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "w s n\r\n";
  // The count goes beyond what 16 bits can hold.
  EXPECT_EQ(Read(many)->Count(), 100000);
  EXPECT_EQ(StopMessage(many + "x\r\n"), "slovarh.txt: stroka 100001 - net 3 polej !!!");
}

// A 0x1A ends the text; whether more than line ends follow it is told, with the lines before it.
TEST(ReadLexicon, TellsWhetherAnEndOfFileByteCutTheFileShort) {
  struct Case {
    const char* name;
    std::string bytes;
    bool cutShort;
    int linesRead;
  };
  // A line that the 0x1A breaks off still counts as read: "a s n", the mark, then a line end and b
  // gives one line, and the b makes it cut short. With the mark first, no line is read at all.
  const Case cases[] = {
      {"no 0x1A", "a s n\r\nb s m", false, 2},
      {"a 0x1A at the end", "a s n\r\n\x1a", false, 1},
      {"line ends after the 0x1A", "a s n\r\n\x1a\r\n\n\r", false, 1},
      {"entries after the 0x1A",
       "a s n\r\n\x1a"
       "b s m\r\n",
       true, 1},
      {"a 0x1A inside a line", "a s n\x1a\r\nb", true, 1},
      {"blank lines count", "a s n\r\n\r\n\x1a.", true, 2},
      {"a 0x1A first", "\x1a a s n", true, 0},
  };
  for (const Case& c : cases) {
    auto lexicon = std::make_unique<Lexicon>();
    common::MemorySource file(c.bytes);
    // Called directly because Read drops the returned DataEnd.
    const analyzer::DataEnd end = analyzer::ReadLexicon(file, *lexicon);
    EXPECT_EQ(end.cutShort, c.cutShort) << c.name;
    EXPECT_EQ(end.linesRead, c.linesRead) << c.name;
  }
}

TEST(SortLexicon, LeavesTheExchangeOrder) {
  // Equal words do not keep the order of the file: B s is carried past B v.
  auto lexicon = Read("B s one\r\nB v two\r\nA x three\r\n");
  common::MemorySink console;
  analyzer::FinishLexicon(*lexicon, console);
  EXPECT_EQ(Dump(*lexicon), (std::vector<std::string>{"A|x|three|3", "B|v|two|2", "B|s|one|1"}));
  EXPECT_EQ(console.Bytes(), "n_slov=3\r\nOtsortir. slovarh.\r\n");

  auto empty = Read("");
  common::MemorySink quiet;
  analyzer::FinishLexicon(*empty, quiet);
  EXPECT_EQ(quiet.Bytes(), "n_slov=0\r\nOtsortir. slovarh.\r\n");
}

analyzer::WordForm Form(std::string_view word, char classLetter) {
  analyzer::WordForm form = analyzer::TextForm(word);
  // Both lookups take the class letter from the form's signature, so it is set after TextForm has
  // made the form.
  form.signature.Set(1, classLetter);
  return form;
}

// The lookups of a form, the entry index and the halving lookup it is proven against, on a
// sorted lexicon: the entry with the form's word and class letter in the lowest slot, or 0.
std::vector<int> Lookups(const Lexicon& lexicon, const analyzer::WordForm& form) {
  auto index = std::make_unique<analyzer::EntryIndex>();
  // Built from the slots as they are now, so the lexicon must be sorted before this call.
  index->Build(lexicon);
  return {index->Find(lexicon, form, analyzer::PackForm(form)),
          reference::FindEntry(lexicon, form)};
}

TEST(Lookup, FindsWordAndClassLetter) {
  // Already in order, so the slots are the lines: slots 4-6 hold dom with a, b and a.
  auto lexicon =
      Read("aa s 1\r\nab . 2\r\nb s 3\r\ndom a 4\r\ndom b 5\r\ndom a 6\r\ndoma s 7\r\nzz s 8\r\n");
  analyzer::SortLexicon(*lexicon);
  // The expected slots below hold only if sorting moved nothing. With no smaller word after a
  // larger one, equal words keep their order.
  ASSERT_EQ(lexicon->InSlot(6).lineNumber, 6);
  struct Case {
    std::string_view word;
    char classLetter;
    int slot;
  };
  // dom with a stands in slots 4 and 6, and the lower one must win. The b between them shows that
  // class letters are not in order within a word, so a lookup may not stop at the first dom it
  // meets. The words 0 and zzz fall before the first and after the last entry.
  const Case cases[] = {
      {"aa", 's', 1},  {"ab", '.', 2},    {"ab", 's', 0},   {"a", 's', 0},   {"0", 's', 0},
      {"zzz", 's', 0}, {"zz", 's', 8},    {"dom", 'a', 4},  {"dom", 'b', 5}, {"dom", 'c', 0},
      {"do", 'a', 0},  {"domaa", 's', 0}, {"doma", 's', 7}, {"b", 'x', 0},
  };
  for (const Case& c : cases) {
    // The vector holds the expected slot twice, once for each lookup.
    EXPECT_EQ(Lookups(*lexicon, Form(c.word, c.classLetter)), std::vector<int>(2, c.slot))
        << c.word << " " << c.classLetter;
  }

  auto empty = Read("");
  analyzer::SortLexicon(*empty);
  EXPECT_EQ(Lookups(*empty, Form("aa", 's')), std::vector<int>(2, 0));
  auto single = Read("dom s house\r\n");
  analyzer::SortLexicon(*single);
  EXPECT_EQ(Lookups(*single, Form("dom", 's')), std::vector<int>(2, 1));
  EXPECT_EQ(Lookups(*single, Form("dom", 'x')), std::vector<int>(2, 0));
}

}  // namespace
