// The texts of a run, analyzed one after another, each into its own outfile: the one text of a
// run, or the texts of a series (--outdir), each then told on the console with "fajl <infile>"
// before its lines and named first in the word stream's lines. A text's outfile is created once
// its bytes are due (the word stream right after the first outfile), and closed with the text
// once the text is analyzed, so that a stop leaves the outfiles of the texts before it complete
// and creates none for the texts after it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "analyzer/data/rule_book.h"
#include "analyzer/job/job_files.h"
#include "analyzer/outputs/page/page.h"
#include "common/byte_stream.h"
#include "common/cp866_utf8.h"
#include "common/text_encoding.h"

namespace analyzer {

struct SeriesSettings {
  common::TextEncoding encoding;  // outfile's
  bool debugMode;                 // the rules are listed into each outfile first
  bool stream;                    // the word stream is written
  bool told;                      // a series: each text told and named
};

class TextSeries {
 public:
  // `texts`: the run's texts, opened, in the order of the files' texts.
  TextSeries(JobFiles& files, std::vector<common::ByteSource*> texts, common::ByteSink& console,
             const RuleBook& book, const SeriesSettings& settings);

  size_t Count() const { return texts_.size(); }
  // The text to read, once and in order: the text itself, or where the page's text is kept, the
  // keeper that reads it on after the texts before it.
  common::ByteSource& Text(size_t text);
  size_t SizeHint(size_t text) const { return texts_[text]->SizeHint(); }
  // Keeps the start of the texts, one after another, for the page, from the first text's read on.
  void KeepPageText() { pageText_.emplace(*texts_.front()); }
  const TextStartKeeper* PageText() const { return pageText_ ? &*pageText_ : nullptr; }
  // The name the word stream's lines give the text: its name as the run was given it in a
  // series, empty otherwise.
  std::string_view StreamName(size_t text) const;
  // The text's outfile, which the text's first call makes. The texts are begun in order, and
  // beginning one ends the one before: its outfile and the text itself are closed.
  common::TextSink& Outfile(size_t text);
  // The word stream, where it is written, once the first outfile is made; else none.
  common::ByteSink* Stream() const { return stream_; }
  // Once every text is analyzed: ends the last and closes the word stream.
  void Finish();

 private:
  JobFiles& files_;
  const std::vector<common::ByteSource*> texts_;
  std::vector<std::string_view> names_;
  common::ByteSink& console_;
  const RuleBook& book_;
  void End(size_t text);

  const SeriesSettings settings_;
  std::optional<TextStartKeeper> pageText_;
  std::optional<size_t> begun_;  // the text whose outfile is made last
  std::optional<common::TextSink> outfile_;
  common::ByteSink* stream_ = nullptr;
};

}  // namespace analyzer
