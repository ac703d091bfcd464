/*
 * Shows information and error boxes through Qt, turning Windows-1250 text into a QString, unless
 * setMessageBoxes has installed a replacement. showEscapedError passes an error's message to
 * whichever one is current.
 */
#include "platform/system/messagebox.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/files/codec.h"

namespace orvela {
namespace {

class QtMessageBoxes final : public MessageBoxes {
public:
    void message(const std::string& textCp1250) override {
        // The active window, which may be none, is the modal box's parent, and the box's title is
        // the application's name.
        QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(),
                                 codec::toQString(textCp1250));
    }
    void error(const std::string& textCp1250) override {
        QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(),
                              codec::toQString(textCp1250));
    }
};

MessageBoxes* installed = nullptr;

}  // namespace

MessageBoxes& messageBoxes() {
    static QtMessageBoxes qtBoxes;
    return installed ? *installed : qtBoxes;
}

void setMessageBoxes(MessageBoxes* boxes) { installed = boxes; }

// The what() text of an escaped error is shown as Windows-1250, the form OrvelaError messages
// take.
void showEscapedError(const std::exception& error) { messageBoxes().error(error.what()); }

}  // namespace orvela
