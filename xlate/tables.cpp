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
char ReadSampleByte(const Sample& sample) {
  if (sample.bytes.AtEnd()) {
    common::FatalStop(common::kReadPastEnd, common::SiteOf(sample.segment, common::FileOp::kRead),
                      std::string(sample.name) + ": read past the end of the file");
  }
  return sample.bytes.Take();
}

}  // namespace

void SkipToSymbols(const Sample& sample) {
  char window[7];
  for (char& position : window) position = ReadSampleByte(sample);
  if (std::memcmp(window, kHeader, sizeof kHeader) != 0) common::OrderlyStop(kNoHeader);

  // Positions 1 to 5 slide over the file; the first window holds header bytes 2 to 5.
  bool found = false;
  do {
    std::memmove(window, window + 1, 4);
    window[4] = ReadSampleByte(sample);
    found = std::memcmp(window, kMarker, sizeof kMarker) == 0;
  } while (!found && !sample.bytes.AtEnd());
  if (sample.bytes.AtEnd()) common::OrderlyStop(kNoMarker);
}

ConversionTables BuildTables(const Sample& sample1, const Sample& sample2, bool debug) {
  ConversionTables tables;
  for (int value = 0; value < 256; ++value) {
    const auto entry = static_cast<unsigned char>(debug && value > 32 ? '-' : value);
    tables.forward[value] = entry;
    tables.back[value] = entry;
  }
  SkipToSymbols(sample1);
  SkipToSymbols(sample2);
  while (!sample1.bytes.AtEnd()) {
    const auto b1 = static_cast<unsigned char>(sample1.bytes.Take());
    const auto b2 = static_cast<unsigned char>(ReadSampleByte(sample2));
    tables.forward[b1] = b2;
    tables.back[b2] = b1;
  }
  return tables;
}

ConversionTables BuildTables(const SampleLocation& location1, const SampleLocation& location2,
                             bool debug) {
  common::InFile file1(kSample1Segment);
  common::InFile file2(kSample2Segment);
  file1.OpenWithFallback(location1.path, location1.installed);
  file2.OpenWithFallback(location2.path, location2.installed);
  const ConversionTables tables = BuildTables({file1, kSample1Segment, file1.Name()},
                                              {file2, kSample2Segment, file2.Name()}, debug);
  file2.Close();
  file1.Close();
  return tables;
}

}  // namespace xlate
