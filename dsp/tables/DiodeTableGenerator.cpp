// Diode table generator: computes the constant diode clipping data of the
// pedal models from their circuits and writes it as little-endian float32
// files, which the build embeds into torvane_dsp.
//
// It lives in dsp/tables/ next to the embedding rules because its output is
// part of the DSP library itself: the library cannot be built without it, and
// keeping generator, embedding step and library in one place lets the build
// rerun the generator only when this file changes. It is a host program and
// is not linked into anything.
//
// Usage: torvane_diode_table_generator <output directory> [--cpp <file>]
//   writes ocdDiodeTable.f32, ts9DiodeTable.f32, littleGreenDiodeTable.f32,
//   cjDiodeTable.f32 and bluesBreakerDiodeCurve.f32 into the directory; with
//   --cpp also a C++ source holding the same data as initialised arrays (used
//   only where the assembler's .incbin is not available).
//
// ---------------------------------------------------------------------------
// Method
//
// 1. Clippers with memory (OCD, TS9, LittleGreen, CJ).
//
//    All four are a first-order diode clipper: a capacitor C across an
//    antiparallel diode pair, charged through a resistor R,
//
//        C dy/dt = (x - y) / R - 2 Is sinh(y / V).
//
//    For the OCD this is the RC low-pass into the diode pair to ground; for
//    TS9, LittleGreen and CJ it is the op-amp's feedback network (R parallel
//    to C parallel to the diodes) driven by the current x / R, which gives the
//    same equation. The input x is held over one sample.
//
//    Discretisation: backward Euler at the rate the clipper runs at, fs (the
//    host rate times the oversampling factor). With q the previous output,
//    a = 1 / (fs R C) and K = 2 Is R the new output y solves
//
//        (1 + a) y + a K sinh(y / V) = q + a x.
//
//    Backward Euler is chosen because it is L-stable: the stiff diode pole is
//    damped at every rate, a step never rings, and the left side is strictly
//    increasing in y, so every (x, q) has exactly one y. The table maps
//    (x, q) -> y directly, which is what the run-time reader interpolates.
//    Only RC, Is / C and V shape the map (a = 1 / (fs RC), aK = 2 Is / (fs C)).
//
//    Newton in double on m = |q + a x| (the map is odd, so the sign of
//    q + a x is put back at the end and the table is odd by construction).
//    With A = 1 + a and B = a K, both min(m / A, V asinh(m / B)) bound the
//    root from above (each term of A y + B sinh(y / V) alone reaches m there),
//    and the function is convex for y >= 0, so Newton from that start falls
//    monotonically onto the root in a handful of steps. It stops when the
//    step is below 1e-15 max(1, y).
//
//    Constants (V = n Vt = 25 mV, a silicon junction at room temperature):
//
//      table                   y range  R        C       Is
//      ocdDiodeTable           +-1      10 kOhm  1 nF    7.5e-16 A
//      ts9DiodeTable           +-1      51 kOhm  51 pF   1e-12 A
//      littleGreenDiodeTable   +-3      5.6 kOhm 100 pF  1e-38 A
//      cjDiodeTable            +-2      10 kOhm  51 pF   1e-32 A
//
//    OCD: a 10 us time constant and a hard silicon knee near 0.67 V; only
//    RC = 10 us and K are fixed by the sound, the split into R, C and Is is
//    one choice among equals. TS9: the 51 kOhm / 51 pF feedback network of
//    the drive stage with small-signal silicon diodes (knee near 0.45 V).
//    LittleGreen and CJ clip with LED-like diodes whose knees sit near 2.0 V
//    and 1.64 V; the tiny saturation currents are effective values that put
//    an ideal exponential junction with V = 25 mV at those knees, not
//    datasheet values.
//
//    Grid: the exact nodes x_i = -4.5 + 9 i / 512 and q_j = -Y + 2 Y j / 512,
//    i, j = 0..512, computed in double (all are exact binary fractions).
//    Rate columns c = 0..7: 44.1, 48, 88.2, 96, 176.4, 192, 352.8, 384 kHz.
//
// 2. Compression into four planes.
//
//    The eight maps (one per rate column) are the columns of a 263169 x 8
//    matrix M. Each column's own mean is removed (the maps are odd, so the
//    means are rounding noise of order 1e-17). The 8 x 8 Gram matrix of the
//    centred columns is decomposed with Eigen's symmetric eigensolver; the
//    four eigenvectors of the largest eigenvalues (U, 8 x 4) are kept:
//
//        basis[p * 8 + c] = U[c][p]
//        plane p          = (centred M) U[:, p], reshaped to [i][j]
//
//    so that map c is reconstructed as sum_p basis[p * 8 + c] plane_p + mean_c.
//    The maps change smoothly with the rate, so four components carry them to
//    about 1e-2 at worst while one set of planes serves all eight rates.
//    An eigenvector's sign is arbitrary; it is fixed so that the column-0
//    weights of planes 0..3 have the signs (-, -, +, -), which makes the
//    output independent of the eigensolver's internal choices.
//
// 3. The memoryless clipper (BluesBreaker).
//
//    A diode pair fed through a resistor with no capacitor: x - y = K sinh(y/V)
//    with K = 2e-9 and V = 0.05 given in single precision and widened
//    (0.05000000074505806). Solved with the same Newton scheme (A = 1, B = K)
//    in double at x = -4.5 + 9 i / 8192, i = 0..8192, each result rounded to
//    float. The curve is odd, monotonic, has slope 1 at 0 and flattens
//    towards +-1.0974.
//
// File layout (little-endian float32): a two-dimensional table is
// planes[4][513][513], then means[8], then basis[4][8]; the curve is 8193
// floats. Everything is computed in a fixed order with independent solves, so
// the output is the same on every run.
// ---------------------------------------------------------------------------

#include "SymmetricEigen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
    constexpr int gridCount = 513;
    constexpr int planeSize = gridCount * gridCount;
    constexpr int numColumns = 8;
    constexpr int numPlanes = 4;
    constexpr int curveCount = 8193;

    constexpr double columnRates[numColumns] = { 44100.0, 48000.0, 88200.0, 96000.0,
                                                 176400.0, 192000.0, 352800.0, 384000.0 };

    // Column-0 signs of the four basis vectors.
    constexpr double column0Signs[numPlanes] = { -1.0, -1.0, 1.0, -1.0 };

    struct ClipperCircuit
    {
        const char* name;
        double yRange;      // previous-output axis runs from -yRange to yRange
        double resistance;  // ohms
        double capacitance; // farads
        double saturation;  // diode saturation current Is, amperes
        double junction;    // n Vt, volts
    };

    constexpr ClipperCircuit circuits[] = {
        { "ocdDiodeTable",         1.0, 10.0e3, 1.0e-9,   7.5e-16, 0.025 },
        { "ts9DiodeTable",         1.0, 51.0e3, 51.0e-12, 1.0e-12, 0.025 },
        { "littleGreenDiodeTable", 3.0, 5.6e3,  100.0e-12, 1.0e-38, 0.025 },
        { "cjDiodeTable",          2.0, 10.0e3, 51.0e-12, 1.0e-32, 0.025 },
    };

    // The y >= 0 root of A y + B sinh(y / V) = |c|, with the sign of c.
    double solveJunction (double c, double A, double B, double V)
    {
        const double m = std::fabs (c);
        if (m == 0.0)
            return c;

        double y = std::min (m / A, V * std::asinh (m / B));
        for (int iteration = 0; iteration < 100; ++iteration)
        {
            const double u = y / V;
            const double f = A * y + B * std::sinh (u) - m;
            const double slope = A + (B / V) * std::cosh (u);
            const double dy = f / slope;
            y -= dy;
            if (std::fabs (dy) <= 1e-15 * std::max (1.0, y))
                break;
        }
        return std::copysign (y, c);
    }

    double gridX (int i) { return -4.5 + 9.0 * i / 512.0; }

    // One backward-Euler map: column c of the row-major matrix M (row = i * 513 + j).
    void computeMap (const ClipperCircuit& circuit, int column, std::vector<double>& M)
    {
        const double a = 1.0 / (columnRates[column] * circuit.resistance * circuit.capacitance);
        const double K = 2.0 * circuit.saturation * circuit.resistance;
        const double A = 1.0 + a;
        const double B = a * K;
        const double Y = circuit.yRange;

        for (int i = 0; i < gridCount; ++i)
        {
            const double x = gridX (i);
            for (int j = 0; j < gridCount; ++j)
            {
                const double q = -Y + 2.0 * Y * j / 512.0;
                M[(size_t) (i * gridCount + j) * numColumns + (size_t) column] =
                    solveJunction (q + a * x, A, B, circuit.junction);
            }
        }
    }

    struct CompressedTable
    {
        std::vector<float> planes = std::vector<float> ((size_t) numPlanes * planeSize);
        float means[numColumns] {};
        float basis[numPlanes * numColumns] {};
    };

    CompressedTable buildTable (const ClipperCircuit& circuit)
    {
        std::vector<double> M ((size_t) planeSize * numColumns);

        // The eight maps are independent; each thread writes its own column,
        // so the result does not depend on scheduling.
        std::vector<std::thread> workers;
        for (int c = 0; c < numColumns; ++c)
            workers.emplace_back ([&circuit, &M, c] { computeMap (circuit, c, M); });
        for (auto& w : workers)
            w.join();

        CompressedTable table;

        double means[numColumns] {};
        for (int c = 0; c < numColumns; ++c)
        {
            double sum = 0.0;
            for (size_t r = 0; r < (size_t) planeSize; ++r)
                sum += M[r * numColumns + (size_t) c];
            means[c] = sum / planeSize;
        }
        for (size_t r = 0; r < (size_t) planeSize; ++r)
            for (int c = 0; c < numColumns; ++c)
                M[r * numColumns + (size_t) c] -= means[c];

        double gram[numColumns * numColumns];
        for (int c1 = 0; c1 < numColumns; ++c1)
            for (int c2 = c1; c2 < numColumns; ++c2)
            {
                double sum = 0.0;
                for (size_t r = 0; r < (size_t) planeSize; ++r)
                    sum += M[r * numColumns + (size_t) c1] * M[r * numColumns + (size_t) c2];
                gram[c1 * numColumns + c2] = sum;
                gram[c2 * numColumns + c1] = sum;
            }

        // Component p is the eigenvector of the p-th largest eigenvalue.
        double eigenvalues[numColumns];
        double eigenvectors[numColumns * numColumns];
        symmetricEigenDescending (gram, numColumns, eigenvalues, eigenvectors);
        double U[numColumns][numPlanes];
        for (int p = 0; p < numPlanes; ++p)
        {
            const double v0 = eigenvectors[p];
            const double sign = (v0 < 0.0) == (column0Signs[p] < 0.0) ? 1.0 : -1.0;
            for (int c = 0; c < numColumns; ++c)
                U[c][p] = sign * eigenvectors[c * numColumns + p];
        }

        for (int p = 0; p < numPlanes; ++p)
        {
            float* plane = table.planes.data() + (size_t) p * planeSize;
            for (size_t r = 0; r < (size_t) planeSize; ++r)
            {
                const double* row = M.data() + r * numColumns;
                double score = 0.0;
                for (int c = 0; c < numColumns; ++c)
                    score += row[c] * U[c][p];
                plane[r] = (float) score;
            }
            for (int c = 0; c < numColumns; ++c)
                table.basis[p * numColumns + c] = (float) U[c][p];
        }
        for (int c = 0; c < numColumns; ++c)
            table.means[c] = (float) means[c];

        return table;
    }

    std::vector<float> buildBluesBreakerCurve()
    {
        const double K = 2e-9;
        const double V = (double) 0.05f;
        std::vector<float> curve (curveCount);
        for (int i = 0; i < curveCount; ++i)
            curve[(size_t) i] = (float) solveJunction (-4.5 + 9.0 * i / 8192.0, 1.0, K, V);
        return curve;
    }

    // Little-endian float32 output, whatever the host's byte order.
    bool appendFloats (std::FILE* file, const float* values, size_t count)
    {
        std::vector<unsigned char> bytes (count * 4);
        for (size_t n = 0; n < count; ++n)
        {
            std::uint32_t bits;
            std::memcpy (&bits, values + n, 4);
            for (int b = 0; b < 4; ++b)
                bytes[n * 4 + (size_t) b] = (unsigned char) (bits >> (8 * b));
        }
        return std::fwrite (bytes.data(), 1, bytes.size(), file) == bytes.size();
    }

    struct NamedData
    {
        std::string name;
        std::vector<float> values;
    };

    bool writeF32 (const std::string& path, const std::vector<float>& values)
    {
        std::FILE* file = std::fopen (path.c_str(), "wb");
        if (file == nullptr)
            return false;
        const bool ok = appendFloats (file, values.data(), values.size());
        return std::fclose (file) == 0 && ok;
    }

    // The same data as C++ arrays with exact hexadecimal float literals.
    bool writeCpp (const std::string& path, const std::vector<NamedData>& data)
    {
        std::FILE* file = std::fopen (path.c_str(), "w");
        if (file == nullptr)
            return false;
        std::fprintf (file, "// Generated by torvane_diode_table_generator; do not edit.\n\n");
        for (const auto& d : data)
        {
            std::fprintf (file, "extern \"C\" alignas (64) const float torvane_%s_f32[%zu] = {\n",
                          d.name.c_str(), d.values.size());
            for (size_t n = 0; n < d.values.size(); ++n)
                std::fprintf (file, "%af,%s", (double) d.values[n], (n % 8 == 7) ? "\n" : " ");
            std::fprintf (file, "\n};\n\n");
        }
        const bool ok = std::ferror (file) == 0;
        return std::fclose (file) == 0 && ok;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2 && ! (argc == 4 && std::strcmp (argv[2], "--cpp") == 0))
    {
        std::fprintf (stderr, "usage: %s <output directory> [--cpp <file>]\n", argv[0]);
        return 2;
    }
    const std::string outDir = argv[1];

    std::vector<NamedData> data;
    for (const auto& circuit : circuits)
    {
        const CompressedTable table = buildTable (circuit);
        NamedData d { circuit.name, table.planes };
        d.values.insert (d.values.end(), table.means, table.means + numColumns);
        d.values.insert (d.values.end(), table.basis, table.basis + numPlanes * numColumns);
        data.push_back (std::move (d));
    }
    data.push_back ({ "bluesBreakerDiodeCurve", buildBluesBreakerCurve() });

    for (const auto& d : data)
    {
        const std::string path = outDir + "/" + d.name + ".f32";
        if (! writeF32 (path, d.values))
        {
            std::fprintf (stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (argc == 4 && ! writeCpp (argv[3], data))
    {
        std::fprintf (stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
