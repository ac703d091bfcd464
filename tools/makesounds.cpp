// Writes the default sound collection: makesounds OUTPUT
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/files/atomicfile.h"
#include "platform/audio/defaultwaves.h"

int main(int argc, char** argv) {
    // Exit codes: 2 for wrong usage, 1 for a write error or exception, 0 on success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    try {
        // writeFileSafely returns an errno-style code, zero on success, which is printed with
        // strerror; exceptions thrown while building or serializing the waves are caught below.
        if (const int error =
                orvela::writeFileSafely(argv[1], orvela::serializeWaveCollection(orvela::defaultWaves()))) {
            std::fprintf(stderr, "makesounds: cannot write %s: %s\n", argv[1], std::strerror(error));
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "makesounds: %s\n", error.what());
        return 1;
    }
    return 0;
}
