// The conversion of a file through the forward table, block by block.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "files.h"
#include "tables.h"

namespace xlate {

inline constexpr size_t kBlockSize = 10000;
using ConvertBuffer = std::array<unsigned char, kBlockSize>;

// Copies an open input to an open output through the table, in blocks of 10000 bytes: one read
// and one write per block.
void ConvertStream(common::InFile& input, common::OutFile& output, const ForwardTable& table);

// Converts inputPath into outputPath. The input is opened (read-only) first, then the output is
// created. When both name the same file, the converted bytes go to a temporary file in that
// file's directory, which replaces it only when complete.
void ConvertFile(std::string_view inputPath, std::string_view outputPath,
                 const ForwardTable& table);

}  // namespace xlate
