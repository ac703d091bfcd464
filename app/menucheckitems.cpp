/*
 * Gives each checkable QAction an accessible check-box interface, through a factory installed into
 * QAccessible. The interface reaches its menu as the first QMenu among the action's associated
 * objects, and it is valid only while both the action and that menu exist. Name, state and
 * geometry are read live from the action and the menu. The one action, Press, hides the menu and
 * triggers the action, so a screen reader's press takes the same path as a click.
 */
#include "app/menucheckitems.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>

namespace orvela {
namespace {

class MenuCheckItem final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit MenuCheckItem(QAction* action) : action_(action) {}

    // action_ is a QPointer, which becomes null once the action is destroyed.
    bool isValid() const override { return action_ && menu(); }
    QObject* object() const override { return action_; }
    QWindow* window() const override {
        QMenu* owner = menu();
        return owner ? owner->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(menu()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        if (!action_) return {};
        if (kind == QAccessible::Name) {
            // Drops each mnemonic sign and keeps the character after it. For example, "&Sounds..."
            // becomes "Sounds..." and "&&" becomes "&".
            static const QRegularExpression sign(QStringLiteral("&(.)"));
            return QString(action_->text()).replace(sign, QStringLiteral("\\1"));
        }
        if (kind == QAccessible::Accelerator) return action_->shortcut().toString(QKeySequence::NativeText);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        QMenu* owner = menu();
        if (!owner || !action_) return {};
        const QRect inMenu = owner->actionGeometry(action_);
        return {owner->mapToGlobal(inMenu.topLeft()), inMenu.size()};
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override {
        QAccessible::State state;
        QMenu* owner = menu();
        state.checkable = true;
        state.checked = action_ && action_->isChecked();
        state.disabled = !action_ || !action_->isEnabled();
        state.invisible = !owner || !owner->isVisible() || !action_->isVisible();
        // Focused while the menu highlights this action.
        state.focused = owner && owner->activeAction() == action_;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name != pressAction() || !action_) return;
        // The menu is closed as a click would close it, and then the action triggers.
        if (QMenu* owner = menu()) owner->hide();
        action_->trigger();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QMenu* menu() const {
        if (!action_) return nullptr;
        // The menu bar is not a QMenu, so it is skipped here.
        for (QObject* owner : action_->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(owner)) return menu;
        return nullptr;
    }
    QPointer<QAction> action_;
};

QAccessibleInterface* checkitemfactory(const QString& className, QObject* object) {
    // Answers only for the class name QAction and only for checkable actions. Any other case
    // returns null, so Qt falls back to its other factories.
    auto* action = className == QLatin1String("QAction") ? qobject_cast<QAction*>(object) : nullptr;
    return action && action->isCheckable() ? new MenuCheckItem(action) : nullptr;
}

}  // namespace

void installmenucheckitems() {
    // Guards against installing the factory twice.
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(checkitemfactory);
}

}  // namespace orvela
