// The C interface through the shared library libpellandor.so.1: every frame
// of each file stepped on the reader's canvas, to set against apiBench's
// static C++ and C passes over the same files.
#include <fstream>
#include <iterator>
#include <string>

#include "bench/api/apiCases.h"

namespace {

std::vector<unsigned char> fileOf(const char* name)
{
    std::ifstream in(std::string(PELLANDOR_BENCH_DATA) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void cInterfaceShared(benchmark::State& state, const char* name)
{
    const std::vector<unsigned char> bytes = fileOf(name);
    for (auto _ : state)
        state.counters["frames"] = cReaderPass(bytes);
}

const bool registered = [] {
    for (const char* name : apiBenchFiles)
        benchmark::RegisterBenchmark((std::string("cInterfaceShared/") + name).c_str(), cInterfaceShared, name)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
