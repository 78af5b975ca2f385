#pragma once

// Pins a stage's analog filter polynomials to a table of decimal constants
// typed into the test from the circuit design's tables, so a typo in
// any constant of the code fails.
//
// A coefficient (one power of s) is a sum of terms, each a printed constant
// times a product of the stage's variables (potentiometer parts in ohms). The
// stage's own polynomials are caught on their way to setAnalogCoefficients.
// They may differ from the table only by the order of the additions, so they
// are compared within a few units of the last place of the sum of the terms'
// magnitudes; and the table checks itself: a change of one unit in the last
// printed digit of any of its constants must move that coefficient by more
// than the tolerance at one of the settings tried at least, or the settings do
// not show that constant and the test says so.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace analogpoly
{
    // Catches the polynomials a stage hands over, then lets the stage go on.
    template <class Stage, int N>
    struct Recorder : Stage
    {
        double den[N + 1] {};
        double num[N + 1] {};

        void setAnalogCoefficients (const double* d, const double* n) override
        {
            std::copy (d, d + N + 1, den);
            std::copy (n, n + N + 1, num);
            Stage::setAnalogCoefficients (d, n);
        }
    };

    constexpr int maxVariables = 4;

    struct Term
    {
        const char* constant;            // as printed, e.g. "2.5747821e-12"
        int powers[maxVariables] = {};   // exponent of each variable
    };

    using Coefficient = std::vector<Term>; // empty: exactly 0
    using Polynomial = std::vector<Coefficient>; // ascending powers of s

    // One unit in the last printed digit: "2.5747821e-12" gives 1e-19.
    inline double lastDigitUnit (const char* text)
    {
        const std::string s (text);
        const auto e = s.find_first_of ("eE");
        const std::string mantissa = s.substr (0, e);
        const int exponent = e == std::string::npos ? 0 : std::atoi (s.c_str() + e + 1);
        const auto point = mantissa.find ('.');
        const int decimals = point == std::string::npos ? 0 : (int) (mantissa.size() - point - 1);
        return std::pow (10.0, exponent - decimals);
    }

    inline double product (const Term& t, const double* vars)
    {
        double p = 1.0;
        for (int v = 0; v < maxVariables; ++v)
            for (int i = 0; i < t.powers[v]; ++i)
                p *= vars[v];
        return p;
    }

    struct Expected
    {
        double value = 0.0;
        double tolerance = 0.0; // a few units of the last place of the sum of magnitudes
    };

    inline Expected evaluate (const Coefficient& c, const double* vars)
    {
        Expected e;
        double magnitude = 0.0;
        for (const auto& t : c)
        {
            const double term = std::strtod (t.constant, nullptr) * product (t, vars);
            e.value += term;
            magnitude += std::abs (term);
        }
        e.tolerance = 8.0 * std::numeric_limits<double>::epsilon() * magnitude;
        return e;
    }

    // One setting: the variables and the polynomials the stage handed over.
    struct Sample
    {
        std::vector<double> vars;
        std::vector<double> den, num;
        std::string label;
    };

    // A setting from the polynomials a recorder caught.
    template <class Stage, int N>
    Sample recorded (const Recorder<Stage, N>& stage, std::vector<double> vars, std::string label)
    {
        return { std::move (vars), { stage.den, stage.den + N + 1 }, { stage.num, stage.num + N + 1 }, std::move (label) };
    }

    inline void expectMatches (const Polynomial& table, const std::vector<Sample>& samples, bool denominator, const char* what)
    {
        for (size_t k = 0; k < table.size(); ++k)
        {
            std::vector<bool> seen (table[k].size(), false);
            for (const auto& s : samples)
            {
                const auto e = evaluate (table[k], s.vars.data());
                const double actual = denominator ? s.den[k] : s.num[k];
                EXPECT_NEAR (actual, e.value, e.tolerance) << what << (denominator ? " den s^" : " num s^") << k << " at " << s.label;
                for (size_t j = 0; j < table[k].size(); ++j)
                    if (lastDigitUnit (table[k][j].constant) * product (table[k][j], s.vars.data()) > 4.0 * e.tolerance)
                        seen[j] = true;
            }
            for (size_t j = 0; j < table[k].size(); ++j)
                EXPECT_TRUE (seen[j]) << what << (denominator ? " den s^" : " num s^") << k << ": no setting shows a typo in the last digit of "
                                      << table[k][j].constant;
        }
    }
}
