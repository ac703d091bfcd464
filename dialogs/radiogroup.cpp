#include "dialogs/radiogroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/files/codec.h"

namespace orvela {

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), buttons_(new QButtonGroup(this)) {
    setLayout(new QVBoxLayout);
    // The group is one tab stop, as one control would be: focusing it focuses the selected
    // button, Tab from that button goes on to the next control, the arrows move between
    // the buttons.
    setFocusPolicy(Qt::NoFocus);
    connect(buttons_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        followSelection();
        if (checked && onClick) onClick();
    });
}

void TRadioGroup::followSelection() {
    QAbstractButton* stop = buttons_->checkedButton();
    if (!stop && count() > 0) stop = button(0);
    for (QAbstractButton* radio : buttons_->buttons())
        radio->setFocusPolicy(radio == stop ? Qt::StrongFocus : Qt::ClickFocus);
    setFocusProxy(stop);
}

void TRadioGroup::setItems(const Items& items) {
    for (QAbstractButton* old : buttons_->buttons()) {
        buttons_->removeButton(old);
        delete old;
    }
    items_ = items;
    for (int i = 0; i < count(); ++i) {
        auto* radio = new QRadioButton(codec::toQString(items_[static_cast<std::size_t>(i)].first), this);
        layout()->addWidget(radio);
        buttons_->addButton(radio, i);
        // The buttons follow the group in the tab order, whenever they were made.
        setTabOrder(i == 0 ? static_cast<QWidget*>(this) : button(i - 1), radio);
    }
    followSelection();
}

QRadioButton* TRadioGroup::button(int index) const { return static_cast<QRadioButton*>(buttons_->button(index)); }

int TRadioGroup::itemIndex() const { return buttons_->checkedId(); }

void TRadioGroup::setItemIndex(int index) {
    if (index >= 0 && index < count()) {
        button(index)->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its last button.
    if (QAbstractButton* checked = buttons_->checkedButton()) {
        buttons_->setExclusive(false);
        checked->setChecked(false);
        buttons_->setExclusive(true);
    }
}

}  // namespace orvela
