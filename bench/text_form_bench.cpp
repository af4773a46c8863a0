/*
 * Times the escaping of two texts and the writing of one byte string, each reported as input bytes
 * per second. The texts are repeated until they reach at least 64 KiB, one plain ASCII and one
 * mixing UTF-8 sequences of one to four bytes. Inputs are built before the timed loop, so their
 * cost is not counted.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "proto/debug_writer.h"
#include "proto/text_escape.h"

namespace text_form_bench {
namespace {

void BM_EscapeAscii(benchmark::State& state) {
  std::string text;
  while (text.size() < (1 << 16)) text += "SELECT name, count(*) FROM users GROUP BY name;\n";
  for (auto _ : state) benchmark::DoNotOptimize(tamric::proto::escaped_text(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_EscapeAscii);

void BM_EscapeMixedScripts(benchmark::State& state) {
  std::string text;
  while (text.size() < (1 << 16)) text += "Caf\xc3\xa9 e\xcc\x81 \xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80 ";
  for (auto _ : state) benchmark::DoNotOptimize(tamric::proto::escaped_text(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_EscapeMixedScripts);

// A 4 KiB byte string in the multi-line layout: one line per byte.
void BM_BytesMultiLine(benchmark::State& state) {
  std::string bytes(4096, '\0');
  // The cast wraps at 256, so the 4096 bytes run through every byte value 16 times.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
  for (auto _ : state) {
    // Growing a fresh string is part of each timed pass.
    std::string out;
    tamric::proto::DebugWriter w(out, tamric::proto::Layout::MultiLine);
    w.begin_record("PkiPolicy");
    w.field("root_certificate_pem");
    w.bytes(bytes);
    w.end_record();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_BytesMultiLine);

}  // namespace
}  // namespace text_form_bench
