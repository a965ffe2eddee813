#!/usr/bin/env python3
"""Independent reference of the fit engine's downhill simplex on a smooth analytic model.

Recomputes, independently of the C++ code (steps and tolerances, start vertex, folding of trial
points into their bounds, weighted residual with its modes and logarithmic option, start
simplex, reflection / expansion compared with the stored best / contraction / shrink,
convergence test, iteration limit), the end point, the iteration count, the number of cost
evaluations and the final cost of the cases that tests/model/test_fit_engine.cpp runs, and prints
them for that test.

Model of channel k (wavelength x = 400 + 20 (k - 1) nm, 20 channels):
    c[1] * exp(-c[7] * (x - 400) / 100) + c[3] * x / 500
"""
import math

N_CH = 20
X = [400.0 + 20.0 * (k - 1) for k in range(1, N_CH + 1)]


def model(c, x):
    return c[1] * math.exp(-c[7] * (x - 400) / 100) + c[3] * x / 500


def measured_values():
    truth = {1: 0.02, 3: 0.003, 7: 1.5}
    return [model(truth, x) * (1 + 0.02 * ((k % 3) - 1)) for k, x in enumerate(X, start=1)]


def weights():
    # Channels 1..20; a few with other weights, two without weight.
    w = [1.0] * N_CH
    w[4] = 0.5
    w[9] = 0.0
    w[14] = 2.0
    w[17] = 0.0
    return w


class Engine:
    def __init__(self, case):
        self.c = dict(case["start"])            # par.c of all used slots
        self.free = sorted(case["free"])         # slots with par.map[i] = i
        self.cmin = case["cmin"]
        self.cmax = case["cmax"]
        self.res_mode = case["res_mode"]
        self.log = case["log"]
        self.res_max = case["res_max"]
        self.lo, self.hi, self.step = case["range"]
        self.meas = measured_values()
        self.w = weights()
        self.iteration_count = case["iteration_count"]
        self.max_iter = case["max_iter"]
        self.evaluations = 0
        self.fit_resid = None
        self.n = len(self.free)

    def to_par(self, x):
        for j, i in enumerate(self.free):
            v, lo, hi = x[j], self.cmin[i], self.cmax[i]
            if lo <= v <= hi:
                self.c[i] = v
            else:
                # Beyond a bound: the mirror image inside, as between two mirrors at the bounds.
                t = math.fmod(abs(v - lo), 2 * (hi - lo))
                self.c[i] = lo + (2 * (hi - lo) - t if t > hi - lo else t)

    def cost(self, x):
        """x: list of n coordinates; returns the cost (the C++ writes it into column n + 1)."""
        self.evaluations += 1
        self.to_par(x)
        chans = list(range(self.lo, self.hi + 1, self.step)) if self.hi >= self.lo else [self.lo]
        total = 0.0
        count = 0
        floor = math.log(1e-12)
        for ch in chans:
            f = model(self.c, X[ch - 1])
            m = self.meas[ch - 1]
            w = self.w[ch - 1]
            if w == 0:
                continue
            if self.log:
                m = math.log(m) if m > 1e-12 else floor
                f = math.log(f) if f > 1e-12 else floor
            if self.res_mode == 0:
                d = (f - m) * (f - m)
            elif self.res_mode == 1:
                d = abs(f - m)
            else:
                d = abs(1 - f / (1e-12 if abs(m) <= 1e-12 else m))
            total += w * d
            count += 1
        value = math.sqrt(total) / count if self.res_mode == 0 else total / count
        self.fit_resid = value
        return value

    def run(self):
        n = self.n
        steps = []
        tols = []
        for i in self.free:
            s = abs(self.c[i]) / 10
            if s < 1e-12:
                s = 1e-12
            steps.append(s)
            tols.append(abs(s / 1000))
        tols.append(self.res_max)  # cost column
        limit = self.iteration_count + self.max_iter
        # vertices: list of [coords..., cost]
        # A start beyond a bound starts on it.
        x1 = [min(max(self.c[i], self.cmin[i]), self.cmax[i]) for i in self.free]
        V = [x1 + [self.cost(x1)]]
        root = math.sqrt(n + 1)
        div = (n + 1) * 1.414213562
        for i in range(2, n + 2):
            xi = [V[0][j] + steps[j] * root / div for j in range(n)]
            xi[i - 2] = V[0][i - 2] + steps[i - 2] * (root + n) / div
            V.append(xi + [self.cost(xi)])
        b = 0
        w = 0

        def best_worst(b, w):
            for k in range(n + 1):
                if V[k][n] < V[b][n]:
                    b = k
                if V[k][n] > V[w][n]:
                    w = k
            return b, w

        b, w = best_worst(b, w)
        while True:
            self.iteration_count += 1
            cen = []
            for j in range(n):
                s = 0.0
                for k in range(n + 1):
                    if k != w:
                        s += V[k][j]
                cen.append(s / n)
            r = [2 * cen[j] - V[w][j] for j in range(n)]
            r.append(self.cost(r))
            if r[n] <= V[b][n]:
                V[w] = list(r)
                e = [2 * V[w][j] - cen[j] for j in range(n)]
                e.append(self.cost(e))
                if e[n] <= V[b][n]:
                    V[w] = list(e)
            elif r[n] < V[w][n]:  # a point as costly as the worst is no progress
                V[w] = list(r)
            else:
                t = [0.5 * V[w][j] + 0.5 * cen[j] for j in range(n)]
                t.append(self.cost(t))
                if t[n] <= V[w][n]:
                    V[w] = list(t)
                else:
                    for k in range(n + 1):
                        xk = [0.5 * V[k][j] + 0.5 * V[b][j] for j in range(n)]
                        V[k] = xk + [self.cost(xk)]
            b, w = best_worst(b, w)
            conv = all(abs(V[w][k] - V[b][k]) <= tols[k] for k in range(n + 1))
            if conv and self.res_max > 0 and not abs(V[b][n]) <= self.res_max:
                conv = False
            if conv and self.iteration_count < 6:
                conv = False
            if conv or self.iteration_count >= limit:
                break
        best = V[b][:n]
        self.cost(best)
        return best


WIDE = {1: -1.0, 3: -1.0, 7: -10.0}
WIDE_MAX = {1: 1.0, 3: 1.0, 7: 10.0}

CASES = {
    # Three free parameters with a gap in the slots, least squares, converges on its own.
    "converging": dict(start={1: 0.03, 3: 0.006, 7: 2.5}, free=[1, 3, 7], cmin=WIDE, cmax=WIDE_MAX,
                       res_mode=0, log=False, res_max=2e-4, range=(1, 20, 1), iteration_count=0,
                       max_iter=500),
    # Two free parameters, c[3] ending at its upper bound, relative differences of logarithms,
    # every second channel, the iteration limit reached from a count carried over.
    "limited": dict(start={1: 0.03, 3: 0.0005, 7: 1.5}, free=[1, 3], cmin=WIDE,
                    cmax={1: 1.0, 3: 0.001, 7: 10.0}, res_mode=2, log=True, res_max=0.0,
                    range=(2, 19, 2), iteration_count=3, max_iter=25),
}


def main():
    for name, case in CASES.items():
        e = Engine(case)
        best = e.run()
        print(f"// {name}")
        print("  {" + ", ".join(f"{i}, {e.c[i]!r}" for i in sorted(e.c)) + "},")
        print(f"  best point {[repr(v) for v in best]}")
        print(f"  iteration_count {e.iteration_count}, evaluations {e.evaluations}, "
              f"fit_resid {e.fit_resid!r}")


if __name__ == "__main__":
    main()
