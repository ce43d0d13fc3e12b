/*
 * Square roots taken in double and rounded to Float; a negative input returns the negated root of
 * its magnitude.
 */
#include <cmath>

#include "nn/nnmath.h"

Float nnSqrt(Float n)
{
    if (n < 0.0f) {
        return -static_cast<Float>(std::sqrt(-static_cast<double>(n)));
    }
    return static_cast<Float>(std::sqrt(static_cast<double>(n)));
}

Float nnInvertSqrt(Float n)
{
    return static_cast<Float>(1.0 / std::sqrt(static_cast<double>(n)));
}
