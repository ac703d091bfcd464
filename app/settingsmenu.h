#pragma once
// The Settings menu's commands that run the environment and the sounds dialog: the
// dialog edits the model, the command applies and saves it.
namespace orvela {

// Settings > Environment: shows the dialog; OK stores the language.
void environmentsubmenuClick();
// Settings > Sounds: shows the dialog; OK applies and writes the three settings,
// anything else puts the volume back.
void soundssubmenuClick();

}  // namespace orvela
