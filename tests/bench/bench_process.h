// Programs started by the benchmarks: a child process with its standard output captured, and the
// monotonic clock shared by parent and child.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace kemu::bench {

// CLOCK_MONOTONIC in nanoseconds (the same clock in every process of the machine).
long long monotonic_ns();

struct process_result {
  bool started = false;
  int status = -1;    // exit status, -1 when the program did not exit normally
  std::string out;    // standard output
  long peak_kib = 0;  // largest resident set of the program (KiB)
};

// Runs program with args; the environment is this process's plus `add` (NAME=value, replacing
// a variable of that name). Standard error goes to err_file ("" for /dev/null).
process_result run_process(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& add, const std::string& err_file = "");

// The unattended runs `program settings` (offscreen) of a manually timed benchmark, one per
// iteration, standard error into err_file: their wall time in seconds and the largest resident set
// of any of them. A run that fails skips the benchmark (seconds 0 then).
struct unattended_runs {
  double seconds = 0;
  long peak_kib = 0;
};
unattended_runs time_unattended_runs(benchmark::State& state, const std::string& program,
                                     const std::string& settings, const std::string& err_file);

}  // namespace kemu::bench
