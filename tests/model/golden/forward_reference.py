#!/usr/bin/env python3
"""Reference values of the forward model on the 9-channel fixture grid.

An independent recomputation of the model formulas (standard library only), written for the
golden tests of tests/model. It reads tests/data/forward/inputs.txt, runs each case of CASES from
the built-in settings plus the fixture's parameters and the case's changes, and prints a C++ table
that tests/model/golden/forward_expected.inc holds:

    python3 tests/model/golden/forward_reference.py > tests/model/golden/forward_expected.inc

Keep CASES in step with the case table of tests/model/test_forward_golden.cpp.
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INPUTS = os.path.join(HERE, "..", "..", "data", "forward", "inputs.txt")
PI = math.pi
TINY = 1e-12

# Built-in settings used by the model (the values of a fresh start).
BUILTIN = dict(
    pressure=1013.25, airmass_type=1, rel_humidity=60.0, lambda_a=550.0, sun_distance_factor=1.0,
    n_W=1.33, rho_u=0.54, rho_Ed=0.03, rho_Lu=0.02, dsmpl=1, flag_above=True, flag_shallow=False,
    flag_fresnel_sun=True, flag_calc_rho_ds=True, flag_use_R=True, flag_fluo=True,
    flag_use_sky=False, fl_surf=True, flag_L=True, flag_aW=True, spec_type=2, T_W0=20.0,
    aD_star=0.027, flag_CLisCP=False, flag_bX_linear=True, bbX=0.0086, bbL_A=0.0006,
    bbL_B=-0.37, bX=0.45, Model_R=0, Model_f=4, Model_f_rs=0, Model_R_rsA=0, Model_R_rsB=0,
    Model_Kdd=0, fluo_factor=0.5, chl_0=685.0, chl_sig=10.6, PAR_min=400, PAR_max=700,
    fl_Rrs=True, mult_Rrs=0.319, ld=1.0546, ldd=1.0, ldda=0.0, lddb=0.0, lds0=1.139,
    lds1=0.5715, pEd=1, bbW500=0.00111, Lambda_S=500.0, bbMie=0.01, bMie=0.3,
    BRDF=[0.31] * 6,
)

# The fixture's forward values of the parameters.
PARAMS = dict(
    C=[2.0, 0.5, 0, 0, 0, 0], C_X=1.5, C_Mie=0.8, C_Y=0.3, C_D=0.2, n=-1.0, T_W=15.0, Q=5.0,
    fluo=0.01, rho_L=0.02, rho_dd=0.02, rho_ds=0.066, beta=0.2, alpha=1.317, f_dd=1.0, f_ds=1.0,
    H_oz=0.3, WV=2.5, f=0.33, z=1.5, zB=3.0, sun=30.0, view=10.0, fA=[0.6, 0.4, 0, 0, 0, 0],
    g_dd=0.02, g_dsr=0.32, g_dsa=0.32, f_nw=0.0,
)

# Changes of the fixture for every case: no fluorescence, computed R, no Rrs factor.
FIXTURE = dict(flag_fluo=False, flag_use_R=False, fl_Rrs=False, sun_distance_factor=1.02)

# name, changes of settings or parameters, entry routine, compared records.
CASES = [
    ("Ed_above", dict(flag_above=True), "calc_downwelling", ["Ed", "Edd", "Edsr", "Edsa", "r_d"]),
    ("Ed_below", dict(flag_above=False), "calc_downwelling", ["Ed", "Edd", "Eds", "r_d"]),
    ("Ed_below_measured_R", dict(flag_above=False, dsmpl=0, flag_use_R=True,
                                 flag_fresnel_sun=False, flag_calc_rho_ds=False, view=-1.0),
     "calc_downwelling", ["Ed", "Edd", "Eds"]),
    ("Ed_above_dsmpl2", dict(flag_above=True, dsmpl=2, pressure=950.0, sun=55.0),
     "calc_downwelling", ["Ed", "T_r", "TO2", "TO3", "T_wv"]),
    ("Rrs_deep_below", dict(flag_above=False), "calc_Rrs", ["Rrs", "frs"]),
    ("Rrs_deep_below_frs1", dict(flag_above=False, Model_f_rs=1), "calc_Rrs", ["Rrs"]),
    ("Rrs_deep_below_rsB2", dict(flag_above=False, Model_R_rsB=2), "calc_Rrs", ["Rrs"]),
    ("Rrs_deep_below_modelR1", dict(flag_above=False, Model_R=1, Model_R_rsB=1), "calc_Rrs",
     ["Rrs"]),
    ("Rrs_shallow_below", dict(flag_above=False, flag_shallow=True), "calc_Rrs",
     ["Rrs", "kLuW", "kLuB"]),
    ("Rrs_shallow_below_rsB2", dict(flag_above=False, flag_shallow=True, Model_R_rsB=2),
     "calc_Rrs", ["Rrs"]),
    ("Rrs_deep_above_rsA0", dict(Model_R_rsA=0), "calc_Rrs", ["Rrs", "Rsurf"]),
    ("Rrs_deep_above_rsA1", dict(Model_R_rsA=1), "calc_Rrs", ["Rrs"]),
    ("Rrs_deep_above_rsA2", dict(Model_R_rsA=2), "calc_Rrs", ["Rrs"]),
    ("Rrs_shallow_above_rsA0", dict(flag_shallow=True, Model_R_rsA=0), "calc_Rrs", ["Rrs"]),
    ("Rrs_shallow_above_rsA1", dict(flag_shallow=True, Model_R_rsA=1), "calc_Rrs", ["Rrs"]),
    ("Rrs_shallow_above_rsA2_rsB2", dict(flag_shallow=True, Model_R_rsA=2, Model_R_rsB=2),
     "calc_Rrs", ["Rrs"]),
    ("Rrs_deep_above_frs1_view-1", dict(Model_f_rs=1, view=-1.0), "calc_Rrs", ["Rrs"]),
    ("Rrs_above_nonwater_factor", dict(fl_surf=False, f_nw=0.25, fl_Rrs=True, mult_Rrs=2.0),
     "calc_Rrs", ["Rrs"]),
    ("Rrs_below_fluorescence", dict(flag_above=False, flag_fluo=True, spec_type=2), "calc_Rrs",
     ["Rrs", "Lf", "Rrsf", "Ed0"]),
    ("R_deep_above", dict(flag_above=True), "calc_R", ["R", "f_spectrum", "omegab"]),
    ("R_deep_below_modelf1", dict(flag_above=False, Model_f=1), "calc_R", ["R"]),
    ("R_shallow_below", dict(flag_above=False, flag_shallow=True), "calc_R",
     ["R", "KEuW", "KEuB", "bottom"]),
    ("R_fluorescence", dict(flag_above=False, flag_fluo=True, spec_type=3), "calc_R",
     ["R", "Rrsf"]),
    ("Kd", dict(flag_bX_linear=False), "calc_Kd", ["Kd", "Kdd", "Kds", "kz90", "b", "bb", "a"]),
    ("Kd_Kdd_model1_view-1", dict(Model_Kdd=1, ldda=0.9, lddb=1.1, view=-1.0, flag_CLisCP=True),
     "calc_Kd", ["Kd", "Kdd"]),
    ("bottom_radiance", dict(flag_L=True), "calc_bottom", ["bottom"]),
    ("bottom_albedo", dict(flag_L=False), "calc_bottom", ["bottom"]),
    ("Lu_below", dict(flag_above=False), "calc_Lu", ["Lu"]),
    ("Lu_above_surf", dict(flag_above=True, f_nw=0.1), "calc_Lu", ["Lu", "Lr", "Ls"]),
    ("Lu_above_no_surf", dict(flag_above=True, fl_surf=False), "calc_Lu", ["Lu", "Lr"]),
    ("Rsurf_surf", dict(fl_surf=True), "calc_Rsurf", ["Rsurf"]),
    ("a_constituents", dict(spec_type=5, flag_aW=False), "calc_a", ["a", "aPhcalc"]),
]


def read_inputs(path):
    with open(path, newline="") as fh:
        lines = [ln.rstrip("\r\n") for ln in fh]
    names = lines[1].split("\t")
    cols = {n: [0.0] for n in names}
    for ln in lines[2:]:
        if not ln:
            continue
        for n, v in zip(names, ln.split("\t")):
            cols[n].append(float(v))
    return cols


def clamp(d):
    return TINY if abs(d) < TINY else d


class Model:
    """The global state and the routines of the forward model, one instance per case."""

    def __init__(self, inputs, changes):
        self.s = dict(BUILTIN)
        self.p = {k: (list(v) if isinstance(v, list) else v) for k, v in PARAMS.items()}
        for k, v in list(FIXTURE.items()) + list(changes.items()):
            (self.p if k in self.p else self.s)[k] = v
        self.lam = inputs["lambda"]
        self.N = len(self.lam) - 1
        self.y = {}
        self.sim = {}
        for k in ("E0", "aO2", "aO3", "aWV", "aW", "dawdT", "aD", "aY", "bbL", "Rnw", "R"):
            self.y[k] = list(inputs[k])
        self.aP = [list(inputs["aP0"]), list(inputs["aP1"])] + [[0.0] * (self.N + 1)] * 4
        self.albedo = [list(inputs["albedo0"]), list(inputs["albedo1"])] + \
            [[0.0] * (self.N + 1)] * 4
        self.Ed_cos_ratio = 1.0
        n = self.p["n"]
        self.y["bbW"] = [0.0] + [self.s["bbW500"] * math.exp(-4.32 * math.log(l / 500.0))
                                 for l in self.lam[1:]]
        self.y["bbS"] = [0.0] + [self.s["bbMie"] * math.exp(n * math.log(l / self.s["Lambda_S"]))
                                 for l in self.lam[1:]]
        self.y["bMie_spectrum"] = [0.0] + [
            self.s["bMie"] * math.exp(n * math.log(l / self.s["Lambda_S"])) for l in self.lam[1:]]
        for k in ("Lf", "Rrsf"):
            self.y[k] = [0.0] * (self.N + 1)

    # -- helpers -------------------------------------------------------------------------------
    def new(self, name):
        self.y[name] = [0.0] * (self.N + 1)
        self.sim[name] = True
        return self.y[name]

    def ch(self):
        return range(1, self.N + 1)

    def cos_w(self, t):
        return math.cos(math.asin(math.sin(t * PI / 180) / self.s["n_W"]))

    def smooth(self, v):
        d, N = self.s["dsmpl"], self.N
        out = v[:]
        for i in range(1, N + 1):
            lo, hi = max(1, i - d), min(N, i + d)
            out[i] = sum(v[lo:hi + 1]) / (hi - lo + 1)
        v[:] = out

    def fresnel(self, t):
        nw = self.s["n_W"]
        if abs(t) < TINY:
            return ((nw - 1) / (nw + 1)) ** 2
        ti = t * PI / 180
        tr = math.asin(math.sin(ti) / nw)
        return 0.5 * abs((math.sin(ti - tr) / math.sin(ti + tr)) ** 2 +
                         (math.tan(ti - tr) / math.tan(ti + tr)) ** 2)

    def rho_diffuse(self, t):
        c = 1 - math.cos(t)
        return 0.05825 + 0.04405 * c + 0.1722 * c * c

    def f_fac(self, w, e, sun):
        m = self.s["Model_f"]
        cw = self.cos_w(sun)
        if m == 1:
            return 0.975 - 0.629 * cw
        if m == 2:
            return 0.6279 - 0.2227 * e - 0.0513 * e * e + (0.2465 * e - 0.3119) * \
                math.cos(sun * PI / 180)
        if m == 3:
            return 0.5 / (cw + 0.5)
        if m == 4:
            return 0.1034 * (1 + 3.3586 * w - 6.5358 * w ** 2 + 4.6638 * w ** 3) * \
                (1 + 2.4121 / clamp(cw))
        return self.p["f"]

    def f_rs_fac(self, w, e, sun, view, q):
        if self.s["Model_f_rs"] == 0:
            cs, cv = clamp(self.cos_w(sun)), clamp(self.cos_w(view))
            return 0.0512 * (1 + 4.6659 * w - 7.8387 * w ** 2 + 5.4571 * w ** 3) * \
                (1 + 0.1098 / cs) * (1 + 0.4021 / cv)
        return self.f_fac(w, e, sun) / clamp(q)

    def safe_ratio(self, d, v):
        return self.p["Q"] if abs(d) <= TINY else v / d

    def gauss(self, d, sigma, area):
        sigma = clamp(sigma)
        t = 0.5 * (d / sigma) ** 2
        return area / sigma / math.sqrt(2 * PI) * math.exp(-t) if t < 30 else 0.0

    # -- atmosphere ----------------------------------------------------------------------------
    def atmosphere(self):
        s, p = self.s, self.p
        th = p["sun"] * PI / 180
        self.omega_a = (-0.0032 * s["airmass_type"] + 0.972) * math.exp(3.06e-4 * s["rel_humidity"])
        al = p["alpha"]
        B = 0.18 if al < 0 else (0.35 if al > 1.2 else 0.1417 * al + 0.18)
        L = math.log(max(B, TINY))
        B1 = L * (1.459 + L * (0.1595 + 0.4129 * L))
        B2 = L * (0.0783 + L * (-0.3824 - 0.5874 * L))
        self.F_a = 1 - 0.5 * math.exp((B1 + B2 * math.cos(th)) * math.cos(th))
        M = 1 / clamp(math.cos(th) + 0.50572 * max(96.07995 - p["sun"], TINY) ** -1.6364)
        self.airmass = M
        Mp = M * s["pressure"] / 1013.25
        moz = 1.0035 / clamp(math.sqrt(math.cos(th) ** 2 + 0.007))
        Tr, ta, Tas, Taa = self.new("T_r"), self.new("taua"), self.new("T_as"), self.new("T_aa")
        TO2, TO3, Twv = self.new("TO2"), self.new("TO3"), self.new("T_wv")
        for i in self.ch():
            l = self.lam[i] / 1000
            Tr[i] = math.exp(-Mp / clamp(115.6406 * l ** 4 - 1.335 * l ** 2))
            ta[i] = p["beta"] * (self.lam[i] / s["lambda_a"]) ** -al
            Tas[i] = math.exp(-self.omega_a * ta[i] * M)
            Taa[i] = math.exp(-(1 - self.omega_a) * ta[i] * M)
            o2 = self.y["aO2"][i]
            TO2[i] = math.exp(min(-1.41 * o2 * Mp / (1 + 118.3 * o2 * Mp) ** 0.45, 30))
            TO3[i] = math.exp(min(-self.y["aO3"][i] * moz * p["H_oz"], 30))
            u = self.y["aWV"][i] * p["WV"] * M
            Twv[i] = math.exp(min(-0.2385 * u / (1 + 20.07 * u) ** 0.45, 30))

    def downwelling(self):
        s, p = self.s, self.p
        saved_fluo, saved_Rrsf = s["flag_fluo"], self.y["Rrsf"][:]
        s["flag_fluo"] = False
        below = not s["flag_above"]
        if below:
            self.calc_Kd()
        self.atmosphere()
        if not s["flag_use_R"]:
            self.calc_R()
        y = self.y
        th = p["sun"] * PI / 180
        # One pair of reflection factors for the sun: those of Edd and Eds also in r_d.
        rdd = self.fresnel(p["sun"]) if s["flag_fresnel_sun"] else p["rho_dd"]
        rds = self.rho_diffuse(th) if s["flag_calc_rho_ds"] else p["rho_ds"]
        rd_ = self.new("r_d")
        for i in self.ch():
            tr, tas = y["T_r"][i], y["T_as"][i]
            D = clamp(p["f_ds"] * (1 - tr ** 0.95 + 2 * tr ** 1.5 * (1 - tas) * self.F_a) *
                      (1 - rds))
            rd_[i] = 2 * p["f_dd"] * tr * tas * (1 - rdd) / D
        Edd, Edsr, Edsa, Eds = self.new("Edd"), self.new("Edsr"), self.new("Edsa"), self.new("Eds")
        for i in self.ch():
            G = y["E0"][i] * s["sun_distance_factor"] * math.cos(th)
            T = y["T_aa"][i] * y["TO2"][i] * y["TO3"][i] * y["T_wv"][i]
            Edd[i] = p["f_dd"] * G * y["T_r"][i] * T * y["T_as"][i]
            if below:
                Edd[i] *= math.exp(-y["Kdd"][i] * p["z"]) * self.Ed_cos_ratio * (1 - rdd)
            Edsr[i] = 0.5 * G * T * (1 - y["T_r"][i] ** 0.95)
            Edsa[i] = G * T * y["T_r"][i] ** 1.5 * (1 - y["T_as"][i]) * self.F_a
        if s["dsmpl"] > 0:
            self.smooth(Edd)
            self.smooth(Edsr)
            self.smooth(Edsa)
        for i in self.ch():
            if below:
                t = math.exp(-y["Kds"][i] * p["z"]) * self.Ed_cos_ratio * (1 - rds)
                Edsa[i] *= t
                Edsr[i] *= t
            Eds[i] = p["f_ds"] * Edsr[i] + p["f_ds"] * Edsa[i]
            if below:
                Eds[i] *= 1 + p["f_ds"] * s["rho_u"] * y["R"][i] * (1 + rd_[i])
        Ed = self.new("Ed")
        for i in self.ch():
            Ed[i] = Edd[i] + Eds[i]
            rd_[i] = Edd[i] / clamp(Eds[i])
        s["flag_fluo"] = saved_fluo
        self.y["Rrsf"][:] = saved_Rrsf

    # -- inherent optical properties -----------------------------------------------------------
    def X(self):
        return self.p["C"][0] if self.s["flag_CLisCP"] else self.p["C_X"]

    def calc_a(self):
        s, p, y = self.s, self.p, self.y
        a, aph = self.new("a"), self.new("aPhcalc")
        for i in self.ch():
            aph[i] = sum(p["C"][k] * self.aP[k][i] for k in range(6))
            a[i] = aph[i] + p["C_D"] * s["aD_star"] * y["aD"][i] + p["C_Y"] * y["aY"][i]
            if not (s["spec_type"] == 5 and not s["flag_aW"]):
                a[i] += y["aW"][i] + (p["T_W"] - s["T_W0"]) * y["dawdT"][i]

    def calc_bb(self):
        s, y, X = self.s, self.y, self.X()
        if s["flag_bX_linear"]:
            bx = s["bbX"]
        else:
            bx = s["bbL_A"] * X ** s["bbL_B"] if X > TINY else s["bbL_A"]
        bb = self.new("bb")
        for i in self.ch():
            bb[i] = y["bbW"][i] + X * bx * y["bbL"][i] + self.p["C_Mie"] * y["bbS"][i]

    def calc_b(self):
        y, X = self.y, self.X()
        b = self.new("b")
        for i in self.ch():
            b[i] = 2 * y["bbW"][i] + X * self.s["bX"] * y["bbL"][i] + \
                self.p["C_Mie"] * y["bMie_spectrum"][i]

    def calc_omega_b(self):
        self.calc_a()
        self.calc_bb()
        a, bb, w = self.y["a"], self.y["bb"], self.new("omegab")
        for i in self.ch():
            w[i] = bb[i] / clamp(a[i] + bb[i] if self.s["Model_R"] == 0 else a[i])

    def calc_f_Q(self):
        self.calc_omega_b()
        y, fs = self.y, self.new("f_spectrum")
        for i in self.ch():
            fs[i] = self.f_fac(y["omegab"][i], y["bbW"][i] / y["bb"][i], self.p["sun"])
        if self.sim.get("frs"):
            Qs = self.new("Q_spectrum")
            for i in self.ch():
                Qs[i] = self.safe_ratio(y["frs"][i], fs[i])

    def calc_Ed0(self, d):
        s, p = self.s, self.p
        keep = (s["flag_above"], p["z"])
        s["flag_above"], p["z"] = False, 0.0
        self.downwelling()
        self.y["Ed0"] = self.y["Ed"][:]
        self.sim["Ed0"] = True
        p["z"] = d
        self.downwelling()
        s["flag_above"], p["z"] = keep

    def calc_Lf(self, zs, phi):
        s, y, lam = self.s, self.y, self.lam
        self.calc_Ed0(zs)
        if not self.sim.get("kLuW"):
            self.calc_kLuW()
        if not self.sim.get("Kd"):
            self.calc_Kd()
        Lf = self.new("Lf")
        for j in self.ch():
            for i in range(1, j):
                q = phi * s["fluo_factor"] * y["aPhcalc"][i]
                g = 0.0
                if q > 0 and s["PAR_min"] <= lam[i] <= s["PAR_max"]:
                    g = self.gauss(lam[j] - s["chl_0"], s["chl_sig"], q)
                D = clamp(4 * PI * lam[j] * (y["Kd"][i] + y["kLuW"][j]))
                Lf[j] += g * 1.3 * y["Ed0"][i] * lam[i] / D * (lam[i + 1] - lam[i])

    def calc_Rrsf(self, zs, phi):
        r = self.new("Rrsf")
        if self.s["flag_fluo"]:
            if self.s["spec_type"] in (1, 2, 3):
                self.calc_Lf(zs, phi)
            for i in self.ch():
                r[i] = min(self.y["Lf"][i] / clamp(self.y["Ed"][i]), 10.0)

    # -- attenuation, bottom, surface ----------------------------------------------------------
    def calc_Kd(self):
        s, p, y = self.s, self.p, self.y
        self.calc_a()
        self.calc_b()
        self.calc_bb()
        cw = self.cos_w(p["sun"])
        g = 1 / cw if abs(cw) > TINY else 1.0
        self.Ed_cos_ratio = cw / math.cos(p["sun"] * PI / 180) \
            if p["sun"] < 90 and p["view"] == -1 else 1.0
        L = -math.log(s["pEd"] / 100) if s["pEd"] > 0 else 0.0
        Kd, Kdd, Kds, kz = self.new("Kd"), self.new("Kdd"), self.new("Kds"), self.new("kz90")
        for i in self.ch():
            ab = y["a"][i] + y["bb"][i]
            Kd[i] = ab * s["ld"] * g
            Kdd[i] = ab * s["ldd"] * g if s["Model_Kdd"] == 0 else \
                s["ldda"] * y["a"][i] * g + s["lddb"] * y["bb"][i]
            Kds[i] = ab * (s["lds0"] + s["lds1"] * (1 - cw))
            kz[i] = L / Kd[i] if abs(Kd[i]) > TINY else 999.0

    def upwelling_k(self, name, c_exp, c_sun, cos_view, cos_sun):
        y, k = self.y, self.new(name)
        for i in self.ch():
            k[i] = (y["a"][i] + y["bb"][i]) / cos_view * \
                math.exp(c_exp * math.log(1 + y["omegab"][i])) * (1 + c_sun / cos_sun)

    def calc_KEuW(self, t):
        self.upwelling_k("KEuW", 1.9991, 0.2995, 1.0, self.cos_w(t))

    def calc_KEuB(self, t):
        self.upwelling_k("KEuB", 1.2441, 0.5182, 1.0, self.cos_w(t))

    def calc_kLuW(self):
        self.upwelling_k("kLuW", 3.5421, -0.2786, self.cos_w(self.p["view"]),
                         self.cos_w(self.p["sun"]))

    def calc_kLuB(self):
        self.upwelling_k("kLuB", 2.2658, 0.0577, self.cos_w(self.p["view"]),
                         self.cos_w(self.p["sun"]))

    def calc_bottom(self):
        s, fA, bt = self.s, self.p["fA"], self.new("bottom")
        for i in self.ch():
            bt[i] = sum((fA[k] * s["BRDF"][k] if s["flag_L"] else fA[k]) * self.albedo[k][i]
                        for k in range(6))

    def calc_Ls(self):
        if self.s["flag_use_sky"]:
            return
        p, y, Ls = self.p, self.y, self.new("Ls")
        for i in self.ch():
            Ls[i] = p["g_dd"] * y["Edd"][i] + p["g_dsr"] * y["Edsr"][i] + p["g_dsa"] * y["Edsa"][i]

    def calc_Rsurf(self):
        if self.s["fl_surf"]:
            self.downwelling()
            self.calc_Ls()
            r = self.new("Rsurf")
            for i in self.ch():
                r[i] = self.p["rho_L"] * self.y["Ls"][i] / clamp(self.y["Ed"][i])
        else:
            r = self.new("Rsurf")
            for i in self.ch():
                r[i] = self.p["rho_L"] / PI

    # -- reflectances and radiances ------------------------------------------------------------
    def dz(self):
        d = self.p["zB"] - self.p["z"]
        return d if d > 0.001 else 0.001

    def calc_R_deep(self):
        self.calc_f_Q()
        if self.s["flag_fluo"]:
            self.calc_Rrsf(self.p["z"], self.p["fluo"])
        y, R = self.y, self.new("R")
        for i in self.ch():
            R[i] = y["f_spectrum"][i] * y["omegab"][i] + self.p["Q"] * y["Rrsf"][i]

    def calc_R_shallow(self):
        self.s["flag_L"] = False
        self.calc_bottom()
        self.calc_Kd()
        self.calc_KEuW(self.p["sun"])
        self.calc_KEuB(self.p["sun"])
        y, dz = self.y, self.dz()
        for i in self.ch():
            y["R"][i] = y["R"][i] * (1 - 1.0546 * math.exp(-(y["Kd"][i] + y["KEuW"][i]) * dz)) + \
                0.9755 * y["bottom"][i] * math.exp(-(y["Kd"][i] + y["KEuB"][i]) * dz)

    def calc_R(self):
        z = self.p["z"]
        if self.s["flag_above"]:
            self.p["z"] = 0.0
        self.calc_R_deep()
        if self.s["flag_shallow"]:
            self.calc_R_shallow()
        self.p["z"] = z

    def calc_Rrs_deep_below(self):
        s, p, y = self.s, self.p, self.y
        if s["Model_R_rsB"] in (0, 1):
            frs, Rrs = self.new("frs"), self.new("Rrs")
            for i in self.ch():
                frs[i] = self.f_rs_fac(y["omegab"][i], y["bbW"][i] / y["bb"][i], p["sun"],
                                       p["view"], p["Q"])
                Rrs[i] = frs[i] * y["omegab"][i] + y["Rrsf"][i]
                if self.sim.get("f_spectrum"):
                    y.setdefault("Q_spectrum", [0.0] * (self.N + 1))[i] = \
                        self.safe_ratio(frs[i], y["f_spectrum"][i])
        else:
            if not s["flag_use_R"]:
                self.calc_R_deep()
            Rrs = self.new("Rrs")
            for i in self.ch():
                Rrs[i] = y["R"][i] / clamp(p["Q"])

    def calc_Rrs_shallow_below(self):
        self.s["flag_L"] = True
        self.calc_bottom()
        self.calc_Kd()
        self.calc_kLuW()
        self.calc_kLuB()
        y, dz = self.y, self.dz()
        for i in self.ch():
            y["Rrs"][i] = y["Rrs"][i] * (1 - 1.1576 * math.exp(-(y["Kd"][i] + y["kLuW"][i]) * dz)) \
                + 1.0389 * y["bottom"][i] * math.exp(-(y["Kd"][i] + y["kLuB"][i]) * dz)

    def calc_Rrs_below(self):
        self.calc_omega_b()
        self.calc_Rrs_deep_below()
        if self.s["flag_shallow"]:
            self.calc_Rrs_shallow_below()

    def calc_Rrs_above(self):
        s, p, y = self.s, self.p, self.y
        m = s["Model_R_rsA"]
        if m == 0:
            self.calc_Rrs_below()
            for i in self.ch():
                y["Rrs"][i] = y["Rrs"][i] / clamp(1 - s["rho_u"] * p["Q"] * y["Rrs"][i])
        elif m == 1:
            if not s["flag_use_R"]:
                self.calc_R()
            Rrs = self.new("Rrs")
            for i in self.ch():
                Rrs[i] = y["R"][i] / clamp(p["Q"] * (1 - s["rho_u"] * y["R"][i]))
        elif m == 2:
            if not s["flag_use_R"]:
                self.calc_R()
            self.calc_Rrs_below()
            for i in self.ch():
                y["Rrs"][i] = y["Rrs"][i] / clamp(1 - s["rho_u"] * y["R"][i])
        self.calc_Rsurf()
        self.Ed_cos_ratio = self.cos_w(p["sun"]) / math.cos(p["sun"] * PI / 180) \
            if p["sun"] < 90 and p["view"] == -1 else 1.0
        for i in self.ch():
            y["Rrs"][i] = (1 - s["rho_Ed"]) * (1 - s["rho_Lu"]) / s["n_W"] ** 2 * \
                self.Ed_cos_ratio * y["Rrs"][i] + y["Rsurf"][i]

    def calc_Rrs(self):
        s, p, y = self.s, self.p, self.y
        z = p["z"]
        if s["flag_above"]:
            p["z"] = 0.0
        if s["flag_fluo"]:
            self.calc_Rrsf(p["z"], p["fluo"])
        if s["flag_above"]:
            self.calc_Rrs_above()
        else:
            self.calc_Rrs_below()
        for i in self.ch():
            if s["fl_Rrs"]:
                y["Rrs"][i] *= s["mult_Rrs"]
            if abs(p["f_nw"]) > TINY:
                y["Rrs"][i] = (1 - p["f_nw"]) * y["Rrs"][i] + p["f_nw"] * y["Rnw"][i] / PI
        p["z"] = z

    def calc_Lu(self):
        s, p, y = self.s, self.p, self.y
        z, above = p["z"], s["flag_above"]
        if above:
            p["z"] = 0.0
        if s["flag_fluo"]:
            self.calc_Rrsf(p["z"], p["fluo"])
        # Lu is made of the irradiance on the sensor's side of the surface, with fluorescence too.
        self.downwelling()
        self.calc_Rrs_below()
        Lu = self.new("Lu")
        for i in self.ch():
            Lu[i] = y["Ed"][i] * y["Rrs"][i] + y["Lf"][i]
        p["z"], s["flag_above"] = z, above
        if above:
            if not s["flag_use_sky"]:
                if s["fl_surf"]:
                    self.calc_Ls()
                else:
                    self.downwelling()
            Lr = self.new("Lr")
            for i in self.ch():
                Lr[i] = p["rho_L"] * y["Ls"][i] if s["fl_surf"] else p["rho_L"] * y["Ed"][i] / PI
            for i in self.ch():
                Lu[i] = (1 - s["rho_Lu"]) / s["n_W"] ** 2 * Lu[i] + Lr[i]
                if abs(p["f_nw"]) > TINY:
                    Lu[i] = (1 - p["f_nw"]) * Lu[i] + p["f_nw"] * y["Ed"][i] * y["Rnw"][i] / PI


def main():
    inputs = read_inputs(INPUTS)
    out = sys.stdout
    out.write("// Generated by tests/model/golden/forward_reference.py from tests/data/forward/inputs.txt;\n")
    out.write("// do not edit. Rows: case, record, flag_L after the call, values of channels 1..9.\n")
    for name, changes, routine, records in CASES:
        m = Model(inputs, changes)
        {"calc_downwelling": m.downwelling, "calc_Rrs": m.calc_Rrs, "calc_R": m.calc_R,
         "calc_Kd": m.calc_Kd, "calc_bottom": m.calc_bottom, "calc_Lu": m.calc_Lu,
         "calc_Rsurf": m.calc_Rsurf, "calc_a": m.calc_a}[routine]()
        for rec in records:
            vals = ", ".join("%.17g" % v for v in m.y[rec][1:])
            out.write('{"%s", "%s", %s, {%s}},\n' % (name, rec, "true" if m.s["flag_L"] else "false",
                                                    vals))


if __name__ == "__main__":
    main()
