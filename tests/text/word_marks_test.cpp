// Marks inside the words of a UTF-8 text: stress marks, soft hyphens and zero-width joiners
// between two letters leave the word whole and are no letters of it, and combining marks make и
// and е before them й and ё. The scanner against the plain cutting of the words, the whole
// analysis with several searches at once, a CP866 case against its UTF-8 form with marks in its
// words, and the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analyzer/text/scanner.h"
#include "common/cp866_utf8.h"
#include "cp_tools/analyzer.h"
#include "reference/agreement.h"
#include "reference/memory_job.h"
#include "reference/plain_words.h"
#include "tests/support/chunked_source.h"
#include "tests/support/random_cases.h"

namespace {

using testing_support::ChunkedSource;
using testing_support::Random;

const std::string kAcute = "\u0301", kGrave = "\u0300", kSoftHyphen = "\u00AD",
                  kNonJoiner = "\u200C", kJoiner = "\u200D", kBreve = "\u0306",
                  kDiaeresis = "\u0308";

const std::string kHeader = " ----------------\r\n";

// The block of a word found as an entry of the dictionary below, with no rule applied.
std::string Found(const std::string& word, const std::string& note) {
  return word + kHeader + " -+++-   0 " + word + " x......... " + note + "\r\n";
}
std::string Unknown(const std::string& word) {
  return word + kHeader;
}

const std::string kDictionary =
    "большим x bigger\r\nйод x iodine\r\nёж x hedgehog\r\nкот x cat\r\n";

// Each line of a word stream as "<text>|<word>".
std::vector<std::string> TextsAndWords(const std::string& json) {
  std::vector<std::string> words;
  constexpr std::string_view kText = "\"text\":\"", kWord = "\",\"word\":\"",
                             kEntries = "\",\"entries\"";
  for (size_t line = 0; line < json.size(); line = json.find('\n', line) + 1) {
    const size_t text = json.find(kText, line) + kText.size();
    const size_t word = json.find(kWord, text);
    const size_t entries = json.find(kEntries, word);
    words.push_back(json.substr(text, word - text) + "|" +
                    json.substr(word + kWord.size(), entries - word - kWord.size()));
  }
  return words;
}

// The second cell of each row of a word table after its heading.
std::vector<std::string> TableWords(const std::string& table) {
  std::vector<std::string> words;
  for (size_t row = table.find('\n') + 1; row < table.size(); row = table.find('\n', row) + 1) {
    const size_t word = table.find('\t', row) + 1;
    words.push_back(table.substr(word, table.find('\t', word) - word));
  }
  return words;
}

TEST(WordMarks, StandInsideWordsBetweenLettersAndMakeLettersOfCombiningOnes) {
  struct Case {
    const char* name;
    std::string text;
    std::string outfile;
    std::vector<std::string> words;  // each as "<text>|<word>"
  };
  const std::string bigger = Found("большим", "bigger");
  const std::string cat = Found("кот", "cat");
  const Case cases[] = {
      {"a stress mark", "бо" + kAcute + "льшим.", bigger + ".", {"бо" + kAcute + "льшим|большим"}},
      {"a grave stress mark", "бо" + kGrave + "льшим", bigger, {"бо" + kGrave + "льшим|большим"}},
      {"a soft hyphen",
       "боль" + kSoftHyphen + "шим",
       bigger,
       {"боль" + kSoftHyphen + "шим|большим"}},
      {"zero-width non-joiner and joiner",
       "б" + kNonJoiner + "оль" + kJoiner + "шим",
       bigger,
       {"б" + kNonJoiner + "оль" + kJoiner + "шим|большим"}},
      {"several marks together",
       "бо" + kAcute + kSoftHyphen + "льшим",
       bigger,
       {"бо" + kAcute + kSoftHyphen + "льшим|большим"}},
      {"capitals", "БО" + kAcute + "ЛЬШИМ", bigger, {"БО" + kAcute + "ЛЬШИМ|большим"}},
      {"и and a breve are й",
       "и" + kBreve + "од",
       Found("йод", "iodine"),
       {"и" + kBreve + "од|йод"}},
      {"И and a breve are Й",
       "И" + kBreve + "ОД",
       Found("йод", "iodine"),
       {"И" + kBreve + "ОД|йод"}},
      {"е and a diaeresis are ё, and no variants are searched",
       "е" + kDiaeresis + "ж",
       Found("ёж", "hedgehog"),
       {"е" + kDiaeresis + "ж|ёж"}},
      {"Е and a diaeresis are Ё",
       "Е" + kDiaeresis + "Ж",
       Found("ёж", "hedgehog"),
       {"Е" + kDiaeresis + "Ж|ёж"}},
      {"a combining mark ends a word as its letter",
       "ми" + kBreve + ", ",
       Unknown("мй") + ", ",
       {"ми" + kBreve + "|мй"}},
      {"a mark after a word's last letter is outside it",
       "кот" + kAcute + " кот",
       cat + kAcute + " " + cat,
       {"кот|кот", "кот|кот"}},
      {"a mark at the end of the text", "кот" + kSoftHyphen, cat + kSoftHyphen, {"кот|кот"}},
      {"a mark before a word's first letter",
       " " + kAcute + "кот",
       " " + kAcute + cat,
       {"кот|кот"}},
      {"marks among non-letters",
       ". " + kSoftHyphen + kJoiner + " .",
       ". " + kSoftHyphen + kJoiner + " .",
       {}},
      {"a breve after another letter ends the word",
       "ко" + kBreve + "т",
       Unknown("ко") + kBreve + Unknown("т"),
       {"ко|ко", "т|т"}},
      {"a diaeresis after и and a breve after е",
       "и" + kDiaeresis + "е" + kBreve,
       Unknown("и") + kDiaeresis + Unknown("е") + kBreve,
       {"и|и", "е|е"}},
      {"a combining mark after a stress mark",
       "и" + kAcute + kBreve + "од",
       Unknown("и") + kAcute + kBreve + Unknown("од"),
       {"и|и", "од|од"}},
      {"a second combining mark",
       "и" + kBreve + kBreve + "од",
       Unknown("й") + kBreve + Unknown("од"),
       {"и" + kBreve + "|й", "од|од"}},
      {"a broken mark",
       "бо\xcc"
       "льшим",
       Unknown("бо") + "\xcc" + Unknown("льшим"),
       {"бо|бо", "льшим|льшим"}},
  };
  for (const Case& c : cases) {
    const analyzer::MemoryInputs inputs{kDictionary, "", c.text};
    const analyzer::MemoryOutcome alone = analyzer::AnalyzeInMemory(
        inputs, {.encoding = common::TextEncoding::kUtf8, .table = true, .json = true});
    EXPECT_EQ(alone.outfile, c.outfile) << c.name;
    EXPECT_EQ(TextsAndWords(alone.json), c.words) << c.name;
    std::vector<std::string> distinct;
    for (const std::string& word : c.words) {
      const std::string header = word.substr(word.find('|') + 1);
      if (std::find(distinct.begin(), distinct.end(), header) == distinct.end()) {
        distinct.push_back(header);
      }
    }
    EXPECT_EQ(TableWords(alone.table), distinct) << c.name;
    // Wherever the stretches of several searches end, the marks stay in their words.
    for (size_t stretchBytes = 1; stretchBytes <= c.text.size(); ++stretchBytes) {
      const analyzer::MemoryOutcome together = analyzer::AnalyzeInMemory(
          inputs, {.encoding = common::TextEncoding::kUtf8, .jobs = 2, .table = true, .json = true},
          {.stretchBytes = stretchBytes});
      EXPECT_TRUE(together == alone) << c.name << ", stretches of " << stretchBytes << " bytes";
    }
  }
}

// Random bytes of the kinds a UTF-8 text with marks holds: the letters the combining marks go
// with and others, every mark, other characters, broken sequences (a mark's lead alone, a joiner
// cut short), and now and then a word longer than the 255 letters a word keeps.
std::string RandomMarkedText(Random& random) {
  const std::string pieces[] = {"и",        "И",         "е",        "Е",        "б",
                                "ж",        " ",         ".",        "\r\n",     kAcute,
                                kGrave,     kSoftHyphen, kNonJoiner, kJoiner,    kBreve,
                                kDiaeresis, "€",         "\xcc",     "\xe2\x80", "\xff"};
  constexpr int kPieces = sizeof pieces / sizeof pieces[0];
  std::string text;
  for (int i = random.Below(80); i > 0; --i) {
    if (random.OneIn(40)) {
      for (int letter = 250 + random.Below(10); letter > 0; --letter) text += "и";
    }
    text += pieces[random.Below(kPieces)];
  }
  return text;
}

// Takes each word with its place as the scanner hands it on, and counts the words whose case is
// not that of the first letter their place holds, and those capitalised.
class PlaceRecorder final : public analyzer::WordSearch {
 public:
  explicit PlaceRecorder(const analyzer::TextPlace& place) : place_(place) {}
  void SearchWord(const analyzer::TextWord& word, analyzer::WordCase wordCase) override {
    words.push_back({place_.offset, place_.letters, std::string(word.View())});
    const int first = analyzer::NextTextCharacter(place_.letters).cp866;
    otherCases += wordCase != analyzer::CaseOfFirstLetter(first);
    capitals += wordCase == analyzer::WordCase::kCapital;
  }
  std::vector<reference::PlainWord> words;
  int otherCases = 0, capitals = 0;

 private:
  const analyzer::TextPlace& place_;
};

// And hands each word on with the case of its first letter, however the windows cut it.
TEST(WordMarks, TheScannerCutsTheWordsThePlainWayWhereverItsWindowsEnd) {
  Random random(301);
  int capitals = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const std::string text = RandomMarkedText(random);
    const reference::PlainText plain = reference::PlainWords(text);
    std::vector<reference::PlainWord> wanted = plain.words;
    for (reference::PlainWord& word : wanted)
      word.letters.resize(std::min<size_t>(word.letters.size(), analyzer::TextWord::kCapacity));
    std::string progress;
    for (int64_t count = 0; count < plain.characters; count += 1000) {
      progress += std::to_string(count + 1) + "\r\n";
    }
    for (const size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, text.size() + 1}) {
      ChunkedSource source(text, chunk);
      common::MemorySink outfile, console;
      common::TextSink sink(outfile, common::TextEncoding::kUtf8);
      analyzer::TextPlace place;
      PlaceRecorder recorder(place);
      analyzer::ScanText(source, sink, console, recorder, common::TextEncoding::kUtf8, &place);
      ASSERT_EQ(outfile.Bytes(), plain.outfile)
          << testing::PrintToString(text) << " in windows of " << chunk;
      ASSERT_EQ(recorder.words, wanted)
          << testing::PrintToString(text) << " in windows of " << chunk;
      ASSERT_EQ(console.Bytes(), progress) << testing::PrintToString(text);
      ASSERT_EQ(recorder.otherCases, 0)
          << testing::PrintToString(text) << " in windows of " << chunk;
      capitals += recorder.capitals;
    }
  }
  EXPECT_GT(capitals, 1000);
}

TEST(WordMarks, SeveralSearchesAtOnceWriteWhatOneWrites) {
  Random random(3012);
  const std::string dictionary = "и x 1\r\nй x 2\r\nиё x 3\r\nёе x 4\r\n";
  const std::string rules = "x......... *и s......... * .\r\nx......... *е s * .\r\n";
  for (int trial = 0; trial < 200; ++trial) {
    std::string text;
    for (int times = 1 + random.Below(6); times > 0; --times) text += RandomMarkedText(random);
    reference::AgreementCase which{
        .inputs = {dictionary, rules, text},
        .debugMode = random.OneIn(2),
        .utf8 = true,
        .jobs = 2 + random.Below(3),
        .stretchBytes = static_cast<size_t>(1 + random.Below(random.OneIn(2) ? 8 : 300))};
    ASSERT_EQ(reference::RunUnderEverySetting(which).disagreement, "")
        << "trial " << trial << ": " << testing::PrintToString(text);
  }
}

// The UTF-8 form of a CP866 text with marks between the letters of its words, й and ё written
// with combining marks, and marks between non-letters.
std::string MarkedUtf8Form(const std::string& cp866, Random& random) {
  const std::string marks[] = {kAcute, kGrave, kSoftHyphen, kNonJoiner, kJoiner};
  const auto isLetter = [](char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return (value >= 0x80 && value <= 0xAF) || (value >= 0xE0 && value <= 0xF1);
  };
  std::string marked;
  for (size_t at = 0; at < cp866.size(); ++at) {
    const auto byte = static_cast<unsigned char>(cp866[at]);
    if (byte == 0xA9 || byte == 0x89) {
      marked += (byte == 0xA9 ? "и" : "И") + kBreve;
    } else if (byte == 0xF1 || byte == 0xF0) {
      marked += (byte == 0xF1 ? "е" : "Е") + kDiaeresis;
    } else {
      marked += common::Utf8OfCp866(byte);
    }
    const bool betweenLetters =
        at + 1 < cp866.size() && isLetter(cp866[at]) && isLetter(cp866[at + 1]);
    const bool betweenOthers =
        at + 1 < cp866.size() && !isLetter(cp866[at]) && !isLetter(cp866[at + 1]);
    if ((betweenLetters || betweenOthers) && random.OneIn(3)) {
      for (int mark = 1 + random.Below(2); mark > 0; --mark) marked += marks[random.Below(5)];
    }
  }
  return marked;
}

// The marks change no word: outfile is the UTF-8 form of the CP866 case's, save the marks
// between non-letters, which are copied; the report, the word table and the words of the stream
// are the CP866 case's. Quiet, so that the progress counts, which count the marks, are left out.
TEST(WordMarks, ACaseWithMarksInItsWordsFindsWhatTheCaseWithoutThemFinds) {
  Random random(1301);
  for (int trial = 0; trial < 300; ++trial) {
    const testing_support::AnalyzerCase made = testing_support::RandomAnalyzerCase(random);
    const analyzer::JobSettings settings{
        .debugMode = made.debugMode, .quiet = true, .stats = true, .table = true, .json = true};
    const analyzer::MemoryOutcome cp866 = analyzer::AnalyzeInMemory(made.Inputs(), settings);
    const std::string marked = MarkedUtf8Form(made.text, random);
    analyzer::JobSettings utf8Settings = settings;
    utf8Settings.encoding = common::TextEncoding::kUtf8;
    const analyzer::MemoryOutcome withMarks = analyzer::AnalyzeInMemory(
        {common::Utf8String(made.dictionary), common::Utf8String(made.rules), marked},
        utf8Settings);
    const std::string name =
        "trial " + std::to_string(trial) + ": " + testing::PrintToString(marked);
    ASSERT_EQ(withMarks.status, cp866.status) << name;
    ASSERT_EQ(withMarks.console, common::Utf8String(cp866.console)) << name;
    ASSERT_EQ(withMarks.report, common::Utf8String(cp866.report)) << name;
    ASSERT_EQ(withMarks.table, cp866.table) << name;
    std::vector<std::string> cp866Words, markedWords;
    for (const std::string& word : TextsAndWords(cp866.json)) {
      cp866Words.push_back(word.substr(word.find('|')));
    }
    for (const std::string& word : TextsAndWords(withMarks.json)) {
      markedWords.push_back(word.substr(word.find('|')));
    }
    ASSERT_EQ(markedWords, cp866Words) << name;
    // Outfile: the marks that stand outside words are the only bytes more.
    std::string outfile = withMarks.outfile;
    for (const std::string& mark : {kAcute, kGrave, kSoftHyphen, kNonJoiner, kJoiner}) {
      for (size_t at = outfile.find(mark); at != std::string::npos; at = outfile.find(mark, at)) {
        outfile.erase(at, mark.size());
      }
    }
    ASSERT_EQ(outfile, common::Utf8String(cp866.outfile)) << name;
  }
}

TEST(WordMarks, TheLibraryGivesTheWordsTextWithItsMarks) {
  const cp_tools::Analyzer analyzer = cp_tools::Analyzer::FromBytes(kDictionary, "");
  const std::string text = "Бо" + kAcute + "льшим и" + kBreve + "од" + kAcute;
  const std::vector<cp_tools::Word> words = analyzer.AnalyzeText(text);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].offset, 0);
  EXPECT_EQ(words[0].text, "Бо" + kAcute + "льшим");
  EXPECT_EQ(words[0].word, "большим");
  ASSERT_EQ(words[0].analyses.size(), 1u);
  EXPECT_EQ(words[0].analyses[0].note, "bigger");
  EXPECT_EQ(words[1].offset, static_cast<int64_t>(("Бо" + kAcute + "льшим ").size()));
  EXPECT_EQ(words[1].text, "и" + kBreve + "од");
  EXPECT_EQ(words[1].word, "йод");
  // One word with its marks is one word.
  EXPECT_EQ(analyzer.Analyze("бо" + kAcute + "льшим").size(), 1u);
  EXPECT_EQ(analyzer.Analyze("и" + kBreve + "од").size(), 1u);
  EXPECT_THROW(analyzer.Analyze("кот" + kAcute), std::invalid_argument);
}

}  // namespace
