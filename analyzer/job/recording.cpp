/*
 * Keeps outfile and console bytes in two strings, with marks that pair their lengths so that their
 * interleaving can be replayed. A RecordingSink built without another sink records outfile; one
 * built with the outfile sink records the console and adds a mark at each delivery.
 */
#include "analyzer/job/recording.h"

namespace analyzer {

void Recording::Clear() {
  outfile.clear();
  console.clear();
  marks.clear();
}

RecordingSink::RecordingSink(const RecordingSink* outfile)
    : ByteSink(buffer_, sizeof buffer_), outfile_(outfile) {
  SetLineFlush(outfile != nullptr);
}

size_t RecordingSink::Written() const {
  // Bytes still in the buffer count too; without them a mark would put console text ahead of
  // outfile bytes written before it.
  return recording_->outfile.size() + Pending();
}

void RecordingSink::Deliver(std::string_view bytes) {
  if (outfile_ == nullptr) {
    recording_->outfile.append(bytes);
    return;
  }
  recording_->console.append(bytes);
  recording_->marks.push_back({outfile_->Written(), recording_->console.size()});
}

void PlayBack(const Recording& recording, common::ByteSink* outfile, common::ByteSink& console) {
  const std::string_view written = recording.outfile;
  const std::string_view said = recording.console;
  size_t outfileAt = 0, consoleAt = 0;
  for (const Recording::Mark& mark : recording.marks) {
    if (outfile != nullptr) outfile->Write(written.substr(outfileAt, mark.outfile - outfileAt));
    console.Write(said.substr(consoleAt, mark.console - consoleAt));
    if (console.FlushesLines()) console.Flush();
    outfileAt = mark.outfile;
    consoleAt = mark.console;
  }
  // Only outfile can have a tail, since every console delivery ends in a mark.
  if (outfile != nullptr) outfile->Write(written.substr(outfileAt));
}

void PlayConsoleUpTo(const Recording& recording, common::ByteSink& console, size_t outfileBytes) {
  const std::string_view said = recording.console;
  size_t consoleAt = 0;
  for (const Recording::Mark& mark : recording.marks) {
    // A mark exactly at the limit is still played: with outfileBytes 10, marks at 4 and 10 pass
    // and one at 11 ends the loop.
    if (mark.outfile > outfileBytes) break;
    console.Write(said.substr(consoleAt, mark.console - consoleAt));
    if (console.FlushesLines()) console.Flush();
    consoleAt = mark.console;
  }
}

}  // namespace analyzer
