#pragma once

// Eigen-decomposition of a small symmetric matrix, kept in a translation unit
// of its own: Eigen's solver is slow to compile, and on its own it builds in
// parallel with the rest of the generator.

// matrix: n x n, row-major, symmetric. On return values[k] holds the k-th
// largest eigenvalue and vectors[r * n + k] component r of its unit
// eigenvector (the sign of each vector is the solver's, not fixed).
void symmetricEigenDescending (const double* matrix, int n, double* values, double* vectors);
