#pragma once
// The main menu's check items as the desktop's accessibility layer sees them: a check box
// in the menu, checked or not, so a screen reader says "not checked" as well as "checked".
// Qt's own menu item says nothing of a check item while it is unchecked.
namespace orvela {

// Installs the accessible form of every checkable menu action (once; needs the
// application object).
void installmenucheckitems();

}  // namespace orvela
