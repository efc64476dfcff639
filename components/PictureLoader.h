#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// Opens the pictures below resources/. Each is read by the decoder of its own format (PNG, or
// ICO for .ico), so no image plugin is loaded to guess what a file holds.
//
// The pictures the window shows at start can be decoded ahead, on a thread of their own, while
// the interface thread builds the widgets (decoding takes a good part of the start otherwise).
// A picture asked for before that thread got to it is decoded by the asker instead; one the
// thread is decoding is waited for. Pictures decoded ahead are kept for the life of the process;
// any other is read afresh each time it is asked for.
namespace PictureLoader {

// Starts decoding these pictures (names below resources/, relative to the working folder now)
// in this order; returns at once. Call once the application object exists: decoding uses its
// list of image plugins. A second call is ignored until finishDecoding().
void decodeAhead(const QStringList &names);

// Waits until the pictures listed ahead are decoded and ends that thread; the program calls it
// before it ends. Those pictures are still handed out afterwards.
void finishDecoding();

// The picture, as QPixmap(path) reads it; null when missing or unreadable. Interface thread.
QPixmap pixmap(const QString &name);

// Every picture in the file (the sizes of an .ico), as QIcon(path) holds them; an empty icon
// when missing or unreadable. Interface thread.
QIcon icon(const QString &name);

} // namespace PictureLoader
