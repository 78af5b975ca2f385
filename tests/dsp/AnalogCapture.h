#pragma once

// Records the s-domain polynomials a filter stage builds in update(), so a
// test can compare them with the circuit's values directly rather than
// through the bilinear transform.

#include <array>
#include <cstddef>

template <class Filter, int N>
struct AnalogCapture : Filter
{
    std::array<double, N + 1> den {};
    std::array<double, N + 1> num {};

    void setAnalogCoefficients (const double* denominator, const double* numerator) override
    {
        for (int i = 0; i <= N; ++i)
        {
            den[(std::size_t) i] = denominator[i];
            num[(std::size_t) i] = numerator[i];
        }
        Filter::setAnalogCoefficients (denominator, numerator);
    }
};
