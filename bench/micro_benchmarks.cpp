// Micro benchmarks of the per-form and per-byte work: the matcher, the two lookups, the rule
// index and the byte mapping.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analyzer/data/lexicon.h"
#include "analyzer/data/rule_book.h"
#include "analyzer/search/entry_index.h"
#include "analyzer/search/matcher.h"
#include "analyzer/search/rule_index.h"
#include "reference/plain_search.h"
#include "xlate/byte_mapping.h"

namespace {

using analyzer::FormWord;
using analyzer::Signature;
using analyzer::WordForm;

// "книгами" and its rule, in CP866.
const WordForm kForm{FormWord("\xaa\xad\xa8\xa3\xa0\xac\xa8"), Signature("x.........")};
// Its three letters after the star are the last three of kForm, and the signatures are equal, so
// this pair takes the matching path.
const WordForm kInputSide{FormWord("*\xa0\xac\xa8"), Signature("x.........")};

void MatchPatternOnAMatch(benchmark::State& state) {
  analyzer::Bindings bindings;
  for (auto _ : state)
    benchmark::DoNotOptimize(analyzer::MatchPattern(kInputSide, kForm, bindings));
}
BENCHMARK(MatchPatternOnAMatch);

// A lexicon of 600 distinct six-letter words, and forms of which half are in it.
struct LookupData {
  // A lookup is given the lexicon and the index together, so both live here side by side with the
  // forms.
  std::unique_ptr<analyzer::Lexicon> lexicon = std::make_unique<analyzer::Lexicon>();
  std::unique_ptr<analyzer::EntryIndex> index = std::make_unique<analyzer::EntryIndex>();
  std::vector<WordForm> forms;
  LookupData() {
    // The fixed seed gives both lookup benchmarks the same words and forms, in every run.
    std::mt19937 engine(1);
    std::string lines;
    std::vector<std::string> words;
    for (int e = 0; e < 600; ++e) {
      std::string word;
      // One of the sixteen bytes 0xA0 to 0xAF, the CP866 small letters from а to п.
      for (int i = 0; i < 6; ++i) word += static_cast<char>(0xA0 + engine() % 16);
      words.push_back(word);
      lines += word + " s note\r\n";
    }
    common::MemorySource file(lines);
    analyzer::ReadLexicon(file, *lexicon);
    // Sorted before the index is built, so that the index is made from the entries in their final
    // order.
    analyzer::SortLexicon(*lexicon);
    index->Build(*lexicon);
    for (int f = 0; f < 1024; ++f) {
      WordForm form = analyzer::TextForm(words[engine() % words.size()]);
      // Every line above has class s, so a form with an even f is one to be found and one with an
      // odd f is a miss: f = 0 gives s, f = 1 gives x.
      form.signature.Set(1, f % 2 == 0 ? 's' : 'x');
      forms.push_back(form);
    }
  }
};

void HalvingLookup(benchmark::State& state) {
  // Static, so it is built once and outside the timed loop, though the library may call this
  // function several times to settle the number of iterations.
  static const LookupData data;
  size_t f = 0;
  for (auto _ : state) {
    // The remainder goes round the 1024 forms made above; it must follow their number if that
    // changes.
    benchmark::DoNotOptimize(reference::FindEntry(*data.lexicon, data.forms[f++ % 1024]));
  }
}
BENCHMARK(HalvingLookup);

void HashedLookup(benchmark::State& state) {
  static const LookupData data;
  size_t f = 0;
  for (auto _ : state) {
    const WordForm& form = data.forms[f++ % 1024];
    // The form is packed inside the loop, so the time covers PackForm as well as Find.
    benchmark::DoNotOptimize(data.index->Find(*data.lexicon, form, analyzer::PackForm(form)));
  }
}
BENCHMARK(HashedLookup);

// The candidates of a form among 200 rules of noun, adjective and verb endings.
void RuleCandidates(benchmark::State& state) {
  // The rules are also made once, before any timing; the index below is built from them and so
  // comes second.
  static const auto book = [] {
    auto rules = std::make_unique<analyzer::RuleBook>();
    const char* endings[] = {"\xa0",     "\xe3",         "\xae\xac",     "\xa5",     "\xeb",
                             "\xae\xa2", "\xa0\xac",     "\xa0\xac\xa8", "\xa0\xe5", "\xae\xa9",
                             "\xee",     "\xa5\xac",     "\xa8",         "\xef\xac", "\xef\xe5",
                             "\xa5\xa9", "\xae\xa3\xae", "\xae\xac\xe3", "\xeb\xac", "\xeb\xe5"};
    std::string lines;
    // k % 20 picks the ending of the first pattern and k / 20 that of the second, so no pair of
    // endings comes twice below 400. For k = 47 the signature is the third (47 % 3 = 2), the first
    // ending is number 7 and the second number 2, counted from 0.
    for (int k = 0; k < 200; ++k) {
      lines += std::string(k % 3 == 0   ? "x........."
                           : k % 3 == 1 ? "i........."
                                        : "x.....m...") +
               " *" + endings[k % 20] + " s......... *" + endings[(k / 20) % 20] + " .\r\n";
    }
    common::MemorySource file(lines);
    analyzer::ReadRuleBook(file, *rules);
    return rules;
  }();
  static const auto index = [] {
    auto built = std::make_unique<analyzer::RuleIndex>();
    built->Build(*book);
    return built;
  }();
  for (auto _ : state) {
    // Packing, finding the candidates and testing each of them are all timed; the sum of the
    // matches is kept so that the tests cannot be dropped as unused.
    const analyzer::PackedForm packed = analyzer::PackForm(kForm);
    const auto candidates = index->CandidatesFor(kForm);
    analyzer::Bindings bindings;
    int matching = 0;
    candidates.ForEach([&](int k) { matching += index->Matches(k, kForm, packed, bindings); });
    benchmark::DoNotOptimize(matching);
  }
}
BENCHMARK(RuleCandidates);

// One 10000-byte block of random bytes through the CP866 to CP1251 shape of table (letter rows
// shifted as a whole, one irregular row) and through a random table.
template <bool kRandomTable, xlate::ByteMapping::Method kMethod>
void MapBlock(benchmark::State& state) {
  std::mt19937 engine(2);
  xlate::ForwardTable table;
  for (int v = 0; v < 256; ++v) {
    // The cast keeps the low eight bits, so in the shifted table 0x80 becomes 0xC0 and 0xC0
    // becomes 0x00.
    table[v] = static_cast<unsigned char>(kRandomTable ? engine() : v < 0x80 ? v : v + 0x40);
  }
  const xlate::ByteMapping mapping(table, kMethod);
  std::vector<unsigned char> block(10000);
  for (auto& byte : block) byte = static_cast<unsigned char>(engine());
  for (auto _ : state) {
    mapping.Apply(block.data(), block.size());
    // Makes the compiler take the block as read here, so the stores of each round have to be
    // carried out.
    benchmark::ClobberMemory();
  }
  // The 10000 is the block's size above, and the two must change together for the bytes per second
  // to be right.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 10000);
}
// Each table is run with both methods, so that the two can be compared on equal bytes.
BENCHMARK(MapBlock<false, xlate::ByteMapping::Method::kBest>)->Name("MapBlock/letterRows/best");
BENCHMARK(MapBlock<false, xlate::ByteMapping::Method::kScalar>)->Name("MapBlock/letterRows/scalar");
BENCHMARK(MapBlock<true, xlate::ByteMapping::Method::kBest>)->Name("MapBlock/randomTable/best");
BENCHMARK(MapBlock<true, xlate::ByteMapping::Method::kScalar>)->Name("MapBlock/randomTable/scalar");

}  // namespace

BENCHMARK_MAIN();
