#pragma once
// The direct engine's voice between the settings file and the voice dialog: the dialog
// lists, opens and shows the voice, the file keeps it.
namespace orvela {

// Lists the voices in the voice dialog.
void listvoices();
// Opens the selected voice; the voice dialog shows its settings' limits and values on
// its bars, which then become usable.
void openvoice();
// Selects and opens the saved voice and applies the saved bar positions; a saved voice
// that is not installed ends the process after a message.
void readvoicesettings();
// Saves the voice list's selection and the three bar positions.
void writevoicesettings();

}  // namespace orvela
