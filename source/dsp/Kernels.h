#pragma once

// The engine's kernels: what every one of them may assume and must keep. Written here once; the
// crossover (BlockCrossover.h), the delay lines (HaasDelayLine.h) and the band stage (BandStage.h)
// follow it.
//
// - Each kernel is written once, in a *Kernel.inl file, over eight-lane vector types: V (floats),
//   I (ints) and TapReader (the delay lines' lane reads). EngineSse2.cpp defines them on SSE2
//   (two 4-lane registers, any x86-64 CPU) and EngineAvx2.cpp on AVX2 (one register), each inside
//   an anonymous namespace that then includes the three *Kernel.inl files. Each struct hands out
//   its two compilations as sse2Kernel() and avx2Kernel(), both of its KernelFunction type; the
//   engine picks one set once, AVX2 where cpuHasAvx2() says the CPU runs it.
// - Both compute the same thing bit for bit, which is what the straightforward per-sample engine
//   computes: the same single-precision operations in the same order, lane for lane, no fused
//   multiply-add (EngineAvx2.cpp is built with -mavx2 -mno-fma -ffp-contract=off). The tests
//   compare both with the per-sample reference (tests/reference) on every output sample.
// - Intrinsics are named only inside the wrapper types: V, I and TapReader in the two engine
//   files, and Vec4 and Mask4 (Vec4.h), the four-lane types of the state the kernels share with
//   the rest of the engine.
// - The AVX2 object shares no function with the rest of the plug-in: an inline function that it
//   compiles (of a shared header, Vec4's members, LinearRamp's, the standard library's) could be
//   the copy the linker keeps for every caller, AVX2 instructions and all, on a CPU without
//   them. So a kernel reads and writes the state it is handed as plain data (Vec4::v, a ramp's
//   fields) and calls nothing of a shared header; its own helpers live in the anonymous
//   namespace. A build test (tests/symbols) fails when the AVX2 object defines any other function
//   than the three avx2Kernel() ones.
// - Eight-lane state (the crossover's sections, the delay lines' cursors and slots) is 32-byte
//   aligned for whole-register loads; the band stage takes its four-lane state (Vec4, 16 bytes)
//   two vectors at a time.

// True when this CPU runs AVX2 code.
bool cpuHasAvx2() noexcept;
