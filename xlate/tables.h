// Sample files and the two conversion tables learned from them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/byte_stream.h"

namespace xlate {

// Entry v: the byte written for an input byte v.
using ForwardTable = std::array<unsigned char, 256>;
// Entry v: the byte of sample 1 paired with the value v of sample 2; only shown.
using BackTable = std::array<unsigned char, 256>;

struct ConversionTables {
  ForwardTable forward;
  BackTable back;
};

inline constexpr std::string_view kNoHeader = "Net XLATE !!!";
inline constexpr std::string_view kNoMarker = "Net ^$^ !!!";

// A sample's bytes, with the code segment of its fatal stops and the name they give it.
struct Sample {
  common::ByteSource& bytes;
  uint16_t segment;
  std::string_view name;
};

// Reads and tests the header of a sample standing at its start, reads on up to and including
// the marker and leaves the sample on its first symbol. Stops the run with "Net XLATE !!!" or
// "Net ^$^ !!!"; a read past the end is the fatal stop 100 of the sample's code segment.
void SkipToSymbols(const Sample& sample);

// Fills both tables from two samples standing at their starts: identity, "-" for 33..255 in
// debug mode, then one pair per symbol of sample 1, in file order.
ConversionTables BuildTables(const Sample& sample1, const Sample& sample2, bool debug);

// Where a sample file is looked for: its path, and where an installed xlate keeps its samples
// when the file is not there (empty: nowhere else).
struct SampleLocation {
  std::string path;
  std::string installed;
};

// The tables from two sample files, and the paths the samples were found at.
struct TablesFromFiles {
  ConversionTables tables;
  std::string samplePath1, samplePath2;
};

// The same from the two sample files, both opened (read-only) before either is read. A sample
// that is in neither of its places is the fatal stop of its path.
TablesFromFiles BuildTables(const SampleLocation& location1, const SampleLocation& location2,
                            bool debug);

}  // namespace xlate
