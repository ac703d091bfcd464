#pragma once
// A Wayland desktop for tests that drive the real program: sway with its headless backend
// and software renderer, run as an ordinary user (sway refuses root) in a runtime folder of
// its own, with XWayland for X11 clients, and one virtual keyboard that carries the whole
// keymap of a layout. Everything started here is stopped again by its process id.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace orvela::testing {

class SwaySession {
public:
    enum class Client { wayland, xwayland };

    explicit SwaySession(const QString& layout = "cz");
    ~SwaySession();
    bool ready() const { return ready_; }
    QString whyNot() const { return whyNot_; }
    // A client's environment: Qt on Wayland itself, or on X11 through XWayland.
    QProcessEnvironment environment(Client client) const;
    // Keys through the virtual keyboard, as its commands "key", "down" and "up" take them
    // ("ctrl+s", "3", "Up"); true once the compositor has had them.
    bool key(const QString& keys) { return keyboard("key " + keys); }
    bool keydown(const QString& keys) { return keyboard("down " + keys); }
    bool keyup(const QString& keys) { return keyboard("up " + keys); }
    // Waits until a window whose title contains text has the focus.
    bool waitForFocus(const QString& text, int timeoutMs = 20000) const;
    // The titles of the windows the compositor shows, the focused one marked with a "*".
    QStringList windows() const;
    // The compositor dies (and its XWayland with it), as when the session ends under the program.
    void endCompositor(int signal);

private:
    bool start(const QString& layout);
    bool keyboard(const QString& command);
    QString swaymsg(const QStringList& args) const;
    void stopAll();

    QTemporaryDir dir_;
    QString runtimeDir_;
    QString waylandDisplay_;
    QString xDisplay_;
    std::unique_ptr<QProcess> sway_;
    std::unique_ptr<QProcess> keyboard_;
    std::vector<qint64> helpers_;  // sway's own children (XWayland), not ours to wait for
    bool ready_ = false;
    QString whyNot_;
};

}  // namespace orvela::testing
