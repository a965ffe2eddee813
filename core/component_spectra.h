// Component spectra computed from settings (pure-water backscattering, normalised Gelbstoff
// absorption, scattering of particles type II, the shape of type I scattering, the dust term of the
// private sky model) and operations on whole spectra (normalising, band sums, smoothing, averaging,
// zeroing). All work on channels 1..Nchannels of the grid x_axis (nm) and on the global records.
#pragma once

#include "core/state.h"

namespace kemu {

// bbW := bbW500 (lambda/500)^-4.32 (1/m).
void calc_bbW();
// aY := exp(-S (lambda - Lambda_0)), exponent clamped to [-100, 30]; S in 1/nm.
void calc_aY_exp(double S);
// bbS := bbMie (lambda/Lambda_S)^n and bMie_spectrum := bMie (lambda/Lambda_S)^n (m^2/g), with the
// forward value of n when flag_fw_values, else its fit value.
void calc_bbS();
void calc_bMie();
// bbL normalised at Lambda_L (flag_bX_file), or made from the absorption of phytoplankton class 0.
void calc_bbL_shape();
// tM := (lambda/534.1)^-alpha after moving Lambda_M so that the E0-weighted integral of
// (lambda/Lambda_M)^-alpha over range_ch_min..range_ch_max would be 10000; channels above
// Nchannels are 0. Uses the forward value of alpha.
void normalise_aerosol_spectrum();

// Divides record.y by its value at the channel nearest to lambda (unchanged when that is ~0).
void normalise_at(Attr_spec& record, double lambda);
// Divides values 1..Nchannels by their largest magnitude between the channels nearest to lambda1
// and lambda2.
void normalise_to_max(spektrum& values, double lambda1, double lambda2);
// Sum of record.y over the channels nearest to lambda1..lambda2 times the width of the first.
double band_integral(const Attr_spec& record, double lambda1, double lambda2);
// Moving average over +-dsmpl channels, the window shrinking at the ends of the grid.
void smooth_spectrum(Attr_spec& record);
// record.avg := mean of record.y over the channels nearest to E_min..E_max (0 for an empty range).
void average_range(Attr_spec& record);
// record.y := 0 over the grid, caption empty.
void zero_spectrum(Attr_spec& record);

}  // namespace kemu
