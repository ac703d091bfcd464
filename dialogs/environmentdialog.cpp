/*
 * Lets the user pick the interface language from the localizer's list, re-captioning the dialog as
 * each language is selected. Selecting an item writes its value to languagebase through the radio
 * group's onClick, so chooselanguage saves languagebase before it preselects an item and restores
 * it on anything but OK.
 */
#include "dialogs/environmentdialog.h"

#include <QPushButton>

#include "platform/files/codec.h"
#include "dialogs/radiogroup.h"
#include "model/resourcelocalizer.h"

namespace orvela {

TForm3* Form3 = nullptr;

namespace {

QString text(int offset) { return codec::toQString(localized(offset)); }

}  // namespace

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    Form3 = this;
    setModal(true);
    setFixedSize(481, 315);

    languagergroup = new TRadioGroup(this);
    languagergroup->setGeometry(136, 40, 185, 105);
    languagergroup->onClick = [this] { languagergroupClick(); };

    okbitbtn = new QPushButton(this);
    okbitbtn->setGeometry(136, 184, 75, 25);
    okbitbtn->setDefault(true);
    connect(okbitbtn, &QPushButton::clicked, this, &QDialog::accept);

    cancelbitbtn = new QPushButton(this);
    cancelbitbtn->setGeometry(248, 184, 75, 25);
    // Not auto-default, so Enter presses OK.
    cancelbitbtn->setAutoDefault(false);
    connect(cancelbitbtn, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

TForm3::~TForm3() {
    if (Form3 == this) Form3 = nullptr;
}

void TForm3::FormCreate() {
    std::vector<std::pair<std::string, std::int32_t>> languages;
    TResourceLocalizer::GetLanguages(languages);
    languagergroup->setItems(languages);
    // Selecting the first entry runs the click; the language in use is put back after it.
    const std::int32_t inuse = languagebase;
    languagergroup->setItemIndex(0);
    languagebase = inuse;
    // Re-captions after the restore, so the texts are not left as the click set them.
    caption();
}

void TForm3::caption() {
    setWindowTitle(text(10));
    languagergroup->setTitle(text(9));
    okbitbtn->setText(text(7));
    cancelbitbtn->setText(text(8));
}

void TForm3::languagergroupClick() {
    const int index = languagergroup->itemIndex();
    if (index < 0) return;
    languagebase = languagergroup->value(index);
    caption();
}

TForm3::LanguageChoice TForm3::chooselanguage() {
    TRadioGroup& group = *languagergroup;
    const std::int32_t remembered = languagebase;
    // Example: languagebase 2500 gives index 1; an index past the list takes the last item, and
    // one below zero selects nothing.
    const int wanted = languagebase / 1000 - 1;
    group.setItemIndex(wanted >= group.count() ? group.count() - 1 : wanted);
    // Preselecting runs the click, so languagebase already holds this item's value here; changed
    // compares against this index, not against the old languagebase.
    const int shownIndex = group.itemIndex();
    group.setFocus();
    if (exec() != QDialog::Accepted) {
        languagebase = remembered;
        return {false, false};
    }
    return {true, group.itemIndex() != shownIndex};
}

}  // namespace orvela
