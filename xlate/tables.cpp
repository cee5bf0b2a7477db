#include "tables.h"

#include <cstring>

#include "files.h"
#include "segments.h"
#include "stops.h"

namespace xlate {

namespace {

constexpr char kHeader[7] = {'X', 'L', 'A', 'T', 'E', '\r', '\n'};
constexpr char kMarker[5] = {'^', '$', '^', '\r', '\n'};

// The next byte; reading past the end is the fatal stop 100.
char ReadSampleByte(common::ByteSource& sample, uint16_t segment) {
  if (sample.AtEnd()) {
    common::FatalStop(common::kReadPastEnd, common::SiteOf(segment, common::FileOp::kRead));
  }
  return sample.Take();
}

}  // namespace

void SkipToSymbols(common::ByteSource& sample, uint16_t segment) {
  char window[7];
  for (char& position : window) position = ReadSampleByte(sample, segment);
  if (std::memcmp(window, kHeader, sizeof kHeader) != 0) common::OrderlyStop(kNoHeader);

  // Positions 1 to 5 slide over the file; the first window holds header bytes 2 to 5.
  bool found = false;
  do {
    std::memmove(window, window + 1, 4);
    window[4] = ReadSampleByte(sample, segment);
    found = std::memcmp(window, kMarker, sizeof kMarker) == 0;
  } while (!found && !sample.AtEnd());
  if (sample.AtEnd()) common::OrderlyStop(kNoMarker);
}

ConversionTables BuildTables(common::ByteSource& sample1, uint16_t segment1,
                             common::ByteSource& sample2, uint16_t segment2, bool debug) {
  ConversionTables tables;
  for (int value = 0; value < 256; ++value) {
    const auto entry = static_cast<unsigned char>(debug && value > 32 ? '-' : value);
    tables.forward[value] = entry;
    tables.back[value] = entry;
  }
  SkipToSymbols(sample1, segment1);
  SkipToSymbols(sample2, segment2);
  while (!sample1.AtEnd()) {
    const auto b1 = static_cast<unsigned char>(sample1.Take());
    const auto b2 = static_cast<unsigned char>(ReadSampleByte(sample2, segment2));
    tables.forward[b1] = b2;
    tables.back[b2] = b1;
  }
  return tables;
}

ConversionTables BuildTables(const SamplePath& samplePath1, const SamplePath& samplePath2,
                             bool debug) {
  common::InFile sample1(kSample1Segment);
  common::InFile sample2(kSample2Segment);
  sample1.Open(samplePath1.View());
  sample2.Open(samplePath2.View());
  const ConversionTables tables =
      BuildTables(sample1, kSample1Segment, sample2, kSample2Segment, debug);
  sample2.Close();
  sample1.Close();
  return tables;
}

}  // namespace xlate
