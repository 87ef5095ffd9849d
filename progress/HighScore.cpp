// Shows the best score of the vertical quiz on the label named "HighScore".
#include "progress/HighScore.hpp"

#include "core/NumberText.hpp"

void HighScore::OnSceneStart() {
    hs = core::Ref<core::Text>(GetEngine().Find("HighScore"));
    hs->text = core::FormatNumber(GetEngine().Prefs().GetFloat("QB_GameVerticalHighScore", 0.0f));
}

const core::ScriptType& HighScore::Type() {
    static const core::ScriptType type = core::ScriptClass<HighScore>("HighScore").Field("hs", &HighScore::hs).Build();
    return type;
}
