/*
 * Checks the embedded diode tables and the readers built on them. gridValue rebuilds a map value
 * from the four planes, the per-column basis weights and the column mean. Small helpers measure
 * symmetry, centre and mean values and the ordering of the one-dimensional curve, and one table of
 * cases compares them with listed numbers under one of three kinds of check. The remaining tests
 * check that model stages point their readers at the shared embedded arrays, how host rate and
 * oversampling exponent choose a rate column and effective rate, grid scales, clamping at the grid
 * edges, per-channel output memory, and settling at a DC point found by bisection.
 */
#include "DiodeTableReaders.h"
#include "models/BluesBreakerOverdrive2.h"
#include "models/CJOverdrive2.h"
#include "models/LittleGreenOverdrive2.h"
#include "models/OCDOverdrive2.h"
#include "models/TS9Overdrive2.h"
#include "tables/DiodeTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace
{
    using namespace diodetables;

    // Map value of grid point (i, j) in column c, in the table's float order.
    float gridValue (const DiodeTablePCA4& t, int c, int i, int j)
    {
        // Planes are row-major with gridCount entries per row and lie planeSize apart; the basis
        // index steps by 8 per plane for the same column c.
        const int n = i * gridCount + j;
        // The grouping follows the table's float order: plane 1 term plus plane 0 term, then plane
        // 2, then plane 3, then the mean. Regrouping can change the rounded float, and the
        // bit-exact comparison in InputsAtAndBeyondTheGridReadTheEdgeRow depends on this exact
        // order.
        return ((t.basis[8 + c] * t.planes[planeSize + n] + t.basis[c] * t.planes[n])
                + t.basis[16 + c] * t.planes[2 * planeSize + n])
               + t.basis[24 + c] * t.planes[3 * planeSize + n] + t.means[c];
    }

    // Raw entry of plane p at grid point (i, j), with no basis weight or mean applied.
    float plane (const DiodeTablePCA4& t, int p, int i, int j)
    {
        return t.planes[p * planeSize + i * gridCount + j];
    }

    // Gap between |v| and the next float above it, widened to double, used as the unit for ulp
    // checks; for v = 1.0f it is 2^-23, about 1.19e-7.
    double ulpOf (float v)
    {
        const float a = std::fabs (v);
        return (double) std::nextafter (a, std::numeric_limits<float>::infinity()) - (double) a;
    }

    // Largest |P(i, j) + P(512 - i, 512 - j)| over all planes, in units of
    // the float spacing at P(i, j); pairs around the centre (both tiny) are
    // measured against the centre's absolute bound instead.
    double worstOddnessUlps (const DiodeTablePCA4& t)
    {
        double worst = 0.0;
        for (int p = 0; p < numPlanes; ++p)
            for (int i = 0; i < gridCount; ++i)
                for (int j = 0; j < gridCount; ++j)
                {
                    const float a = plane (t, p, i, j);
                    const float b = plane (t, p, gridCount - 1 - i, gridCount - 1 - j);
                    const double sum = std::fabs ((double) a + (double) b);
                    // Entries below 1e-12 are skipped because dividing by their tiny spacing would
                    // blow up; largestCentre covers the centre instead.
                    if (std::fabs (a) < 1e-12f)
                        continue;
                    // sum is compared to the spacing at a, so 1.0 means the mirrored pair misses
                    // exact cancellation by one float step.
                    worst = std::max (worst, sum / ulpOf (a));
                }
        return worst;
    }

    // Takes the larger of the rebuilt column-0 value at the centre node and every plane's own
    // centre entry, so a zero result means the map and each plane pass through the origin.
    double largestCentre (const DiodeTablePCA4& t)
    {
        double worst = std::fabs (gridValue (t, 0, 256, 256));
        for (int p = 0; p < numPlanes; ++p)
            worst = std::max (worst, (double) std::fabs (plane (t, p, 256, 256)));
        return worst;
    }

    // Largest |mean| over all columns; the OCD case expects it within 1e-15 of zero.
    double largestMean (const DiodeTablePCA4& t)
    {
        double worst = 0.0;
        for (int c = 0; c < numColumns; ++c)
            worst = std::max (worst, (double) std::fabs (t.means[c]));
        return worst;
    }

    // Builds a fresh reader on each call over [-4.5, 4.5] with curveCount points and looks x up in
    // place, so no state carries between calls. The cases below expect inputs past either end to
    // return the value at that end.
    double curveReader (double x)
    {
        Diode1TableReader reader;
        reader.setGrid (-4.5f, 4.5f, curveCount);
        reader.setTable (bluesBreakerDiodeCurve);
        reader.lookup (&x);
        return x;
    }

    // Largest |T[i] + T[mirror]| over the whole curve; the case expects exactly zero, so the curve
    // must be odd to the last bit.
    double worstCurveOddness()
    {
        double worst = 0.0;
        for (int i = 0; i < curveCount; ++i)
            worst = std::max (worst, std::fabs ((double) bluesBreakerDiodeCurve[i]
                                                + (double) bluesBreakerDiodeCurve[curveCount - 1 - i]));
        return worst;
    }

    // Counts places where an entry drops below the one before it; zero means the curve never
    // decreases. It returns double only to fit the case table's field.
    double curveDecreasingSteps()
    {
        int steps = 0;
        for (int i = 1; i < curveCount; ++i)
            steps += bluesBreakerDiodeCurve[i] < bluesBreakerDiodeCurve[i - 1] ? 1 : 0;
        return steps;
    }

    void setRate (Diode2TableReaderPCA4& reader, float hostRate, int exponent)
    {
        // Rate first, then factor, then update: update is the call the tests rely on to apply both
        // settings to the rate column and effective rate.
        reader.setSampleRate (hostRate);
        reader.setOversamplingFactor (exponent);
        reader.update();
    }

    void installOcd (Diode2TableReaderPCA4& reader)
    {
        // x spans ±4.5 and y spans ±1, each over 513 nodes, matching the OCD table's grid.
        reader.setGrid (-4.5f, 4.5f, 513, -1.0f, 1.0f, 513);
        reader.setTables (ocdDiodeTable.planes, ocdDiodeTable.basis, ocdDiodeTable.means);
    }
}

TEST (DiodeTables, TellingValuesOfTheGeneratedData)
{
    // ulps compares the float-rounded actual with the listed decimal in float spacings at the
    // expected value; absolute takes the plain difference; bitExact demands equality with the
    // listed number rounded to float.
    enum class Check { ulps, absolute, bitExact };
    struct Case { std::string what; double actual; double expected; Check check; double tolerance; };

    const auto& ocd = ocdDiodeTable;
    const auto& lg = littleGreenDiodeTable;
    const auto& cj = cjDiodeTable;
    const float* T = bluesBreakerDiodeCurve;

    // The V cases rebuild column 0 through gridValue; (512, 256) and (0, 256) are mirror points
    // and are listed with opposite signs, as the oddness cases require.
    std::vector<Case> cases = {
        { "OCD V(512,256)", gridValue (ocd, 0, 512, 256), 0.6717343, Check::ulps, 3 },
        { "OCD V(0,256)", gridValue (ocd, 0, 0, 256), -0.6717343, Check::ulps, 3 },
        { "OCD V(512,512)", gridValue (ocd, 0, 512, 512), 0.6746162, Check::ulps, 3 },
        { "OCD V(256,512)", gridValue (ocd, 0, 256, 512), 0.3072322, Check::ulps, 3 },
        { "TS9 V(512,256)", gridValue (ts9DiodeTable, 0, 512, 256), 0.4543724, Check::ulps, 3 },
        { "LittleGreen V(512,256)", gridValue (lg, 0, 512, 256), 1.9940982, Check::ulps, 3 },
        { "CJ V(512,256)", gridValue (cj, 0, 512, 256), 1.6377513, Check::ulps, 3 },

        { "LittleGreen P0(0,0)", plane (lg, 0, 0, 0), 5.643588066101074, Check::ulps, 2 },
        { "LittleGreen P0(0,512)", plane (lg, 0, 0, 512), 5.625171184539795, Check::ulps, 2 },
        { "CJ P0(0,0)", plane (cj, 0, 0, 0), 4.633720397949219, Check::ulps, 2 },
        { "CJ P0(0,512)", plane (cj, 0, 0, 512), 4.62443208694458, Check::ulps, 2 },

        { "OCD centre", largestCentre (ocd), 0.0, Check::absolute, 1e-15 },
        { "TS9 centre", largestCentre (ts9DiodeTable), 0.0, Check::absolute, 1e-15 },
        { "LittleGreen centre", largestCentre (lg), 0.0, Check::absolute, 1e-15 },
        { "CJ centre", largestCentre (cj), 0.0, Check::absolute, 1e-15 },
        { "OCD means", largestMean (ocd), 0.0, Check::absolute, 1e-15 },

        { "OCD oddness", worstOddnessUlps (ocd), 0.0, Check::absolute, 1.0 },
        { "TS9 oddness", worstOddnessUlps (ts9DiodeTable), 0.0, Check::absolute, 1.0 },
        { "LittleGreen oddness", worstOddnessUlps (lg), 0.0, Check::absolute, 1.0 },
        { "CJ oddness", worstOddnessUlps (cj), 0.0, Check::absolute, 1.0 },

        { "curve entry 0", T[0], -1.09739041, Check::bitExact, 0 },
        { "curve entry 1024", T[1024], -1.07774901, Check::bitExact, 0 },
        { "curve entry 2048", T[2048], -1.04546785, Check::bitExact, 0 },
        { "curve entry 3072", T[3072], -0.949233413, Check::bitExact, 0 },
        { "curve entry 3584", T[3584], -0.562423229, Check::bitExact, 0 },
        { "curve entry 3840", T[3840], -0.281249732, Check::bitExact, 0 },
        { "curve entry 4096", T[4096], 0.0, Check::bitExact, 0 },
        { "curve entry 4097", T[4097], 0.0010986328125, Check::bitExact, 0 },
        { "curve entry 4608", T[4608], 0.562423229, Check::bitExact, 0 },
        { "curve entry 5120", T[5120], 0.949233413, Check::bitExact, 0 },
        { "curve entry 6144", T[6144], 1.04546785, Check::bitExact, 0 },
        { "curve entry 8192", T[8192], 1.09739041, Check::bitExact, 0 },
        { "curve oddness", worstCurveOddness(), 0.0, Check::bitExact, 0 },
        { "curve decreasing steps", curveDecreasingSteps(), 0.0, Check::bitExact, 0 },

        { "curve reader x=0", curveReader (0.0), 3.3527612686157227e-08, Check::bitExact, 0 },
        { "curve reader x=1", curveReader (1.0), 0.9136791229248047, Check::bitExact, 0 },
        { "curve reader x=4.4", curveReader (4.4), 1.0959211587905884, Check::bitExact, 0 },
        { "curve reader x=4.5", curveReader (4.5), 1.0973745584487915, Check::bitExact, 0 },
        { "curve reader x=7", curveReader (7.0), 1.0973745584487915, Check::bitExact, 0 },
        { "curve reader x=-4.5", curveReader (-4.5), -1.0973904132843018, Check::bitExact, 0 },
        { "curve reader x=-7", curveReader (-7.0), -1.0973904132843018, Check::bitExact, 0 },
    };

    // Expected basis weights of the four planes for columns 0 and 7, checked to 5e-8 absolute.
    const double ocdWeights[2][numPlanes] = { { -0.38232198, -0.36241937, 0.38142002, -0.35959786 },
                                              { -0.28378206, 0.58671618, 0.36622244, 0.13427308 } };
    for (int k = 0; k < 2; ++k)
        for (int p = 0; p < numPlanes; ++p)
        {
            // k = 0 reads column 0 and k = 1 reads column 7; the basis index is p * numColumns +
            // c.
            const int c = k == 0 ? 0 : 7;
            cases.push_back ({ "OCD basis p" + std::to_string (p) + " c" + std::to_string (c),
                               ocd.basis[p * numColumns + c], ocdWeights[k][p], Check::absolute, 5e-8 });
        }

    for (const auto& c : cases)
    {
        // Kept outside the switch so the printf line below can show it for every kind of check.
        double deviation = 0.0;
        switch (c.check)
        {
            case Check::ulps:
                // Measured against the listed decimal, in float spacings.
                deviation = std::fabs ((double) (float) c.actual - c.expected) / ulpOf ((float) c.expected);
                EXPECT_LE (deviation, c.tolerance) << c.what << ": " << c.actual << " (ulps)";
                break;
            case Check::absolute:
                deviation = std::fabs (c.actual - c.expected);
                EXPECT_LE (deviation, c.tolerance) << c.what << ": " << c.actual;
                break;
            case Check::bitExact:
                // Listed to 9 significant digits or as the float widened:
                // either way the nearest float must be the value itself.
                deviation = std::fabs (c.actual - (double) (float) c.expected);
                EXPECT_EQ (c.actual, (double) (float) c.expected) << c.what;
                break;
        }
        // Every case is printed, passing or not, as a record of the generated values and their
        // deviations.
        std::printf ("  %-28s %-12.9g deviation %.3g%s\n", c.what.c_str(), c.actual, deviation,
                     c.check == Check::ulps ? " ulp" : "");
    }
}

// The tables are constant: every clipping stage of every instance reads the
// one embedded copy, and a stage that brings its own eight means points at
// them instead of the table's.
TEST (DiodeTables, EveryStageReadsTheOneEmbeddedCopy)
{
    // Eight tiny values that std::equal below must match bit for bit in the LittleGreen reader's
    // means.
    const float littleGreenMeans[numColumns] = { -2.41915389e-17f, -1.20957695e-16f, -6.04788473e-17f, 8.1214452e-17f,
                                                 1.90076377e-17f, -2.85114566e-17f, 5.87508802e-17f, -8.63983532e-17f };
    // Two instances of several stage types, so equal pointers across instances show that the data
    // is shared and not copied per instance.
    const OCDDiodeStageOS ocd1, ocd2;
    const TS9DriveStageOS ts9;
    const LittleGreenDriveStageOS littleGreen1, littleGreen2;
    const CJDriveStageOS cj;
    const BluesBreakerDiodeStage blues1, blues2;

    for (const auto* reader : { &ocd1.getReader(), &ocd2.getReader() })
    {
        EXPECT_EQ (reader->getPlanes(), ocdDiodeTable.planes);
        EXPECT_EQ (reader->getBasis(), ocdDiodeTable.basis);
        EXPECT_EQ (reader->getMeans(), ocdDiodeTable.means);
    }
    EXPECT_EQ (ts9.getReader().getPlanes(), ts9DiodeTable.planes);
    EXPECT_EQ (ts9.getReader().getMeans(), ts9DiodeTable.means);
    EXPECT_EQ (cj.getReader().getPlanes(), cjDiodeTable.planes);
    EXPECT_EQ (cj.getReader().getBasis(), cjDiodeTable.basis);
    // CJ is the stage whose means pointer is expected to lie elsewhere, while its planes and basis
    // still come from the table.
    EXPECT_NE (cj.getReader().getMeans(), cjDiodeTable.means);

    EXPECT_EQ (littleGreen1.getReader().getPlanes(), littleGreenDiodeTable.planes);
    EXPECT_EQ (littleGreen1.getReader().getBasis(), littleGreenDiodeTable.basis);
    // Both LittleGreen readers must hold the same means address.
    EXPECT_EQ (littleGreen1.getReader().getMeans(), littleGreen2.getReader().getMeans()) << "constant data, not a copy";
    EXPECT_TRUE (std::equal (littleGreenMeans, littleGreenMeans + numColumns, littleGreen1.getReader().getMeans()));

    EXPECT_EQ (blues1.getReader().getTable(), bluesBreakerDiodeCurve);
    EXPECT_EQ (blues2.getReader().getTable(), bluesBreakerDiodeCurve);

    // Each array's address must be a multiple of 16.
    for (const float* p : { ocdDiodeTable.planes, ts9DiodeTable.planes, littleGreenDiodeTable.planes,
                            cjDiodeTable.planes, bluesBreakerDiodeCurve })
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (p) % 16, 0u) << "embedded data is 16-byte aligned";
}

TEST (Diode2TableReaderPCA4, RateColumnForEveryHostRateAndFactor)
{
    struct Case { float hostRate; int exponent; int column; };
    // At 44100 Hz the column is 2n and at 48000 Hz it is 2n + 1; e.g. 44100 with n = 2 runs at
    // 176400 and reads column 4. Higher factors stop growing the column (88200 with n = 3 gives 6,
    // as n = 2 does) because the factor is capped at high host rates.
    const Case cases[] = {
        { 44100.0f, 0, 0 }, { 44100.0f, 1, 2 }, { 44100.0f, 2, 4 }, { 44100.0f, 3, 6 },
        { 48000.0f, 0, 1 }, { 48000.0f, 1, 3 }, { 48000.0f, 2, 5 }, { 48000.0f, 3, 7 },
        { 88200.0f, 0, 2 }, { 88200.0f, 1, 4 }, { 88200.0f, 2, 6 }, { 88200.0f, 3, 6 },
        { 96000.0f, 0, 3 }, { 96000.0f, 1, 5 }, { 96000.0f, 2, 7 }, { 96000.0f, 3, 7 },
        { 176400.0f, 0, 4 }, { 176400.0f, 1, 6 }, { 176400.0f, 2, 6 }, { 176400.0f, 3, 6 },
        { 192000.0f, 0, 5 }, { 192000.0f, 1, 7 }, { 192000.0f, 2, 7 }, { 192000.0f, 3, 7 },
        { 32000.0f, 0, 0 }, { 32000.0f, 1, 0 }, { 32000.0f, 2, 0 }, { 32000.0f, 3, 0 },
    };
    for (const auto& c : cases)
    {
        Diode2TableReaderPCA4 reader;
        setRate (reader, c.hostRate, c.exponent);
        EXPECT_EQ (reader.getRateColumn(), c.column) << c.hostRate << " Hz, n = " << c.exponent;
    }

    // An unknown clipper rate keeps whatever column was chosen before.
    Diode2TableReaderPCA4 reader;
    setRate (reader, 192000.0f, 0);
    // Sets a known column first so the 32 kHz runs can show whether it changes.
    ASSERT_EQ (reader.getRateColumn(), 5);
    for (int n = 0; n <= 3; ++n)
    {
        setRate (reader, 32000.0f, n);
        EXPECT_EQ (reader.getRateColumn(), 5) << "32 kHz, n = " << n;
    }
    // 32000 x 2^3 = 256000: the last rate records the attempted rate even though the column stayed
    // put.
    EXPECT_EQ (reader.getLastRate(), 256000.0f);
}

TEST (Diode2TableReaderPCA4, FactorCapsAreStrict)
{
    struct Case { float hostRate; int exponent; float effectiveRate; };
    // 68100 x 8 = 544800 keeps factor 8, but 68100.01 falls back to 4; 136200 x 4 = 544800 keeps
    // 4, but 136200.02 falls back to 2. A cap applies only strictly above each threshold.
    const Case cases[] = {
        { 68100.0f, 3, 544800.0f },
        { 68100.01f, 3, 4.0f * 68100.01f },
        { 136200.0f, 3, 544800.0f },
        { 136200.02f, 3, 2.0f * 136200.02f },
        { 200000.0f, 0, 200000.0f },
    };
    for (const auto& c : cases)
    {
        Diode1TableReader reader;
        reader.setSampleRate (c.hostRate);
        reader.setOversamplingFactor (c.exponent);
        reader.update();
        EXPECT_EQ (reader.getEffectiveRate(), c.effectiveRate) << c.hostRate;
    }
}

TEST (Diode2TableReaderPCA4, ScalesAndTheNearZeroLookup)
{
    Diode2TableReaderPCA4 reader;
    installOcd (reader);
    // 56.888889 is 512 / 9 in float (512 intervals over -4.5 to 4.5), and 256 is 512 / 2 for the y
    // range.
    EXPECT_EQ (reader.getXScale(), 56.88888931274414f);
    EXPECT_EQ (reader.getYScale(), 256.0f);

    // 4.5f x 56.888889f lands a hair past the centre node.
    double x = 0.0, q = 0.0;
    // The float scale is slightly above 512/9, so x = 0 maps a hair past node 256 and yields a
    // tiny positive value rather than 0. The test also expects q to hold the same result
    // afterwards.
    reader.lookup (&x, &q);
    EXPECT_GT (x, 1e-9);
    EXPECT_LT (x, 1e-7);
    EXPECT_EQ (q, x);
}

TEST (Diode2TableReaderPCA4, InputsAtAndBeyondTheGridReadTheEdgeRow)
{
    struct Rate { float hostRate; int exponent; int column; };
    for (const Rate r : { Rate { 44100.0f, 0, 0 }, Rate { 48000.0f, 3, 7 } })
    {
        Diode2TableReaderPCA4 reader;
        installOcd (reader);
        setRate (reader, r.hostRate, r.exponent);
        ASSERT_EQ (reader.getRateColumn(), r.column);

        struct Case { double x, q; int i, j; };
        // x at or beyond ±4.5 clamps to row 512 or row 0; q = 0 reads node 256, and q at or past
        // ±1 clamps to node 512 or node 0.
        const Case cases[] = {
            { 4.5, 0.0, 512, 256 }, { 5.0, 0.0, 512, 256 }, { 100.0, 0.0, 512, 256 },
            { -4.5, 0.0, 0, 256 }, { -5.0, 0.0, 0, 256 }, { -100.0, 0.0, 0, 256 },
            { 4.5, 1.0, 512, 512 }, { 6.0, 3.0, 512, 512 }, { -6.0, -3.0, 0, 0 },
        };
        for (const auto& c : cases)
        {
            double x = c.x, q = c.q;
            reader.lookup (&x, &q);
            // Bit-exact equality with the rebuilt node value shows that no weight from beyond the
            // grid enters the result, at both the lowest and highest column.
            EXPECT_EQ (x, (double) gridValue (ocdDiodeTable, r.column, c.i, c.j))
                << "column " << r.column << ", x = " << c.x << ", q = " << c.q;
        }
    }
}

TEST (Diode2TableReaderPCA4, PreviousOutputIsCarriedPerChannelUntilReset)
{
    Diode2TableReaderPCA4 reader, fresh;
    installOcd (reader);
    installOcd (fresh);

    // A second reader does the reference lookups with q given explicitly, so the reader under test
    // is the only one whose memory is checked.
    const auto lookupFrom = [&fresh] (double x, double q) {
        fresh.lookup (&x, &q);
        return x;
    };

    double left = 2.0, right = -3.0;
    // A fresh reader's stereo call uses 0 as the previous output on each channel.
    reader.processSampleStereo (&left, &right);
    EXPECT_EQ (left, lookupFrom (2.0, 0.0));
    EXPECT_EQ (right, lookupFrom (-3.0, 0.0));
    EXPECT_EQ (reader.getPreviousOutLeft(), left);
    EXPECT_EQ (reader.getPreviousOutRight(), right);

    double next = 0.25;
    reader.processSampleMono (&next);
    EXPECT_EQ (next, lookupFrom (0.25, left)) << "mono uses the left channel's memory";
    EXPECT_EQ (reader.getPreviousOutRight(), right);

    // After reset both memories are zero, so the next mono sample again uses q = 0.
    reader.reset();
    EXPECT_EQ (reader.getPreviousOutLeft(), 0.0);
    EXPECT_EQ (reader.getPreviousOutRight(), 0.0);
    double again = 0.25;
    reader.processSampleMono (&again);
    EXPECT_EQ (again, lookupFrom (0.25, 0.0));
}

TEST (Diode2TableReaderPCA4, HeldInputSettlesOnTheDiodePairsDcPoint)
{
    // With the input held, the clipper settles where the resistor current
    // equals the diode current: (x - y) / R = 2 Is sinh(y / V). For the OCD
    // circuit (R = 10 kOhm, Is = 7.5e-16 A, V = 25 mV) and x = 1 that is
    // y = 0.616 V; the four-plane table keeps it to a few millivolts.
    const double K = 2.0 * 7.5e-16 * 10.0e3, V = 0.025, x = 1.0;
    // Bisection over [0, 1] V; 200 halvings shrink the bracket far below double precision.
    double lo = 0.0, hi = 1.0;
    for (int k = 0; k < 200; ++k)
    {
        // If the resistor current at mid still exceeds the diode current, the root lies above mid
        // and lo moves up; otherwise hi moves down.
        const double mid = 0.5 * (lo + hi);
        (x - mid > K * std::sinh (mid / V) ? lo : hi) = mid;
    }

    for (const float hostRate : { 44100.0f, 192000.0f })
    {
        Diode2TableReaderPCA4 reader;
        installOcd (reader);
        setRate (reader, hostRate, 1);
        double y = 0.0;
        // The input is rewritten each sample because processing overwrites y, and the reader's
        // stored previous output lets 2000 samples settle on the fixed point.
        for (int n = 0; n < 2000; ++n)
        {
            y = x;
            reader.processSampleMono (&y);
        }
        // The 5 mV tolerance must hold at both host rates with factor 2.
        EXPECT_NEAR (y, lo, 5e-3) << hostRate;
    }
}
