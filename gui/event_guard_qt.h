// The guard every GUI event handler runs through, and the busy state of a running calculation.
// A reported error (kemu::run_error or any other exception) is shown in an error box and the
// program keeps running; "the program ends" (kemu::program_end) shows its message when it has a
// caption and ends the program through request_termination. No exception leaves a Qt slot.
// While a calculation runs, the user's input other than the Pause key and the answers to an open
// question (a modal dialog) is dropped, and a second calculation is refused.
#pragma once

#include <QObject>
#include <functional>
#include <utility>

#include "core/errors.h"

namespace kemu {

// Runs handler under the guard. False when it ended with an exception.
bool run_guarded(const std::function<void()>& handler) noexcept;
// Runs a calculating handler (Start and the other long runs) under the guard, with user input
// held off for its duration. False when refused (another calculation runs) or when it failed.
bool run_calculation(const std::function<void()>& handler) noexcept;
bool calculation_running();

// Shows the message of "the program ends" (none when the caption is empty).
void show_program_end(const program_end& e) noexcept;

// Connects a signal to a handler that runs under the guard; the signal's arguments are dropped.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection connect_guarded(Sender* sender, Signal signal, QObject* context,
                                        Handler handler) {
  return QObject::connect(sender, signal, context, [h = std::move(handler)] { run_guarded(h); });
}
// The same for a calculating handler.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection connect_calculation(Sender* sender, Signal signal, QObject* context,
                                            Handler handler) {
  return QObject::connect(sender, signal, context,
                          [h = std::move(handler)] { run_calculation(h); });
}

}  // namespace kemu
