/*
 * Times hex and base64 encoding and decoding over one megabyte of patterned bytes. Each decoder
 * reads text that the matching encoder made before the loop, so its input is well formed and only
 * the decoding is timed. The byte rate counts the input of each direction, so a hex decode is
 * credited with two megabytes of text where the encode is credited with one.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "codec/base64.h"
#include "codec/hex.h"

namespace codec_bench {
namespace {

std::string megabyte() {
  std::string data(1 << 20, '\0');
  // 131 is odd, so the low byte takes all 256 values before it repeats: 7, 138, then 269, which
  // wraps to 13.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + 7);
  return data;
}

void BM_HexEncode(benchmark::State& state) {
  auto data = megabyte();
  for (auto _ : state) benchmark::DoNotOptimize(tamric::codec::hex_encode(data));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_HexEncode);

void BM_HexDecode(benchmark::State& state) {
  auto text = tamric::codec::hex_encode(megabyte());
  for (auto _ : state) benchmark::DoNotOptimize(tamric::codec::hex_decode(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_HexDecode);

void BM_Base64Encode(benchmark::State& state) {
  auto data = megabyte();
  for (auto _ : state) benchmark::DoNotOptimize(tamric::codec::base64_encode(data));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Base64Encode);

void BM_Base64Decode(benchmark::State& state) {
  auto text = tamric::codec::base64_encode(megabyte());
  for (auto _ : state) benchmark::DoNotOptimize(tamric::codec::base64_decode(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Base64Decode);

}  // namespace
}  // namespace codec_bench
