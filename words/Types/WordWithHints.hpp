// One entry of the word game: a word, or a sentence of words separated by spaces, with a text
// hint and a picture hint that may each be absent.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Assets.hpp"
#include "core/Reflect.hpp"

namespace Dorlune::Types {

struct WordWithHints {
    std::string word;  // emptied once a level has used the entry
    std::optional<std::string> textHint;  // an empty hint is still a hint
    core::PictureRef imageHint;

    static const core::RecordType<WordWithHints>& Record();
};

// Shared, not copied: the hand-over gives the controller the script's own list, which the
// shuffle reorders and the levels use up.
using WordList = std::shared_ptr<std::vector<WordWithHints>>;

}  // namespace Dorlune::Types
