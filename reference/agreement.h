// One case of the analyzer under every setting that must give the same bytes: the plain search
// and the fast one (without and with its run cache, of its own size and one small enough to fill
// and start again), one search and several at once (outfile written in order, and each search
// writing its bytes into it), and a CP866 case beside its UTF-8 form,
// with its data in UTF-8 or as they stand, which must give the UTF-8 form of every output (the
// word table the same, the word stream with the offsets of the UTF-8 text, the page the same),
// and beside its forms in CP1251, KOI8-R and ISO-8859-5, which must give what the CP866 case
// with the characters the code page lacks as "?" gives, in the code page (the word outputs the
// same). Each runs with the word table, the word stream, the page and the counts of the words
// found, and some without them, which must change nothing else; the data read from their image,
// prepared first, must change nothing either. Every setting keeps the same bound on the forms of
// one word's search, so that none takes long on any case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "reference/memory_job.h"

namespace reference {

struct AgreementCase {
  analyzer::MemoryInputs inputs;
  bool debugMode = false;
  // The inputs are read as UTF-8 as they stand, whatever bytes they hold; otherwise they are
  // CP866, and their UTF-8 form is analyzed too.
  bool utf8 = false;
  // The forms one word's search may search.
  int64_t maxForms = 2000;
  // Words that reach no entry are given guesses.
  bool guess = false;
  // The several searches at once, cutting stretches of the text this long.
  int jobs = 2;
  size_t stretchBytes = 16;
};

struct Agreement {
  // What the plain search gave: what every other setting must give.
  analyzer::MemoryOutcome plain;
  // The first setting that gave something else, and what; empty when all agree.
  std::string disagreement;
};

Agreement RunUnderEverySetting(const AgreementCase& which);

}  // namespace reference
