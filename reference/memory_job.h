// The analysis over bytes in memory: the analysis the program makes, with memory in place of its
// files. For tests and fuzzers.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/job/job.h"

namespace analyzer {

struct MemoryInputs {
  std::string_view dictionary, rules, text;
  // The prepared data, for a run from the image; at any address.
  std::string_view image = {};
  // Where not empty, the texts of a run over several, in place of `text`, each into its own
  // outfile and named "text1", "text2" and so on.
  std::vector<std::string_view> texts = {};
};

struct MemoryOutcome {
  int status = 0;
  std::string outfile;
  std::vector<std::string> outfiles;  // of the texts of a run over several, those made
  std::string console;                // with the line a stop ends it with
  std::string report;                 // empty unless reported
  bool reported = false;
  // The word table, the word stream and the page, empty unless asked for.
  std::string table, json, html;
  std::string image;   // what the preparing of an image wrote
  std::string errors;  // the lines for standard error

  bool operator==(const MemoryOutcome&) const = default;
};

MemoryOutcome AnalyzeInMemory(const MemoryInputs& inputs, const JobSettings& settings,
                              const JobTuning& tuning = {});

// The preparing of the image of the dictionary and the rules, as the program prepares it.
MemoryOutcome PrepareInMemory(const MemoryInputs& inputs, const JobSettings& settings);

// A copy of bytes at a multiple of 64, where an image must lie to be read in place.
class AlignedBytes {
 public:
  explicit AlignedBytes(std::string_view bytes);
  std::string_view View() const { return {bytes_.get(), size_}; }

 private:
  struct Free {
    void operator()(char* bytes) const;
  };
  std::unique_ptr<char[], Free> bytes_;
  size_t size_;
};

}  // namespace analyzer
