// The text cut into stretches for several searches: where the cuts fall, what a stretch inside a
// long word carries, and that the searches together still write exactly what one writes.
#include "analyzer/text/stretch_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analyzer/data/segments.h"
#include "common/cp866_utf8.h"
#include "common/stops.h"
#include "reference/memory_job.h"
#include "tests/support/cp866.h"

namespace {

using testing_support::Cp866;

common::TextEncoding EncodingOf(bool utf8) {
  return utf8 ? common::TextEncoding::kUtf8 : common::TextEncoding::kCp866;
}

std::string Repeated(std::string_view piece, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += piece;
  return repeated;
}

// Gives its bytes in windows of a few at a time; at their end, the text ends or fails to read.
class WindowedSource final : public common::ByteSource {
 public:
  WindowedSource(std::string_view bytes, size_t window, bool fails)
      : bytes_(bytes), window_(window), fails_(fails) {}

 private:
  bool Refill() override {
    if (bytes_.empty()) {
      if (fails_) common::FatalStop(100, {analyzer::kInfileSegment, 0});
      return false;
    }
    const size_t count = std::min(window_, bytes_.size());
    SetWindow(bytes_.data(), bytes_.data() + count);
    bytes_.remove_prefix(count);
    return true;
  }

  std::string_view bytes_;
  size_t window_;
  bool fails_;
};

// Each stretch as "<word so far>|<text>@<count>", with "$" when the text ends with it and "!"
// when the text failed after it.
std::vector<std::string> StretchesOf(common::ByteSource& source, bool utf8, size_t stretchBytes,
                                     bool& failed) {
  analyzer::StretchReader reader(source, EncodingOf(utf8), stretchBytes);
  std::vector<std::string> stretches;
  analyzer::Stretch stretch;
  while (reader.More()) {
    reader.Next(stretch);
    stretches.push_back(stretch.wordSoFar + "|" + stretch.text + "@" +
                        std::to_string(stretch.count) + (stretch.endsText ? "$" : "") +
                        (stretch.endsInFailure ? "!" : ""));
  }
  failed = false;
  try {
    reader.StopIfReadingFailed();
  } catch (const common::Stop&) {
    failed = true;
  }
  return stretches;
}

TEST(StretchReader, CutsAfterNonLettersOrOnWholeCharactersInsideAWord) {
  enum CodePage { kCp866, kUtf8 };
  enum TextEnd { kEnds, kFails };
  struct Case {
    CodePage codePage;
    TextEnd end;
    std::string text;  // written in UTF-8; a CP866 case reads its CP866 bytes
    size_t stretchBytes;
    std::vector<std::string> stretches;
  };
  const std::string hundred = Repeated("ы", 100);
  const std::string twoHundred = hundred + hundred;
  const std::string kept = twoHundred + Repeated("ы", 55);  // all the scanner keeps of a word
  const std::vector<std::string> longWord = {"|" + hundred + "@0", hundred + "|" + hundred + "@100",
                                             twoHundred + "|" + hundred + "@200",
                                             kept + "| а@300$"};
  const std::string stressed = "бо\u0301льшим", marks = "а\u0301\u0301\u0301";
  const Case cases[] = {
      // After the last non-letter within the stretch.
      {kCp866, kEnds, "мама мыла раму", 8, {"|мама @0", "|мыла @5", "|раму@10$"}},
      // UTF-8 counts characters; one that the stretch's end cuts short waits for the next. The
      // character after a stretch that ends inside a word is read, to see that it is no mark:
      // where the text ends there instead, the stretch ends the text.
      {kUtf8, kEnds, "ы€x ёж", 4, {"|ы@0", "ы|€x@1", "| @3", "|ёж@4$"}},
      // A stretch shorter than a character holds that character.
      {kUtf8, kEnds, "€ы", 1, {"|€@0", "|ы@1$"}},
      // Bytes outside a character are non-letters.
      {kUtf8, kEnds, "а\xff\xd0б", 2, {"|а@0", "а|\xff@1", "|\xd0@2", "|б@3$"}},
      // Inside a word a stretch ends before a letter, never beside a mark the word may hold; the
      // next one carries the word's letters on without the marks after the last of them.
      {kUtf8, kEnds, stressed, 4, {"|б@0", "б|о\u0301@1", "бо|ль@3", "боль|ши@5", "больши|м@7$"}},
      {kUtf8, kEnds, "ии\u0306", 4, {"|и@0", "и|и\u0306@1$"}},
      // A mark after a non-letter is one too.
      {kUtf8, kEnds, " \u0301а", 2, {"| @0", "|\u0301@1", "|а@2$"}},
      // A letter and a run of marks after it longer than a stretch stay together.
      {kUtf8, kEnds, marks + "б в", 2, {"|" + marks + "@0", "а|б@4", "аб| @5", "|в@6$"}},
      // A word longer than a stretch carries its letters on, up to the 255th.
      {kCp866, kEnds, twoHundred + hundred + " а", 100, longWord},
      {kUtf8, kEnds, twoHundred + hundred + " а", 200, longWord},
      // A failure to read ends the text after the stretches before it; the last stretch keeps
      // the character it cut short.
      {kCp866, kFails, "мама мыла", 6, {"|мама @0", "|мыла@5!"}},
      {kUtf8, kFails, "аб \xe2\x82", 8, {"|аб \xe2\x82@0!"}},
  };
  for (const Case& c : cases) {
    const bool utf8 = c.codePage == kUtf8;
    const std::string text = utf8 ? c.text : Cp866(c.text);
    std::vector<std::string> expected;
    for (const std::string& stretch : c.stretches) {
      expected.push_back(utf8 ? stretch : Cp866(stretch));
    }
    // However the text's windows fall, the stretches are the same.
    for (const size_t window : {size_t{1}, size_t{3}, text.size() + 1}) {
      WindowedSource source(text, window, c.end == kFails);
      bool failed = false;
      EXPECT_EQ(StretchesOf(source, utf8, c.stretchBytes, failed), expected)
          << testing::PrintToString(c.text) << " in windows of " << window;
      EXPECT_EQ(failed, c.end == kFails) << testing::PrintToString(c.text);
    }
  }
}

TEST(StretchReader, HoldsAStretchAtATimeOfEightMegabytesOfOneLetter) {
  constexpr size_t kStretchBytes = 1 << 16;
  for (const bool utf8 : {false, true}) {
    const std::string letters = utf8 ? Repeated("\xd0\xb0", 4 << 20) : std::string(8 << 20, '\xa0');
    WindowedSource source(letters, 1 << 16, false);
    analyzer::StretchReader reader(source, EncodingOf(utf8), kStretchBytes);
    analyzer::Stretch stretch;
    size_t bytes = 0;
    while (reader.More()) {
      reader.Next(stretch);
      ASSERT_LE(stretch.text.size(), kStretchBytes);
      bytes += stretch.text.size();
    }
    EXPECT_EQ(bytes, letters.size());
    EXPECT_EQ(stretch.wordSoFar.size(), utf8 ? 510u : 255u);
  }
}

// Runs of letters around the 255 a word keeps and far past it, between non-letters, at the
// start and at the end of the text (where the last is analyzed too), cut at every stretch size from
// 1 to 300 bytes, in both code pages and in debug mode: the words' header lines, their traces, the
// progress lines and the report are those of one search.
TEST(StretchReader, LongWordsAcrossStretchBordersGiveWhatOneSearchGives) {
  const std::string pattern = Cp866("мамаеыла");
  const auto run = [&](size_t letters) {
    std::string letterRun;
    while (letterRun.size() < letters) letterRun += pattern;
    letterRun.resize(letters);
    return letterRun;
  };
  std::string text;
  for (const size_t letters : {254, 255, 256, 257, 1, 600, 2100, 3}) {
    text += run(letters) + (letters % 2 == 0 ? " " : "\r\n");
  }
  text += run(700);
  // The words' first 25 letters are an entry, and a rule derives another from them.
  const std::string dictionary = run(25) + " x long\r\n" + run(24) + " s shorter\r\n";
  const std::string rules = "x......... *" + Cp866("м") + " s......... * .\r\n";
  for (const auto& [utf8, debugMode] : {std::pair{false, false}, std::pair{true, true}}) {
    const auto inCodePage = [&](const std::string& cp866) {
      return utf8 ? common::Utf8String(cp866) : cp866;
    };
    const std::string dictionaryText = inCodePage(dictionary);
    const std::string rulesText = inCodePage(rules);
    const std::string textText = inCodePage(text);
    const analyzer::MemoryInputs inputs{dictionaryText, rulesText, textText};
    const analyzer::MemoryOutcome alone =
        analyzer::AnalyzeInMemory(inputs, {.debugMode = debugMode, .encoding = EncodingOf(utf8)});
    ASSERT_EQ(alone.status, 0) << alone.console;
    for (size_t stretchBytes = 1; stretchBytes <= 300; ++stretchBytes) {
      const int jobs = 2 + static_cast<int>(stretchBytes % 3);
      const analyzer::MemoryOutcome together = analyzer::AnalyzeInMemory(
          inputs, {.debugMode = debugMode, .encoding = EncodingOf(utf8), .jobs = jobs},
          {.stretchBytes = stretchBytes});
      ASSERT_TRUE(together == alone)
          << (utf8 ? "UTF-8" : "CP866") << ", stretches of " << stretchBytes << " bytes";
    }
  }
}

}  // namespace
