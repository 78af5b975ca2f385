/*
 * Copies a row-major symmetric matrix into Eigen, solves it, and writes the eigenvalues and their
 * eigenvectors out largest first, as columns of a row-major array.
 */
#include "SymmetricEigen.h"

#include <Eigen/Eigenvalues>

void symmetricEigenDescending (const double* matrix, int n, double* values, double* vectors)
{
    Eigen::MatrixXd m (n, n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            m (r, c) = matrix[r * n + c];

    // Eigen returns the eigenvalues in ascending order.
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver (m, Eigen::ComputeEigenvectors);
    for (int k = 0; k < n; ++k)
    {
        // Reverses the solver's order: for n = 8, k = 0 reads e = 7, the largest eigenvalue.
        const int e = n - 1 - k;
        values[k] = solver.eigenvalues() (e);
        for (int r = 0; r < n; ++r)
            vectors[r * n + k] = solver.eigenvectors() (r, e);
    }
}
