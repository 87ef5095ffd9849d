// The field table of the word game's entries, for scene files.
#include "words/Types/WordWithHints.hpp"

namespace Dorlune::Types {

const core::RecordType<WordWithHints>& WordWithHints::Record() {
    static const auto type = core::RecordType<WordWithHints>("WordWithHints")
                                 .Field("word", &WordWithHints::word)
                                 .Field("textHint", &WordWithHints::textHint)
                                 .Field("imageHint", &WordWithHints::imageHint);
    return type;
}

}  // namespace Dorlune::Types
