/*
 * Learns a byte-for-byte conversion by pairing the symbols of two sample files. The BuildTables
 * that takes locations opens both files and passes them as Samples to the other, which presets the
 * tables, moves both streams past header and marker with SkipToSymbols and then reads them in
 * step. A Sample refers to its stream, so every read moves that stream on and the order of the
 * calls matters.
 */
#include "xlate/tables.h"

#include <cstring>

#include "common/files.h"
#include "common/stops.h"
#include "xlate/segments.h"

namespace xlate {

namespace {

constexpr char kHeader[7] = {'X', 'L', 'A', 'T', 'E', '\r', '\n'};
constexpr char kMarker[5] = {'^', '$', '^', '\r', '\n'};
// The marker as a file with Unix line ends holds it.
constexpr char kMarkerEndedByLf[4] = {'^', '$', '^', '\n'};

// The next byte; reading past the end is the fatal stop 100, explained by what the end cuts off.
char ReadSampleByte(const Sample& sample, std::string_view cutOff) {
  if (sample.bytes.AtEnd()) {
    common::FatalStop(common::kReadPastEnd, common::SiteOf(sample.segment, common::FileOp::kRead),
                      std::string(sample.name) + ": " + std::string(cutOff));
  }
  return sample.bytes.Take();
}

std::string LineText(int line) {
  return "line " + std::to_string(line);
}

[[noreturn]] void StopWithoutHeader(const Sample& sample, const char (&first)[7]) {
  const bool unixLineEnd = std::memcmp(first, "XLATE\n", 6) == 0;
  common::OrderlyStop(
      kNoHeader, std::string(sample.name) + ": the first line is not XLATE ended by CR LF" +
                     (unixLineEnd ? " (a file with Unix line ends?)" : ", as every sample begins"));
}

// markerLine: the line of a marker with nothing after it; lfMarkerLine: the first line that ends
// in the marker and LF alone; 0 for none.
[[noreturn]] void StopWithoutMarker(const Sample& sample, int markerLine, int lfMarkerLine) {
  std::string explanation(sample.name);
  if (markerLine != 0) {
    explanation += ": nothing follows the marker ^$^ on " + LineText(markerLine) +
                   "; the symbols come after it";
  } else if (lfMarkerLine != 0) {
    explanation += ": the marker ^$^ on " + LineText(lfMarkerLine) +
                   " ends in LF alone, not CR LF (a file with Unix line ends?)";
  } else {
    explanation += ": no line ends in the marker ^$^ and CR LF; the symbols follow such a line";
  }
  common::OrderlyStop(kNoMarker, std::move(explanation));
}

}  // namespace

void SkipToSymbols(const Sample& sample) {
  char window[7];
  for (char& position : window) {
    position = ReadSampleByte(sample, "the file ends within its first line, XLATE and CR LF");
  }
  if (std::memcmp(window, kHeader, sizeof kHeader) != 0) StopWithoutHeader(sample, window);

  // Positions 1 to 5 slide over the file; the first window holds header bytes 2 to 5.
  int line = 2;  // the line of the byte just read
  int markerLine = 0, lfMarkerLine = 0;
  bool found = false;
  do {
    // The window keeps the last five bytes read, so a marker at the end of a longer line is found
    // too: "abc^$^" CR LF matches once its LF arrives.
    std::memmove(window, window + 1, 4);
    window[4] = ReadSampleByte(sample,
                               "the file ends after its first line; the marker ^$^ and "
                               "the symbols follow that line");
    found = std::memcmp(window, kMarker, sizeof kMarker) == 0;
    if (found) markerLine = line;
    // Before CR LF these four positions hold "$^" CR LF, so a complete marker is not counted here.
    if (lfMarkerLine == 0 && std::memcmp(window + 1, kMarkerEndedByLf, 4) == 0) {
      lfMarkerLine = line;
    }
    // Raised after both tests, so that an LF counts to the line it ends.
    if (window[4] == '\n') ++line;
  } while (!found && !sample.bytes.AtEnd());
  // This also catches a marker that was found but is the last thing in the file.
  if (sample.bytes.AtEnd()) StopWithoutMarker(sample, markerLine, lfMarkerLine);
}

ConversionTables BuildTables(const Sample& sample1, const Sample& sample2, bool debug) {
  ConversionTables tables;
  for (int value = 0; value < 256; ++value) {
    // Debug mode keeps 0 to 32 as they are, so line ends and blanks survive; higher bytes that no
    // pair sets stay '-'.
    const auto entry = static_cast<unsigned char>(debug && value > 32 ? '-' : value);
    tables.forward[value] = entry;
    tables.back[value] = entry;
  }
  SkipToSymbols(sample1);
  SkipToSymbols(sample2);
  const std::string shorter = "it holds fewer symbols than " + std::string(sample1.name) +
                              "; the two samples hold the same symbols, one for one";
  // Sample 1 sets the length: further symbols of sample 2 are not read, and a missing one is stop
  // 100. For a repeated symbol the last pair wins: (65, 97) and then (65, 98) leave forward[65] at
  // 98, while back[97] and back[98] are both 65.
  while (!sample1.bytes.AtEnd()) {
    const auto b1 = static_cast<unsigned char>(sample1.bytes.Take());
    const auto b2 = static_cast<unsigned char>(ReadSampleByte(sample2, shorter));
    tables.forward[b1] = b2;
    tables.back[b2] = b1;
  }
  return tables;
}

TablesFromFiles BuildTables(const SampleLocation& location1, const SampleLocation& location2,
                            bool debug) {
  common::InFile file1(kSample1Segment);
  common::InFile file2(kSample2Segment);
  file1.OpenWithFallback(location1.path, location1.installed);
  file2.OpenWithFallback(location2.path, location2.installed);
  TablesFromFiles built{BuildTables({file1, kSample1Segment, file1.Name()},
                                    {file2, kSample2Segment, file2.Name()}, debug),
                        std::string(file1.Name()), std::string(file2.Name())};
  file2.Close();
  file1.Close();
  return built;
}

}  // namespace xlate
