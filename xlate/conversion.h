// The conversion of a file through the forward table, block by block.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/files.h"
#include "xlate/tables.h"

namespace xlate {

// Blocks of a quarter mebibyte, on page boundaries: few system calls, and a block stays in the
// processor's cache between its read, its mapping and its write.
inline constexpr size_t kBlockSize = size_t{1} << 18;
struct alignas(4096) ConvertBuffer {
  unsigned char bytes[kBlockSize];
};

// Copies an open input to an open output through the table, a block at a time: one read and one
// write per block (more where the system takes or gives a block in parts).
void ConvertStream(common::InFile& input, common::OutFile& output, const ForwardTable& table);

// Converts inputPath into outputPath; "-" is standard input as the input, standard output as the
// output. The input is opened (read-only) first, then the output is created. When both name the
// same regular file (standard input by the file it is open on), the converted bytes go to a
// temporary file in that file's folder, which replaces it only when complete. Anything else named
// twice (a device, a FIFO, a terminal) is read and written as two streams: nothing is put in its
// place; so is standard output, which is never replaced.
void ConvertFile(std::string_view inputPath, std::string_view outputPath,
                 const ForwardTable& table);

}  // namespace xlate
