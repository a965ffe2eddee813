// (5) Start-up to the idle main window under the offscreen platform. The bench starts itself as a
// child (`--startup-child <start time>`) that goes through the program's start-up on the bundled
// KEMU4.INI beside it: the application, the model state, the main window shown; when the event
// loop first runs idle the child prints the time since its parent started it, then shuts down.
#include <benchmark/benchmark.h>

#include <string>

#include "tests/bench/bench_process.h"
#include "tests/bench/bench_support.h"

#ifdef KEMU_BENCH_GUI
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "core/platform.h"
#include "gui/platform_qt.h"
#include "main/main_window.h"
#include "main/startup.h"
#endif

namespace kemu::bench {

// The path of this bench program (set by main).
extern std::string self_path;

#ifdef KEMU_BENCH_GUI
int run_startup_child(const char* argv0, long long started_ns) {
  int qt_argc = 1;
  char* qt_argv[] = {const_cast<char*>(argv0), nullptr};
  QApplication app(qt_argc, qt_argv);
  qt_platform gui;
  set_platform(&gui);
  long long idle_ns = 0;
  int code = 0;
  try {
    prepare_model_state(program_file_path(argv0));
    QApplication::setApplicationName(QStringLiteral("KEMU4"));
    {
      TForm1 form;
      form.show();
      QTimer::singleShot(0, [&idle_ns] {
        idle_ns = monotonic_ns();
        QCoreApplication::quit();
      });
      QApplication::exec();
    }
    shut_down();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    code = 1;
  }
  set_platform(nullptr);
  if (code == 0) std::printf("%lld\n", idle_ns - started_ns);
  return code;
}
#else
int run_startup_child(const char*, long long) {
  return 1;
}
#endif

namespace {

void startup_to_idle_window(benchmark::State& state) {
#ifndef KEMU_BENCH_GUI
  state.SkipWithError("built without the window (KEMU_GUI off)");
  return;
#endif
  for (auto _ : state) {
    const long long t0 = monotonic_ns();
    const process_result r = run_process(self_path, {"--startup-child", std::to_string(t0)},
                                         {"QT_QPA_PLATFORM=offscreen"});
    if (!r.started || r.status != 0 || r.out.empty()) {
      state.SkipWithError("the start-up child failed");
      return;
    }
    state.SetIterationTime(std::stod(r.out) * 1e-9);
  }
}

BENCHMARK(startup_to_idle_window)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kemu::bench
