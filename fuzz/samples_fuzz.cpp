// The sample-file reader and the table builder on two fuzzed sample files, then the table
// display and the wait for Enter that debug mode adds.
#include "common/files.h"
#include "common/stops.h"
#include "fuzz/fuzz_support.h"
#include "xlate/segments.h"
#include "xlate/table_display.h"
#include "xlate/tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzzing::Require;
  if (size > fuzzing::kMaxInputSize) return 0;
  // A third part that is not empty switches the debug mode on and is what the keyboard gives.
  const auto [sample1, sample2, keyboard] = fuzzing::SplitInput<3>(fuzzing::BytesOf(data, size));
  const bool debug = !keyboard.empty();
  common::MemorySource source1(sample1), source2(sample2);
  xlate::ConversionTables tables;
  try {
    tables = xlate::BuildTables({source1, xlate::kSample1Segment, "sample 1"},
                                {source2, xlate::kSample2Segment, "sample 2"}, debug);
  } catch (const common::Stop& stop) {
    const bool readPastEnd = stop.IsFatal() && stop.status == common::kReadPastEnd &&
                             stop.site.offset == static_cast<uint16_t>(common::FileOp::kRead);
    const bool badLayout = !stop.IsFatal() && stop.status == common::kFailureStatus &&
                           (stop.message == xlate::kNoHeader || stop.message == xlate::kNoMarker);
    Require(readPastEnd || badLayout, "a bad sample ends in a read past its end or its message");
    return 0;
  }
  if (debug) {
    common::MemorySink console;
    common::MemorySource keys(keyboard);
    xlate::ShowTables(console, tables);
    xlate::WaitForEnter(console, keys);
  }
  return 0;
}
