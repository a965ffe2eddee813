#include "model/measured_Ed.h"

#include "core/state.h"

namespace kemu {

namespace {

bool keeping = false;
// Reused by every keeping scope, so that keeping the record allocates nothing after the first
// time (a fit with the quantum yield free keeps it on every evaluation).
Attr_spec kept_Ed;

}  // namespace

measured_Ed_scope::measured_Ed_scope() : keeps_(!keeping && flag_use_Ed) {
  if (!keeps_) return;
  kept_Ed = *Ed;
  keeping = true;
}

measured_Ed_scope::~measured_Ed_scope() {
  if (!keeps_) return;
  *Ed = kept_Ed;
  keeping = false;
}

}  // namespace kemu
