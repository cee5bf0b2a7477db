// The page's data, byte for byte, for small dictionaries, rule books and texts: the words with
// their entries and their runs' trace lines (each with its nearest traced form), the entries and
// rules named, the text with its words' places in UTF-16 units, and the usage; and the start of a
// text longer than the page shows.
#include "analyzer/outputs/page/page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "reference/memory_job.h"
#include "tests/support/cp866.h"

namespace {

using testing_support::Cp866;

struct Case {
  const char* name;
  std::string dictionary, rules, text;  // in UTF-8; CP866 for the run unless utf8
  bool debugMode = false;
  bool utf8 = false;
  std::string data;  // in UTF-8, as written
  bool guess = false;
};

analyzer::MemoryOutcome Analyzed(const Case& c) {
  const std::string dictionary = c.utf8 ? c.dictionary : Cp866(c.dictionary);
  const std::string rules = c.utf8 ? c.rules : Cp866(c.rules);
  const std::string text = c.utf8 ? c.text : Cp866(c.text);
  return analyzer::AnalyzeInMemory(
      {dictionary, rules, text},
      {.debugMode = c.debugMode,
       .encoding = c.utf8 ? common::TextEncoding::kUtf8 : common::TextEncoding::kCp866,
       .guess = c.guess,
       .html = true});
}

// The data between the page's head and tail, or a note of what stands there instead.
std::string DataOf(const std::string& page) {
  if (!page.starts_with(analyzer::kPageHead)) return "a page without its head";
  if (!page.ends_with(analyzer::kPageTail)) return "a page without its tail";
  return page.substr(analyzer::kPageHead.size(),
                     page.size() - analyzer::kPageHead.size() - analyzer::kPageTail.size());
}

TEST(Page, HoldsTheDataOfEveryWordExactly) {
  const Case cases[] = {
      {"a hit below forms without lines, a hit through a variant, and a word found nowhere",
       "кот s cat\r\nёлка x fir\r\n",
       "x......... *ами i......... *а .\r\ni......... *а s......... * .\r\n",
       "Котами, елка мама!\r\n", false, false,
       R"({"debug":false,"kinds":["-+++-","-***-","-----"],)"
       R"("words":[["котами",1,[[1,"",[1,2]]],[["",[[3,0,2,"кот","s.........",1,-1,[1]]]]]],)"
       R"(["елка",1,[[2,"ёлка",[]]],[["",[]],["ёлка",[[1,0,0,"ёлка","x.........",2,-1,[]]]]]],)"
       R"(["мама",1,[],[["",[]]]]],"entries":[[1,"кот","s","cat",1],[2,"ёлка","x","fir",2]],)"
       R"("rules":[[1,"*ами","x.........","*а","i........."],[2,"*а","i.........","*","s........."]],)"
       R"("text":"Котами, елка мама!\u000d\u000a","marks":[0,6,0,8,4,1,13,4,2],"cut":false,)"
       R"("shown":20,"limit":1048576,"usage":{"entries":2,"unreached":0,"top":[[1,1],[2,1]]}})"},
      {"debug mode: the misses and a repeated hit, each below its form; a note that could end "
       "the script",
       "кот s cat</script>\r\n", "x......... *ы s......... * .\r\nx......... *ы s......... * .\r\n",
       "коты", true, false,
       R"({"debug":true,"kinds":["-+++-","-***-","-----"],)"
       R"("words":[["коты",1,[[1,"",[1]]],[["",[[1,2,0,"коты","x.........",0,-1,[]],)"
       R"([2,0,1,"кот","s.........",1,0,[]],[2,1,2,"кот","s.........",1,0,[]]]]]]],)"
       R"("entries":[[1,"кот","s","cat\u003c/script>",1]],)"
       R"("rules":[[1,"*ы","x.........","*","s........."],[2,"*ы","x.........","*","s........."]],)"
       R"("text":"коты","marks":[0,4,0],"cut":false,"shown":4,"limit":1048576,)"
       R"("usage":{"entries":1,"unreached":0,"top":[[1,1]]}})"},
      {"a hit whose form's sibling before it has a line: it hangs from the run, through the rule "
       "of the form without one",
       "кота i A\r\nкот s B\r\nдом x unused\r\n",
       "x......... *ы i......... *а .\r\nx......... *ы j......... *ик .\r\n"
       "j......... *ик s......... * .\r\n",
       "коты", false, false,
       R"({"debug":false,"kinds":["-+++-","-***-","-----"],)"
       R"("words":[["коты",1,[[1,"",[1]],[2,"",[2,3]]],)"
       R"([["",[[2,0,1,"кота","i.........",1,-1,[]],[3,0,3,"кот","s.........",2,-1,[2]]]]]]],)"
       R"("entries":[[1,"кота","i","A",1],[2,"кот","s","B",2]],)"
       R"("rules":[[1,"*ы","x.........","*а","i........."],[2,"*ы","x.........","*ик","j........."],)"
       R"([3,"*ик","j.........","*","s........."]],"text":"коты","marks":[0,4,0],"cut":false,)"
       R"("shown":4,"limit":1048576,"usage":{"entries":3,"unreached":1,"top":[[1,1],[2,1]]}})"},
      {"UTF-8: a character beyond CP866 takes two UTF-16 units, a byte outside a character is "
       "U+FFFD",
       "дом x house\r\n", "", "Дом\xF0\x9F\x98\x80дом\xFF\r\n", false, true,
       R"({"debug":false,"kinds":["-+++-","-***-","-----"],)"
       R"("words":[["дом",2,[[1,"",[]]],[["",[[1,0,0,"дом","x.........",1,-1,[]]]]]]],)"
       R"("entries":[[1,"дом","x","house",1]],"rules":[],)"
       "\"text\":\"Дом\xF0\x9F\x98\x80дом\xEF\xBF\xBD\\u000d\\u000a\","
       R"("marks":[0,3,0,5,3,0],"cut":false,"shown":10,"limit":1048576,)"
       R"("usage":{"entries":1,"unreached":0,"top":[[1,2]]}})"},
      {"guesses after the runs of the words that reach no entry, by a rule and as the word itself",
       "кошка s cat\r\nлапку x paw\r\n", "x......... *у s......... *а .\r\n", "Мошку, кошку", false,
       false,
       R"({"debug":false,"kinds":["-+++-","-***-","-----"],)"
       R"("words":[["мошку",1,[],[["",[]]],[["мошка","s.........",1],["мошку","x.........",0]]],)"
       R"(["кошку",1,[[1,"",[1]]],[["",[[2,0,1,"кошка","s.........",1,-1,[]]]]]]],)"
       R"("entries":[[1,"кошка","s","cat",1]],"rules":[[1,"*у","x.........","*а","s........."]],)"
       R"("text":"Мошку, кошку","marks":[0,5,0,7,5,1],"cut":false,"shown":12,"limit":1048576,)"
       R"("usage":{"entries":2,"unreached":1,"top":[[1,1]]}})",
       true},
  };
  for (const Case& c : cases) {
    const analyzer::MemoryOutcome outcome = Analyzed(c);
    EXPECT_EQ(outcome.status, 0) << c.name;
    EXPECT_EQ(DataOf(outcome.html), c.data) << c.name;
  }
}

// The page shows the text up to its limit, ending before the word the limit cuts; the words'
// counts are those of the whole text.
TEST(Page, ShowsTheStartOfALongTextAndCountsEveryWord) {
  std::string text;
  const int64_t words = analyzer::kPageTextCharacters / 3 + 1;  // "аб " each, the last one cut
  for (int64_t i = 0; i < words; ++i) text += "аб ";
  const analyzer::MemoryOutcome outcome =
      Analyzed({"long", "аб x ab\r\n", "", text, false, false, ""});
  const std::string data = DataOf(outcome.html);
  const int64_t lastShown = 3 * (words - 2);
  EXPECT_TRUE(
      data.starts_with(R"({"debug":false,"kinds":["-+++-","-***-","-----"],"words":[["аб",)" +
                       std::to_string(words) + ","))
      << data.substr(0, 80);
  EXPECT_NE(data.find("," + std::to_string(lastShown) + R"(,2,0],"cut":true,"shown":)" +
                      std::to_string(lastShown + 3) + R"(,"limit":)" +
                      std::to_string(analyzer::kPageTextCharacters) + ","),
            std::string::npos)
      << data.substr(data.size() - 120);
}

// Three rules that each add a letter to any form feed each other without end: in debug mode each
// word's tree is as large as its bound on forms lets it be. The page keeps the first
// kPageTreeLines lines of a word's tree and says, on the run it cuts, how many of its lines it
// leaves out; within the bound the tree is unchanged, so that the page of a search of
// kPageTreeLines forms is the cut page without those counts.
TEST(Page, HoldsABoundedPartOfAWordsTreeAndSaysWhereItIsCut) {
  const Case growth{"three rules that feed each other",
                    "кот x cat\r\n",
                    "x......... * x......... *а .\r\nx......... * x......... *б .\r\n"
                    "x......... * x......... *в .\r\n",
                    "Кот и мама.\r\n",
                    true,
                    false,
                    ""};
  const auto pageOf = [&](int64_t maxForms) {
    return analyzer::AnalyzeInMemory(
        {Cp866(growth.dictionary), Cp866(growth.rules), Cp866(growth.text)},
        {.debugMode = true, .html = true, .maxForms = maxForms});
  };
  const analyzer::MemoryOutcome whole = pageOf(analyzer::kPageTreeLines);
  const analyzer::MemoryOutcome cut = pageOf(4 * analyzer::kPageTreeLines);
  ASSERT_EQ(cut.status, 0) << cut.console.substr(cut.console.size() - 200);

  // Three words, each with one run, whose lines stand in fewer than 100 bytes each.
  const size_t mostBytes = analyzer::kPageHead.size() + analyzer::kPageTail.size() + 1000 +
                           3 * 100 * static_cast<size_t>(analyzer::kPageTreeLines);
  EXPECT_LT(cut.html.size(), mostBytes);
  const std::string leftOut = "]," + std::to_string(3 * analyzer::kPageTreeLines) + "]";
  std::string uncut = DataOf(cut.html);
  int cutRuns = 0;
  for (size_t at = uncut.find(leftOut); at != std::string::npos; at = uncut.find(leftOut, at)) {
    uncut.replace(at, leftOut.size(), "]]");
    ++cutRuns;
  }
  EXPECT_EQ(cutRuns, 3);
  const std::string wholeData = DataOf(whole.html);
  EXPECT_TRUE(uncut == wholeData)
      << "without the counts, the data differs from byte "
      << std::mismatch(uncut.begin(), uncut.end(), wholeData.begin(), wholeData.end()).first -
             uncut.begin();
}

}  // namespace
