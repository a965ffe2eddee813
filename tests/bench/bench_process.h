// Programs started by the benchmarks: a child process with its standard output captured, and the
// monotonic clock shared by parent and child.
#pragma once

#include <string>
#include <vector>

namespace kemu::bench {

// CLOCK_MONOTONIC in nanoseconds (the same clock in every process of the machine).
long long monotonic_ns();

struct process_result {
  bool started = false;
  int status = -1;  // exit status, -1 when the program did not exit normally
  std::string out;  // standard output
};

// Runs program with args; the environment is this process's plus `add` (NAME=value, replacing
// a variable of that name). Standard error goes to err_file ("" for /dev/null).
process_result run_process(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& add, const std::string& err_file = "");

}  // namespace kemu::bench
