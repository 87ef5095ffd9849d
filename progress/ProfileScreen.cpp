/*
 * Turns the stored child profiles into cards and carries the taps on them through to those
 * profiles. Refresh lists the child ids in card order in shown_, and a tapped slot becomes an id
 * through that list, so it has to be rebuilt after a change of the profiles. Adding and changing
 * share one editor: StartAdd or StartEdit fills editing_, name_ and animal_, the letter keys and
 * pictures alter them, and Save writes them. Removal takes two steps joined by removing_.
 * ChildBadge reads the chosen child when its own scene starts.
 */
#include "progress/ProfileScreen.hpp"

#include <algorithm>
#include <cctype>

#include "core/Limits.hpp"

namespace {

// Gives null for an empty parent reference as well as for a missing child, so callers have one
// pointer to test.
core::Object* Child(core::ObjectRef parent, std::string_view name) {
    core::Object* p = parent.Get();
    return p ? p->Find(name) : nullptr;
}

}  // namespace

void ProfileScreen::OnSceneStart() {
    if (editor.Get()) editor->SetActive(false);
    if (confirm.Get()) confirm->SetActive(false);
    if (backButton.Get()) backButton->SetActive(GetEngine().SceneLoads() > 1);
    // Has to run before the selection below, which depends on shown_ being filled.
    Refresh();
    // The child who played last is offered first: the first card, selected.
    if (!shown_.empty() && GetEngine().CurrentSelection() && !cards.empty() && cards[0].Get())
        GetEngine().CurrentSelection()->SetSelected(cards[0]);
}

// With children 3, 5 and 8 and 5 chosen last, shown_ becomes 5, 3, 8; the search keeps 5 from
// being listed twice.
void ProfileScreen::Refresh() {
    const core::Profiles& profiles = GetEngine().GetProfiles();
    shown_.clear();
    if (const core::ChildProfile* last = profiles.Last()) shown_.push_back(last->id);
    for (const core::ChildProfile& c : profiles.Children()) {
        if (std::find(shown_.begin(), shown_.end(), c.id) == shown_.end()) shown_.push_back(c.id);
    }
    // Children beyond the number of cards get no slot; the one chosen last keeps its place because
    // it is listed first.
    if (shown_.size() > cards.size()) shown_.resize(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        core::Object* card = cards[i].Get();
        if (!card) continue;
        // Null past the end of shown_, which hides the leftover cards.
        const core::ChildProfile* child = i < shown_.size() ? profiles.Find(shown_[i]) : nullptr;
        card->SetActive(child != nullptr);
        if (!child) continue;
        if (core::Object* picture = Child(cards[i], "Picture"); picture && picture->Get<core::Image>())
            picture->Get<core::Image>()->picture = core::PictureRef{child->animal};
        if (core::Object* name = Child(cards[i], "Name"); name && name->Get<core::Text>())
            name->Get<core::Text>()->text = child->name;
    }
    if (addCard.Get()) addCard->SetActive(profiles.Children().size() < core::Profiles::kMaxChildren);
}

// 0 stands for no child: the slot is negative or past the shown children.
int ProfileScreen::ChildAt(std::int32_t slot) const {
    return slot >= 0 && static_cast<std::size_t>(slot) < shown_.size() ? shown_[static_cast<std::size_t>(slot)] : 0;
}

void ProfileScreen::Choose(std::int32_t slot) {
    const int id = ChildAt(slot);
    if (!id) return;
    // Chosen before the scene change, so that scripts starting in the next scene find this child
    // as the current one.
    GetEngine().ChooseChild(id);
    GetEngine().LoadScene(nextScene);
}

void ProfileScreen::StartAdd() {
    if (GetEngine().GetProfiles().Children().size() >= core::Profiles::kMaxChildren) return;
    editing_ = 0;
    name_.clear();
    // A new child gets an animal no other child has, while there is one.
    animal_ = 0;
    // With the animals at indexes 0 and 1 taken, index 2 is preset; when all are taken, index 0
    // stays.
    for (std::size_t i = 0; i < animals.size(); ++i) {
        const auto& children = GetEngine().GetProfiles().Children();
        if (std::none_of(children.begin(), children.end(), [&](const core::ChildProfile& c) { return c.animal == animals[i]; })) {
            animal_ = static_cast<int>(i);
            break;
        }
    }
    if (editorTitle) editorTitle->text = "Pemain baru";
    ShowEditor();
}

void ProfileScreen::StartEdit(std::int32_t slot) {
    const core::ChildProfile* child = GetEngine().GetProfiles().Find(ChildAt(slot));
    if (!child) return;
    editing_ = child->id;
    name_ = child->name;
    // A child whose animal is not in the list starts with the first one picked.
    auto it = std::find(animals.begin(), animals.end(), child->animal);
    animal_ = it == animals.end() ? 0 : static_cast<int>(it - animals.begin());
    if (editorTitle) editorTitle->text = "Tukar nama dan gambar";
    ShowEditor();
}

// Needs name_ and animal_ set beforehand; the two calls bring the marks, the shown name and the
// save button in line with them.
void ProfileScreen::ShowEditor() {
    if (editor.Get()) editor->SetActive(true);
    PickAnimal(animal_);
    TypeLetter("");
}

// Typing a, n, i, space, b gives "Ani B". An empty string adds nothing and only refreshes the text
// and the save button, which ShowEditor and Erase rely on.
void ProfileScreen::TypeLetter(std::string letter) {
    // Letters as a name is written: a capital at the start of each word, small ones after it.
    if (letter == " ") {
        // Typing cannot put a space at the start of a name or two in a row.
        if (!name_.empty() && name_.back() != ' ') name_ += ' ';
    } else if (letter.size() == 1 && std::isalpha(static_cast<unsigned char>(letter[0])) &&
               core::Profiles::Letters(name_) < core::limits::kMaxChildNameLetters) {
        const bool startsWord = name_.empty() || name_.back() == ' ';
        const char c = letter[0];
        name_ += static_cast<char>(startsWord ? std::toupper(static_cast<unsigned char>(c))
                                              : std::tolower(static_cast<unsigned char>(c)));
    }
    // The underscore is a cursor for the eye and is not part of name_.
    if (nameText) nameText->text = name_ + "_";
    if (core::Object* save = saveButton.Get(); save && save->Get<core::Button>())
        save->Get<core::Button>()->interactable = !core::Profiles::CleanName(name_).empty();
}

void ProfileScreen::Erase() {
    if (!name_.empty()) {
        // A whole letter, never a part of its bytes.
        std::size_t end = name_.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(name_[end]) & 0xC0) == 0x80) --end;
        // In UTF-8 the bytes of a letter after its first have the top bits 10, which the mask
        // tests: for the bytes C3 A9, end moves back from A9 to C3 and both go.
        name_.erase(end);
    }
    TypeLetter("");
}

// An index outside animals keeps the earlier pick, so animal_ stays usable as an index in Save.
// Buttons and animals are paired by position.
void ProfileScreen::PickAnimal(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= animals.size()) return;
    animal_ = index;
    for (std::size_t i = 0; i < animalButtons.size(); ++i) {
        if (core::Object* mark = Child(animalButtons[i], "Picked")) mark->SetActive(static_cast<int>(i) == index);
    }
}

// A refused Change, or an Add that returns 0, leaves the editor open with the typed name intact.
// The empty list is ruled out first because animal_ is 0 even then.
void ProfileScreen::Save() {
    if (animals.empty()) return;
    core::Engine& engine = GetEngine();
    const std::string& animal = animals[static_cast<std::size_t>(animal_)];
    if (editing_) {
        if (!engine.GetProfiles().Change(editing_, name_, animal)) return;
    } else {
        const int id = engine.GetProfiles().Add(name_, animal, engine.AllPreferences());
        if (!id) return;
        // The newest child is offered first.
        engine.GetProfiles().SetLast(id);
    }
    if (editor.Get()) editor->SetActive(false);
    Refresh();
}

// The draft stays in the members; StartAdd and StartEdit overwrite it before the editor shows
// again.
void ProfileScreen::CancelEdit() {
    if (editor.Get()) editor->SetActive(false);
}

void ProfileScreen::AskRemove(std::int32_t slot) {
    const core::ChildProfile* child = GetEngine().GetProfiles().Find(ChildAt(slot));
    if (!child) return;
    // The id is kept rather than the slot, so the answer concerns the child named in the question
    // even if the cards are reordered.
    removing_ = child->id;
    if (confirmText) confirmText->text = "Buang " + child->name + "? Semua skornya akan hilang.";
    if (confirm.Get()) confirm->SetActive(true);
}

void ProfileScreen::ConfirmRemove() {
    core::Engine& engine = GetEngine();
    // With no removal pending, only the question is closed and the cards are redrawn.
    if (removing_) {
        // The child playing now is no longer one.
        if (engine.CurrentChild() == removing_) engine.ChooseChild(0);
        engine.GetProfiles().Remove(removing_, engine.AllPreferences());
    }
    removing_ = 0;
    if (confirm.Get()) confirm->SetActive(false);
    Refresh();
}

// Clearing the id means that a ConfirmRemove without a new question removes nobody.
void ProfileScreen::CancelRemove() {
    removing_ = 0;
    if (confirm.Get()) confirm->SetActive(false);
}

// Built on the first call and shared afterwards. The strings are the names the members are
// registered under, so renaming one affects whatever refers to it by name.
const core::ScriptType& ProfileScreen::Type() {
    static const core::ScriptType type = core::ScriptClass<ProfileScreen>("ProfileScreen")
                                             .Field("cards", &ProfileScreen::cards)
                                             .Field("addCard", &ProfileScreen::addCard)
                                             .Field("nextScene", &ProfileScreen::nextScene)
                                             .Field("backButton", &ProfileScreen::backButton)
                                             .Field("editor", &ProfileScreen::editor)
                                             .Field("editorTitle", &ProfileScreen::editorTitle)
                                             .Field("nameText", &ProfileScreen::nameText)
                                             .Field("animals", &ProfileScreen::animals)
                                             .Field("animalButtons", &ProfileScreen::animalButtons)
                                             .Field("saveButton", &ProfileScreen::saveButton)
                                             .Field("confirm", &ProfileScreen::confirm)
                                             .Field("confirmText", &ProfileScreen::confirmText)
                                             .Op("Choose", &ProfileScreen::Choose)
                                             .Op("StartAdd", &ProfileScreen::StartAdd)
                                             .Op("StartEdit", &ProfileScreen::StartEdit)
                                             .Op("TypeLetter", &ProfileScreen::TypeLetter)
                                             .Op("Erase", &ProfileScreen::Erase)
                                             .Op("PickAnimal", &ProfileScreen::PickAnimal)
                                             .Op("Save", &ProfileScreen::Save)
                                             .Op("CancelEdit", &ProfileScreen::CancelEdit)
                                             .Op("AskRemove", &ProfileScreen::AskRemove)
                                             .Op("ConfirmRemove", &ProfileScreen::ConfirmRemove)
                                             .Op("CancelRemove", &ProfileScreen::CancelRemove)
                                             .Build();
    return type;
}

// Reads the profile once per scene start; an id that matches no profile shows the same as no
// choice.
void ChildBadge::OnSceneStart() {
    const core::ChildProfile* child = GetEngine().GetProfiles().Find(GetEngine().CurrentChild());
    if (picture) picture->picture = child ? core::PictureRef{child->animal} : nobodyPicture;
    if (name) name->text = child ? child->name : "Pilih pemain";
}

const core::ScriptType& ChildBadge::Type() {
    static const core::ScriptType type = core::ScriptClass<ChildBadge>("ChildBadge")
                                             .Field("picture", &ChildBadge::picture)
                                             .Field("name", &ChildBadge::name)
                                             .Field("nobodyPicture", &ChildBadge::nobodyPicture)
                                             .Build();
    return type;
}
