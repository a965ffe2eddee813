#!/usr/bin/env python3
"""Build the default input spectra of KEMU4 from the public source tables.

Usage:  python3 make_default_data.py [SOURCE_FOLDER]

SOURCE_FOLDER holds the copied public tables (astm_g173_extraterrestrial.txt,
spectrl2_coefficients.txt, wopp_v3_purewater.txt, bricaud1998_aph.txt,
uitz2008_psc_aph.txt, bottom_reflectances_mmg1994.txt). Default: the folder
shared/data/public beside the repository (../shared/data/public seen from the
repository root). The spectra are written into the folder of this script.

Every output file: line 1 is the caption, then one line "wavelength<TAB>value"
per nm from 300 to 950 nm; lines end with CR LF. Python standard library only.
"""

import bisect
import math
import os
import sys
import tempfile

LAMBDA_MIN = 300
LAMBDA_MAX = 950
GRID = list(range(LAMBDA_MIN, LAMBDA_MAX + 1))

LAMBDA_0 = 440.0  # normalisation wavelength of detritus and Gelbstoff
LAMBDA_L = 550.0  # normalisation wavelength of type I particle scattering
S_DETRITUS = 0.011  # 1/nm
S_GELBSTOFF = 0.014  # 1/nm
BBL_EXPONENT = -1.0

BRICAUD_CHL = (0.1, 1.0, 10.0)  # mg/m^3
APH_RAMP_END = 750.0  # phytoplankton absorption reaches 0 here


UMASK = os.umask(0)
os.umask(UMASK)


class SourceError(Exception):
    pass


# ---------------------------------------------------------------- reading


def read_rows(path, sep, ncols):
    """Numeric rows of a table; '#' lines and blank lines are comments."""
    rows = []
    try:
        with open(path, encoding="utf-8") as f:
            for lineno, line in enumerate(f, 1):
                text = line.strip()
                if not text or text.startswith("#"):
                    continue
                fields = text.split(sep) if sep else text.split()
                fields = [x.strip() for x in fields]
                if len(fields) < ncols:
                    raise SourceError(
                        "%s, line %d: %d columns expected, %d found"
                        % (path, lineno, ncols, len(fields))
                    )
                try:
                    row = [float(x) for x in fields[:ncols]]
                except ValueError:
                    raise SourceError("%s, line %d: not a number: %r" % (path, lineno, text))
                if not all(math.isfinite(v) for v in row):
                    raise SourceError("%s, line %d: value not finite" % (path, lineno))
                if rows and row[0] <= rows[-1][0]:
                    raise SourceError("%s, line %d: wavelengths not increasing" % (path, lineno))
                rows.append(row)
    except OSError as e:
        raise SourceError("%s: cannot be read (%s)" % (path, e.strerror))
    if len(rows) < 2:
        raise SourceError("%s: fewer than two data rows" % path)
    return rows


def column(rows, k):
    return [r[0] for r in rows], [r[k] for r in rows]


# ------------------------------------------------------------ resampling


def interp(xs, ys, w):
    """Linear interpolation; outside the table the end value is held."""
    if w <= xs[0]:
        return ys[0]
    if w >= xs[-1]:
        return ys[-1]
    i = bisect.bisect_left(xs, w)
    if xs[i] == w:
        return ys[i]
    x0, x1 = xs[i - 1], xs[i]
    y0, y1 = ys[i - 1], ys[i]
    return y0 + (y1 - y0) * (w - x0) / (x1 - x0)


def on_grid(xs, ys, factor=1.0):
    return [factor * interp(xs, ys, w) for w in GRID]


def aph_on_grid(xs, ys):
    """400-700 nm table: hold the first value below, ramp linearly to 0 above."""
    last = xs[-1]
    out = []
    for w in GRID:
        if w <= last:
            out.append(interp(xs, ys, w))
        elif w < APH_RAMP_END:
            out.append(ys[-1] * (APH_RAMP_END - w) / (APH_RAMP_END - last))
        else:
            out.append(0.0)
    return out


# ---------------------------------------------------------------- writing


def fmt(v):
    if not math.isfinite(v):
        raise ValueError("value not finite: %r" % v)
    s = "%.8g" % (v + 0.0)
    return "0" if s == "-0" else s


def write_spectrum(folder, name, caption, values):
    if len(values) != len(GRID):
        raise ValueError("%s: %d values for %d channels" % (name, len(values), len(GRID)))
    lines = [caption] + ["%d\t%s" % (w, fmt(v)) for w, v in zip(GRID, values)]
    data = ("\r\n".join(lines) + "\r\n").encode("ascii")
    # Write beside the target and rename, so a failure never leaves a half-written file.
    fd, tmp = tempfile.mkstemp(prefix="." + name, dir=folder)
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.chmod(tmp, 0o666 & ~UMASK)  # mkstemp makes the file private
        os.replace(tmp, os.path.join(folder, name))
    except BaseException:
        if os.path.exists(tmp):
            os.unlink(tmp)
        raise


# ---------------------------------------------------------------- main


def build(src, out):
    def path(name):
        return os.path.join(src, name)

    files = []  # (name, caption, values)

    def add(name, caption, values):
        files.append((name, caption, values))

    # Wavelength grid with the bandwidth of each channel.
    add(
        "lambda.txt",
        "Wavelength grid 300-950 nm, step 1 nm; column 2: bandwidth FWHM (nm) = 1",
        [1.0] * len(GRID),
    )

    # Extraterrestrial irradiance, W -> mW.
    x, y = column(read_rows(path("astm_g173_extraterrestrial.txt"), ",", 2), 1)
    e0 = on_grid(x, y, 1000.0)
    add(
        "E0.txt",
        "Extraterrestrial solar irradiance (mW m^-2 nm^-1), ASTM G173-03 (pvlib copy), W m^-2 nm^-1 x 1000",
        e0,
    )

    # Gas absorption of the Bird & Riordan model, used as tabulated.
    rows = read_rows(path("spectrl2_coefficients.txt"), None, 5)
    awv = on_grid(*column(rows, 2))
    ao3 = on_grid(*column(rows, 3))
    ao2 = on_grid(*column(rows, 4))
    add(
        "aO2.txt",
        "Absorption coefficient of oxygen and mixed gases a_u, as tabulated, Bird & Riordan 1984 (SPECTRL2, pvlib), linear interpolation",
        ao2,
    )
    add(
        "aO3.txt",
        "Absorption coefficient of ozone a_o (1/cm), Bird & Riordan 1984 (SPECTRL2, pvlib), linear interpolation",
        ao3,
    )
    add(
        "aWV.txt",
        "Absorption coefficient of water vapour a_w (1/cm), Bird & Riordan 1984 (SPECTRL2, pvlib), linear interpolation",
        awv,
    )

    # Pure water, 20 degC, 0 PSU.
    rows = read_rows(path("wopp_v3_purewater.txt"), "\t", 4)
    aw = on_grid(*column(rows, 1))
    dawdt = on_grid(*column(rows, 3))
    add(
        "aW.txt",
        "Absorption of pure water (1/m) at 20 deg C, 0 PSU, WOPP v3 (Roettgers 2016; Mason et al. 2016 below 510 nm)",
        aw,
    )
    add(
        "dawdT.txt",
        "Temperature gradient of pure water absorption PsiT (1/m per deg C), WOPP v3 (Roettgers 2016)",
        dawdt,
    )

    # Phytoplankton: Bricaud 1998 aph* at three concentrations, Uitz 2008 size classes.
    rows = read_rows(path("bricaud1998_aph.txt"), ",", 5)
    wl = [r[0] for r in rows]
    for k, chl in enumerate(BRICAUD_CHL):
        aph = [r[3] * chl ** (r[4] - 1.0) for r in rows]
        add(
            "aP%d.txt" % k,
            "Specific absorption of phytoplankton (m^2/mg Chl), Bricaud et al. 1998 aph* at Chl = %g mg/m^3"
            % chl,
            aph_on_grid(wl, aph),
        )
    rows = read_rows(path("uitz2008_psc_aph.txt"), ",", 7)
    for k, (col, label) in enumerate(((1, "microplankton"), (3, "nanoplankton"), (5, "picoplankton"))):
        add(
            "aP%d.txt" % (k + 3),
            "Specific absorption of phytoplankton (m^2/mg Chl), Uitz et al. 2008 %s" % label,
            aph_on_grid(*column(rows, col)),
        )

    # Analytic shapes.
    add(
        "aD.txt",
        "Normalised absorption of detritus, exp(-0.011 (lambda-440)), 1 at 440 nm",
        [math.exp(-S_DETRITUS * (w - LAMBDA_0)) for w in GRID],
    )
    add(
        "aY.txt",
        "Normalised absorption of Gelbstoff, exp(-0.014 (lambda-440)), 1 at 440 nm",
        [math.exp(-S_GELBSTOFF * (w - LAMBDA_0)) for w in GRID],
    )
    add(
        "bbL.txt",
        "Normalised scattering of particles type I, (lambda/550)^-1, 1 at 550 nm",
        [(w / LAMBDA_L) ** BBL_EXPONENT for w in GRID],
    )

    # Bottom albedos.
    rows = read_rows(path("bottom_reflectances_mmg1994.txt"), "\t", 5)
    for k, label in enumerate(("clean coral sand", "green algae (Boodlea)", "brown algae", "red algae")):
        add(
            "albedo%d.txt" % k,
            "Bottom albedo (irradiance reflectance) of %s, Maritorena, Morel & Gentili 1994 (OSOAA copy)"
            % label,
            on_grid(*column(rows, k + 1)),
        )
    add("albedo4.txt", "Bottom albedo: constant 0.1 reference albedo", [0.1] * len(GRID))
    add("albedo5.txt", "Bottom albedo: constant 0.3 reference albedo", [0.3] * len(GRID))

    add("Rnw.txt", "Reflectance of a non-water area: neutral, constant 0.1", [0.1] * len(GRID))
    add("offset.txt", "Offset of measurements: constant 0", [0.0] * len(GRID))
    add("scale.txt", "Scale factor of measurements: constant 1", [1.0] * len(GRID))
    add("noise.txt", "Noise standard deviation (units of the spectrum): constant 0.0001", [0.0001] * len(GRID))
    add("gew.txt", "Fit weights: constant 1", [1.0] * len(GRID))

    # R, Ed, Ls and Kd are computed by the program itself (data/tools/make_example_spectra.cpp).

    for name, caption, values in files:
        write_spectrum(out, name, caption, values)
    return [f[0] for f in files]


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    if len(argv) > 2:
        sys.stderr.write("usage: %s [SOURCE_FOLDER]\n" % argv[0])
        return 2
    if len(argv) == 2:
        src = argv[1]
    else:
        src = os.path.join(os.path.dirname(here), "..", "shared", "data", "public")
    src = os.path.normpath(src)
    try:
        names = build(src, here)
    except (SourceError, OSError, ValueError) as e:
        sys.stderr.write("make_default_data: %s\n" % e)
        return 1
    print("%d files written to %s" % (len(names), here))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
