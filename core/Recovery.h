#pragma once

#include "ActionFile.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

// The recovery file: the table as it stands, kept on disk while it has unsaved changes so a
// crash, a killed process or a flat battery does not lose it. It holds the cell texts as
// shown (not the numbers a .rob file holds), so a restored table is the same to the letter.
namespace Recovery {

struct Snapshot {
    QString sourcePath;            // the file the table came from, as shown; may be empty
    int markedRow = -1;            // the row with the marker, -1 for none
    QVector<ActionFile::Row> rows; // cells 2 to 7 of every row
};

QByteArray encode(const Snapshot &snapshot);

// nullopt, with what is wrong in *error, when the bytes are not a recovery file.
std::optional<Snapshot> decode(const QByteArray &bytes, QString *error);

// The user's data folder for this program, "recovery" below it.
QString defaultFolder();

} // namespace Recovery
