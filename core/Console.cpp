#include "Console.h"

#include <QMutex>
#include <QMutexLocker>
#include <cstdio>

namespace {
QMutex &consoleMutex() {
    static QMutex mutex;
    return mutex;
}

std::function<void(const QString &)> &consoleSink() {
    static std::function<void(const QString &)> sink;
    return sink;
}
} // namespace

void Console::printLine(const QString &line) {
    QMutexLocker lock(&consoleMutex());
    if (consoleSink()) {
        consoleSink()(line);
        return;
    }
    // One write per line, so a line never tears even if something else prints unlocked.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void Console::setSink(std::function<void(const QString &)> sink) {
    QMutexLocker lock(&consoleMutex());
    consoleSink() = std::move(sink);
}
