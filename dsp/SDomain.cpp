#include "SDomain.h"

#include <algorithm>
#include <cmath>

TORVANE_DSP_BEGIN

double factorial (int n)
{
    return n <= 0 ? 1.0 : factorial (n - 1) * n;
}

double bilinearCoefficient (const double* poly, int order, int k, double fs)
{
    if (order < 0)
        return 0.0;

    const int n = order;
    const double bigK = 2.0 * fs;
    double result = 0.0;

    for (int i = 0; i <= n; ++i)
    {
        // Coefficient of z^-k in (1 - z^-1)^i (1 + z^-1)^(n - i): the sum over j of
        // (-1)^j C(i, j) C(n - i, k - j), each term formed from factorials.
        double inner = 0.0;
        const int jFirst = std::max (0, i + k - n);
        const int jLast = std::min (i, k);

        for (int j = jFirst; j <= jLast; ++j)
        {
            const double numerator = factorial (i) * factorial (n - i);
            const double denominator = factorial (i - j) * factorial (j) * factorial (k - j) * factorial (n - i - k + j);
            const double sign = (j % 2 == 0) ? 1.0 : -1.0;
            inner += numerator / denominator * sign;
        }

        const double kPower = (i == 2) ? bigK * bigK : std::pow (bigK, (double) i);
        result += kPower * poly[i] * inner;
    }

    return result;
}

TORVANE_DSP_END
