// Analysis tools of the Tools menu for the shown image and for tables of points: the
// two-dimensional histograms of three band pairs of the display planes ("regression"), the readers
// of CalVal points and of x/y tables, the heat map of an x/y table and the error statistics of
// depth estimates by depth range. Reads cube_RGB, hsi_file, the display band numbers, heatmap_*,
// CalVal_header and the measurement format (Header, XColumn, YColumn of `measurement`); writes
// CalVal and xy_table. Depths in metres.
//
// Entry functions of the Tools menu (each shows its dialogs and messages through the platform):
//   regression_command()  "regression": histograms of the shown image, busy cursor meanwhile
//   CalVal_command()      "CalVal": loads the points, overlays and compares them on a shown image
//   heatmap_command()     "heatmap": loads an x/y table and writes its heat map
//   statistics_command()  "statistics": loads an x/y table and writes its depth statistics
#pragma once

#include <string>
#include <vector>

#include "core/state.h"

namespace kemu {

// ---- histograms of band pairs ----
constexpr int histogram_bins = 100;
// Counters [pair 0..2][first-axis bin j][second-axis bin k]; pairs blue/green, blue/red, green/red.
using band_pair_histograms = std::vector<std::vector<std::vector<std::int32_t>>>;
// Bin 0..bins-1 of value v in the range (lower, upper] cut into bins of width (upper - lower) /
// bins with running lower edges; -1 when v lies outside.
int histogram_bin(double v, double lower, double upper, int bins);
// The three histograms of every pixel of cube_RGB (plane 0 red, 1 green, 2 blue; the mask is not
// used), with the value ranges blue (0, 2], green (0.008, 0.025], red (0, 6].
band_pair_histograms band_pair_histogram();
// The histogram image of the shown image: "correl_1.img" in the image's folder.
std::string regression_file();
// Writes the histograms of the shown image as a 100 x 100 x 3 band-sequential image of 16-bit
// signed counts (32-bit when a count exceeds 32767) with its ENVI header. No shown image is a
// kemu::io_error; so is an output that would replace the image, or a file that cannot be written.
void regression_2D();

// ---- point tables ----
// Points of a CalVal file: after `header` lines, each line holds easting, northing, a number that
// is dropped and the measured value (blanks or tabs between; blank lines are passed over); at most
// max_points - 1 points. `problem` names the first line that does not hold four numbers ("" when
// none); the points before it are kept.
struct point_lines {
  std::vector<double> E, N, p;
  std::string problem;
};
point_lines parse_CalVal_lines(const std::vector<std::string>& lines, int header);
// Reads CalVal from its FName and Header. A file that cannot be opened leaves no points (N 0) and
// returns false; a line that does not hold four numbers is a kemu::io_error naming file and line,
// with the points before it kept.
bool read_CalVal_data();
// Points of an x/y table: after `header` lines, columns x_column and y_column of each line up to
// the first line without both numbers, at most max_points - 1. problem_line is the number of that
// line when it is not blank (0 when none).
struct xy_lines {
  std::vector<double> x, y;
  int problem_line = 0;
};
xy_lines parse_xy_table_lines(const std::vector<std::string>& lines, int header, int x_column,
                              int y_column);
// Reads xy_table from its FName: the table takes the measurement format's header lines and its x
// and first y column; the points are the lines before the first line without both numbers (a
// non-blank such line is reported as a warning naming file and line), at most max_points - 1. A
// file that cannot be opened is a kemu::io_error.
void read_ascii_table();

// ---- heat map ----
// Cell counts [line bin][column bin] (heatmap_size each way) of xy_table: bin = |value| -
// heatmap_min scaled by heatmap_size / (heatmap_max - heatmap_min), rounded halves to even; points
// whose bins fall outside 0..heatmap_size-1 are not counted, an empty range counts nothing.
std::vector<std::vector<std::uint32_t>> heatmap_counts();
// Writes the heat map beside the table (its extension replaced by ".img", the header by ".hdr"):
// heatmap_size x heatmap_size 16-bit unsigned counts (32-bit when a count exceeds 65535), the
// highest line bin first. A file that would replace the table, or that cannot be written, is a
// kemu::io_error.
void write_heatmap();

// ---- depth statistics ----
// Replaces every x and y of the first n points of t by its absolute value.
void absolute_points(CalVal_data& t);
// Sorts the points of t by x ascending; y values move with them.
void sort_points(CalVal_data& t);
// Name of the statistics file of the table: its extension replaced by "_sta.txt".
std::string statistics_file();
// Writes the statistics of xy_table (x reference depth, y estimated depth) for the ranges of width
// range_step ending at range_step, 2 range_step, ... up to range_end, from the first point at or
// beyond range_start; a difference of outlier_limit or more is an outlier. A range step that is not
// positive is a kemu::range_error; a file that cannot be written a kemu::io_error.
void depth_statistics(double range_start, double range_end, double range_step,
                      double outlier_limit);

// ---- commands ----
void regression_command();
void CalVal_command();
void heatmap_command();
void statistics_command();

}  // namespace kemu
