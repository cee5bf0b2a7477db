// The image of the data on a fuzzed image, as it stands and made this analyzer's (its version
// this one's and its checksum right, so that the checks of its tables are reached whatever the
// mutations did to the header): the whole run from the image in memory, with every output, over
// a text of the image's own entries. An image is refused with its message exactly where the
// check finds a flaw; one that passes is searched without a crash, a read outside its tables or
// a probe without end, with a small bound on the forms of one word's search.
#include <cstring>
#include <string>

#include "analyzer/search/data_image.h"
#include "common/stops.h"
#include "fuzz/fuzz_support.h"
#include "reference/memory_job.h"

namespace {

using fuzzing::Require;

// The entries' words, each a word of the text.
std::string TextOfEntries(std::string_view image) {
  const analyzer::ImageData data = analyzer::ReadDataImage(image, "image");
  std::string text;
  for (const analyzer::LexEntry& entry : data.loaded.lexicon->entries) {
    text.append(entry.word.View()).append(" ");
  }
  return text;
}

// The image as this analyzer prepares it: its version in the header, its checksum right.
std::string AsThisAnalyzers(std::string_view image) {
  constexpr size_t kVersion = 16, kVersionBytes = 32, kChecksum = 56, kHeader = 64;
  std::string made(image);
  if (made.size() < kHeader) return made;
  const std::string_view version = CP_TOOLS_VERSION;
  std::memset(made.data() + kVersion, 0, kVersionBytes);
  version.copy(made.data() + kVersion, version.size());
  const uint64_t checksum = analyzer::ImageChecksum(made);
  std::memcpy(made.data() + kChecksum, &checksum, sizeof checksum);
  return made;
}

void RunFrom(std::string_view image) {
  const analyzer::AlignedBytes aligned(image);
  const std::string flaw = analyzer::ImageFlaw(aligned.View());
  const std::string text = flaw.empty() ? TextOfEntries(aligned.View()) : "";
  const analyzer::MemoryOutcome outcome =
      analyzer::AnalyzeInMemory({.dictionary = {}, .rules = {}, .text = text, .image = image},
                                {.fromImage = true,
                                 .debugMode = image.size() % 2 == 0,
                                 .stats = true,
                                 .table = true,
                                 .json = true,
                                 .html = true,
                                 .maxForms = 1 + static_cast<int64_t>(image.size() % 50)});
  Require(outcome.status == common::kSuccessStatus || outcome.status == common::kFailureStatus,
          "a run from an image ends well or with an orderly stop");
  const bool refused = outcome.console == "image: ne obraz dannyh !!!\r\n";
  Require(refused == !flaw.empty(), "an image is refused exactly where it has a flaw");
  if (refused) {
    Require(outcome.errors == "image: " + flaw + "; prepare it again with --prepare\n",
            "standard error tells the flaw and to prepare the image again");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzzing::kMaxInputSize) return 0;
  const std::string_view image = fuzzing::BytesOf(data, size);
  RunFrom(image);
  RunFrom(AsThisAnalyzers(image));
  return 0;
}
