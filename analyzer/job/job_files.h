// The files of an analysis as the analysis sees them, whatever stands behind them.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/byte_stream.h"

namespace analyzer {

// The files of an analysis, each opened when the analysis comes to it and closed once it is done
// with it. The analysis owns this interface; the program gives it files, tests and fuzzers give
// it memory.
class JobFiles {
 public:
  // kCount, after the files, is how many there are (common::EnumArray). The image is the
  // prepared data: written in place of a text's outputs, read in place of the data files.
  enum class Input { kDictionary, kRules, kText, kImage, kCount };
  enum class Output { kOutfile, kReport, kTable, kJson, kHtml, kImage, kCount };

  virtual common::ByteSource& Open(Input file) = 0;
  // Opens an input that is read in place (the image) and gives its bytes, mapped read-only, at a
  // multiple of 64; they stay until it is closed.
  virtual std::string_view Map(Input file) = 0;
  virtual void Close(Input file) = 0;
  // Makes a new empty file, or empties an existing one; the image is written apart and takes the
  // place of any old one when it is closed.
  virtual common::ByteSink& Create(Output file) = 0;
  virtual void Close(Output file) = 0;
  // A remark about an input for standard error, after the input's name.
  virtual void Note(Input file, std::string_view remark) = 0;
  // A line for standard error as it stands: a remark on the data files that their image keeps.
  virtual void Tell(std::string_view line) = 0;
  // The name messages give an input by: the name the user gave it, or its usual one.
  virtual std::string_view Name(Input file) const = 0;
  // The run's texts, each with its own outfile: one, unless the run analyzes several (--outdir).
  // Input::kText and Output::kOutfile are those of the text chosen last, the first until another
  // is chosen.
  virtual size_t Texts() const { return 1; }
  virtual void ChooseText(size_t text) { static_cast<void>(text); }

 protected:
  ~JobFiles() = default;
};

}  // namespace analyzer
