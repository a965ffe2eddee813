// The bench program: Google Benchmark's runner, and the child mode of the start-up benchmark.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace kemu::bench {
std::string self_path;
int run_startup_child(const char* argv0, long long started_ns);
}  // namespace kemu::bench

int main(int argc, char** argv) {
  std::error_code ec;
  kemu::bench::self_path = std::filesystem::canonical("/proc/self/exe", ec).string();
  if (ec) kemu::bench::self_path = argv[0];
  if (argc == 3 && std::strcmp(argv[1], "--startup-child") == 0)
    return kemu::bench::run_startup_child(argv[0], std::stoll(argv[2]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
