// The colour effects in their first, straightforward form, kept to check the
// library's pixels against. Defined only for the values the program can set:
// extreme values overflow here.
#pragma once

int ReferencePixtune(void* packedDib, int effect, int p1, int p2);
