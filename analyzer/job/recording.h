// What a search writes to outfile and to the console, kept to be written out later, in the
// text's order, exactly as the search wrote it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_stream.h"

namespace analyzer {

struct Recording {
  std::string outfile, console;
  // For each piece the console was handed: how much of outfile and of the console had been
  // written by its end.
  struct Mark {
    size_t outfile, console;
  };
  std::vector<Mark> marks;

  void Clear();
};

// A sink that keeps its bytes in a recording: outfile's, or the console's, where each line is
// handed on as it ends and marked with how much of outfile came before it.
class RecordingSink final : public common::ByteSink {
 public:
  // The sink for outfile without `outfile`; with it, the sink for the console, its lines marked
  // against outfile's sink.
  explicit RecordingSink(const RecordingSink* outfile = nullptr);

  void Into(Recording& recording) { recording_ = &recording; }
  // Drops what is buffered, for a recording that is given up.
  void Forget() { Discard(); }

 private:
  size_t Written() const;
  void Deliver(std::string_view bytes) override;

  const RecordingSink* const outfile_;  // none for outfile's own sink
  Recording* recording_ = nullptr;
  char buffer_[4096];
};

// Writes a recording out as it was written: outfile's bytes (where `outfile` is given: none where
// they are written otherwise), and the console's, each piece handed on where its search handed it
// on.
void PlayBack(const Recording& recording, common::ByteSink* outfile, common::ByteSink& console);
// Writes out the console's pieces handed on before outfile held more than outfileBytes of the
// recording's bytes.
void PlayConsoleUpTo(const Recording& recording, common::ByteSink& console, size_t outfileBytes);

}  // namespace analyzer
