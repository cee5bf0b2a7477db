// The word stream's line for one word: one JSON object and LF,
// {"offset":O,"text":"T","word":"W","entries":[{"entry":"...","class":"x","note":"...",
// "line":N,"variant":"...","rules":[12,7]},...]}, with no blanks, its strings in UTF-8 with '"'
// and '\' after a backslash and the control characters as \u00XX (lower-case hex).
#pragma once

#include <string>

#include "lexicon.h"
#include "word_analysis.h"
#include "word_result.h"

namespace analyzer {

// Appends the line of a word whose place in the text is `place`; utf8Text: the place's letters
// are UTF-8 as the text holds them, else CP866.
void AppendStreamLine(std::string& lines, const WordResult& result, const TextPlace& place,
                      bool utf8Text, const Lexicon& lexicon);

}  // namespace analyzer
