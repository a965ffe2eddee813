/*
 * Describes the Display menu as two static tables and works out, from the current state, which
 * entries to show. display_submenus lists the submenus in menu order. display_items lists every
 * entry with its submenu number, a function that fetches its spectrum record, and a visibility
 * rule. item_offered and item_of_replaced_grid judge one item, submenu_offered scans the item
 * table for a submenu's counted items, and item_caption builds the text shown. The enum's
 * numbering and the order of display_submenus must agree, because items name their submenu only by
 * that number.
 */
#include "main/display_items.h"

#include "core/numbers.h"
#include "model/state_preparation.h"

namespace kemu {

namespace {

// Submenu numbers of the item table.
enum : int {
  // in_menu is -1 so that water starts at 0. Each following name is the position of its submenu in
  // display_submenus, up to private_items at 12. Adding or moving a submenu means changing both
  // lists in the same way, or items end up in the wrong submenu and submenu_offered checks the
  // wrong entries.
  in_menu = -1,
  water,
  phytoplankton,
  suspended,
  gelbstoff,
  detritus,
  bottoms,
  atmosphere,
  irradiance,
  radiance,
  attenuation,
  reflectance,
  iop,
  private_items,
};

}  // namespace

const std::vector<display_submenu>& display_submenus() {
  // Built on the first call as a function-local static and returned by reference, so positions and
  // addresses stay fixed for the whole run. A kept submenu is always offered and a hidden one
  // never is; only an any submenu depends on its items.
  static const std::vector<display_submenu> submenus = {
      {"Display_water", "water", submenu_rule::kept},
      {"Display_phytoplankton", "&phytoplankton", submenu_rule::kept},
      {"Display_suspended", "&suspended matter", submenu_rule::any},
      {"Display_Gelbstoff", "&Gelbstoff", submenu_rule::any},
      {"Display_detritus", "detritus", submenu_rule::kept},
      {"Display_bottom", "&bottom", submenu_rule::kept},
      {"Display_atmosphere", "&atmosphere", submenu_rule::kept},
      {"Display_irradiance", "&irradiance", submenu_rule::kept},
      {"Display_radiance", "radiance", submenu_rule::any},
      {"Display_attenuation", "attenuation", submenu_rule::any},
      {"Display_reflectance", "reflectance", submenu_rule::any},
      {"Display_IOP", "IOP", submenu_rule::any},
      {"Display_private", "private", submenu_rule::hidden},
  };
  return submenus;
}

const std::vector<display_item>& display_items() {
  // Each record is a small function rather than a stored pointer, so the global it names is read
  // when the item is checked or triggered, not when the table is built. The two EEM entries have
  // no record and are marked as matrices. Rnw and Q1 pass counted = false, so on their own they
  // never make the reflectance submenu visible.
  static const std::vector<display_item> items = {
      {water, "aw1", "a&W", []() -> Attr_spec* { return aW; }, item_rule::always},
      {water, "dawdT1", "daW/d&T", []() -> Attr_spec* { return dawdT; }, item_rule::always},
      {water, "bbW1", "&bbW", []() -> Attr_spec* { return bbW; }, item_rule::defined},
      {phytoplankton, "mean1", "aP[&0]", []() -> Attr_spec* { return aP[0]; }, item_rule::always},
      {phytoplankton, "cryptol1", "aP[&1]", []() -> Attr_spec* { return aP[1]; },
       item_rule::always},
      {phytoplankton, "cryptoh1", "aP[&2]", []() -> Attr_spec* { return aP[2]; },
       item_rule::always},
      {phytoplankton, "diatoms1", "aP[&3]", []() -> Attr_spec* { return aP[3]; },
       item_rule::always},
      {phytoplankton, "dino1", "aP[&4]", []() -> Attr_spec* { return aP[4]; }, item_rule::always},
      {phytoplankton, "green1", "aP[&5]", []() -> Attr_spec* { return aP[5]; }, item_rule::always},
      {phytoplankton, "bb01", "bb[0]", []() -> Attr_spec* { return bb0; }, item_rule::hidden},
      {phytoplankton, "EEM_phy", "EEM", nullptr, item_rule::hidden, true, true},
      {suspended, "bbL1", "b&X", []() -> Attr_spec* { return bbL; }, item_rule::defined},
      {suspended, "bMie1", "b_Mie", []() -> Attr_spec* { return bMie_spectrum; },
       item_rule::defined},
      {suspended, "bbS1", "bb&_Mie", []() -> Attr_spec* { return bbS; }, item_rule::defined},
      {gelbstoff, "aY1", "a&Y*", []() -> Attr_spec* { return aY; }, item_rule::defined},
      {gelbstoff, "EEM_Y", "EEM", nullptr, item_rule::hidden, true, true},
      {detritus, "aD1", "a&D*", []() -> Attr_spec* { return aD; }, item_rule::always},
      {bottoms, "surface01", "albedo[0]", []() -> Attr_spec* { return albedo[0]; },
       item_rule::always},
      {bottoms, "surface11", "albedo[1]", []() -> Attr_spec* { return albedo[1]; },
       item_rule::always},
      {bottoms, "surface21", "albedo[2]", []() -> Attr_spec* { return albedo[2]; },
       item_rule::always},
      {bottoms, "surface31", "albedo[3]", []() -> Attr_spec* { return albedo[3]; },
       item_rule::always},
      {bottoms, "surface41", "albedo[4]", []() -> Attr_spec* { return albedo[4]; },
       item_rule::always},
      {bottoms, "surface51", "albedo[5]", []() -> Attr_spec* { return albedo[5]; },
       item_rule::always},
      {atmosphere, "aO21", "a_O2", []() -> Attr_spec* { return aO2; }, item_rule::always},
      {atmosphere, "aO31", "a_O3", []() -> Attr_spec* { return aO3; }, item_rule::always},
      {atmosphere, "awv1", "a_wv", []() -> Attr_spec* { return aWV; }, item_rule::always},
      {atmosphere, "N4", "-", nullptr, item_rule::separator},
      {atmosphere, "TO2", "T_O2", []() -> Attr_spec* { return TO2; }, item_rule::defined},
      {atmosphere, "TO3", "T_O3", []() -> Attr_spec* { return TO3; }, item_rule::defined},
      {atmosphere, "T_wv1", "T_wv", []() -> Attr_spec* { return T_wv; }, item_rule::defined},
      {atmosphere, "taua1", "tau_a", []() -> Attr_spec* { return taua; }, item_rule::defined},
      {atmosphere, "T_r1", "T_r", []() -> Attr_spec* { return T_r; }, item_rule::defined},
      {atmosphere, "T_as1", "T_as", []() -> Attr_spec* { return T_as; }, item_rule::defined},
      {atmosphere, "T_aa1", "T_aa", []() -> Attr_spec* { return T_aa; }, item_rule::defined},
      {atmosphere, "N3", "-", nullptr, item_rule::separator},
      {atmosphere, "tA2", "tA", []() -> Attr_spec* { return tA; }, item_rule::hidden},
      {atmosphere, "tR1", "tR", []() -> Attr_spec* { return tR; }, item_rule::hidden},
      {atmosphere, "tM2", "tM", []() -> Attr_spec* { return tM; }, item_rule::hidden},
      {atmosphere, "tC1", "tC", []() -> Attr_spec* { return tC; }, item_rule::hidden},
      {irradiance, "E01", "E&0", []() -> Attr_spec* { return E0; }, item_rule::always},
      {irradiance, "Ed01", "Ed0", []() -> Attr_spec* { return Ed0; }, item_rule::defined},
      {irradiance, "Ed1", "E&d", []() -> Attr_spec* { return Ed; }, item_rule::defined},
      {irradiance, "Edd1", "f_dd*E_dd", []() -> Attr_spec* { return Edd; }, item_rule::defined},
      {irradiance, "Eds1", "f_ds*E_ds", []() -> Attr_spec* { return Eds; }, item_rule::defined},
      {irradiance, "Edsr1", "E_dsr", []() -> Attr_spec* { return Edsr; }, item_rule::defined},
      {irradiance, "Edsa1", "E_dsa", []() -> Attr_spec* { return Edsa; }, item_rule::defined},
      {irradiance, "r_d1", "r_d", []() -> Attr_spec* { return r_d; }, item_rule::defined},
      {radiance, "Lu1", "Lu", []() -> Attr_spec* { return Lu; }, item_rule::defined},
      {radiance, "Lr1", "Lr", []() -> Attr_spec* { return Lr; }, item_rule::defined},
      {radiance, "Ls1", "Ls", []() -> Attr_spec* { return Ls; }, item_rule::defined},
      {radiance, "Lf1", "L&f", []() -> Attr_spec* { return Lf; }, item_rule::defined},
      {attenuation, "Kd1", "&Kd", []() -> Attr_spec* { return Kd; }, item_rule::defined},
      {attenuation, "Kdd1", "Kdd", []() -> Attr_spec* { return Kdd; }, item_rule::defined},
      {attenuation, "Kds1", "Kds", []() -> Attr_spec* { return Kds; }, item_rule::defined},
      {attenuation, "KEuW", "K_uW", []() -> Attr_spec* { return KEuW; }, item_rule::defined},
      {attenuation, "KEuB", "K_uB", []() -> Attr_spec* { return KEuB; }, item_rule::defined},
      {attenuation, "kLuW", "k_uW", []() -> Attr_spec* { return kLuW; }, item_rule::defined},
      {attenuation, "kLuB", "k_uB", []() -> Attr_spec* { return kLuB; }, item_rule::defined},
      {reflectance, "R1", "&R", []() -> Attr_spec* { return R; }, item_rule::defined},
      // While a measured R is in use, R shows it and the computed R has an item of its own.
      {reflectance, "Rcalc1", "R_calc", []() -> Attr_spec* { return Rcalc; }, item_rule::defined},
      {reflectance, "LuEd1", "&Rrs", []() -> Attr_spec* { return Rrs; }, item_rule::defined},
      {reflectance, "Rsurf1", "Rrs_&surf", []() -> Attr_spec* { return Rsurf; },
       item_rule::defined},
      {reflectance, "Rrsf1", "Rrs_f", []() -> Attr_spec* { return Rrsf; }, item_rule::defined},
      {reflectance, "Rnw", "R_nw", []() -> Attr_spec* { return Rnw; }, item_rule::always, false},
      {reflectance, "f1", "f", []() -> Attr_spec* { return f_spectrum; }, item_rule::defined},
      {reflectance, "frs1", "frs", []() -> Attr_spec* { return frs; }, item_rule::defined},
      {reflectance, "Q1", "Q", []() -> Attr_spec* { return Q_spectrum; }, item_rule::defined,
       false},
      {reflectance, "bottom1", "bottom", []() -> Attr_spec* { return bottom; }, item_rule::defined},
      {iop, "a1", "&a", []() -> Attr_spec* { return a; }, item_rule::defined},
      {iop, "b1", "b", []() -> Attr_spec* { return b; }, item_rule::defined},
      {iop, "bb1", "bb", []() -> Attr_spec* { return bb; }, item_rule::defined},
      {iop, "acalc", "a_calc", []() -> Attr_spec* { return acalc; }, item_rule::defined},
      {iop, "aPhcalc", "aPh", []() -> Attr_spec* { return aPhcalc; }, item_rule::defined},
      {iop, "bcalc1", "b_calc", []() -> Attr_spec* { return bcalc; }, item_rule::defined},
      {iop, "bbcalc", "bb_calc", []() -> Attr_spec* { return bbcalc; }, item_rule::defined},
      {iop, "omegab1", "omega_b", []() -> Attr_spec* { return omegab; }, item_rule::defined},
      {in_menu, "DispLine1", "-", nullptr, item_rule::separator},
      {in_menu, "FWHM1", "FWHM", []() -> Attr_spec* { return FWHM; }, item_rule::fwhm},
      {in_menu, "gew1", "weight", []() -> Attr_spec* { return gew; }, item_rule::always},
      {in_menu, "kz90", "1 % depth", []() -> Attr_spec* { return kz90; }, item_rule::depth},
      {in_menu, "offset1", "offset", []() -> Attr_spec* { return offset; }, item_rule::always},
      {in_menu, "scale1", "scale", []() -> Attr_spec* { return scale; }, item_rule::always},
      {in_menu, "noise1", "noise", []() -> Attr_spec* { return noise; }, item_rule::always},
      {private_items, "Stest1", "Stest", []() -> Attr_spec* { return Stest; }, item_rule::hidden},
      {private_items, "sigmac1", "u_c", []() -> Attr_spec* { return u_c; }, item_rule::hidden},
      {private_items, "sigmat1", "u_t", []() -> Attr_spec* { return u_t; }, item_rule::hidden},
      {private_items, "sigmap1", "u_p", []() -> Attr_spec* { return u_p; }, item_rule::hidden},
      {private_items, "sigman1", "u_n", []() -> Attr_spec* { return u_n; }, item_rule::hidden},
      {private_items, "CMFL1", "CMF_L", []() -> Attr_spec* { return CMF_L; }, item_rule::hidden},
      {private_items, "CMFM1", "CMF_M", []() -> Attr_spec* { return CMF_M; }, item_rule::hidden},
      {private_items, "CMFS1", "CMF_S", []() -> Attr_spec* { return CMF_S; }, item_rule::hidden},
  };
  return items;
}
// Items with the always and separator rules are offered in any state, and fwhm items follow
// fl_fwhm. Items with the defined and depth rules need a record function and a record whose
// ParText is not empty.
bool item_offered(const display_item& item) {
  switch (item.rule) {
    case item_rule::always:
    case item_rule::separator:
      return true;
    case item_rule::hidden:
      return false;
    case item_rule::fwhm:
      return fl_fwhm;
    case item_rule::defined:
    case item_rule::depth:
      return item.record != nullptr && !item.record()->ParText.empty();
  }
  // Reached only for a value outside the named cases, which is then not offered.
  return false;
}

// Only defined and depth items can count as replaced. An always item keeps its normal state
// whatever made_on_replaced_grid says of its record, and separators and matrix items never count.
bool item_of_replaced_grid(const display_item& item) {
  return (item.rule == item_rule::defined || item.rule == item_rule::depth) &&
         item.record != nullptr && made_on_replaced_grid(*item.record());
}

bool submenu_offered(int submenu) {
  // at() throws std::out_of_range for -1 or for any number past the last submenu, so in-menu items
  // cannot be asked about here.
  const display_submenu& s = display_submenus().at(static_cast<std::size_t>(submenu));
  if (s.rule == submenu_rule::kept) return true;
  if (s.rule == submenu_rule::hidden) return false;
  // For an any submenu, separators and uncounted items are skipped. For example, Gelbstoff holds
  // aY1 (defined) and EEM_Y (hidden). EEM_Y is neither offered nor replaced, so the submenu shows
  // only while aY's ParText is not empty or aY is from the replaced grid.
  for (const display_item& i : display_items())
    if (i.submenu == submenu && i.counted && i.rule != item_rule::separator &&
        (item_offered(i) || item_of_replaced_grid(i)))
      return true;
  return false;
}

// The depth item's caption is rebuilt from pEd, rounded by round_to_integer, on every call, so the
// table's "1 % depth" is only the text before the first update. With pEd at 10 it reads "10 %
// depth", and replaced_grid_word follows when its record is of the replaced grid.
std::string item_caption(const display_item& item) {
  const std::string caption = item.rule == item_rule::depth
                                  ? std::to_string(round_to_integer(pEd)) + " % depth"
                                  : std::string(item.caption);
  return item_of_replaced_grid(item) ? caption + replaced_grid_word : caption;
}

}  // namespace kemu
