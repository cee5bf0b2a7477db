#include "analyzer/outputs/page/page.h"

#include <algorithm>
#include <span>
#include <unordered_map>
#include <vector>

#include "analyzer/outputs/page/page_files.h"
#include "analyzer/outputs/spelled_text.h"
#include "analyzer/search/derivation.h"
#include "analyzer/search/guess.h"
#include "analyzer/search/trace.h"
#include "analyzer/search/word_result.h"
#include "analyzer/text/scanner.h"
#include "analyzer/text/utf8_text.h"
#include "analyzer/text/word_search.h"
#include "common/cp866_utf8.h"

namespace analyzer {

namespace {

// A UTF-8 character of at most four bytes takes the place of one CP866 byte at most four times.
constexpr size_t kKeptBytes = 4 * static_cast<size_t>(kPageTextCharacters);

// How many bytes of the page wait in its JSON before they are handed on to it.
constexpr size_t kHandOnBytes = size_t{1} << 16;

// The JSON of the page, its strings spelled for a script element, '<' as \u003c. One made for
// the page hands its bytes on to it whenever kHandOnBytes wait, so that the page is written as it
// is made; one made alone keeps them all, for a part that goes after what it has to wait for.
class Json {
 public:
  Json() = default;
  explicit Json(common::ByteSink& page) : page_(&page) {}

  std::string_view View() const { return out_.View(); }
  void Clear() { out_.Clear(); }
  // Hands what waits on to the page (only for one made for the page).
  void HandOn() {
    page_->Write(out_.View());
    out_.Clear();
  }
  // Nothing, for an empty text: a buffer without memory has no room to write nothing at.
  Json& Raw(std::string_view text) {
    if (!text.empty()) out_.EndAt(Put(Room(text.size()), text));
    return *this;
  }
  Json& Number(int64_t number) {
    out_.EndAt(PutNumber(Room(kMostNumberBytes), number));
    return *this;
  }
  Json& Bool(bool value) { return Raw(value ? "true" : "false"); }
  Json& Cp866(std::string_view text) {
    char* at = Room(kMostSpelledBytes * text.size() + 2);
    *at++ = '"';
    at = PutSpelled(at, text, kScriptJsonSpellings);
    *at++ = '"';
    out_.EndAt(at);
    return *this;
  }
  // UTF-8 inside a string, whose quotes are written as Raw.
  Json& Utf8Part(std::string_view text) {
    out_.EndAt(PutSpelledUtf8(Room(kMostSpelledBytes * text.size()), text, kScriptJsonSpellings));
    return *this;
  }
  Json& Numbers(std::span<const int32_t> numbers) {
    Raw("[");
    for (size_t i = 0; i < numbers.size(); ++i) {
      if (i != 0) Raw(",");
      Number(numbers[i]);
    }
    return Raw("]");
  }

 private:
  char* Room(size_t most) {
    if (page_ != nullptr && out_.Size() >= kHandOnBytes) HandOn();
    return out_.Room(most);
  }

  common::ByteSink* const page_ = nullptr;
  TextBuffer out_;
};

// The entries and the rules that the data names, to be listed once.
struct Named {
  std::vector<bool> entries, rules;
};

// The kinds of trace lines by their numbers in the data: a new hit, a repeated hit, a miss.
constexpr std::string_view kKindMarks[] = {kNewHitMark, kRepeatHitMark, kMissMark};

// Any mark but a hit's is a miss's.
int KindOf(std::string_view mark) {
  const std::string_view* const hits = std::begin(kKindMarks);
  return static_cast<int>(std::find(hits, std::end(kKindMarks) - 1, mark) - hits);
}

// The kinds' marks, as the trace lines write them before their blank.
void AppendKinds(Json& json) {
  json.Raw("[");
  for (const std::string_view mark : kKindMarks) {
    json.Raw(mark == kKindMarks[0] ? "" : ",").Cp866(mark.substr(0, mark.size() - 1));
  }
  json.Raw("]");
}

// Hears every form of a word's runs and writes the runs as the data has them, each
// ["variant",[lines]]: the lines outfile has for the run (every form's in debug mode, a first
// hit's in any mode), each with its nearest traced form on the way to it and the rules between.
// The word's first kPageTreeLines lines are written; a run with lines beyond them ends with how
// many it leaves out.
class TreeRecorder final : public TraceListener {
 public:
  TreeRecorder(bool debugMode, Named& named) : debugMode_(debugMode), named_(named) {}

  void BeginWord() {
    runs_.Clear();
    runs_.Raw("[");
    runCount_ = 0;
    wordLines_ = 0;
  }
  void BeginRun(const TextWord& variant) {
    if (runCount_ != 0) EndRun();
    runs_.Raw(runCount_ == 0 ? "[" : ",[").Cp866(variant.View()).Raw(",[");
    ++runCount_;
    lines_ = 0;
    leftOut_ = 0;
  }
  // The word's runs, once its search has ended.
  std::string_view EndWord() {
    EndRun();
    return runs_.Raw("]").View();
  }

  void Met(int depth, int ruleNumber, const WordForm& form, int entry,
           std::string_view mark) override {
    ruleAt_[depth] = ruleNumber;
    lineAt_[depth] = -1;
    named_.rules[static_cast<size_t>(ruleNumber)] = true;
    if (mark != kNewHitMark && !debugMode_) return;
    if (wordLines_ == kPageTreeLines) {
      ++leftOut_;
      return;
    }
    int parentDepth = depth - 1;
    while (parentDepth >= 1 && lineAt_[parentDepth] < 0) --parentDepth;
    // The run's first form is made by no rule.
    const int viaFrom = std::max(parentDepth + 1, 2);
    if (lines_ != 0) runs_.Raw(",");
    runs_.Raw("[").Number(depth).Raw(",").Number(KindOf(mark)).Raw(",").Number(ruleNumber);
    runs_.Raw(",").Cp866(form.word.View()).Raw(",").Cp866(form.signature.View());
    runs_.Raw(",").Number(entry).Raw(",").Number(parentDepth >= 1 ? lineAt_[parentDepth] : -1);
    runs_.Raw(",").Numbers({ruleAt_ + viaFrom, static_cast<size_t>(std::max(0, depth - viaFrom))});
    runs_.Raw("]");
    named_.entries[static_cast<size_t>(entry)] = true;
    lineAt_[depth] = lines_++;
    ++wordLines_;
  }

 private:
  void EndRun() {
    runs_.Raw("]");
    if (leftOut_ != 0) runs_.Raw(",").Number(leftOut_);
    runs_.Raw("]");
  }

  const bool debugMode_;
  Named& named_;
  Json runs_;
  int runCount_ = 0;
  int64_t wordLines_ = 0;
  int lines_ = 0;        // the run's lines written
  int64_t leftOut_ = 0;  // the run's lines beyond the word's bound
  // For each depth of the form being met and those on the way to it: the rule that derived it
  // and its line in the run, or -1 where it has none.
  int32_t ruleAt_[kMaxSearchDepth + 1] = {};
  int32_t lineAt_[kMaxSearchDepth + 1] = {};
};

// The word searched again, run by run, by a search the recorder hears; guessed as the job guessed
// it where `guesses` are given and its runs all ended and reached no entry.
void SearchForTree(const TextWord& word, WordCase wordCase, const PageInputs& inputs,
                   Derivation& search, TreeRecorder& recorder, WordResult& result) {
  result.Begin(word);
  search.BeginWord();
  recorder.BeginWord();
  bool reachedAny = false;
  try {
    ForEachRun(word, [&](const WordForm& form, int yoAt) {
      recorder.BeginRun(YeVariant(word, yoAt));
      ReachedEntries& reached = result.NewRun(yoAt);
      search.Run(inputs.tables, form, reached);
      reachedAny = reachedAny || reached.Count() != 0;
    });
    if (inputs.guesses != nullptr && !reachedAny) {
      result.SetGuesses(inputs.guesses->Guess(TextForm(word.View()), wordCase, result.GuessRoom()),
                        wordCase);
    }
  } catch (const Derivation::BoundReached&) {
    // The word's search ends at its bound, as it did in the job.
  }
}

// The entries the word's runs reached, as the word table gives them: [n,"variant",[rules]].
void AppendReached(const WordResult& result, Named& named, Json& json) {
  json.Raw("[");
  bool first = true;
  result.ForEachEntry([&](int entry, const TextWord& variant, std::span<const int32_t> rules) {
    json.Raw(first ? "[" : ",[").Number(entry).Raw(",").Cp866(variant.View());
    json.Raw(",").Numbers(rules).Raw("]");
    first = false;
    named.entries[static_cast<size_t>(entry)] = true;
  });
  json.Raw("]");
}

// The word's guesses, after its runs: ,[["word","signature",rule],...]; nothing for a word with
// none, as every word is without --guess. Their rules are named.
void AppendGuesses(const WordResult& result, Named& named, Json& json) {
  if (result.Guesses().empty()) return;
  json.Raw(",[");
  for (const GuessedEntry& guess : result.Guesses()) {
    const WordForm form = GuessedForm(guess);
    json.Raw(&guess == result.Guesses().data() ? "[" : ",[").Cp866(form.word.View());
    json.Raw(",").Cp866(form.signature.View()).Raw(",").Number(guess.rule).Raw("]");
    named.rules[static_cast<size_t>(guess.rule)] = true;
  }
  json.Raw("]");
}

// Each distinct word: its header, count, entries, its runs' lines and its guesses.
void AppendWords(const PageInputs& inputs, Json& json, Named& named) {
  Silence nowhere;
  common::TextSink silentTrace(nowhere, common::TextEncoding::kCp866),
      silentWarnings(nowhere, common::TextEncoding::kCp866);
  // Without debug mode the search writes only its first hits to nowhere; the recorder hears
  // every form whatever the mode.
  Derivation search(inputs.tables, false, inputs.maxForms, silentTrace, silentWarnings);
  TreeRecorder recorder(inputs.debugMode, named);
  search.ListenWith(recorder);
  WordResult result;
  bool first = true;
  json.Raw("[");
  inputs.words.ForEachDistinctWord(
      [&](std::string_view header, int64_t count, WordCase guessedCase) {
        const TextWord word(header);
        SearchForTree(word, guessedCase, inputs, search, recorder, result);
        json.Raw(first ? "[" : ",[").Cp866(header).Raw(",").Number(count).Raw(",");
        AppendReached(result, named, json);
        json.Raw(",").Raw(recorder.EndWord());
        AppendGuesses(result, named, json);
        json.Raw("]");
        first = false;
      });
  json.Raw("]");
}

void AppendEntries(const Lexicon& lexicon, const Named& named, Json& json) {
  json.Raw("[");
  bool first = true;
  for (int n = 1; n <= lexicon.Count(); ++n) {
    if (!named.entries[static_cast<size_t>(n)]) continue;
    const LexEntry& entry = lexicon.entries[static_cast<size_t>(n)];
    json.Raw(first ? "[" : ",[").Number(n).Raw(",").Cp866(entry.word.View()).Raw(",");
    json.Cp866({&entry.classLetter, 1}).Raw(",").Cp866(entry.note.View()).Raw(",");
    json.Number(entry.lineNumber).Raw("]");
    first = false;
  }
  json.Raw("]");
}

void AppendRules(const RuleBook& book, const Named& named, Json& json) {
  json.Raw("[");
  bool first = true;
  for (int k = 1; k <= book.Count(); ++k) {
    if (!named.rules[static_cast<size_t>(k)]) continue;
    const Rule& rule = book.rules[static_cast<size_t>(k)];
    json.Raw(first ? "[" : ",[").Number(k).Raw(",").Cp866(rule.inPattern.View()).Raw(",");
    json.Cp866(rule.inSignature.View()).Raw(",").Cp866(rule.outPattern.View()).Raw(",");
    json.Cp866(rule.outSignature.View()).Raw("]");
    first = false;
  }
  json.Raw("]");
}

// The most reached entries, by hits and then by number, and how many no run reached.
void AppendUsage(const Lexicon& lexicon, Named& named, Json& json) {
  std::vector<int> reached;
  for (int n = 1; n <= lexicon.Count(); ++n) {
    if (lexicon.hits[static_cast<size_t>(n)] != 0) reached.push_back(n);
  }
  const auto top = reached.begin() + std::min<std::ptrdiff_t>(kPageTopEntries, reached.size());
  std::partial_sort(reached.begin(), top, reached.end(), [&](int a, int b) {
    const int64_t hitsA = lexicon.hits[static_cast<size_t>(a)];
    const int64_t hitsB = lexicon.hits[static_cast<size_t>(b)];
    return hitsA != hitsB ? hitsA > hitsB : a < b;
  });
  json.Raw("{\"entries\":").Number(lexicon.Count());
  json.Raw(",\"unreached\":").Number(lexicon.Count() - static_cast<int64_t>(reached.size()));
  json.Raw(",\"top\":[");
  for (auto at = reached.begin(); at != top; ++at) {
    json.Raw(at == reached.begin() ? "[" : ",[").Number(*at).Raw(",");
    json.Number(lexicon.hits[static_cast<size_t>(*at)]).Raw("]");
    named.entries[static_cast<size_t>(*at)] = true;
  }
  json.Raw("]}");
}

// A word of the shown text: where its letters stand in the kept bytes, and its header.
struct ShownWord {
  int64_t offset;
  size_t length;
  std::string header;
};

// Takes each word the scanner finds, with its place.
class WordCollector final : public WordSearch {
 public:
  explicit WordCollector(const TextPlace& place) : place_(place) {}
  void SearchWord(const TextWord& word, WordCase) override {
    words_.push_back({place_.offset, place_.letters.size(), std::string(word.View())});
  }
  std::vector<ShownWord>& Words() { return words_; }

 private:
  const TextPlace& place_;
  std::vector<ShownWord> words_;
};

// The character at the start of the bytes: its length, its UTF-8 and its UTF-16 units.
struct ShownCharacter {
  size_t length;
  std::string_view utf8;
  int units;
};

ShownCharacter CharacterAt(std::string_view bytes, common::TextEncoding encoding) {
  const auto byte = static_cast<unsigned char>(bytes[0]);
  if (encoding == common::TextEncoding::kCp866) return {1, common::Utf8OfCp866(byte), 1};
  if (common::IsOtherCodePage(encoding)) return {1, common::CodePageOf(encoding).Utf8Of(byte), 1};
  const TextCharacter character = NextTextCharacter(bytes);
  const auto length = static_cast<size_t>(character.length);
  if (length == 1 && static_cast<unsigned char>(bytes[0]) >= 0x80) {
    return {1, "\xEF\xBF\xBD", 1};  // a byte outside a character: U+FFFD
  }
  return {length, bytes.substr(0, length), length == 4 ? 2 : 1};
}

// The bytes of the first `most` characters, and whether more follow.
size_t ShownBytes(std::string_view bytes, common::TextEncoding encoding, int64_t most,
                  int64_t& characters) {
  size_t at = 0;
  for (characters = 0; at < bytes.size() && characters < most; ++characters) {
    at += CharacterAt(bytes.substr(at), encoding).length;
  }
  return at;
}

// The words of the shown text, found by the job's own scanner; the text shown ends before a
// word that the limit cuts.
std::vector<ShownWord> ScanShownText(std::string_view shown, common::TextEncoding encoding,
                                     bool cut, size_t& end) {
  Silence nowhere;
  common::TextSink silentOutfile(nowhere, common::TextEncoding::kCp866);
  TextPlace place;
  WordCollector collector(place);
  TextScanner scanner(silentOutfile, nowhere, collector, encoding);
  scanner.KeepPlaces(place, 0);
  scanner.Feed(shown);
  end = shown.size();
  if (!cut) {
    scanner.Finish();
    return std::move(collector.Words());
  }
  scanner.EndOnWholeCharacter();
  const std::vector<ShownWord>& words = collector.Words();
  const bool wordOpen =
      !place.letters.empty() && (words.empty() || words.back().offset != place.offset);
  if (wordOpen) end = static_cast<size_t>(place.offset);
  return std::move(collector.Words());
}

void AppendText(const PageInputs& inputs, Json& json) {
  const std::string_view kept = inputs.text.Kept();
  int64_t characters = 0;
  const size_t shownBytes = ShownBytes(kept, inputs.encoding, kPageTextCharacters, characters);
  const bool cut = inputs.text.GoesOn() || shownBytes < kept.size();
  size_t end = 0;
  const std::vector<ShownWord> words =
      ScanShownText(kept.substr(0, shownBytes), inputs.encoding, cut, end);

  std::unordered_map<std::string_view, int64_t> indexOf;
  int64_t index = 0;
  inputs.words.ForEachDistinctWord(
      [&](std::string_view header, int64_t, WordCase) { indexOf.emplace(header, index++); });

  // The text, a character at a time, and the words' places in UTF-16 units.
  Json marks;
  int64_t units = 0, shown = 0;
  size_t next = 0;  // the next word to mark
  json.Raw("\"text\":\"");
  for (size_t at = 0; at < end; ++shown) {
    if (next < words.size() && static_cast<size_t>(words[next].offset) == at) {
      const ShownWord& word = words[next];
      int64_t length = 0;
      for (size_t letter = at; letter < at + word.length;) {
        const ShownCharacter character = CharacterAt(kept.substr(letter), inputs.encoding);
        length += character.units;
        letter += character.length;
      }
      marks.Raw(next == 0 ? "" : ",").Number(units).Raw(",").Number(length).Raw(",");
      marks.Number(indexOf.at(word.header));
      ++next;
    }
    const ShownCharacter character = CharacterAt(kept.substr(at), inputs.encoding);
    json.Utf8Part(character.utf8);
    units += character.units;
    at += character.length;
  }
  json.Raw("\",\"marks\":[").Raw(marks.View()).Raw("]");
  json.Raw(",\"cut\":").Bool(cut).Raw(",\"shown\":").Number(shown);
  json.Raw(",\"limit\":").Number(kPageTextCharacters);
}

// The data of the page, written to it as it is made.
void WriteData(common::ByteSink& page, const PageInputs& inputs) {
  const Lexicon& lexicon = inputs.tables.lexicon;
  Named named{std::vector<bool>(static_cast<size_t>(lexicon.Count()) + 1, false),
              std::vector<bool>(static_cast<size_t>(inputs.tables.book.Count()) + 1, false)};
  // The usage goes last, after the entries it names.
  Json usage;
  AppendUsage(lexicon, named, usage);
  Json json(page);
  json.Raw("{\"debug\":").Bool(inputs.debugMode).Raw(",\"kinds\":");
  AppendKinds(json);
  json.Raw(",\"words\":");
  AppendWords(inputs, json, named);
  json.Raw(",\"entries\":");
  AppendEntries(lexicon, named, json);
  json.Raw(",\"rules\":");
  AppendRules(inputs.tables.book, named, json);
  json.Raw(",");
  AppendText(inputs, json);
  json.Raw(",\"usage\":").Raw(usage.View()).Raw("}");
  json.HandOn();
}

}  // namespace

TextStartKeeper::TextStartKeeper(common::ByteSource& text) : text_(&text) {
  SetSizeHint(text.SizeHint());
}

bool TextStartKeeper::Refill() {
  if (text_->AtEnd()) return false;
  const std::string_view window = text_->Window();
  const size_t room = kKeptBytes - kept_.size();
  kept_.append(window.substr(0, room));
  goesOn_ = goesOn_ || window.size() > room;
  SetWindow(window.data(), window.data() + window.size());
  text_->Skip(window.size());
  return true;
}

const std::string_view kPageHead = kPageHeadText;
const std::string_view kPageTail = kPageTailText;

void WritePage(common::ByteSink& page, const PageInputs& inputs) {
  page.Write(kPageHead);
  WriteData(page, inputs);
  page.Write(kPageTail);
}

}  // namespace analyzer
