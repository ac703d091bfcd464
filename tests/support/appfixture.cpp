/*
 * Runs each test in a fresh temporary working directory that holds copies of the run directory's
 * sounds.dat, .obt and .oky files, with the settings pointed at orvela.ini there and the end of
 * the process turned into a thrown ProcessEnded. The destructor undoes these in reverse order: the
 * hook, the settings path, then the working directory. The file helpers resolve names inside that
 * directory.
 */
#include "support/appfixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "model/settings.h"
#include "platform/audio/defaultwaves.h"
#include "platform/system/process.h"

namespace orvela::testing {

AppFixture::AppFixture() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir.path().toStdString());
    for (const auto& entry : std::filesystem::directory_iterator(std::getenv("ORVELA_RUN_DIR"))) {
        const auto name = entry.path().filename().string();
        const auto ext = entry.path().extension().string();
        if (name == "sounds.dat" || ext == ".obt" || ext == ".oky") std::filesystem::copy_file(entry.path(), name);
    }
    setsettingspath(settingsPath());
    setEndProcessHook([] { throw ProcessEnded{}; });
    // Replaces the copied sounds.dat with the default waves, so every test starts from the same
    // sounds whatever the run directory holds.
    writeFile("sounds.dat", serializeWaveCollection(defaultWaves()));
}

AppFixture::~AppFixture() {
    setEndProcessHook(nullptr);
    setsettingspath("");
    std::filesystem::current_path(previous_);
}

std::string AppFixture::path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }

std::string AppFixture::readFile(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void AppFixture::writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
}

}  // namespace orvela::testing
