// The voice dialog and the voice menu commands, off screen with real Qt events, over
// recording doubles of both engines.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/settings.h"
#include "app/mainwindow.h"
#include "app/windows.h"
#include "dialogs/modal.h"
#include "platform/files/codec.h"
#include "platform/system/eventpump.h"
#include "platform/system/process.h"
#include "platform/testing/fixedscreenreader.h"
#include "platform/testing/virtualtime.h"
#include "model/resourcelocalizer.h"
#include "speech/drivers.h"
#include "speech/speechoutput.h"
#include "dialogs/voicedialog.h"
#include "app/voicemenu.h"
#include "app/voicesettings.h"
#include "support/appfixture.h"

namespace orvela {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using testing::press;
using Strings = std::vector<std::string>;

// Acts once the dialog is the active modal window and its activation has finished
// announcing it (a key during the announcement would nest inside it).
class WhenAnnounced {
public:
    explicit WhenAnnounced(std::function<void()> act) {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this, act] {
            if (QApplication::activeModalWidget() != Form4 || !Form4->isActiveWindow() || !voicedialogshown) return;
            timer_.stop();
            ran_ = true;
            act();
        });
        timer_.start();
    }
    bool ran() const { return ran_; }

private:
    QTimer timer_;
    bool ran_ = false;
};

class VoiceDialogTest : public testing::AppFixture {
protected:
    ~VoiceDialogTest() override { destroywindows(); }

    // English interface; the engine's modes are set before the windows are created.
    void start(const std::string& ini = "[environment]\nlanguage=2000\n") {
        writeFile("orvela.ini", ini);
        createwindows();
        ASSERT_TRUE(Form4);
    }
    void openVoice() {
        openvoice();
        speechEngine.clearCalls();
        speechEngine.state().texts.clear();
    }
    static std::string caption(const QLabel* label) { return codec::fromQString(label->text()); }
    // The name of the voice the dialog's selection chose to open.
    static std::string chosenName() {
        const auto& chosen = speech::directdriver().chosenvoice();
        if (!chosen) return {};
        for (const auto& voice : speech::directdriver().voices())
            if (voice.id == *chosen) return voice.name;
        return {};
    }
    const Strings& spoken() const { return speechEngine.texts(); }
};

TEST_F(VoiceDialogTest, CreationCaptionsListsTheVoicesAndFillsTheWordDelimiters) {
    start();
    EXPECT_EQ(Form4->windowTitle(), "Voice settings");
    const QStringList captions = {Form4->voicestatic->text(), Form4->pitchstatic->text(), Form4->speedstatic->text(),
                                  Form4->volumestatic->text(), Form4->vyberhlasbitbtn->text(),
                                  Form4->closebitbtn->text()};
    EXPECT_EQ(captions, QStringList({"&Voices", "&Pitch", "&Speed", "Vo&lume", "&Choose voice", "&Close"}));
    ASSERT_EQ(Form4->voicelist->count(), 2);
    EXPECT_EQ(Form4->voicelist->currentRow(), 0);
    EXPECT_EQ(chosenName(), "Czech");
    EXPECT_FALSE(Form4->speedtb->isEnabled());
    EXPECT_FALSE(Form4->volumestatic->isEnabled());
    EXPECT_TRUE(spoken().empty());  // the dialog is not active: nothing is said
    std::bitset<256> expected;
    for (const int c : {13, 32, 44}) expected.set(c);
    EXPECT_EQ(worddelimiters, expected);
}

TEST_F(VoiceDialogTest, ListSelectsJakubOnlyWithExactCase) {
    struct Case {
        std::vector<const char*> names;
        int selected;
    };
    const Case cases[] = {
        {{"Eva", "Jakub", "Zuzana"}, 1},
        {{"Eva", "jakub", "JAKUB"}, 0},
        {{"Jakub2", "Jakub"}, 1},
        {{"Adam"}, 0},
    };
    for (const auto& c : cases) {
        speechEngine.voiceList().clear();
        for (const char* name : c.names) speechEngine.voiceList().push_back({std::string("id-") + name, name});
        start();
        EXPECT_EQ(Form4->voicelist->currentRow(), c.selected) << c.names[0];
        EXPECT_EQ(chosenName(), c.names[c.selected]);
        destroywindows();
    }
}

TEST_F(VoiceDialogTest, NoListWhenTheVoiceIsNotAllowed) {
    start("[environment]\nlanguage=2000\n[voice]\nvoiceallowed=0\n");
    EXPECT_EQ(Form4->voicelist->count(), 0);
    EXPECT_FALSE(voiceallowed);
}

// The service in use but not reachable: its error once, and every other step of the
// creation still done (the captions, the voices, the word delimiters).
TEST_F(VoiceDialogTest, AnUnreachableServiceInUseShowsItsErrorOnceAndSkipsNoOtherStep) {
    speechService.fail();
    start("[environment]\nlanguage=1000\n[Voice]\nsapi5=1\n");
    eventPump().processPending();
    ASSERT_EQ(boxes.errors.size(), 1u);
    EXPECT_NE(Form4->voicestatic->text(), "&Voices");
    EXPECT_EQ(Form4->voicelist->count(), 2);
    EXPECT_FALSE(worddelimiters.none());
}

TEST_F(VoiceDialogTest, OpeningAVoiceGivesTheBarsItsLimitsAndSetsTheirValues) {
    speechEngine.setting(tts::Setting::rate) = {true, 50, 400, 175};
    speechEngine.setting(tts::Setting::pitch) = {true, 0, 25, 12};
    start();
    speechEngine.clearCalls();
    openvoice();
    EXPECT_EQ(Form4->speedtb->minimum(), 50);
    EXPECT_EQ(Form4->speedtb->maximum(), 400);
    EXPECT_EQ(Form4->speedtb->value(), 175);
    EXPECT_EQ(Form4->speedtb->tickInterval(), 35);
    EXPECT_EQ(Form4->pitchtb->tickInterval(), 2);
    EXPECT_EQ(Form4->volumetb->maximum(), 255);
    EXPECT_EQ(Form4->volumetb->value(), 255);
    for (QWidget* control : {static_cast<QWidget*>(Form4->speedtb), static_cast<QWidget*>(Form4->pitchstatic),
                             static_cast<QWidget*>(Form4->volumetb)})
        EXPECT_TRUE(control->isEnabled());
    // Each changed position reached the voice as a number, silently (the dialog is not active).
    const Strings& calls = speechEngine.calls();
    EXPECT_THAT(calls, Contains("set rate 175"));
    EXPECT_THAT(calls, Contains("set pitch 12"));
    EXPECT_THAT(calls, Contains("set volume 255"));
    EXPECT_TRUE(spoken().empty());
}

TEST_F(VoiceDialogTest, AnEngineWithoutSpeedLeavesTheBarAsItWasButEnabled) {
    speechEngine.setting(tts::Setting::rate).supported = false;
    start();
    openvoice();
    EXPECT_EQ(Form4->speedtb->minimum(), 0);
    EXPECT_EQ(Form4->speedtb->maximum(), 10);
    EXPECT_EQ(Form4->speedtb->value(), 0);
    EXPECT_TRUE(Form4->speedtb->isEnabled());
}

TEST_F(VoiceDialogTest, ShowingAnnouncesTitleAndListOnceThenEachControlAndBarValue) {
    start();
    openVoice();
    Strings heard;
    WhenAnnounced shown([&] {
        heard = spoken();
        speechEngine.clearCalls();
        press(Qt::Key_Tab);  // to the pitch bar
        QApplication::processEvents();  // the announcement follows the focus change
        const Strings afterTab = spoken();
        EXPECT_EQ(afterTab.back(), "&Pitch " + std::to_string(Form4->pitchtb->value()));
        press(Qt::Key_Tab);  // to the speed bar
        QApplication::processEvents();
        speechEngine.clearCalls();
        const int before = Form4->speedtb->value();
        press(Qt::Key_Right);
        EXPECT_EQ(speechEngine.calls(),
                  (Strings{"cutoff", "set rate " + std::to_string(before + 1), "say " + std::to_string(before + 1)}));
        press(Qt::Key_Escape);
    });
    Form4->voicelist->setFocus();
    EXPECT_EQ(Form4->exec(), QDialog::Rejected);
    ASSERT_TRUE(shown.ran());
    EXPECT_EQ(heard, (Strings{"Voice settings", "&Voices Czech"}));
    EXPECT_FALSE(voicedialogshown);
}

// Another window active for a moment (an error box over the dialog, Alt+Tab away and
// back) does not make the dialog announce itself again; showing it again does.
TEST_F(VoiceDialogTest, BecomingActiveAgainDoesNotAnnounceTheDialogAgain) {
    start();
    openVoice();
    for (int shown = 0; shown < 2; ++shown) {
        speechEngine.state().texts.clear();
        Strings heard;
        WhenAnnounced away([&] {
            QApplication::setActiveWindow(Form1);
            QApplication::processEvents();
            QApplication::setActiveWindow(Form4);
            QApplication::processEvents();
            heard = spoken();
            press(Qt::Key_Escape);
        });
        Form4->voicelist->setFocus();
        Form4->exec();
        ASSERT_TRUE(away.ran());
        EXPECT_EQ(heard, (Strings{"Voice settings", "&Voices Czech"}));
    }
}

TEST_F(VoiceDialogTest, TheVolumeBarAtTheTopSetsTheFullLevelAndSaysTheBarValue) {
    start();
    openVoice();
    WhenAnnounced shown([&] {
        speechEngine.clearCalls();
        Form4->volumetb->setValue(254);
        Form4->volumetb->setValue(255);
        press(Qt::Key_Escape);
    });
    Form4->exec();
    ASSERT_TRUE(shown.ran());
    EXPECT_THAT(speechEngine.calls(), Contains("set volume 255"));
    EXPECT_EQ(spoken().back(), "255");
}

TEST_F(VoiceDialogTest, ArrowingThroughTheListSaysEachVoiceButOpensNone) {
    start();
    openVoice();
    WhenAnnounced shown([&] {
        speechEngine.clearCalls();
        press(Qt::Key_Down);
        EXPECT_EQ(speechEngine.calls().back(), "say Slovak");
        press(Qt::Key_Escape);
    });
    Form4->voicelist->setFocus();
    Form4->exec();
    ASSERT_TRUE(shown.ran());
    EXPECT_EQ(chosenName(), "Slovak");
    for (const auto& call : speechEngine.calls()) EXPECT_EQ(call.rfind("open", 0), std::string::npos) << call;
}

TEST_F(VoiceDialogTest, VoiceCommandOkSavesOpensAndSaysVoiceSelected) {
    start();
    WhenAnnounced shown([&] {
        press(Qt::Key_Down);   // Slovak
        press(Qt::Key_Return); // OK while the list has the focus
    });
    VoicesubmenuClick();
    ASSERT_TRUE(shown.ran());
    const IniFile ini = settingsfile();
    EXPECT_EQ(ini.readString("Voice", "person", ""), "Slovak");
    EXPECT_EQ(ini.readInteger("Voice", "volume", 0), 255);
    EXPECT_THAT(speechEngine.calls(), Contains("open sk"));
    EXPECT_EQ(spoken().back(), "Voice selected.");
}

TEST_F(VoiceDialogTest, VoiceCommandCancelKeepsTheOldVoiceAndSaysTheTitle) {
    start();
    WhenAnnounced shown([&] {
        press(Qt::Key_Down);
        press(Qt::Key_Escape);
    });
    VoicesubmenuClick();
    ASSERT_TRUE(shown.ran());
    EXPECT_EQ(settingsfile().readString("Voice", "person", ""), "Czech");
    EXPECT_EQ(spoken().back(), codec::fromQString(Form1->windowTitle()));
}

// A screen reader hears of each focus change when the focus change is complete (Qt then
// tells the accessibility layer, as it tells focusChanged listeners): that is before the
// control's announcement is spoken, which no longer waits inside the focus change; and
// the announcement still comes.
TEST_F(VoiceDialogTest, EachFocusChangeCompletesBeforeItsAnnouncement) {
    start();
    openVoice();
    std::vector<std::pair<QWidget*, std::size_t>> focused;  // the control, texts spoken by then
    std::size_t before = 0;
    WhenAnnounced shown([&] {
        before = spoken().size();
        const QMetaObject::Connection watch =
            QObject::connect(qApp, &QApplication::focusChanged,
                             [&](QWidget*, QWidget* now) { focused.emplace_back(now, spoken().size()); });
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        QApplication::processEvents();
        QObject::disconnect(watch);
        press(Qt::Key_Escape);
    });
    Form4->voicelist->setFocus();
    Form4->exec();
    ASSERT_TRUE(shown.ran());
    using Focus = std::pair<QWidget*, std::size_t>;
    EXPECT_EQ(focused, (std::vector<Focus>{{Form4->pitchtb, before}, {Form4->speedtb, before}}));
    const Strings after(spoken().begin() + static_cast<std::ptrdiff_t>(before), spoken().end());
    EXPECT_EQ(after, (Strings{"&Pitch " + std::to_string(Form4->pitchtb->value()),
                              "&Speed " + std::to_string(Form4->speedtb->value())}));
}

// Each control is named after its label, without the accelerator sign.
TEST_F(VoiceDialogTest, TheControlsHaveTheirLabelsAsNames) {
    start();
    EXPECT_EQ(Form4->voicelist->accessibleName(), "Voices");
    EXPECT_EQ(Form4->pitchtb->accessibleName(), "Pitch");
    EXPECT_EQ(Form4->speedtb->accessibleName(), "Speed");
    EXPECT_EQ(Form4->volumetb->accessibleName(), "Volume");
}

// Beside a screen reader, which reads the dialog, the focus, the voices and the values
// itself, the dialog and the Voice command say nothing; a bar still reaches the voice.
TEST_F(VoiceDialogTest, BesideAScreenReaderTheDialogSaysNothingButTheBarsStillWork) {
    start();
    testing::FixedScreenReader reader(true);
    for (const int close : {Qt::Key_Return, Qt::Key_Escape}) {
        WhenAnnounced shown([&] {
            press(Qt::Key_Down);  // Slovak
            press(Qt::Key_Tab);   // the pitch bar
            press(Qt::Key_Right);
            QApplication::processEvents();
            press(close);
        });
        speechEngine.clearCalls();
        speechEngine.state().texts.clear();
        VoicesubmenuClick();
        ASSERT_TRUE(shown.ran());
        EXPECT_TRUE(spoken().empty()) << spoken().front();
        EXPECT_THAT(speechEngine.calls(), Contains("set pitch " + std::to_string(Form4->pitchtb->value())));
    }
    EXPECT_EQ(settingsfile().readString("Voice", "person", ""), "Slovak");  // OK still saved it
}

TEST_F(VoiceDialogTest, VoiceCommandRefusesWhileTheVoiceIsNotAllowed) {
    start("[environment]\nlanguage=2000\n[voice]\nvoiceallowed=0\n");
    VoicesubmenuClick();
    EXPECT_THAT(boxes.messages, ElementsAre(localized(18)));
    EXPECT_TRUE(spoken().empty());
}

// The pair is notes 400 and 600 (played at 64 times the note), 50 ms each, in octave 3.
TEST_F(VoiceDialogTest, UseServiceTogglesTheEnginesTheMenuItemAndTheKeyWithAPair) {
    start();
    testing::VirtualTime time;
    const Strings rising = {"0 play snd13 looped 25600 Hz 0 cB", "50 stop snd13",
                            "50 play snd13 looped 38400 Hz 0 cB", "100 stop snd13"};
    const Strings falling = {"0 play snd13 looped 38400 Hz 0 cB", "50 stop snd13",
                             "50 play snd13 looped 25600 Hz 0 cB", "100 stop snd13"};
    struct Step {
        bool checked;
        std::string key;
        const Strings& pair;
    };
    for (const Step& step : {Step{true, "1", rising}, Step{false, "0", falling}}) {
        soundDevice.events.clear();
        usesapi5submenuClick();
        EXPECT_EQ(Form1->usesapi5submenu->isChecked(), step.checked);
        EXPECT_EQ(speech::serviceinuse(), step.checked);
        EXPECT_EQ(speech::voiceready(), step.checked);
        EXPECT_EQ(Form1->Voicesubmenu->isEnabled(), !step.checked);
        EXPECT_EQ(settingsfile().readString("Voice", "sapi5", ""), step.key);
        EXPECT_EQ(soundDevice.timeline(), step.pair);
    }
}

TEST_F(VoiceDialogTest, SavedVoiceIsFoundWithoutRegardToCaseAndItsBarsApplied) {
    speechEngine.setting(tts::Setting::rate) = {true, 50, 400, 175};
    start("[environment]\nlanguage=2000\n[Voice]\nperson=SLOVAK\npitch=60\nspeed=900\n");
    readvoicesettings();
    EXPECT_EQ(Form4->voicelist->currentRow(), 1);
    EXPECT_EQ(chosenName(), "Slovak");
    EXPECT_EQ(Form4->pitchtb->value(), 60);
    EXPECT_EQ(Form4->speedtb->value(), 400);  // kept within the bar's range
    EXPECT_EQ(Form4->volumetb->value(), 255);
    writevoicesettings();
    const IniFile ini = settingsfile();
    EXPECT_EQ(ini.readString("Voice", "person", ""), "Slovak");
    EXPECT_EQ(ini.readInteger("Voice", "speed", 0), 400);
}

TEST_F(VoiceDialogTest, ASavedVoiceThatIsNotInstalledEndsTheProcessAfterAMessage) {
    start("[environment]\nlanguage=2000\n[Voice]\nperson=Nikto\n");
    EXPECT_THROW(readvoicesettings(), ProcessEnded);
    EXPECT_THAT(boxes.messages, ElementsAre(localized(43) + " Nikto"));
}

TEST_F(VoiceDialogTest, ANameNotInstalledIsNotLookedUpWhileTheVoiceIsNotAllowed) {
    start("[environment]\nlanguage=2000\n[voice]\nvoiceallowed=0\nperson=Nikto\n");
    EXPECT_NO_THROW(readvoicesettings());
    EXPECT_TRUE(boxes.messages.empty());
}

}  // namespace
}  // namespace orvela
