// The library's Analyzer: the fixture's table of words and of data it stops at (the Python
// module's tests read the same files), and its words, word table and usage counts against the
// program's own stream, table and report, on the starter data and on random cases.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "common/cp866_utf8.h"
#include "cp_tools/analyzer.h"
#include "reference/memory_job.h"
#include "tests/support/cp866.h"
#include "tests/support/random_cases.h"
#include "tests/support/run_program.h"

namespace {

using cp_tools::Analysis;
using cp_tools::Analyzer;
using cp_tools::AnalyzerError;
using cp_tools::Encoding;
using testing_support::ReadFile;

const std::string kFixture = SOURCE_DIR "/tests/fixtures/library/";

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
  if (!line.empty() && line.back() == '\t') cells.emplace_back();
  return cells;
}

// The rows of a fixture table, its comment lines left out.
std::vector<std::vector<std::string>> Rows(const std::string& file) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(ReadFile(kFixture + file));
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("#")) rows.push_back(Cells(line));
  }
  return rows;
}

// The bytes a fixture cell stands for: \n, \t and \xHH are escapes.
std::string Unescaped(const std::string& cell) {
  std::string bytes;
  for (size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] != '\\') {
      bytes += cell[i];
    } else if (cell[++i] == 'x') {
      int byte = 0;
      std::from_chars(cell.data() + i + 1, cell.data() + i + 3, byte, 16);
      bytes += static_cast<char>(byte);
      i += 2;
    } else {
      bytes += cell[i] == 'n' ? '\n' : '\t';
    }
  }
  return bytes;
}

std::vector<int> RulesOf(const std::string& cell) {
  std::vector<int> rules;
  std::istringstream in(cell);
  for (int rule = 0; in >> rule;) rules.push_back(rule);
  return rules;
}

TEST(Library, AnalyzesEachWordOfTheTable) {
  const Analyzer analyzer = Analyzer::FromFiles(kFixture + "slovarh.txt", kFixture + "pravila.txt");
  // Consecutive rows of one word are its analyses, in order.
  std::vector<std::pair<std::string, std::vector<Analysis>>> words;
  for (const std::vector<std::string>& row : Rows("words.tsv")) {
    if (words.empty() || words.back().first != row[0]) words.push_back({row[0], {}});
    if (row[1].empty()) continue;
    words.back().second.push_back(
        {row[1], row[2], row[3], std::stoll(row[4]), row[5], RulesOf(row[6])});
  }
  ASSERT_EQ(words.size(), 7u);
  for (const auto& [word, analyses] : words) {
    EXPECT_EQ(analyzer.Analyze(word), analyses) << word;
  }
  std::string text;
  for (const auto& [word, analyses] : words) text += word + ", ";
  int index = 0;
  analyzer.AnalyzeText(text, [&](const cp_tools::Word& found) {
    EXPECT_EQ(found.text, words[index].first);
    EXPECT_EQ(found.analyses, words[index].second) << found.text;
    ++index;
  });
  EXPECT_EQ(index, 7);
}

TEST(Library, StopsAtTheDataThatTheProgramStopsAt) {
  for (const std::vector<std::string>& row : Rows("errors.tsv")) {
    const std::string& message = row[3];
    try {
      const Analyzer analyzer = Analyzer::FromBytes(Unescaped(row[0]), Unescaped(row[1]));
      ASSERT_FALSE(row[2].empty()) << message << ": loaded";
      analyzer.Analyze(row[2]);
      ADD_FAILURE() << message << ": analyzed";
    } catch (const AnalyzerError& stop) {
      EXPECT_EQ(stop.what(), message);
      EXPECT_EQ(stop.Line(), std::stoll(row[4])) << message;
      EXPECT_FALSE(stop.Explanation().empty()) << message;
      EXPECT_EQ(stop.SystemError(), 0) << message;
      EXPECT_TRUE(stop.File().empty()) << message;
    }
  }
}

TEST(Library, RefusesWhatIsNotOneWordAndAFileThatIsNotThere) {
  const Analyzer analyzer = Analyzer::FromBytes("кот s cat\n", "");
  for (const char* notOneWord : {"", "кот кот", " кот", "кот1", "cat"}) {
    EXPECT_THROW(analyzer.Analyze(notOneWord), std::invalid_argument) << notOneWord;
  }
  try {
    Analyzer::FromFiles(kFixture + "missing.txt", kFixture + "pravila.txt");
    ADD_FAILURE() << "loaded";
  } catch (const AnalyzerError& stop) {
    EXPECT_EQ(std::string(stop.what()), kFixture + "missing.txt: No such file or directory");
    EXPECT_EQ(stop.Line(), 0);
  }
}

// A data file the system will not open stops the load with the system's error number and the
// file's path as given, the message the file's name and the system's words.
TEST(Library, TellsTheSystemsErrorForADataFileItWillNotOpen) {
  const std::string dictionary = kFixture + "slovarh.txt", rules = kFixture + "pravila.txt";
  const struct {
    std::string dictionary, rules, failing;
    int systemError;
  } cases[] = {
      {kFixture + "missing.txt", rules, kFixture + "missing.txt", ENOENT},
      {dictionary, kFixture + "missing.txt", kFixture + "missing.txt", ENOENT},
      {kFixture + "no folder/slovarh.txt", rules, kFixture + "no folder/slovarh.txt", ENOENT},
      {kFixture, rules, kFixture, EISDIR},
      {dictionary, dictionary + "/pravila.txt", dictionary + "/pravila.txt", ENOTDIR},
  };
  for (const auto& c : cases) {
    try {
      Analyzer::FromFiles(c.dictionary, c.rules);
      ADD_FAILURE() << c.failing << ": loaded";
    } catch (const AnalyzerError& stop) {
      EXPECT_EQ(stop.SystemError(), c.systemError) << c.failing;
      EXPECT_EQ(stop.File(), c.failing);
      EXPECT_EQ(stop.what(), c.failing + ": " + std::strerror(c.systemError));
      EXPECT_EQ(stop.Explanation(), stop.what());
      EXPECT_EQ(stop.Line(), 0) << c.failing;
    }
  }
}

// A JSON string of the word stream: '"' and '\' escaped, control characters as \u00XX.
std::string Json(const std::string& utf8) {
  std::string json = "\"";
  for (const char c : utf8) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

// The stream line the program writes for a word; utf8: the word's strings are UTF-8, else CP866.
std::string StreamLine(const cp_tools::Word& word, bool utf8) {
  const auto text = [&](const std::string& s) { return Json(utf8 ? s : common::Utf8String(s)); };
  std::string line = "{\"offset\":" + std::to_string(word.offset) + ",\"text\":" + text(word.text) +
                     ",\"word\":" + text(word.word) + ",\"entries\":[";
  for (const Analysis& a : word.analyses) {
    line += std::string(&a == word.analyses.data() ? "" : ",") + "{\"entry\":" + text(a.entry) +
            ",\"class\":" + text(a.classLetter) + ",\"note\":" + text(a.note) +
            ",\"line\":" + std::to_string(a.line) + ",\"variant\":" + text(a.variant) +
            ",\"rules\":[";
    for (size_t i = 0; i < a.rules.size(); ++i) {
      line += (i == 0 ? "" : ",") + std::to_string(a.rules[i]);
    }
    line += "]}";
  }
  return line + "]}\n";
}

// The word table as the program writes it from the rows: UTF-8, a word that reached nothing with
// its line's cell empty (a guess's line is 0); utf8: the rows' strings are UTF-8, else CP866.
std::string TableOf(const std::vector<cp_tools::TableRow>& rows, bool utf8) {
  const auto text = [&](const std::string& s) { return utf8 ? s : common::Utf8String(s); };
  std::string table = "count\tword\tentry\tclass\tnote\tline\tvariant\trules\n";
  for (const cp_tools::TableRow& row : rows) {
    table += std::to_string(row.count) + "\t" + text(row.word) + "\t" + text(row.entry) + "\t" +
             text(row.classLetter) + "\t" + text(row.note) + "\t" +
             (row.entry.empty() ? "" : std::to_string(row.line)) + "\t" + text(row.variant) + "\t";
    for (size_t i = 0; i < row.rules.size(); ++i) {
      table += (i == 0 ? "" : " ") + std::to_string(row.rules[i]);
    }
    table += "\n";
  }
  return table;
}

// The last count of each line of a usage report.
std::vector<int64_t> ReportedHits(const std::string& report) {
  std::vector<int64_t> hits;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    hits.push_back(std::stoll(line.substr(line.find_last_of(' ') + 1)));
  }
  return hits;
}

// The text cut after each line end, or after every other, its pieces tallied and merged in order
// (some carried as bytes on the way), gives the program's table and report bytes for the whole.
void ExpectTheTallyOfItsLines(const Analyzer& analyzer, std::string_view text, Encoding encoding,
                              const analyzer::MemoryOutcome& program, const std::string& name) {
  for (const size_t linesAPiece : {1, 2}) {
    std::vector<cp_tools::Tally> pieces;
    size_t begin = 0, lines = 0;
    for (size_t at = 0; at < text.size(); ++at) {
      if (text[at] != '\n' || ++lines % linesAPiece != 0) continue;
      pieces.push_back(analyzer.TallyText(text.substr(begin, at + 1 - begin), encoding));
      begin = at + 1;
    }
    pieces.push_back(
        cp_tools::Tally::FromBytes(analyzer.TallyText(text.substr(begin), encoding).Bytes()));
    const cp_tools::Tally whole = analyzer.Merge(pieces);
    EXPECT_EQ(analyzer.WordTable(whole), program.table) << name;
    EXPECT_EQ(analyzer.UsageReport(whole, encoding), program.report) << name;
    EXPECT_EQ(TableOf(analyzer.TableRows(whole), encoding == Encoding::kUtf8), program.table)
        << name;
  }
}

// The library gives what the program writes for the same data and text: each word as its stream
// line, the word table (as it is and as its rows), the usage counts as the report, and a stop as
// the console's last line; guess: with guesses, as --guess gives them.
void ExpectTheProgramsOutputs(const analyzer::MemoryInputs& inputs, bool utf8, bool guess,
                              const std::string& name) {
  const analyzer::MemoryOutcome program = analyzer::AnalyzeInMemory(
      inputs, {.encoding = utf8 ? common::TextEncoding::kUtf8 : common::TextEncoding::kCp866,
               .quiet = true,
               .guess = guess,
               .table = true,
               .json = true});
  const Encoding encoding = utf8 ? Encoding::kUtf8 : Encoding::kCp866;
  std::string stream, stop;
  try {
    const Analyzer analyzer = Analyzer::FromBytes(
        inputs.dictionary, inputs.rules, {.data = encoding, .text = encoding, .guess = guess});
    cp_tools::UsageCounts counts(analyzer);
    try {
      analyzer.AnalyzeText(
          inputs.text, [&](const cp_tools::Word& word) { stream += StreamLine(word, utf8); },
          &counts);
      EXPECT_EQ(counts.Hits(), ReportedHits(program.report)) << name;
      EXPECT_EQ(analyzer.WordTable(inputs.text), program.table) << name;
      EXPECT_EQ(TableOf(analyzer.TableRows(inputs.text), utf8), program.table) << name;
      ExpectTheTallyOfItsLines(analyzer, inputs.text, encoding, program, name);
    } catch (const AnalyzerError& error) {
      stop = error.what();
    }
  } catch (const AnalyzerError& error) {
    stop = error.what();
  }
  EXPECT_EQ(stream, program.json) << name;
  EXPECT_EQ(program.status != 0, !stop.empty()) << name << ": " << stop;
  if (!stop.empty()) {
    EXPECT_NE(program.console.find(stop + "\r\n"), std::string::npos) << name;
  }
}

TEST(Library, GivesWhatTheProgramWritesOnTheStarterData) {
  for (const bool utf8 : {false, true}) {
    const std::string folder = std::string(EXAMPLES_DIR) + (utf8 ? "/utf8/" : "/");
    const std::string dictionary = ReadFile(folder + "slovarh.txt"),
                      rules = ReadFile(folder + "pravila.txt"),
                      text = ReadFile(folder + "text.txt");
    for (const bool guess : {false, true}) {
      ExpectTheProgramsOutputs({dictionary, rules, text}, utf8, guess,
                               folder + (guess ? " with guesses" : ""));
    }
  }
}

TEST(Library, GivesWhatTheProgramWritesOnRandomCases) {
  testing_support::Random random(23);
  for (int i = 0; i < 300; ++i) {
    const testing_support::AnalyzerCase c = testing_support::RandomAnalyzerCase(random);
    for (const bool guess : {false, true}) {
      ExpectTheProgramsOutputs(c.Inputs(), false, guess,
                               "case " + std::to_string(i) + (guess ? " with guesses" : ""));
    }
  }
}

// The rows in the text's encoding, by count and then by first appearance: a word that reached
// nothing with empty cells and line 0, an entry reached through its variant with ё, and a note's
// tab a blank in its cell, as the table writes it, while the word's analysis keeps it.
TEST(Library, GivesTheTablesRowsInTheTextsEncoding) {
  const std::string dictionary = "кот s a\tcat\nёлка x fir\n";
  const std::string rules = ". *ами s * .\n";
  const std::string text = "мама, котами; елка мама";
  using Row = cp_tools::TableRow;
  const std::vector<Row> utf8Rows = {{2, "мама", "", "", "", 0, "", {}},
                                     {1, "котами", "кот", "s", "a cat", 1, "", {1}},
                                     {1, "елка", "ёлка", "x", "fir", 2, "ёлка", {}}};
  for (const Encoding encoding : {Encoding::kUtf8, Encoding::kCp866}) {
    const bool utf8 = encoding == Encoding::kUtf8;
    const auto inText = [&](const std::string& s) { return utf8 ? s : testing_support::Cp866(s); };
    const Analyzer analyzer = Analyzer::FromBytes(dictionary, rules, {.text = encoding});
    std::vector<Row> rows = utf8Rows;
    for (Row& row : rows) {
      for (std::string* cell : {&row.word, &row.entry, &row.note, &row.variant}) {
        *cell = inText(*cell);
      }
    }
    EXPECT_EQ(analyzer.TableRows(inText(text)), rows) << utf8;
    EXPECT_EQ(TableOf(rows, utf8), analyzer.WordTable(inText(text))) << utf8;
    EXPECT_EQ(analyzer.Analyze(inText("котами")).at(0).note, "a\tcat") << utf8;
  }
}

// A word that reaches no entry is given its guesses, in the text's encoding, as analyses and as
// table rows of line 0 and note "guess"; a word that reaches an entry is not guessed, and
// without the option nothing is.
TEST(Library, GivesTheGuessesOfAWordThatReachesNoEntry) {
  const std::string dictionary = "кошка s cat\n";
  const std::string rules = "x......... *у s......... *а .\n";
  const std::string text = "мошку кошку";
  using Row = cp_tools::TableRow;
  const Analysis guessed = {"мошка", "s", "guess", 0, "", {1}};
  const std::vector<Row> rows = {{1, "мошку", "мошка", "s", "guess", 0, "", {1}},
                                 {1, "кошку", "кошка", "s", "cat", 1, "", {1}}};
  for (const Encoding encoding : {Encoding::kUtf8, Encoding::kCp866}) {
    const bool utf8 = encoding == Encoding::kUtf8;
    const auto inText = [&](std::string s) { return utf8 ? s : testing_support::Cp866(s); };
    const Analyzer analyzer =
        Analyzer::FromBytes(dictionary, rules, {.text = encoding, .guess = true});
    Analysis expected = guessed;
    expected.entry = inText(expected.entry);
    EXPECT_EQ(analyzer.Analyze(inText("мошку")), std::vector{expected}) << utf8;
    EXPECT_EQ(analyzer.Analyze(inText("кошку")).at(0).line, 1) << utf8;
    std::vector<Row> inRows = rows;
    for (Row& row : inRows) {
      for (std::string* cell : {&row.word, &row.entry}) *cell = inText(*cell);
    }
    EXPECT_EQ(analyzer.TableRows(inText(text)), inRows) << utf8;
    const Analyzer plain = Analyzer::FromBytes(dictionary, rules, {.text = encoding});
    EXPECT_TRUE(plain.Analyze(inText("мошку")).empty()) << utf8;
  }
}

// A tally's words and counts: the tally of no word is nothing in a merge and in the report,
// words and found add up over the pieces, and each word comes at its first appearance.
TEST(Library, MergesTalliesInTheOrderGiven) {
  const Analyzer analyzer =
      Analyzer::FromBytes("кот s a\nпёс s b\n", ". *ами s * .\n", {.text = Encoding::kUtf8});
  const cp_tools::Tally first = analyzer.TallyText("мама котами\n", Encoding::kUtf8);
  const cp_tools::Tally second = analyzer.TallyText("котами мама\n", Encoding::kUtf8);
  const cp_tools::Tally merged = analyzer.Merge({cp_tools::Tally(), first, second});
  EXPECT_EQ(std::pair(merged.Words(), merged.Found()), std::pair(int64_t{4}, int64_t{2}));
  EXPECT_EQ(merged.Hits(), (std::vector<int64_t>{2, 0}));
  EXPECT_EQ(analyzer.WordTable(merged), analyzer.WordTable("мама котами\nкотами мама\n"));
  EXPECT_EQ(analyzer.WordTable(analyzer.Merge({second, first})),
            analyzer.WordTable("котами мама\nмама котами\n"));
  EXPECT_EQ(analyzer.UsageReport(cp_tools::Tally(), Encoding::kUtf8),
            analyzer.UsageReport(analyzer.TallyText("", Encoding::kUtf8), Encoding::kUtf8));
  EXPECT_EQ(analyzer.Merge({}).Words(), 0);
}

// Bytes no tally gave are refused whole, whatever part of them is cut short or changed, and so
// is a tally made for a dictionary of another size.
TEST(Library, RefusesBytesNoTallyGaveAndATallyOfOtherData) {
  const Analyzer analyzer =
      Analyzer::FromBytes("кот s a\nпёс s b\n", ". *ами s * .\n", {.text = Encoding::kUtf8});
  const std::string bytes = analyzer.TallyText("котами пёс котами мама\n", Encoding::kUtf8).Bytes();
  EXPECT_EQ(cp_tools::Tally::FromBytes(bytes).Bytes(), bytes);
  for (size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_THROW(cp_tools::Tally::FromBytes(bytes.substr(0, size)), std::invalid_argument) << size;
  }
  EXPECT_THROW(cp_tools::Tally::FromBytes(bytes + '\0'), std::invalid_argument);
  // Every byte changed in turn: refused, or read as another sound tally, never past its end.
  for (size_t at = 0; at < bytes.size(); ++at) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 0x41);
    try {
      const cp_tools::Tally tally = cp_tools::Tally::FromBytes(changed);
      (void)analyzer.WordTable(tally);
    } catch (const std::invalid_argument&) {
    }
  }
  const Analyzer other = Analyzer::FromBytes("кот s a\n", ". *ами s * .\n");
  const cp_tools::Tally tally = cp_tools::Tally::FromBytes(bytes);
  EXPECT_THROW(other.WordTable(tally), std::invalid_argument);
  EXPECT_THROW(other.Merge({tally}), std::invalid_argument);
  EXPECT_THROW(other.UsageReport(tally, Encoding::kUtf8), std::invalid_argument);
}

// An image of data files that --prepare writes, in a folder of its own with the files.
class PreparedImage {
 public:
  // The data files as written, UTF-8 or CP866; prepares them at the names the program reads.
  PreparedImage(const std::string& dictionary, const std::string& rules, bool utf8) {
    folder_.Write("slovarh.txt", dictionary);
    folder_.Write("pravila.txt", rules);
    testing_support::ProgramRun run;
    run.arguments = {"--prepare=ru.img"};
    if (utf8) run.arguments.insert(run.arguments.begin(), "--utf8");
    run.directory = folder_.Path();
    const testing_support::ProgramResult prepared = testing_support::Execute(ANALYZER_PATH, run);
    EXPECT_EQ(prepared.status, 0) << prepared.output << prepared.errors;
  }

  std::string Path() const { return folder_.PathOf("ru.img"); }
  std::string Bytes() const { return folder_.Read("ru.img"); }
  const testing_support::TempDir& Folder() const { return folder_; }

 private:
  testing_support::TempDir folder_;
};

// Everything an Analyzer gives for a text, with the lines its loading wrote on the console.
std::string AllItGives(const Analyzer& analyzer, const std::string& text,
                       const std::string& console, bool utf8) {
  std::string all = "console\n" + console + "entries " + std::to_string(analyzer.EntryCount()) +
                    " rules " + std::to_string(analyzer.RuleCount()) + "\n";
  for (const cp_tools::DictionaryEntry& entry : analyzer.Entries()) {
    all += entry.entry + " " + entry.classLetter + " " + entry.note + " " +
           std::to_string(entry.line) + "\n";
  }
  cp_tools::UsageCounts counts(analyzer);
  for (const cp_tools::Word& word : analyzer.AnalyzeText(text, &counts)) {
    all += StreamLine(word, utf8);
  }
  for (const int64_t hits : counts.Hits()) all += std::to_string(hits) + " ";
  return all + "\n" + analyzer.WordTable(text) + TableOf(analyzer.TableRows(text), utf8);
}

// The same words, entries, table, counts and console lines from the image as from the files it
// was prepared from: the starter data in both encodings and in every text encoding, and data
// with a remark that the image keeps for its runs; with guesses too.
TEST(Library, GivesFromAnImageWhatItGivesFromTheFiles) {
  struct Case {
    std::string name, dictionary, rules, text;
    bool utf8;
  };
  std::vector<Case> cases;
  for (const bool utf8 : {false, true}) {
    const std::string folder = std::string(EXAMPLES_DIR) + (utf8 ? "/utf8/" : "/");
    cases.push_back({folder, ReadFile(folder + "slovarh.txt"), ReadFile(folder + "pravila.txt"),
                     ReadFile(folder + "text.txt"), utf8});
  }
  cases.push_back({"an end-of-file byte",
                   testing_support::Cp866("кот s cat\r\n\x1aкит s whale\r\n"),
                   testing_support::Cp866("x......... *ы s......... * .\r\n"),
                   testing_support::Cp866("коты и кит"), false});
  for (const Case& c : cases) {
    const PreparedImage image(c.dictionary, c.rules, c.utf8);
    const Encoding data = c.utf8 ? Encoding::kUtf8 : Encoding::kCp866;
    for (const auto& [text, guess] :
         {std::pair{Encoding::kCp866, false}, {Encoding::kUtf8, false}, {Encoding::kCp866, true}}) {
      const bool utf8Text = text == Encoding::kUtf8;
      const std::string inText = utf8Text == c.utf8 ? c.text
                                 : utf8Text         ? common::Utf8String(c.text)
                                                    : testing_support::Cp866(c.text);
      std::ostringstream fromFiles, fromImage;
      const Analyzer files =
          Analyzer::FromBytes(c.dictionary, c.rules,
                              {.data = data, .text = text, .guess = guess, .console = &fromFiles});
      // The image keeps the data as it was read: the data's encoding given has no say.
      const Analyzer image1 =
          Analyzer::FromImage(image.Path(), {.data = c.utf8 ? Encoding::kCp866 : Encoding::kUtf8,
                                             .text = text,
                                             .guess = guess,
                                             .console = &fromImage});
      EXPECT_EQ(AllItGives(image1, inText, fromImage.str(), utf8Text),
                AllItGives(files, inText, fromFiles.str(), utf8Text))
          << c.name << " text utf8 " << utf8Text << " guess " << guess;
      ASSERT_NE(image1.ImagePath(), nullptr);
      EXPECT_EQ(*image1.ImagePath(), image.Path());
      EXPECT_EQ(files.ImagePath(), nullptr);
    }
  }
}

// An image that is not sound is refused with the program's message and what is wrong; a file
// that is not there is refused as FromFiles refuses one.
TEST(Library, RefusesAnImageThatIsNotSound) {
  const std::string folder = std::string(EXAMPLES_DIR) + "/";
  const PreparedImage prepared(ReadFile(folder + "slovarh.txt"), ReadFile(folder + "pravila.txt"),
                               false);
  const std::string sound = prepared.Bytes();
  ASSERT_GT(sound.size(), 512u);
  const auto flipped = [&](size_t at) {
    std::string bytes = sound;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    return bytes;
  };
  const std::vector<std::pair<std::string, std::string>> damaged = {
      {"empty", ""},
      {"cut short", sound.substr(0, sound.size() - 64)},
      {"cut to its header", sound.substr(0, 64)},
      {"grown", sound + std::string(64, '\0')},
      {"a byte of the magic", flipped(0)},
      {"a byte of the version", flipped(8)},
      {"a byte of the size", flipped(48)},
      {"a byte of the directory", flipped(70)},
      {"a byte of the tables", flipped(sound.size() / 2)},
      {"the last byte", flipped(sound.size() - 1)},
      {"the dictionary itself", ReadFile(folder + "slovarh.txt")},
  };
  const testing_support::TempDir dir;
  for (const auto& [name, bytes] : damaged) {
    dir.Write("bad.img", bytes);
    const std::string path = dir.PathOf("bad.img");
    try {
      Analyzer::FromImage(path);
      ADD_FAILURE() << name << ": loaded";
    } catch (const AnalyzerError& stop) {
      EXPECT_EQ(std::string(stop.what()), path + ": ne obraz dannyh !!!") << name;
      EXPECT_EQ(stop.Line(), 0) << name;
      EXPECT_TRUE(stop.Explanation().ends_with("prepare it again with --prepare"))
          << name << ": " << stop.Explanation();
      // The data's own flaw, no failure of the system.
      EXPECT_EQ(stop.SystemError(), 0) << name;
      EXPECT_TRUE(stop.File().empty()) << name;
    }
  }
  // An image the system will not open: its error number and the path as given, as for the
  // data files.
  for (const auto& [name, error] : {std::pair{"missing.img", ENOENT}, {"", EISDIR}}) {
    const std::filesystem::path path = dir.PathOf(name);
    try {
      Analyzer::FromImage(path);
      ADD_FAILURE() << name << ": loaded";
    } catch (const AnalyzerError& stop) {
      EXPECT_EQ(std::string(stop.what()), path.string() + ": " + std::strerror(error)) << name;
      EXPECT_EQ(stop.Line(), 0);
      EXPECT_EQ(stop.SystemError(), error) << name;
      EXPECT_EQ(stop.File(), path) << name;
    }
  }
}

TEST(Library, GivesTheSameWordsToSeveralThreadsAtOnce) {
  const std::string folder = std::string(EXAMPLES_DIR) + "/utf8/";
  const Analyzer analyzer = Analyzer::FromFiles(folder + "slovarh.txt", folder + "pravila.txt");
  const std::string text = ReadFile(folder + "text.txt");
  const std::vector<cp_tools::Word> alone = analyzer.AnalyzeText(text);
  std::vector<std::vector<cp_tools::Word>> together(4);
  std::vector<std::thread> threads;
  for (auto& words : together) {
    threads.emplace_back([&] { words = analyzer.AnalyzeText(text); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const auto& words : together) EXPECT_EQ(words, alone);
}

// Tallies on several threads at once share the runs their Analyzer keeps for them: each is the
// tally of an Analyzer that tallies the text alone, for the first time.
TEST(Library, TalliesOnSeveralThreadsAtOnceAsAlone) {
  const std::string folder = std::string(EXAMPLES_DIR) + "/utf8/";
  const auto load = [&] {
    return Analyzer::FromFiles(folder + "slovarh.txt", folder + "pravila.txt");
  };
  const std::string text = ReadFile(folder + "text.txt");
  const std::string alone = load().TallyText(text, Encoding::kUtf8).Bytes();
  const Analyzer analyzer = load();
  std::vector<std::string> together(4);
  std::vector<std::thread> threads;
  for (std::string& bytes : together) {
    threads.emplace_back([&] {
      for (int i = 0; i < 3; ++i) bytes = analyzer.TallyText(text, Encoding::kUtf8).Bytes();
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& bytes : together) EXPECT_EQ(bytes, alone);
}

// Each thread's hits count: the counts of the text searched by all of them at once are the
// counts of one search times the threads, whether each searches word by word or the whole text.
TEST(Library, CountsTheHitsOfSeveralThreadsAtOnce) {
  const std::string folder = std::string(EXAMPLES_DIR) + "/utf8/";
  const Analyzer analyzer = Analyzer::FromFiles(folder + "slovarh.txt", folder + "pravila.txt");
  std::string text;
  for (int i = 0; i < 8; ++i) text += ReadFile(folder + "text.txt");
  const std::vector<cp_tools::Word> words = analyzer.AnalyzeText(text);
  cp_tools::UsageCounts alone(analyzer);
  analyzer.AnalyzeText(text, &alone);
  constexpr int kThreads = 4;
  cp_tools::UsageCounts together(analyzer), wordByWord(analyzer);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      analyzer.AnalyzeText(text, &together);
      for (const cp_tools::Word& word : words) analyzer.Analyze(word.text, &wordByWord);
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<int64_t> expected = alone.Hits();
  for (int64_t& hits : expected) hits *= kThreads;
  EXPECT_EQ(together.Hits(), expected);
  EXPECT_EQ(wordByWord.Hits(), expected);
}

// Usage counts belong to the load they were made for, wherever its Analyzer is moved; another
// load's searches refuse them, however many entries it has.
TEST(Library, RefusesUsageCountsMadeForAnotherAnalyzer) {
  const std::string dictionary = "кот s cat\n", rules = ". *ами s * .\n";
  Analyzer first = Analyzer::FromBytes(dictionary, rules);
  const Analyzer same = Analyzer::FromBytes(dictionary, rules);
  const Analyzer larger = Analyzer::FromBytes(dictionary + "пёс s dog\nмама s mum\n", rules);
  cp_tools::UsageCounts counts(first);
  for (const Analyzer* other : {&same, &larger}) {
    EXPECT_THROW(other->Analyze("котами", &counts), std::invalid_argument);
    EXPECT_THROW(other->AnalyzeText("котами кот", &counts), std::invalid_argument);
  }
  const Analyzer moved = std::move(first);
  moved.AnalyzeText("котами кот", &counts);
  moved.Analyze("КОТАМИ", &counts);
  EXPECT_EQ(counts.Hits(), std::vector<int64_t>{2});
}

// A text searched a piece at a time with its runs kept from piece to piece: each piece gets the
// words and counts the hits its own search gives, whether the store holds every run of the text
// or fills within the first piece (the searches' own caches keep the rest), and so do several
// threads that search the pieces with one store at once. Another load's searches refuse the
// store.
TEST(Library, KeptRunsGiveEachPieceWhatItsOwnSearchGives) {
  const std::string folder = std::string(EXAMPLES_DIR) + "/utf8/";
  const Analyzer analyzer = Analyzer::FromFiles(folder + "slovarh.txt", folder + "pravila.txt");
  std::vector<std::string> pieces;
  std::istringstream lines(ReadFile(folder + "text.txt") + ReadFile(folder + "text.txt"));
  for (std::string line; std::getline(lines, line);) pieces.push_back(line);
  cp_tools::UsageCounts own(analyzer);
  std::vector<std::vector<cp_tools::Word>> expected;
  for (const std::string& piece : pieces) expected.push_back(analyzer.AnalyzeText(piece, &own));
  const auto searchAll = [&](cp_tools::KeptRuns& kept, cp_tools::UsageCounts& counts) {
    int differing = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
      std::vector<cp_tools::Word> words;
      analyzer.AnalyzeText(
          pieces[i], [&](const cp_tools::Word& word) { words.push_back(word); }, &counts, &kept);
      differing += words != expected[i];
    }
    return differing;
  };
  for (const size_t textBytes : {size_t{1} << 20, size_t{1}}) {
    cp_tools::KeptRuns kept(analyzer, textBytes);
    cp_tools::UsageCounts withKept(analyzer);
    EXPECT_EQ(searchAll(kept, withKept), 0) << textBytes;
    EXPECT_EQ(withKept.Hits(), own.Hits()) << textBytes;
  }
  cp_tools::KeptRuns shared(analyzer, 0);
  cp_tools::UsageCounts together(analyzer);
  std::atomic<int> differing = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] { differing += searchAll(shared, together); });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(differing, 0);
  std::vector<int64_t> fourTimes = own.Hits();
  for (int64_t& hits : fourTimes) hits *= 4;
  EXPECT_EQ(together.Hits(), fourTimes);
  const Analyzer other = Analyzer::FromFiles(folder + "slovarh.txt", folder + "pravila.txt");
  cp_tools::KeptRuns kept(analyzer, 0);
  EXPECT_THROW(other.AnalyzeText(
                   "кот", [](const cp_tools::Word&) {}, nullptr, &kept),
               std::invalid_argument);
}

// The bound on a word's forms is a whole number from 1, as the program's --max-forms is.
TEST(Library, RefusesABoundOnFormsBelow1) {
  for (const int64_t bound : {int64_t{0}, int64_t{-1}, std::numeric_limits<int64_t>::min()}) {
    const cp_tools::AnalyzerOptions options{.maxForms = bound};
    EXPECT_THROW(Analyzer::FromBytes("кот s cat\n", "", options), std::invalid_argument) << bound;
    EXPECT_THROW(Analyzer::FromFiles(kFixture + "slovarh.txt", kFixture + "pravila.txt", options),
                 std::invalid_argument)
        << bound;
  }
  // Котами reaches its entry with its second form.
  for (const auto& [bound, analyses] : {std::pair{1, 0u}, {2, 1u}}) {
    const Analyzer analyzer =
        Analyzer::FromBytes("кот s cat\n", ". *ами s * .\n", {.maxForms = bound});
    EXPECT_EQ(analyzer.Analyze("котами").size(), analyses) << bound;
  }
}

// No file's name holds a NUL byte: a path with one names no file, not the name before it.
TEST(Library, RefusesAPathWithANulByte) {
  const std::string dictionary = kFixture + "slovarh.txt", rules = kFixture + "pravila.txt";
  const std::string nul("\0.bak", 5);
  EXPECT_THROW(Analyzer::FromFiles(dictionary + nul, rules), std::invalid_argument);
  EXPECT_THROW(Analyzer::FromFiles(dictionary, rules + nul), std::invalid_argument);
}

// A stream buffer that takes nothing, or throws its own exception, at the first byte.
class BrokenBuffer final : public std::streambuf {
 public:
  explicit BrokenBuffer(bool throws) : throws_(throws) {}

 private:
  int_type overflow(int_type) override { return Refuse(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return Refuse(); }
  int Refuse() {
    if (throws_) throw std::runtime_error("device gone");
    return traits_type::eof();
  }
  bool throws_;
};

// A console that fails, whether its stream throws for the failure or only marks it, ends the call
// with one AnalyzerError of its own, the stream's exception kept inside; a load that stops at its
// data, the load's first lines still held, tells that stop.
TEST(Library, EndsACallWhoseConsoleFailsWithOneAnalyzerError) {
  const std::string dictionary = "кот s cat\n", rules = ". *ами s * .\n";
  std::ostringstream lines;
  std::ostream console(lines.rdbuf());
  // The search of котами reaches the bound of one form and warns.
  const Analyzer analyzer =
      Analyzer::FromBytes(dictionary, rules, {.maxForms = 1, .console = &console});
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"FromBytes", [&] { Analyzer::FromBytes(dictionary, rules, {.console = &console}); }},
      {"Analyze", [&] { analyzer.Analyze("котами"); }},
      {"AnalyzeText", [&] { analyzer.AnalyzeText("котами"); }},
      {"WordTable", [&] { analyzer.WordTable("котами"); }},
      {"TableRows", [&] { analyzer.TableRows("котами"); }},
  };
  using Stop = std::pair<std::string, int64_t>;  // its message and line
  const auto stopOf = [&](const std::function<void()>& call) {
    try {
      call();
    } catch (const AnalyzerError& stop) {
      return Stop(stop.what(), stop.Line());
    }
    return Stop("no stop", 0);
  };
  for (const bool throws : {false, true}) {
    for (const std::ios::iostate exceptions : {std::ios::goodbit, std::ios::badbit}) {
      const std::string way =
          std::string(throws ? "throws" : "refuses") + (exceptions ? ", badbit throws" : "");
      BrokenBuffer broken(throws);
      const auto broke = [&] {
        console.rdbuf(&broken);  // and a good state
        console.exceptions(exceptions);
      };
      for (const auto& [name, call] : calls) {
        broke();
        EXPECT_EQ(stopOf(call), Stop("console: the stream failed", 0)) << name << ", " << way;
      }
      broke();
      EXPECT_EQ(stopOf([&] {
                  Analyzer::FromBytes(dictionary, "x......... *ы s.........\n",
                                      {.console = &console});
                }),
                Stop("pravila.txt: stroka 1 - net 5 polej !!!", 1))
          << way;
    }
  }
  console.exceptions(std::ios::goodbit);
  EXPECT_TRUE(lines.str().starts_with("n_slov=1")) << lines.str();
}

// Every call of an Analyzer whose data was moved away is refused, until data is moved back in.
TEST(Library, RefusesTheCallsOfAMovedFromAnalyzer) {
  Analyzer analyzer = Analyzer::FromBytes("кот s cat\n", "");
  const Analyzer moved = std::move(analyzer);
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"Analyze", [&] { analyzer.Analyze("кот"); }},
      {"AnalyzeText", [&] { analyzer.AnalyzeText("кот"); }},
      {"AnalyzeText with each", [&] { analyzer.AnalyzeText("кот", [](const cp_tools::Word&) {}); }},
      {"WordTable", [&] { analyzer.WordTable("кот"); }},
      {"TableRows", [&] { analyzer.TableRows("кот"); }},
      {"Entries", [&] { analyzer.Entries(); }},
      {"EntryCount", [&] { analyzer.EntryCount(); }},
      {"RuleCount", [&] { analyzer.RuleCount(); }},
      {"UsageCounts", [&] { cp_tools::UsageCounts counts(analyzer); }},
  };
  for (const auto& [name, call] : calls) EXPECT_THROW(call(), std::logic_error) << name;
  analyzer = Analyzer::FromBytes("кот s cat\n", "");
  for (const auto& [name, call] : calls) EXPECT_NO_THROW(call()) << name;
}

}  // namespace
