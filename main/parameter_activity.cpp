/*
 * Decides which model parameters are active for a spectrum type. Each row of activity_table names
 * some parameters and gives, for each spectrum type, a boolean formula over switches.
 * current_switches reads these switches from the global flags. set_active parses each formula with
 * a small recursive-descent parser and writes the result into the active field of every named
 * parameter. A malformed formula or an unknown symbol throws range_error.
 */
#include "main/parameter_activity.h"

#include <cctype>
#include <string>

#include "core/errors.h"
#include "core/parameters.h"
#include "core/state.h"

namespace kemu {

// Columns: 0 Ed, 1 Lu, 2 Rrs, 3 R, 4 Rsurf, 5 a, 6 Kd, 7 bottom, 8 Ed old, 9 test. The particles
// of type I only scatter, so C_X does not act on absorption spectra.
const std::array<activity_rule, 29> activity_table = {{
    {"C[0] C[1] C[2] C[3] C[4] C[5]", {"!A", "1", "1", "1", "0", "1", "1", "0", "0", "1"}},
    {"C_X", {"!CL & !A", "!CL", "!CL", "!CL", "0", "0", "!CL", "0", "0", "1"}},
    {"C_Mie", {"!A", "1", "1", "1", "0", "0", "1", "0", "0", "1"}},
    {"C_D", {"!A", "1", "1", "1", "0", "1", "1", "0", "0", "1"}},
    {"C_Y", {"!A", "1", "1", "1", "0", "1", "1", "0", "0", "1"}},
    {"S", {"!A & Yx", "Yx", "Yx", "Yx", "0", "Yx", "Yx", "0", "Yx", "1"}},
    {"n", {"!A", "1", "1", "1", "0", "0", "1", "0", "0", "1"}},
    {"T_W", {"!A", "!I", "!I", "!I", "0", "aW", "1", "0", "0", "1"}},
    {"Q", {"0", "1", "1", "1", "0", "0", "0", "0", "0", "1"}},
    {"fluo", {"0", "Fl", "Fl", "Fl", "0", "0", "0", "0", "0", "1"}},
    {"rho_L", {"0", "A & !Fr", "A & !Fr", "A & !Fr", "!Fr", "0", "0", "0", "!A", "1"}},
    {"rho_dd",
     {"!A & !FS", "!A & !FS", "(A & !FS) or Fl", "!A & !FS", "1", "0", "0", "0", "0", "1"}},
    {"rho_ds",
     {"!A & !RD", "!A & !RD", "(A & !RD) or Fl", "!A & !RD", "1", "0", "0", "0", "0", "1"}},
    {"beta alpha H_oz WV", {"1", "1", "A or Fl", "0", "1", "0", "0", "0", "0", "1"}},
    {"f_dd f_ds", {"ME", "ME", "(A & ME) or Fl", "0", "1", "0", "0", "0", "0", "1"}},
    {"f", {"Mf & !A", "Mf", "Mf", "Mf", "0", "0", "0", "0", "0", "Mf"}},
    {"z", {"!A", "!A", "!A", "1", "0", "0", "0", "0", "0", "1"}},
    {"zB", {"!A & Sh", "Sh", "Sh", "Sh", "0", "0", "0", "0", "0", "1"}},
    {"sun", {"1", "1", "1", "1", "1", "0", "1", "0", "0", "1"}},
    {"view", {"!A & Fr", "!I", "!I", "!I", "A & Fr", "0", "0", "0", "A & Fr", "1"}},
    {"dphi", {"0", "0", "0", "0", "0", "0", "0", "0", "0", "1"}},
    {"fA[0] fA[1] fA[2] fA[3] fA[4] fA[5]",
     {"!A & Sh", "Sh", "Sh", "Sh", "0", "0", "0", "1", "Sh", "1"}},
    {"g_dd g_dsr g_dsa", {"0", "SU", "SU", "0", "1", "0", "0", "0", "1", "1"}},
    {"delta_r", {"0", "0", "0", "0", "0", "0", "0", "0", "1", "1"}},
    {"alpha_d beta_d gamma_d delta_d", {"0", "0", "0", "0", "0", "0", "0", "0", "1", "1"}},
    {"alpha_r beta_r gamma_r", {"0", "0", "0", "0", "0", "0", "0", "0", "0", "1"}},
    {"dummy", {"Pv", "Pv", "Pv", "0", "0", "0", "0", "0", "Pv", "1"}},
    {"test", {"!A", "1", "1", "1", "0", "0", "0", "0", "1", "1"}},
    {"f_nw", {"0", "A", "A", "A", "1", "0", "0", "0", "1", "1"}},
}};

// Takes the flags once per set_active call, so all rules see the same values. SU follows
// flag_surf_inv while inverting and fl_surf otherwise, and is only true above the water.
activity_switches current_switches() {
  activity_switches s{};
  s.A = flag_above;
  s.Sh = flag_shallow;
  s.Fl = flag_fluo;
  s.Fr = flag_Fresnel;
  s.FS = flag_fresnel_sun;
  s.RD = flag_calc_rho_ds;
  s.Yx = flag_Y_exp;
  s.CL = flag_CLisCP;
  s.I = flag_2D;
  s.Pv = flag_private;
  s.aW = flag_aW;
  s.Mf = Model_f == 0;
  s.ME = Model_Ed == 1;
  s.SU = flag_above && (inverting() ? flag_surf_inv : fl_surf);
  return s;
}

// An image run counts as an inversion too, even when flag_invert is off.
bool inverting() {
  return flag_invert || flag_2D;
}

namespace {

// Recursive descent over: or-term := and-term {"or" and-term}; and-term := unary {"&" unary};
// unary := "!" unary | "(" or-term ")" | symbol.
class formula_parser {
 public:
  formula_parser(std::string_view text, const activity_switches& s) : text_(text), s_(s) {}

  // The whole text must be used up: text left after a valid expression, as in "A B", fails.
  bool parse() {
    const bool v = any();
    skip_blanks();
    if (at_ < text_.size()) fail();
    return v;
  }

 private:
  // Each operand is parsed with no short circuit, because parsing it also moves the read position;
  // that is why all() is called before || v.
  bool any() {
    bool v = all();
    while (take_word("or")) v = all() || v;
    return v;
  }
  bool all() {
    bool v = unary();
    while (take('&')) v = unary() && v;
    return v;
  }
  bool unary() {
    // "!" binds tighter than "&" and "or", so "!A & Sh" means (!A) & Sh.
    if (take('!')) return !unary();
    if (take('(')) {
      const bool v = any();
      if (!take(')')) fail();
      return v;
    }
    return symbol();
  }
  // A name is a run of letters and digits, matched exactly against the switch names and the
  // constants 1 and 0. An empty name, as after a lone "&", fails. Example: "!CL" with CL true
  // gives false.
  bool symbol() {
    skip_blanks();
    const std::size_t from = at_;
    while (at_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[at_]))) ++at_;
    const std::string_view name = text_.substr(from, at_ - from);
    const struct {
      std::string_view name;
      bool value;
    } symbols[] = {{"A", s_.A},   {"Sh", s_.Sh}, {"Fl", s_.Fl}, {"Fr", s_.Fr},
                   {"FS", s_.FS}, {"RD", s_.RD}, {"Yx", s_.Yx}, {"CL", s_.CL},
                   {"I", s_.I},   {"Pv", s_.Pv}, {"aW", s_.aW}, {"Mf", s_.Mf},
                   {"ME", s_.ME}, {"SU", s_.SU}, {"1", true},   {"0", false}};
    for (const auto& sym : symbols)
      if (sym.name == name) return sym.value;
    fail();
  }
  void skip_blanks() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
  }
  bool take(char c) {
    skip_blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // Compares characters only, with no word boundary; none of the symbol names begins with "or".
  bool take_word(std::string_view w) {
    skip_blanks();
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  [[noreturn]] void fail() const {
    throw range_error("Malformed activity rule \"" + std::string(text_) + "\"");
  }

  std::string_view text_;
  const activity_switches& s_;
  std::size_t at_ = 0;
};

}  // namespace

// Splits the names at blanks into parameter numbers, so "C[0] C[1]" gives the numbers of C[0] and
// C[1].
std::vector<int> parameters_of(const activity_rule& rule) {
  std::vector<int> numbers;
  std::string_view names = rule.parameters;
  while (!names.empty()) {
    const std::size_t blank = names.find(' ');
    numbers.push_back(parameter_number(names.substr(0, blank)));
    // npos means the last name has been taken, which ends the loop.
    names = blank == std::string_view::npos ? std::string_view() : names.substr(blank + 1);
  }
  return numbers;
}

bool evaluate_activity(std::string_view formula, const activity_switches& s) {
  return formula_parser(formula, s).parse();
}

// Each rule is evaluated in the type's column and overwrites active for each of its parameters;
// parameters absent from the table keep their value. Example: for type 5 (a), T_W is active
// exactly when flag_aW is set.
void set_active(int type) {
  // Checked before any parameter changes, so a bad type leaves every active field as it was.
  if (type < 0 || type >= n_spectrum_types)
    throw range_error("Spectrum type " + std::to_string(type) + " outside 0..9");
  const activity_switches s = current_switches();
  for (const activity_rule& rule : activity_table) {
    // A malformed formula throws here, after the earlier rules have already been applied.
    const bool on = evaluate_activity(rule.types[static_cast<std::size_t>(type)], s);
    for (const int k : parameters_of(rule)) parameter(k).active = on;
  }
}

// Shorthands for set_active with each spectrum type's fixed column, in the table's column order.
void set_active_Ed() {
  set_active(0);
}
void set_active_Lu() {
  set_active(1);
}
void set_active_Rrs() {
  set_active(2);
}
void set_active_R() {
  set_active(3);
}
void set_active_Rsurf() {
  set_active(4);
}
void set_active_a() {
  set_active(5);
}
void set_active_Kd() {
  set_active(6);
}
void set_active_bottom() {
  set_active(7);
}
void set_active_Ed_old() {
  set_active(8);
}
void set_active_test() {
  set_active(9);
}

}  // namespace kemu
