// Sample files and the two conversion tables learned from them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "bounded_string.h"
#include "byte_stream.h"

namespace xlate {

// Entry v: the byte written for an input byte v.
using ForwardTable = std::array<unsigned char, 256>;
// Entry v: the byte of sample 1 paired with the value v of sample 2; only shown.
using BackTable = std::array<unsigned char, 256>;

struct ConversionTables {
  ForwardTable forward;
  BackTable back;
};

using SamplePath = common::BoundedString<80>;

inline constexpr std::string_view kNoHeader = "Net XLATE !!!";
inline constexpr std::string_view kNoMarker = "Net ^$^ !!!";

// Reads and tests the header of a sample file standing at its start, reads on up to and
// including the marker and leaves the sample on its first symbol. Stops the run with
// "Net XLATE !!!" or "Net ^$^ !!!"; a read past the end is the fatal stop 100 of the sample's
// code segment.
void SkipToSymbols(common::ByteSource& sample, uint16_t segment);

// Fills both tables from two samples standing at their starts: identity, "-" for 33..255 in
// debug mode, then one pair per symbol of sample 1, in file order.
ConversionTables BuildTables(common::ByteSource& sample1, uint16_t segment1,
                             common::ByteSource& sample2, uint16_t segment2, bool debug);

// The same from the two sample files, both opened (read-only) before either is read.
ConversionTables BuildTables(const SamplePath& samplePath1, const SamplePath& samplePath2,
                             bool debug);

}  // namespace xlate
