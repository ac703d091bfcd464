// The Debian package as a user installs it: what it holds, its menu entry, and the
// launcher that gives each user a folder of their own. The package is built once per
// test run (ctest's packaging.build) and unpacked into a temporary tree here, so
// nothing is installed on the machine.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

#include <pwd.h>
#include <unistd.h>

#include "platform/files/codec.h"
#include "model/resourcelocalizer.h"
#include "support/speechdaemon.h"
#include "support/xsession.h"

namespace orvela {
namespace {

struct Output {
    int exitCode = -1;
    QString text;  // standard output and error together
};

Output run(const QString& program, const QStringList& args,
           const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(120000)) return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QString packageFile() {
    const QDir dir(qEnvironmentVariable("ORVELA_BINARY_DIR") + "/package-test");
    const QStringList debs = dir.entryList({"*.deb"}, QDir::Files);
    return debs.size() == 1 ? dir.filePath(debs.first()) : QString();
}

// The data files the build puts beside the executable, which the package must ship.
QStringList runDataFiles() {
    const QDir run(qEnvironmentVariable("ORVELA_RUN_DIR"));
    QStringList names;
    for (const QString& name : run.entryList(QDir::Files)) {
        if (name == "orvela" || name.endsWith(".ini") || name == "ram.dat" || name == "data.dta" ||
            name == "alsoft.conf")
            continue;
        names << name;
    }
    return names;
}

// key=value lines of the desktop entry, localized keys as written ("Name[cs]").
std::map<QString, QString> desktopEntry(const QString& path) {
    std::map<QString, QString> entry;
    for (const QString& line : QString::fromUtf8(readFile(path)).split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) entry[line.left(eq)] = line.mid(eq + 1);
    }
    return entry;
}

class Package : public ::testing::Test {
protected:
    void SetUp() override {
        deb = packageFile();
        ASSERT_FALSE(deb.isEmpty()) << "no single package in the build's package-test folder";
        ASSERT_EQ(run("dpkg-deb", {"-x", deb, tree.path()}).exitCode, 0);
    }
    QString installed(const QString& path) const { return tree.filePath("usr/" + path); }

    QString deb;
    QTemporaryDir tree;
};

TEST_F(Package, HoldsTheProgramItsDataFilesTheLauncherAndTheMenuEntry) {
    const Output listing = run("dpkg-deb", {"-c", deb});
    ASSERT_EQ(listing.exitCode, 0);
    std::map<QString, QString> modes;  // path -> permissions as listed
    for (const QString& line : listing.text.split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
        modes[fields.last().mid(1)] = fields.first();
    }
    for (const char* program : {"/usr/bin/orvela", "/usr/libexec/orvela/orvela"}) {
        EXPECT_EQ(modes[program], "-rwxr-xr-x") << program;
    }
    // The sound device's short mixing period: OpenAL Soft looks beside the real executable.
    EXPECT_EQ(modes["/usr/libexec/orvela/alsoft.conf"], "-rw-r--r--");
    EXPECT_TRUE(readFile(installed("libexec/orvela/alsoft.conf")) ==
                readFile(qEnvironmentVariable("ORVELA_RUN_DIR") + "/alsoft.conf"));
    for (const char* file : {"/usr/share/applications/orvela.desktop", "/usr/share/icons/hicolor/scalable/apps/orvela.svg"}) {
        EXPECT_EQ(modes[file], "-rw-r--r--") << file;
    }
    const QStringList data = runDataFiles();
    ASSERT_TRUE(data.contains("sounds.dat") && data.contains("czech.obt")) << data.join(' ').toStdString();
    for (const QString& name : data) {
        EXPECT_EQ(modes["/usr/share/orvela/" + name], "-rw-r--r--") << name.toStdString();
        EXPECT_TRUE(readFile(installed("share/orvela/" + name)) ==
                    readFile(qEnvironmentVariable("ORVELA_RUN_DIR") + "/" + name))
            << name.toStdString() << " differs from the build's";
    }

    // Installing the package brings the libraries and what the program loads at run time.
    const QStringList depends = run("dpkg-deb", {"-f", deb, "Depends"}).text.trimmed().split(", ");
    for (const char* needed : {"libqt6widgets6", "libqt6gui6", "qt6-qpa-plugins", "qt6-wayland", "libopenal1", "libespeak-ng1",
                               "espeak-ng-data", "speech-dispatcher", "speech-dispatcher-espeak-ng",
                               "fonts-dejavu-core"}) {
        const bool found = std::any_of(depends.begin(), depends.end(), [&](const QString& d) {
            return d.section(' ', 0, 0) == QLatin1String(needed);
        });
        EXPECT_TRUE(found) << needed << " missing from " << depends.join(", ").toStdString();
    }
}

TEST_F(Package, MenuEntryIsValidNamesTheProgramAsItsWindowDoesAndLeadsToTheLauncher) {
    const QString path = installed("share/applications/orvela.desktop");
    const Output validation = run("desktop-file-validate", {path});
    EXPECT_EQ(validation.exitCode, 0) << validation.text.toStdString();
    EXPECT_EQ(validation.text.trimmed(), "");

    auto entry = desktopEntry(path);
    // One main category, so a menu lists the program once.
    const QStringList mainCategories = {"AudioVideo", "Audio",  "Video",    "Development", "Education",
                                        "Game",       "Graphics", "Network", "Office",      "Science",
                                        "Settings",   "System", "Utility"};
    const QStringList categories = entry["Categories"].split(';', Qt::SkipEmptyParts);
    EXPECT_EQ(std::count_if(categories.begin(), categories.end(),
                            [&](const QString& c) { return mainCategories.contains(c); }),
              1)
        << entry["Categories"].toStdString();
    // The name a user hears in the menu is the title the window has in that language.
    const std::pair<const char*, std::int32_t> names[] = {{"Name", 2000}, {"Name[cs]", 1000}, {"Name[sk]", 3000}};
    for (const auto& [key, base] : names) {
        EXPECT_EQ(entry[key], codec::toQString(TResourceLocalizer::GetString(base, 1))) << key;
    }
    for (const char* key : {"GenericName", "GenericName[cs]", "GenericName[sk]", "Comment", "Comment[cs]",
                            "Comment[sk]"}) {
        EXPECT_FALSE(entry[key].isEmpty()) << key;
    }
    // The words a user types into a launcher's search.
    const std::map<QString, QStringList> keywords = {
        {"Keywords", {"BASIC", "Braille", "blind", "speech"}},
        {"Keywords[cs]", {"BASIC", "Braille", "nevidomí", "řeč"}},
        {"Keywords[sk]", {"BASIC", "Braille", "nevidiaci", "reč"}},
    };
    for (const auto& [key, words] : keywords) {
        const QStringList listed = entry[key].split(';');
        for (const QString& word : words) EXPECT_TRUE(listed.contains(word)) << key.toStdString() << ": " << word.toStdString();
    }
    EXPECT_EQ(entry["Terminal"], "false");

    const QFileInfo launcher(installed("bin/" + entry["Exec"].section(' ', 0, 0)));
    EXPECT_TRUE(launcher.isFile() && launcher.isExecutable()) << entry["Exec"].toStdString();
    EXPECT_TRUE(QFileInfo::exists(installed("share/icons/hicolor/scalable/apps/" + entry["Icon"] + ".svg")))
        << entry["Icon"].toStdString();
}

// What a software centre reads: the AppStream metadata, valid, for this menu entry, with
// the name the entry has in each language.
TEST_F(Package, SoftwareCentresListItFromValidMetadata) {
    const QStringList metainfo = QDir(installed("share/metainfo")).entryList({"*.metainfo.xml"}, QDir::Files);
    ASSERT_EQ(metainfo.size(), 1) << metainfo.join(' ').toStdString();
    const QString path = installed("share/metainfo/" + metainfo.first());
    const Output validation = run("appstreamcli", {"validate", "--no-net", "--pedantic", path});
    EXPECT_EQ(validation.exitCode, 0) << validation.text.toStdString();
    // The whole tree: the metadata together with the menu entry and the icon it names.
    const Output tree = run("appstreamcli", {"validate-tree", "--no-net", this->tree.path()});
    EXPECT_EQ(tree.exitCode, 0) << tree.text.toStdString();

    const QString xml = QString::fromUtf8(readFile(path));
    EXPECT_TRUE(xml.contains("<launchable type=\"desktop-id\">orvela.desktop</launchable>"));
    auto entry = desktopEntry(installed("share/applications/orvela.desktop"));
    const std::pair<const char*, const char*> names[] = {{"Name", ""}, {"Name[cs]", " xml:lang=\"cs\""},
                                                         {"Name[sk]", " xml:lang=\"sk\""}};
    for (const auto& [key, lang] : names) {
        EXPECT_TRUE(xml.contains(QString("<name%1>%2</name>").arg(lang, entry[key]))) << key;
    }
    EXPECT_TRUE(xml.contains("<release version=\"" + run("dpkg-deb", {"-f", deb, "Version"}).text.trimmed() + "\""));
}

// The examples lie under the program's data in a folder of their own, as in the sources.
TEST_F(Package, ShipsTheExamplePrograms) {
    const QDir examples(qEnvironmentVariable("ORVELA_SOURCE_DIR") + "/examples");
    const QStringList shipped = examples.entryList({"*.bas", "*.dta"}, QDir::Files);
    ASSERT_TRUE(shipped.contains("hello.bas") && shipped.contains("logika.bas") && shipped.contains("data.dta"))
        << shipped.join(' ').toStdString();
    const QDir installedExamples(installed("share/orvela/examples"));
    EXPECT_EQ(installedExamples.entryList(QDir::Files).join(' ').toStdString(), shipped.join(' ').toStdString());
    const Output listing = run("dpkg-deb", {"-c", deb});
    ASSERT_EQ(listing.exitCode, 0);
    for (const QString& name : shipped) {
        EXPECT_TRUE(readFile(installedExamples.filePath(name)) == readFile(examples.filePath(name))) << name.toStdString();
        const QString line = listing.text.split('\n').filter(" ./usr/share/orvela/examples/" + name).value(0);
        EXPECT_TRUE(line.startsWith("-rw-r--r-- ")) << name.toStdString() << ": " << line.toStdString();
    }
}

// A file manager on a desktop with the package installed: the MIME database and the
// menu entries' cache rebuilt as Debian's triggers rebuild them, then asked the way
// xdg-open asks, with a home, settings and data of the test's own.
class DesktopOfItsOwn : public Package {
protected:
    void SetUp() override {
        Package::SetUp();
        env = QProcessEnvironment::systemEnvironment();
        for (const char* desktop : {"KDE_FULL_SESSION", "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID",
                                    "MATE_DESKTOP_SESSION_ID", "DESKTOP_SESSION", "XDG_MENU_PREFIX", "DISPLAY",
                                    "WAYLAND_DISPLAY"})
            env.remove(desktop);
        env.insert("XDG_CURRENT_DESKTOP", "X-Generic");
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_CONFIG_DIRS", home.filePath("etc-xdg"));
        // The package's files first, then the machine's, as when it is installed there.
        env.insert("XDG_DATA_DIRS", installed("share") + ":/usr/share");
        // GLib leaves out a menu entry whose program is not on the PATH.
        env.insert("PATH", installed("bin") + ":" + env.value("PATH"));
    }
    QTemporaryDir home;
    QProcessEnvironment env;
};

TEST_F(DesktopOfItsOwn, OpensABasicProgramWithOrvela) {
    // The menu entry takes the file it is given and names the type it opens.
    const QString entryPath = installed("share/applications/orvela.desktop");
    auto entry = desktopEntry(entryPath);
    EXPECT_EQ(entry["Exec"].split(' ').mid(1), QStringList{"%f"}) << entry["Exec"].toStdString();
    EXPECT_TRUE(entry["MimeType"].split(';').contains("text/x-basic")) << entry["MimeType"].toStdString();
    const Output validation = run("desktop-file-validate", {entryPath});
    EXPECT_EQ(validation.exitCode, 0);
    EXPECT_EQ(validation.text.trimmed().toStdString(), "");

    // The type with its glob, compiled into the database without a remark.
    ASSERT_TRUE(QFileInfo::exists(installed("share/mime/packages/orvela.xml")));
    const Output mime = run("update-mime-database", {installed("share/mime")}, env);
    EXPECT_EQ(mime.exitCode, 0);
    EXPECT_EQ(mime.text.trimmed().toStdString(), "");
    const QStringList globs = QString::fromUtf8(readFile(installed("share/mime/globs2"))).split('\n');
    EXPECT_TRUE(globs.contains("50:text/x-basic:*.bas")) << globs.join('\n').toStdString();
    EXPECT_TRUE(QString::fromUtf8(readFile(installed("share/mime/subclasses"))).split('\n').contains("text/x-basic text/plain"));
    const Output cache = run("update-desktop-database", {installed("share/applications")}, env);
    EXPECT_EQ(cache.exitCode, 0);
    EXPECT_EQ(cache.text.trimmed().toStdString(), "");

    // xdg-open's question: which entry opens the type by default.
    const Output handler = run("xdg-mime", {"query", "default", "text/x-basic"}, env);
    EXPECT_EQ(handler.exitCode, 0) << handler.text.toStdString();
    EXPECT_EQ(handler.text.trimmed().toStdString(), "orvela.desktop");

    // GLib's, which GNOME's file manager asks: a listing's type by its name, and its handler.
    const Output gio = run("/usr/bin/python3", {"-c", R"(
import sys
from gi.repository import Gio
kind = Gio.content_type_guess(sys.argv[1], None)[0]
app = Gio.AppInfo.get_default_for_type(kind, False)
print(kind, app.get_id() if app else None, app.get_commandline() if app else None)
)", "/tmp/GUESS.BAS"},
                           env);
    ASSERT_EQ(gio.exitCode, 0) << gio.text.toStdString();
    EXPECT_EQ(gio.text.trimmed().toStdString(), "text/x-basic orvela.desktop orvela %f");
}

// What the launcher hands the program: a program file named relative to where it was
// started by its full path (the program itself starts in the user's folder), and
// options and other names as they are. The examples' folder is not copied.
TEST_F(Package, LauncherPassesAProgramFileByItsFullPath) {
    QTemporaryDir home;
    QTemporaryDir current;
    writeFile(current.filePath("hello.bas"), "10 PRINT \"hi\"\n");
    QDir(current.path()).mkdir("mine");
    writeFile(current.filePath("mine/two words.bas"), "10 END\n");
    // The installed program, standing in: it tells where it runs and what it was given.
    const QString program = installed("libexec/orvela/orvela");
    QFile::remove(program);
    writeFile(program, "#!/bin/sh\nprintf '%s\\n' \"$(pwd)\" \"$@\"\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("HOME", home.path());
    e.remove("XDG_DATA_HOME");

    QProcess launcher;
    launcher.setProcessEnvironment(e);
    launcher.setWorkingDirectory(current.path());
    launcher.start(installed("bin/orvela"), {"--console", "hello.bas", "--quiet", "mine/two words.bas", "/elsewhere/a.bas",
                                             "missing.bas", "-"});
    ASSERT_TRUE(launcher.waitForFinished(30000));
    EXPECT_EQ(launcher.exitCode(), 0);
    const QString folder = home.filePath(".local/share/orvela");
    const QStringList given = QString::fromUtf8(launcher.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QStringList expected = {folder, "--console", current.filePath("hello.bas"), "--quiet",
                                  current.filePath("mine/two words.bas"), "/elsewhere/a.bas", "missing.bas", "-"};
    EXPECT_EQ(given.join('\n').toStdString(), expected.join('\n').toStdString());
    // Only the data files at the top are the user's copies; the examples stay where they are.
    EXPECT_EQ(launcher.readAllStandardError().toStdString(), "");
    EXPECT_FALSE(QFileInfo::exists(folder + "/examples"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/czech.oky"));
}

// lintian, Debian's package checker, finds neither errors nor warnings: the copyright file,
// the changelog, the manual page, the maintainer's address and the hardening flags.
TEST_F(Package, LintianFindsNoErrorsOrWarnings) {
    const Output lintian = run("lintian", {"--fail-on", "error,warning", "--display-level", ">=info", deb});
    EXPECT_EQ(lintian.exitCode, 0) << lintian.text.toStdString();
    // Remarks only, and none about the distribution's hardening flags but immediate binding
    // (left out: it slows the start). A sanitizer build has no fortified functions.
    QStringList unhardened = {"hardening-no-relro", "hardening-no-pie", "hardening-no-fortify-functions"};
#if defined(__SANITIZE_ADDRESS__)
    unhardened.removeLast();
#endif
    for (const QString& line : lintian.text.split('\n', Qt::SkipEmptyParts)) {
        if (line.contains("root privileges")) continue;  // its remark when run as root
        EXPECT_TRUE(line.startsWith("I: ")) << line.toStdString();
        for (const QString& tag : unhardened) EXPECT_FALSE(line.contains(tag)) << line.toStdString();
    }

    // The changelog's latest entry is this version; the manual page is there to read.
    const QString version = run("dpkg-deb", {"-f", deb, "Version"}).text.trimmed();
    const Output changelog =
        run("sh", {"-c", "gzip -dc \"$0\" | head -n 1", installed("share/doc/orvela/changelog.gz")});
    EXPECT_TRUE(changelog.text.startsWith("orvela (" + version + ") ")) << changelog.text.toStdString();
    const Output page = run("sh", {"-c", "gzip -dc \"$0\" | man --warnings -l - 2>&1 >/dev/null",
                                   installed("share/man/man1/orvela.1.gz")});
    EXPECT_EQ(page.exitCode, 0);
    EXPECT_EQ(page.text.trimmed(), "") << page.text.toStdString();
}

// The launcher of the unpacked package, started with a home of its own.
class InstalledLauncher : public Package {
protected:
    void SetUp() override {
        Package::SetUp();
        ASSERT_TRUE(speechd.ready());
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.remove("XDG_DATA_HOME");
        env.insert("ALSOFT_DRIVERS", "null");
        env.insert("SPEECHD_ADDRESS", speechd.address());
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
    }
    // Standard error is kept for the test (launcher's warnings); as another user when asked.
    void start(QProcess& orvela, const QProcessEnvironment& with, const QString& from, const QStringList& as = {}) const {
        orvela.setProcessEnvironment(with);
        orvela.setWorkingDirectory(from);
        orvela.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        if (as.isEmpty()) orvela.start(installed("bin/orvela"), {});
        else orvela.start(as.first(), as.mid(1) << installed("bin/orvela"));
        ASSERT_TRUE(orvela.waitForStarted(5000));
    }
    QString folder() const { return home.filePath(".local/share/orvela"); }

    QTemporaryDir home;
    testing::RecordingSpeechDaemon speechd;
    QProcessEnvironment env;
};

void stop(QProcess& process) {
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// What the launcher warned about: its own lines on standard error.
QStringList warnings(const QByteArray& standardError) {
    QStringList lines;
    for (const QString& line : QString::fromUtf8(standardError).split('\n'))
        if (line.startsWith("orvela: ")) lines << line;
    return lines;
}

TEST_F(InstalledLauncher, GivesTheUserAFolderAndKeepsTheirSettingsAndImageAcrossUpdates) {
    testing::XSession x;
    ASSERT_TRUE(x.ready());
    const QProcessEnvironment display = [&] {
        QProcessEnvironment e = env;
        e.insert("DISPLAY", x.display());
        e.remove("QT_QPA_PLATFORM");
        return e;
    }();
    // Starts Orvela through the launcher, waits for its window and leaves by Program > Exit.
    QStringList said;  // the launcher's warnings of the last start
    const auto startAndExit = [&](const char* which) {
        QProcess orvela;
        start(orvela, display, "/");  // as a menu may start it
        const QString window = x.waitForWindow("Orvela Basicu");
        ASSERT_FALSE(window.isEmpty()) << which << " start shows no window";
        // The menu entry's window class lets a desktop tie the window to the entry.
        const QString wmClass = run("xprop", {"-id", window, "WM_CLASS"}, x.environment()).text;
        EXPECT_TRUE(wmClass.trimmed().endsWith(
            "\"" + desktopEntry(installed("share/applications/orvela.desktop"))["StartupWMClass"] + "\""))
            << wmClass.toStdString();
        x.xdotool({"windowactivate", "--sync", window});
        x.xdotool({"key", "--window", window, "alt+p"});
        QThread::msleep(300);
        x.xdotool({"key", "e"});
        if (!orvela.waitForFinished(15000)) stop(orvela);
        EXPECT_EQ(orvela.exitCode(), 0) << which;
        said = warnings(orvela.readAllStandardError());
    };

    ASSERT_NO_FATAL_FAILURE(startAndExit("first"));
    EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
    const QDir user(folder());
    for (const QString& name : runDataFiles()) {
        EXPECT_TRUE(readFile(user.filePath(name)) == readFile(installed("share/orvela/" + name)))
            << name.toStdString() << " differs from the shipped one";
    }
    // The settings file lands beside the link the program was started through, not beside
    // the installed executable.
    EXPECT_EQ(QFileInfo(user.filePath("orvela")).symLinkTarget(), installed("libexec/orvela/orvela"));
    EXPECT_TRUE(QFileInfo::exists(user.filePath("orvela.ini")));
    EXPECT_FALSE(QFileInfo::exists(installed("libexec/orvela/orvela.ini")));
    EXPECT_TRUE(readFile(user.filePath("ram.dat")) == QByteArray(65536, '\0'));

    // The user's settings and image, a data file the user changed, and a package update
    // that brings a new key-name file (and, were it ever to ship them, a settings file and an image).
    QByteArray ini = readFile(user.filePath("orvela.ini")) + "[sounds]\nsndvolume=-700\n";
    writeFile(user.filePath("orvela.ini"), ini);
    QByteArray image(65536, '\0');
    image.replace(0, 4, "keep");
    writeFile(user.filePath("ram.dat"), image);
    const QByteArray ownNames = readFile(user.filePath("slovak.oky")) + "126=vlnovka\r\n";
    writeFile(user.filePath("slovak.oky"), ownNames);
    const QByteArray updatedNames = readFile(installed("share/orvela/english.oky")) + "126=tilde\r\n";
    writeFile(installed("share/orvela/english.oky"), updatedNames);
    const QByteArray ownCzechNames = readFile(user.filePath("czech.oky")) + "126=vlnovka\r\n";
    writeFile(user.filePath("czech.oky"), ownCzechNames);
    const QByteArray updatedCzechNames = readFile(installed("share/orvela/czech.oky")) + "35=krizek\r\n";
    writeFile(installed("share/orvela/czech.oky"), updatedCzechNames);
    writeFile(installed("share/orvela/orvela.ini"), "[sounds]\norvelasounds=0\n");
    writeFile(installed("share/orvela/ram.dat"), QByteArray(65536, 'x'));

    ASSERT_NO_FATAL_FAILURE(startAndExit("second"));
    EXPECT_TRUE(readFile(user.filePath("orvela.ini")).startsWith(ini)) << readFile(user.filePath("orvela.ini")).toStdString();
    EXPECT_TRUE(readFile(user.filePath("ram.dat")) == image) << "the image was not kept";
    EXPECT_TRUE(readFile(user.filePath("english.oky")) == updatedNames) << "the updated file was not copied";
    EXPECT_TRUE(readFile(user.filePath("slovak.oky")) == ownNames) << "the user's own copy was replaced";
    // Both changed: the user's copy stays, the new one lies beside it, and the launcher says so.
    EXPECT_TRUE(readFile(user.filePath("czech.oky")) == ownCzechNames) << "the user's own copy was replaced";
    EXPECT_TRUE(readFile(user.filePath("czech.oky.new")) == updatedCzechNames) << "the new one is not beside it";
    const QString kept = "orvela: kept your own " + user.filePath("czech.oky") +
                         "; the updated one is beside it as czech.oky.new";
    EXPECT_EQ(said.join('\n').toStdString(), kept.toStdString());
    EXPECT_FALSE(QFileInfo::exists(user.filePath("english.oky.new")));
    EXPECT_FALSE(QFileInfo::exists(user.filePath("slovak.oky.new")));
}

// A folder the user may not change (an administrator's, with writable files in it): the
// launcher writes nothing there when nothing changed, warns about a data file it cannot
// refresh, and starts the program all the same, which saves into the files where they lie.
TEST_F(InstalledLauncher, StartsAnOrdinaryUserInAReadOnlyFolder) {
    QStringList as;  // the command that runs the launcher as an ordinary user
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) GTEST_SKIP() << "no user \"nobody\" to run as";
        as = {"setpriv", QString("--reuid=%1").arg(nobody->pw_uid), QString("--regid=%1").arg(nobody->pw_gid),
              "--clear-groups"};
    }
    // The folder as a first start leaves it.
    {
        QProcessEnvironment e = env;
        e.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess orvela;
        start(orvela, e, "/");
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(folder() + "/orvela.ini") && waited.elapsed() < 15000) QThread::msleep(100);
        stop(orvela);
    }
    const QDir user(folder());
    ASSERT_TRUE(QFileInfo::exists(user.filePath("orvela.ini")));
    const auto readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto writable = readable | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    const auto openFolder = readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    QByteArray image(65536, '\0');
    image.replace(0, 4, "keep");
    writeFile(user.filePath("ram.dat"), image);
    for (const QString& name : user.entryList(QDir::Files | QDir::Hidden)) {
        if (!QFileInfo(user.filePath(name)).isSymLink()) QFile::setPermissions(user.filePath(name), writable);
    }
    // Every folder on the way is open to the user; the user's own folder is read-only.
    for (const QString& path : {tree.path(), home.path(), home.filePath(".local"), home.filePath(".local/share")})
        QFile::setPermissions(path, openFolder | QFile::WriteOwner);
    QFile::setPermissions(folder(), openFolder);
    // The speech daemon is the user's too.
    QFile::setPermissions(QFileInfo(speechd.socketPath()).path(), openFolder | QFile::WriteOwner);
    QFile::setPermissions(speechd.socketPath(), writable);
    const struct Restore {
        QString folder;
        ~Restore() { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
    } restore{folder()};

    testing::XSession x;
    ASSERT_TRUE(x.ready());
    QProcessEnvironment display = env;
    display.insert("DISPLAY", x.display());
    display.remove("QT_QPA_PLATFORM");
    display.remove("XDG_RUNTIME_DIR");  // root's, which the user may not use
    const auto startAndEnd = [&](const char* which) {
        QProcess orvela;
        start(orvela, display, "/", as);
        const bool shown = !x.waitForWindow("Orvela Basicu").isEmpty();
        stop(orvela);
        const QByteArray said = orvela.readAllStandardError();
        EXPECT_TRUE(shown) << which << " start shows no window; it said:\n" << said.toStdString();
        EXPECT_EQ(orvela.exitStatus(), QProcess::NormalExit) << which;
        EXPECT_EQ(orvela.exitCode(), 0) << which;
        return warnings(said);
    };

    // Nothing changed: nothing to write, so nothing to warn about.
    const QStringList unchanged = startAndEnd("first");
    EXPECT_TRUE(unchanged.isEmpty()) << unchanged.join('\n').toStdString();
    // Exit code 0 after the signal: the image was saved (where it lies), and whole.
    EXPECT_TRUE(readFile(user.filePath("ram.dat")) == image);

    // An update the folder cannot take: a warning, and the old file in use.
    const QByteArray oldNames = readFile(user.filePath("english.oky"));
    writeFile(installed("share/orvela/english.oky"), oldNames + "126=tilde\r\n");
    const QStringList updated = startAndEnd("second");
    EXPECT_EQ(updated.join('\n').toStdString(), ("orvela: cannot refresh english.oky in " + folder()).toStdString());
    EXPECT_TRUE(readFile(user.filePath("english.oky")) == oldNames);
}

TEST_F(InstalledLauncher, FolderIsUnderTheXdgDataDirectory) {
    QTemporaryDir data;
    QTemporaryDir current;
    // XDG_DATA_HOME when it is an absolute path, ~/.local/share otherwise.
    const std::pair<QString, QString> cases[] = {
        {data.path(), data.filePath("orvela")},
        {"", folder()},
        {"relative/data", folder()},
    };
    for (const auto& [xdg, expected] : cases) {
        QProcessEnvironment e = env;
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("XDG_DATA_HOME", xdg);
        QProcess orvela;
        start(orvela, e, current.path());
        QElapsedTimer waited;
        waited.start();
        const QString settings = expected + "/orvela.ini";
        while (!QFileInfo::exists(settings) && waited.elapsed() < 15000) QThread::msleep(100);
        stop(orvela);
        EXPECT_TRUE(QFileInfo::exists(settings)) << "XDG_DATA_HOME=" << xdg.toStdString();
        QDir(expected).removeRecursively();
    }
    EXPECT_TRUE(QDir(current.path()).isEmpty());
}

}  // namespace
}  // namespace orvela
