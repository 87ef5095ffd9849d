// Texts counted the way the word game counts them: in 16-bit text units, so that a word of n
// units makes n tiles whatever its letters are.
#pragma once

#include <string>
#include <string_view>

namespace Dorlune {

// The 16-bit units of a UTF-8 text; a lone surrogate written as three bytes reads back as
// itself, and a byte that is not UTF-8 reads as U+FFFD.
std::u16string ToUnits(std::string_view utf8);
// UTF-8 of 16-bit units; a surrogate without its partner becomes three bytes of its own, so a
// tile holding half of a pair joins back into the whole character.
std::string FromUnits(std::u16string_view units);

}  // namespace Dorlune
