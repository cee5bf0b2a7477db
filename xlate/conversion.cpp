#include "xlate/conversion.h"

#include <unistd.h>

#include <memory>

#include "common/file_replacement.h"
#include "xlate/byte_mapping.h"
#include "xlate/segments.h"

namespace xlate {

void ConvertStream(common::InFile& input, common::OutFile& output, const ForwardTable& table) {
  const ByteMapping mapping(table);
  const auto buffer = std::make_unique<ConvertBuffer>();
  unsigned char* const bytes = buffer->bytes;
  for (;;) {
    const size_t count = input.ReadBlock(reinterpret_cast<char*>(bytes), kBlockSize);
    // Reached by an empty input, or by one whose length is a multiple of the block size: 524288
    // bytes are two full blocks, then a read of 0.
    if (count == 0) break;
    mapping.Apply(bytes, count);
    output.WriteBlock({reinterpret_cast<const char*>(bytes), count});
    // A short block is the last: the read already met the end of the file.
    if (count < kBlockSize) break;
  }
}

namespace {

// Whether a named output is the input, standard input by the file it is open on.
bool OutputIsTheInput(std::string_view inputPath, std::string_view outputPath) {
  if (common::NamesStandardStream(outputPath)) return false;
  return common::NamesStandardStream(inputPath) ? common::StreamIsFile(STDIN_FILENO, outputPath)
                                                : common::SameFile(inputPath, outputPath);
}

}  // namespace

void ConvertFile(std::string_view inputPath, std::string_view outputPath,
                 const ForwardTable& table) {
  common::InFile input(kInputSegment);
  input.OpenFileOrStandardInput(inputPath);
  if (input.IsRegularFile() && OutputIsTheInput(inputPath, outputPath)) {
    common::FileReplacement converted(kOutputSegment, outputPath, ".xlate-");
    ConvertStream(input, converted.File(), table);
    converted.Commit();
  } else {
    common::OutFile output(kOutputSegment);
    output.CreateFileOrStandardOutput(outputPath);
    ConvertStream(input, output, table);
    output.Close();
  }
  input.Close();
}

}  // namespace xlate
