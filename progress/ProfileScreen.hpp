// The first screen, "Siapa yang bermain?": the children of the device as cards (a picture and a
// name), the one chosen last first; a card's tap makes its child the one playing and opens the
// start menu. A child can be added and changed (a name typed on the screen's own letter keys, an
// animal picked), and removed once the question "Buang ...?" is answered yes.
#pragma once

#include <string>
#include <vector>

#include "core/Engine.hpp"

class ProfileScreen : public core::Script {
public:
    static const core::ScriptType& Type();

    // Card slots, each with the children "Picture" (image), "Name" (text), "Edit" and "Remove"
    // (buttons); the add card; the scene the chosen child goes on to.
    std::vector<core::ObjectRef> cards;
    core::ObjectRef addCard;
    std::string nextScene = "QB_StartMenu";
    // The way back to the start menu without changing child: there when the screen was opened
    // from another (on the first screen of a run, the back key leaves the app instead).
    core::ObjectRef backButton;
    // The editor: its panel, its title, the name being typed, the animals to pick from and the
    // buttons that pick them (each shows its animal and, when picked, its child "Picked").
    core::ObjectRef editor;
    core::Ref<core::Text> editorTitle;
    core::Ref<core::Text> nameText;
    std::vector<std::string> animals;
    std::vector<core::ObjectRef> animalButtons;
    core::ObjectRef saveButton;
    // The question before a removal.
    core::ObjectRef confirm;
    core::Ref<core::Text> confirmText;

    void OnSceneStart() override;

    void Choose(std::int32_t slot);
    void StartAdd();
    void StartEdit(std::int32_t slot);
    void TypeLetter(std::string letter);
    void Erase();
    void PickAnimal(std::int32_t index);
    void Save();
    void CancelEdit();
    void AskRemove(std::int32_t slot);
    void ConfirmRemove();
    void CancelRemove();

    // The child on each shown card, in order.
    const std::vector<int>& Shown() const { return shown_; }

private:
    void Refresh();
    void ShowEditor();
    int ChildAt(std::int32_t slot) const;

    std::vector<int> shown_;
    int editing_ = 0;  // 0: a new child
    std::string name_;
    int animal_ = 0;
    int removing_ = 0;
};

// On the start menu: the picture and name of the child playing, on the button that leads back to
// the children's screen ("Pilih pemain" while no child is chosen).
class ChildBadge : public core::Script {
public:
    static const core::ScriptType& Type();

    core::Ref<core::Image> picture;
    core::Ref<core::Text> name;
    core::PictureRef nobodyPicture;

    void OnSceneStart() override;
};
