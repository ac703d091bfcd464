#pragma once
// The voice dialog (unit Unit4, form Form4): choose the direct engine's voice and set its pitch, speed and
// volume, hearing every step. It asks the voice driver for the voices and their settings'
// limits and hands the choice back; it writes no settings.
#include <QDialog>
#include <bitset>
#include <string>

class QLabel;
class QListWidget;
class QPushButton;
class QSlider;

namespace orvela::speech {
enum class VoiceSetting;
struct SettingRange;
}

namespace orvela {

struct StoredVoice;

class TForm4 : public QDialog {
    Q_OBJECT

public:
    // Builds the controls and runs FormCreate; an error there is shown in the error box.
    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

    QListWidget* voicelist;
    QLabel* voicestatic;
    QSlider* pitchtb;
    QLabel* pitchstatic;
    QSlider* speedtb;
    QLabel* speedstatic;
    QSlider* volumetb;
    QLabel* volumestatic;
    QPushButton* vyberhlasbitbtn;
    QPushButton* closebitbtn;

    void FormCreate();
    void FormActivate();
    void FormClose();
    void voicelistClick();
    void voicelistEnter();
    void pitchtbEnter();
    void speedtbEnter();
    void volumetbEnter();
    void vyberhlasbitbtnEnter();
    void closebitbtnEnter();
    void pitchtbChange();
    void speedtbChange();
    void volumetbChange();

    // Fills the list with the voice driver's voices and selects "Jakub" or the first.
    void listvoices();
    // The row of the voice of that name, without regard to case; -1 when it is not listed.
    int findvoice(const std::string& name) const;
    // Selects the row quietly and takes its voice as the one to open.
    void selectvoice(int row);
    // An opened voice's setting: its bar takes the limits, then the value.
    void showsetting(speech::VoiceSetting setting, const speech::SettingRange& range);
    // Moves the bars to the voice's pitch, speed and volume, in that order.
    void showbarpositions(const StoredVoice& voice);
    // The selected voice and the bars' positions.
    StoredVoice chosenvoice() const;

    // A voice was opened: the bars and their labels become usable.
    void enablebars();
    // The program moves a bar: a changed position runs the bar's change handler, and an
    // error raised there goes up to the caller.
    void setbarrange(QSlider* bar, int lo, int hi);
    void setbarposition(QSlider* bar, int position);
    // The text of the selected voice, or "" when none is selected (Windows-1250).
    std::string selectedvoice() const;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool announced_ = false;  // since it was last shown
    // Runs the entered control's focus handler.
    void entered(QObject* watched);
    void focusselectedvoice();
    void barEnter(QSlider* bar, QLabel* label);
    void barChange(QSlider* bar, speech::VoiceSetting setting);
    void runChange(QSlider* bar);
};

extern TForm4* Form4;
// True from the dialog's activation until it closes.
extern bool voicedialogshown;
// The characters that end a word for the screen review.
extern std::bitset<256> worddelimiters;

}  // namespace orvela
