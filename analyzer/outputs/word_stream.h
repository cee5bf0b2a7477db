// The word stream's line for one word: one JSON object and LF,
// {"offset":O,"text":"T","word":"W","entries":[{"entry":"...","class":"x","note":"...",
// "line":N,"variant":"...","rules":[12,7]},...]}, with no blanks, its strings in UTF-8 with '"'
// and '\' after a backslash and the control characters as \u00XX (lower-case hex). The line is
// made in two parts: its head, up to the text, tells where the word stands; its tail, from
// ,"word": on, is the same for every word with the same header. A guessed entry is an entry of
// line 0 and note "guess". In a run over a series of texts, each line names its text first,
// {"file":"F","offset":..., F the name's bytes (UTF-8, as names are) escaped as the rest.
#pragma once

#include <span>
#include <string_view>

#include "analyzer/data/lexicon.h"
#include "analyzer/outputs/spelled_text.h"
#include "analyzer/search/guess.h"
#include "analyzer/text/word_search.h"
#include "common/text_encoding.h"

namespace analyzer {

// Appends the head of the line of a word whose place in the text is `place`, its letters as a
// text in the encoding holds them.
void AppendStreamHead(TextBuffer& lines, const TextPlace& place, common::TextEncoding encoding);

// Appends the tail of the line of a word, in three parts, so that it is made as the word's entries
// are read: the word, up to its entries; each entry, `first` for the first; the end.
void AppendStreamWord(TextBuffer& lines, std::string_view word);
void AppendStreamEntry(TextBuffer& lines, bool first, const LexEntry& entry,
                       std::string_view variant, std::span<const int32_t> rules);
// A guess as an entry: its word and class, the note "guess", line 0, no variant, and its rule
// where a rule derived it.
void AppendStreamGuess(TextBuffer& lines, bool first, const GuessedEntry& guess);
void AppendStreamEnd(TextBuffer& lines);

}  // namespace analyzer
