// Attenuation in the water (1/m): Kd with its direct and diffuse parts Kdd, Kds, the depth kz90
// (m) where pEd % of Ed remain, and the four attenuations of upwelling light of the shallow-water
// models; the bottom reflectance, the sky radiance Ls and the specular surface reflectance Rsurf.
// Reads the forward values of the parameters and a, bb, b, omegab, Edd, Edsr, Edsa, Ed, albedo.
#pragma once

namespace kemu {

// calc_a, calc_b, calc_bb, then Kd (with its avg over PAR), Kdd, Kds, kz90 and its caption, and
// Ed_cos_ratio. Forward entry of spectrum type 6.
void calc_Kd();
// Upwelling irradiance backscattered in the water / reflected from the bottom, sun angle t in
// degrees. These four use a, bb and omegab as their callers left them.
void calc_KEuW(double t);
void calc_KEuB(double t);
// Upwelling radiance backscattered in the water / reflected from the bottom (sun and view).
void calc_kLuW();
void calc_kLuB();
// Bottom remote sensing reflectance (flag_L set, 1/sr) or albedo. Forward entry of type 7.
void calc_bottom();
// Sky radiance from the irradiance parts, unless a measured one is used (flag_use_sky).
void calc_Ls();
// Specular reflectance of the surface (1/sr). Forward entry of spectrum type 4. With fl_surf it
// computes Ed on the way and leaves a measured Ed (flag_use_Ed) in the record; below the surface
// it refuses that (check_specular_above_water).
void calc_Rsurf();

}  // namespace kemu
