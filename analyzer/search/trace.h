// The lines the derivation search writes about the forms it meets: a trace line in outfile for a
// form (one blank of indentation a level, the kind of line, the rule that derived the form, the
// form, and the note of the entry it found), a warning on the console for a form whose rules are
// not tried, and one for a word whose search ends at its bound.
#pragma once

#include <cstdint>
#include <string_view>

#include "analyzer/text/word_form.h"
#include "common/cp866_utf8.h"

namespace analyzer {

// The deepest level of the search: a form there is traced, but its rules are not tried.
inline constexpr int kMaxSearchDepth = 100;

inline constexpr std::string_view kNewHitMark = "-+++- ";
inline constexpr std::string_view kRepeatHitMark = "-***- ";
inline constexpr std::string_view kMissMark = "----- ";
inline constexpr std::string_view kGuessMark =
    "-?\?\?- ";  // escaped, as "?" twice and "-" is a trigraph

// A depth from 1 to kMaxSearchDepth. The rule number stands in three columns, a wider one whole;
// a miss has no note.
void WriteTraceLine(common::TextSink& outfile, int depth, std::string_view mark,
                    const WordForm& form, int ruleNumber, const Note* note);

// What a listener is told of every form a run meets, traced or not: its depth from 1, the rule
// that derived it (0 for the run's first form), the entry it found (0 for none) and the mark of
// the trace line it has or would have in debug mode. For an output that draws the search.
class TraceListener {
 public:
  virtual void Met(int depth, int ruleNumber, const WordForm& form, int entry,
                   std::string_view mark) = 0;

 protected:
  ~TraceListener() = default;
};

// The form equals one on the path of its run.
void WriteCycleWarning(common::TextSink& console, const WordForm& form, int ruleNumber);
// The form stands at the deepest level the search goes to.
void WriteDepthWarning(common::TextSink& console, const WordForm& form, int ruleNumber);
// The word's search has searched maxForms forms and ends where one more was due.
void WriteFormBoundWarning(common::TextSink& console, int64_t maxForms, const TextWord& word);

}  // namespace analyzer
