#pragma once

#include "ActionInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// The action file (.rob): a JSON object with one member "Actions". The same text is saved to
// disk and uploaded to the controller.
namespace ActionFile {

// The line break of text files on this platform: CR LF on Windows, LF elsewhere.
QByteArray platformLineBreak();

// The exact layout: 4 blanks per level, one member per line, ASCII only, no final break.
QByteArray write(const QVector<ActionInfo> &actions,
                 const QByteArray &lineBreak = platformLineBreak());

// One action as the file writes it: the six texts for the table cells 2 to 7 (duration,
// x, y, z, nozzle, suck), each the decimal text of a whole number.
struct Row {
    QString duration, x, y, z, nozzle, suck;
};

struct ReadResult {
    QVector<Row> rows; // empty with an error, or when "Actions" is an empty array
    QString error;     // empty on success; otherwise what is wrong and where
    bool ok() const { return error.isEmpty(); }
};

// Accepts any JSON whitespace and line breaks. Every member listed above must be there and
// hold a whole number in int range; otherwise nothing is read and error says why.
ReadResult read(const QByteArray &text);

// Writes through a temporary file and an atomic rename, so a failed save never destroys the
// previous file. Returns the empty text on success, else the system's message.
QString saveAtomically(const QString &path, const QByteArray &content);

} // namespace ActionFile
