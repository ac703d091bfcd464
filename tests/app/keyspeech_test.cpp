// A key pressed in the main window cuts off the speech in progress: the key event goes
// to the window as the window system delivers it, in the middle of a wait for speech.
#include <QTest>
#include <QWindow>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/mainwindow.h"
#include "app/windows.h"
#include "platform/testing/virtualtime.h"
#include "speech/speechoutput.h"
#include "support/appfixture.h"
#include "support/speechrecorder.h"

namespace orvela {
namespace {

using ::testing::ElementsAre;
using testing::RecordingDesktopSpeech;
using testing::RecordingTtsEngine;
using testing::SpeechRecorder;

class KeySpeechTest : public testing::AppFixture {
protected:
    KeySpeechTest() {
        createwindows();
        Form1->show();
        Form1->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form1));
    }
    ~KeySpeechTest() override {
        time.onStall = nullptr;
        destroywindows();
    }

    // Speaks a text that only a cut can end, pressing the key once the voice is speaking.
    void speakAndPress(const std::function<bool()>& speaking) {
        int presses = 0;
        time.onStall = [&] {
            if (presses > 0 || !speaking()) return;
            ++presses;
            QTest::keyClick(Form1->windowHandle(), Qt::Key_X);
        };
        EXPECT_NO_THROW(speech::speakandwait("dlhá veta")) << "the key did not end the wait";
        EXPECT_EQ(presses, 1);
    }

    testing::VirtualTime time;
};

TEST_F(KeySpeechTest, AKeyDownCutsTheDirectVoiceOff) {
    SpeechRecorder recorder;
    recorder.direct.setReports(RecordingTtsEngine::Reports::held);
    speakAndPress([] { return speech::speaking(); });
    EXPECT_THAT(recorder.direct.calls(), ElementsAre("say dlhá veta", "cutoff"));
    EXPECT_FALSE(speech::speaking());
}

TEST_F(KeySpeechTest, AKeyDownPurgesTheDesktopService) {
    SpeechRecorder recorder(SpeechRecorder::Engine::service);
    recorder.service.setEnds(RecordingDesktopSpeech::Ends::manual);
    speakAndPress([&] { return recorder.service.speaking(); });
    EXPECT_THAT(recorder.service.calls(), ElementsAre("say dlhá veta", "cancel"));
    EXPECT_FALSE(speech::speaking());
}

}  // namespace
}  // namespace orvela
