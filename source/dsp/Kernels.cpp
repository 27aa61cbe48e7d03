/*
 * Asks the compiler's CPU-feature builtin whether this CPU runs AVX2.
 */
#include "Kernels.h"

bool cpuHasAvx2() noexcept
{
    return __builtin_cpu_supports ("avx2");
}
