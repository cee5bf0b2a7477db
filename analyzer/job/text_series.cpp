/*
 * Steps through the texts in order, with one outfile open at a time. Asking for a text's outfile
 * is what moves the run on: it closes the text before, points the shared files at the new one and
 * creates its output. Finish must follow the last text, since no later text comes to close it.
 */
#include "analyzer/job/text_series.h"

#include <utility>

#include "common/text_output.h"

namespace analyzer {

using Input = JobFiles::Input;
using Output = JobFiles::Output;

TextSeries::TextSeries(JobFiles& files, std::vector<common::ByteSource*> texts,
                       common::ByteSink& console, const RuleBook& book,
                       const SeriesSettings& settings)
    : files_(files), texts_(std::move(texts)), console_(console), book_(book), settings_(settings) {
  names_.reserve(texts_.size());
  for (size_t text = 0; text < texts_.size(); ++text) {
    files_.ChooseText(text);
    names_.push_back(files_.Name(Input::kText));
  }
}

common::ByteSource& TextSeries::Text(size_t text) {
  if (!pageText_) return *texts_[text];
  // The keeper was made over the first text, so only later texts are chained to it.
  if (text != 0) pageText_->Follow(*texts_[text]);
  return *pageText_;
}

std::string_view TextSeries::StreamName(size_t text) const {
  return settings_.told ? names_[text] : std::string_view();
}

common::TextSink& TextSeries::Outfile(size_t text) {
  if (begun_ == text) return *outfile_;
  // Must come before the new text is chosen, because End points the files back at the old one.
  if (begun_) End(*begun_);
  begun_ = text;
  files_.ChooseText(text);
  if (settings_.told) {
    console_.Write("fajl ");
    common::PutLine(console_, names_[text]);
  }
  outfile_.emplace(files_.Create(Output::kOutfile), settings_.encoding);
  if (text == 0 && settings_.stream) stream_ = &files_.Create(Output::kJson);
  if (settings_.debugMode) ListRuleBook(book_, *outfile_);
  return *outfile_;
}

void TextSeries::End(size_t text) {
  files_.ChooseText(text);
  files_.Close(Output::kOutfile);
  files_.Close(Input::kText);
}

void TextSeries::Finish() {
  if (begun_) End(*begun_);
  if (stream_ != nullptr) files_.Close(Output::kJson);
}

}  // namespace analyzer
