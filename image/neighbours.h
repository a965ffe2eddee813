// Helpers of the image inversion for the pixel about to be fitted: the window of neighbouring
// columns, the mean of the neighbours' fit results as start values in par, and the bottom depth
// estimated from the neighbours' mean spectrum. Columns and lines are 0-based; read mask_2D,
// cube_fitresult, avg_window_2D and the selection sel_x2; write par.c, curve slots 1 and 2 and zB.
#pragma once

namespace kemu {

// First and last column of the neighbour window of pixel (column x, line f) within 0..sel_x2,
// widened by the number of used pixels around it.
void set_ranges_avg_2D(int f, int x, int& pixmin, int& pixmax);
// par.c of every fitted parameter := the mean of its results in the used pixels of line f - 1,
// columns xmin..xmax, and of line f, columns xmin..x - 1; unchanged without any such pixel.
void average_fitparameters_2D(int f, int x, int xmin, int xmax);
// Mean spectrum over channels kzB1..kzB2 of the used pixels of line f, columns xmin..xmax, into
// slot 1 (slot 2 holds the sums), then the analytic depth estimate of zB over those channels.
void zB_analytical_2D(int f, int x, int kzB1, int kzB2, int xmin, int xmax);

}  // namespace kemu
