/*
 * Lets the user edit the name in the user model; the model changes before submitEvent, so a
 * subscriber reads the new name.
 */
#include "frame/NameInputPanel.h"

#include "platform/GameObject.h"
#include "platform/UiElements.h"

void NameInputPanel::Show() {
    gameObject().SetActive(true);
    nameInputField->SetCharacterLimit(kLongestName);
    nameInputField->SetText(userModel->value().name);
}

void NameInputPanel::ButtonSubmitName() {
    userModel->Modify([this](UserModel& user) { user.name = nameInputField->text(); });
    gameObject().SetActive(false);
    submitEvent->Raise();
}
