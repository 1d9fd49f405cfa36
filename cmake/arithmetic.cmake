# Reals are single precision as written: no contraction into fused multiply-adds, no fast-math.
# Without errno, a square root is one instruction in both builds; the 32-bit Windows build does
# its arithmetic in SSE2, so both builds compute the same bits. Included by the project and by the
# stand-alone accuracy check of the math functions (tests/fmath).
add_compile_options(-ffp-contract=off -fno-math-errno)
if(WIN32)
  add_compile_options(-msse2 -mfpmath=sse)
endif()
