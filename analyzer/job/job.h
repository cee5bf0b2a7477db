// The analysis over its files, whatever stands behind them: the dictionary and the rules are
// loaded, the text (or each text of a series) is analyzed into outfile, and the usage report is
// written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "analyzer/job/job_files.h"
#include "analyzer/search/search_setup.h"
#include "common/byte_stream.h"
#include "common/text_encoding.h"
#include "cp_tools/analyzer.h"

namespace analyzer {

struct JobSettings {
  // The dictionary and the rules come from their image (Input::kImage), read in place.
  bool fromImage = false;
  bool debugMode = false;
  // The run's texts are a series (--outdir), however many: the console tells each with
  // "fajl <infile>" before its lines, and each line of the word stream names its text first.
  bool series = false;
  // The encoding infile is read in, and outfile, the report and the console written in.
  common::TextEncoding encoding = common::TextEncoding::kCp866;
  // The searches at once, each on a stretch of the text; 0: one for every processor the program
  // may use.
  int jobs = 1;
  // No progress lines and no lines of the loading on the console.
  bool quiet = false;
  // The console line "slov=W najdeno=F neizw.=U" once the text is analysed.
  bool stats = false;
  // A word that reaches no entry is given guesses, traced in outfile, by analogy with the
  // dictionary and the rules.
  bool guess = false;
  // The usage report is written; the word table, the word stream and the page are written (to
  // the files the program names).
  bool report = true;
  bool table = false;
  bool json = false;
  bool html = false;
  // The forms one word's search may search, from 1; where one more is due, it ends.
  int64_t maxForms = cp_tools::kDefaultMaxForms;
};

// How an analysis is carried out where that changes none of its outputs: the program's own ways
// and sizes, unless the references, which prove the fast paths against the plain ones, set others.
struct JobTuning {
  // How a run finds a form's entry and the rules to try on it.
  SearchRun run = IndexedRun;
  // The bytes of the runs each search keeps to give again, and several searches share (0: none
  // kept); none given: the program's bounds for the text and the number of searches.
  std::optional<size_t> keptRunBytes = std::nullopt;
  // How much of the text waits before it is cut into a stretch for one of several searches.
  size_t stretchBytes = size_t{1} << 16;
  // The size of the text (as its source tells it) and the number of searches from which the
  // searches write outfile's and the word stream's bytes in their places themselves, where the
  // file takes that: a smaller text gains nothing from it, and fewer searches do better with the
  // thread beside them that writes the files in order, each write as one search makes it.
  size_t placedTextBytes = size_t{1} << 20;
  int placedJobs = 4;
};

// Opens the dictionary, the rules and the text, loads the dictionary and the rules, creates
// outfile (and the word stream, where asked for; listing the rules into outfile in debug mode),
// analyzes the text, closes outfile, the stream and the text, and writes the report, the word
// table and the page, each where asked for. The console gets the counts and the progress lines
// unless quiet, and the counts of the words found before the report where asked for. A stop ends
// the analysis where it happens; every stop before outfile is created (a failed open, a bad line
// or character in the data, data too large for memory) leaves outfile as it was. A text whose
// first bytes are plainly Russian in another encoding than the one read (encoding_guess.h) gets
// a remark that names the option to give, and a data file whose text a 0x1A ends before more
// than line ends one that says where reading stopped.
//
// Where the files hold several texts (JobFiles::Texts), every text is opened before anything is
// read, and each is analyzed in turn exactly as the only text would be, into its own outfile,
// made once the text before it is analyzed and closed (text_series.h); the report, the word
// table, the stream and the page are those of all the texts, their counts summed.
//
// From an image the run writes every byte the run with the files it was prepared from writes: it
// maps the image and opens the text, checks the image whole (stopping at a flaw with
// "<image>: ne obraz dannyh !!!"), tells the remarks the data files got as they were told, and
// writes the loading's lines on the console.
void Analyze(JobFiles& files, common::ByteSink& console, const JobSettings& settings,
             const JobTuning& tuning = {});

// Opens the dictionary and the rules, reads and checks them as Analyze does (with the same
// console lines, remarks and stops; the settings that concern the text change nothing), and
// writes their image (Output::kImage), which it closes once whole.
void PrepareImage(JobFiles& files, common::ByteSink& console, const JobSettings& settings);

}  // namespace analyzer
