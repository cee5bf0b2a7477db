// The word stream's line for one word: one JSON object and LF,
// {"offset":O,"text":"T","word":"W","entries":[{"entry":"...","class":"x","note":"...",
// "line":N,"variant":"...","rules":[12,7]},...]}, with no blanks, its strings in UTF-8 with '"'
// and '\' after a backslash and the control characters as \u00XX (lower-case hex). The line is
// made in two parts: its head, up to the text, tells where the word stands; its tail, from
// ,"word": on, is the same for every word with the same header.
#pragma once

#include "lexicon.h"
#include "spelled_text.h"
#include "word_analysis.h"
#include "word_result.h"

namespace analyzer {

// Appends the head of the line of a word whose place in the text is `place`; utf8Text: the
// place's letters are UTF-8 as the text holds them, else CP866.
void AppendStreamHead(TextBuffer& lines, const TextPlace& place, bool utf8Text);
// Appends the tail of the line of the word whose result it is.
void AppendStreamTail(TextBuffer& lines, const WordResult& result, const Lexicon& lexicon);

}  // namespace analyzer
