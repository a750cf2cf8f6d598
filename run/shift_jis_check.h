// The compile-time check that the narrow literals are Shift_JIS. Included by every translation unit that holds
// the programs' texts: a build whose narrow literals are not Shift_JIS fails here instead of printing UTF-8 on a
// Japanese console. "ソ" is 83 5C in Shift_JIS; its second byte is the backslash that makes raw Shift_JIS in a source
// file break literals.
#pragma once

#ifndef WAVCSV_TEXTS_ENCODING_UNCHECKED
static_assert(sizeof("ソ") == 3 && static_cast<unsigned char>("ソ"[0]) == 0x83 &&
                  static_cast<unsigned char>("ソ"[1]) == 0x5C,
              "narrow string literals must be compiled to Shift_JIS (code page 932)");
#endif
