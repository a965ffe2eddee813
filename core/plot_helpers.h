// Plot arithmetic shared by the plot, the drivers and the image window: value-to-pixel mapping,
// axis ticks, the automatic y range, legend names and the y-axis caption. Reads the plot ranges
// plot_xmin..plot_ymax, the layout widths (panel_width, plot_margin_*, bottom_panel_height), spec,
// nspectra, x_axis, Nchannels, fl_ShowFilename, fl_path, spec_type, flag_L; writes plot_ymin,
// plot_ymax, y_axis_caption and, when the plot is emptied, nspectra and meas_name.
#pragma once

#include <string>

namespace kemu {

// The pixel column of x (clamped to the plot range) in a drawing area `width` pixels wide. Halves
// go to the even pixel; a result outside 0..65535 is a kemu::range_error, a plot range with equal
// ends a kemu::run_error.
int x_to_pixel(double x, int width);
// The pixel row of y (clamped to the plot range) in a drawing area `height` pixels high; larger
// values lie higher.
int y_to_pixel(double y, int height);

// Ticks of an axis from lo to hi: a step of 1, 2 or 5 times a power of ten near a third of the
// range, the first multiple of the step not below lo, and the number of ticks up to hi (at least
// 1).
void tick_spacing(double lo, double hi, double& first, double& step, int& count);

// plot_ymin, plot_ymax := the range of curves 1..nspectra over the channels within the x range,
// widened by 5 % of its larger end (-0.1..0.1 when all values are 0).
void autoscale_y();

// The legend text of a file name: empty unless fl_ShowFilename; with its folder when fl_path.
std::string legend_name(const std::string& file_name);

// y_axis_caption := the caption of spec_type (unchanged for an unknown type).
void set_y_caption();

// The plot without curves (nspectra := 0) keeps nothing of those it showed: no measurement name,
// and the caption of spec_type.
void empty_plot();

}  // namespace kemu
