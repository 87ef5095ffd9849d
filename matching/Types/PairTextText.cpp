// The field table of the matching game's text pairs, for scene files.
#include "matching/Types/PairTextText.hpp"

namespace Kuvesta::Types {

const core::RecordType<PairTextText>& PairTextText::Record() {
    static const auto type = core::RecordType<PairTextText>("PairTextText")
                                 .Field("firstText", &PairTextText::firstText)
                                 .Field("secondText", &PairTextText::secondText);
    return type;
}

}  // namespace Kuvesta::Types
