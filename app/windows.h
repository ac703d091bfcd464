#pragma once
namespace orvela {
// Creates the windows once each, in order: the main window first, then the dialogs.
void createwindows();
// The same in two steps, so that the main window can be shown while the hidden ones
// are made.
void createmainwindow();
void createdialogs();
// Destroys them again, the main window last (tests).
void destroywindows();
}  // namespace orvela
