/*
 * Holds the 64 KiB memory image, which loadram reads from "ram.dat" and saveram writes back, and
 * one shared handle for "data.dta" used by the open, close, end test and line reader. opendatafile
 * closes any open handle first, so reopening starts again at the top. Errors other than a missing
 * file become InOutError.
 */
#include "model/datafiles.h"

#include <cerrno>
#include <string_view>

#include <sys/stat.h>

#include "platform/files/atomicfile.h"
#include "platform/system/errors.h"

namespace orvela {

std::array<std::uint8_t, kRamSize> ramimage{};

namespace {
constexpr const char* kRamFile = "ram.dat";
constexpr const char* kDataFile = "data.dta";
std::FILE* datafile = nullptr;

// ENOENT maps to the error's own not-found code; any other errno passes through as it is.
[[noreturn]] void raiseIo(int error) { throw InOutError(error == ENOENT ? InOutError::kFileNotFound : error); }
}  // namespace

void loadram() {
    std::FILE* f = std::fopen(kRamFile, "rb");
    if (!f) {
        if (errno == ENOENT) return;
        raiseIo(errno);
    }
    // A short file fills only the leading bytes; the rest of the image keeps what it held.
    const std::size_t read = std::fread(ramimage.data(), 1, ramimage.size(), f);
    const bool failed = std::ferror(f) != 0;
    // errno is taken before fclose, which may change it.
    const int error = errno;
    std::fclose(f);
    if (failed) raiseIo(error);
    (void)read;
}

void saveram() {
    const std::string_view bytes(reinterpret_cast<const char*>(ramimage.data()), ramimage.size());
    if (const int error = writeFileSafely(kRamFile, bytes)) raiseIo(error);
}

void opendatafile() {
    closedatafile();
    struct stat info {};
    // Only a regular file counts: a folder or a pipe of that name is no data file.
    if (stat(kDataFile, &info) == 0 && !S_ISREG(info.st_mode)) return;
    std::FILE* f = std::fopen(kDataFile, "r");
    if (!f) {
        if (errno == ENOENT) return;  // no data file: the run goes on without one
        raiseIo(errno);
    }
    datafile = f;
}

void closedatafile() {
    if (datafile) std::fclose(datafile);
    datafile = nullptr;
}

bool datafileopen() { return datafile != nullptr; }

// Peeks one character and pushes it back, so the next read still sees it.
bool datafileatend() {
    if (!datafile) return true;
    const int c = std::fgetc(datafile);
    if (c == EOF) return true;
    std::ungetc(c, datafile);
    return false;
}

bool readdataline(std::string& line, std::size_t limit) {
    line.clear();
    if (datafileatend()) return false;
    for (int c; (c = std::fgetc(datafile)) != EOF && c != '\n';) {
        if (line.size() >= limit) continue;  // the rest of an overlong line is dropped
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace orvela
