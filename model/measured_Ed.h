// Keeps a measured downwelling irradiance (flag_use_Ed) in the Ed record while a routine computes
// Ed into that record on its way to another result (the irradiance chain under the reflectances
// and radiances, fit_Ed in the Ed pre-fit). Scopes nest: the first one entered with a measured Ed
// in use keeps the record and puts it back when it ends (also through an error); the scopes
// inside it leave this to it, so the routines in between work with the computed Ed as the model
// has them do. Reads flag_use_Ed and Ed; writes Ed.
#pragma once

namespace kemu {

class measured_Ed_scope {
 public:
  measured_Ed_scope();
  ~measured_Ed_scope();
  measured_Ed_scope(const measured_Ed_scope&) = delete;
  measured_Ed_scope& operator=(const measured_Ed_scope&) = delete;

 private:
  bool keeps_;  // this scope holds the measurement
};

}  // namespace kemu
