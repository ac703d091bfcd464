#pragma once
// Whole files as bytes, for tests that set up and read back what the program keeps.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace orvela::testing {

// The file's bytes; empty when it cannot be read.
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

}  // namespace orvela::testing
