#pragma once

#include <QString>
#include <functional>

// Diagnostics are plain lines on standard output, flushed at once, whole lines even when
// several threads print.
namespace Console {
void printLine(const QString &line);

// Tests capture the printed lines here instead of standard output; an empty function puts
// standard output back. The sink is called under the console's lock, one line at a time.
void setSink(std::function<void(const QString &)> sink);
} // namespace Console
