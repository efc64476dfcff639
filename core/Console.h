#pragma once

#include <QString>

// Diagnostics are plain lines on standard output, flushed at once, whole lines even when
// several threads print.
namespace Console {
void printLine(const QString &line);
}
