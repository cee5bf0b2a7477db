// The page ("--html=PATH"): one self-contained HTML file, UTF-8, that shows the text with each
// word marked (found, found only through an е-variant, unknown), each distinct word's derivation
// tree, the word table and the most used entries. Its script and style are the page's own; its
// data is one JSON object inside <script type="application/json" id="data">, every "<" in it
// written \u003c, made from the searches of the words and the job's counts. It is the same
// with any number of searches and in UTF-8 mode.
//
// The page's own markup, style and script are the web files beside this header: page.html, with
// page.css and page.js put in it at build time (cmake/embed_page.cmake). The script draws
// everything from the data: the text with its words marked, the tree of the word chosen in the
// text, the word table and the usage chart. It asks for nothing beyond the file, and it works
// from the keyboard: Tab reaches the text, the table and its controls; in the text, the arrow
// keys go from word to word and "u" to the next unknown word.
//
// The data: {"debug":B,"kinds":["mark",...],"words":[W,...],
// "entries":[[n,"word","c","note",line],...],
// "rules":[[k,"in","in signature","out","out signature"],...],"text":"...","marks":[M,...],
// "cut":B,"shown":N,"limit":N,"usage":{"entries":N,"unreached":N,"top":[[n,hits],...]}}
// - kinds: the marks of the kinds of trace lines, by number: "-+++-" (0), "-***-" (1), "-----".
// - W, for each distinct word in the order of its first appearance:
//   ["word",count,[[n,"variant",[rules]],...],[R,...]] with the word's entries as the word table
//   gives them and one R for each run of its search, ["variant",[T,...]] ("" for the word's own
//   run), whose T are the run's trace lines in order: [depth,kind,rule,"form","signature",n,
//   parent,[via]], kind a number of kinds; n the entry (0 for a miss); parent the run's line
//   that is the nearest traced form on the way to it (-1: none); via the rules applied between
//   the parent (or the run's first form) and the rule of the line, to forms that have no line.
//   A word's runs hold its first kPageTreeLines lines: a run with lines beyond them is
//   ["variant",[T,...],left], left the number of its lines the page leaves out. A word given
//   guesses (--guess) has them after its runs, [G,...], each ["word","signature",rule] as its
//   "-???-" line in outfile gives it (rule 0: the word itself); the page shows them as guesses,
//   apart from the entries, and the word as unknown.
// - entries and rules: those the words and the usage name, by number.
// - text: the start of the text, up to limit (kPageTextCharacters) characters and before a word
//   that the limit cuts; cut says whether more of the text follows; shown is its characters.
//   marks: three numbers for each word of it, where it starts and how long it is (in UTF-16
//   units, as the page's script counts) and its place in words.
// - usage: the dictionary's entries, those no run reached, and the most reached (at most
//   kPageTopEntries), by hits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "analyzer/outputs/word_outputs.h"
#include "analyzer/search/search_setup.h"
#include "common/byte_stream.h"

namespace analyzer {

// How much of the text the page shows, in characters.
inline constexpr int64_t kPageTextCharacters = int64_t{1} << 20;
// How many of the most reached entries the usage chart shows.
inline constexpr int kPageTopEntries = 20;
// How many trace lines of one word's runs the page holds: rules that feed each other can make a
// tree of as many lines as the search's bound on forms.
inline constexpr int64_t kPageTreeLines = 10000;

// A source in front of the text that keeps its first bytes as they are read, for the page: enough
// of them for kPageTextCharacters characters in either encoding.
class TextStartKeeper final : public common::ByteSource {
 public:
  explicit TextStartKeeper(common::ByteSource& text);
  // Once the text is read to its end: reads on from the next text of a series, its bytes kept
  // after those of the texts before it.
  void Follow(common::ByteSource& text) { text_ = &text; }

  std::string_view Kept() const { return kept_; }
  // More of the text was read than is kept.
  bool GoesOn() const { return goesOn_; }

 private:
  bool Refill() override;

  common::ByteSource* text_;
  std::string kept_;
  bool goesOn_ = false;
};

struct PageInputs {
  const SearchTables& tables;  // its lexicon with the hits of the job
  bool debugMode;
  int64_t maxForms;
  common::TextEncoding encoding;  // the text's
  const TextStartKeeper& text;
  const WordOutputs& words;   // with the table kept
  const GuessTable* guesses;  // the job's, where it gave guesses; or none
};

// The page's bytes before its data and after it.
extern const std::string_view kPageHead;
extern const std::string_view kPageTail;

// Searches each distinct word again, through a search that writes nothing and counts no hit, to
// draw its tree, and writes the page as it is made, holding one word's runs at a time.
void WritePage(common::ByteSink& page, const PageInputs& inputs);

}  // namespace analyzer
