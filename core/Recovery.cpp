/*
 * Turns a table snapshot into compact JSON and back. encode writes a format number, the source
 * path, the marked row and each row as six strings. decode checks the format number and the types
 * of the three fields, then rebuilds the snapshot, rejecting the whole file at its first malformed
 * row. defaultFolder names where recovery files are kept.
 */
#include "Recovery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace Recovery {

namespace {
// Written under kFormatKey; decode accepts only a document whose value there is exactly this
// number.
constexpr int kFormat = 1;
const QLatin1String kFormatKey("Kestro recovery");
const QLatin1String kSourceKey("Source");
const QLatin1String kMarkedKey("Marked");
const QLatin1String kRowsKey("Rows");
} // namespace

QByteArray encode(const Snapshot &snapshot) {
    QJsonArray rows;
    for (const ActionFile::Row &row : snapshot.rows)
        rows.append(QJsonArray{row.duration, row.x, row.y, row.z, row.nozzle, row.suck});
    const QJsonObject object{{kFormatKey, kFormat},
                             {kSourceKey, snapshot.sourcePath},
                             {kMarkedKey, snapshot.markedRow},
                             {kRowsKey, rows}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Snapshot> decode(const QByteArray &bytes, QString *error) {
    // Stores the reason in *error, so a caller must pass a valid pointer, and yields nullopt.
    const auto fail = [error](const QString &why) {
        *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("not JSON: %1 at byte %2")
                        .arg(parseError.errorString())
                        .arg(parseError.offset));
    const QJsonObject object = document.object();
    // A missing or non-numeric format key reads as 0 and so fails this check, as does a top-level
    // array.
    if (!document.isObject() || object.value(kFormatKey).toInt() != kFormat)
        return fail(QStringLiteral("not a recovery file of this program"));
    if (!object.value(kSourceKey).isString() || !object.value(kMarkedKey).isDouble() ||
        !object.value(kRowsKey).isArray())
        return fail(QStringLiteral("Source, Marked or Rows missing"));

    Snapshot snapshot;
    snapshot.sourcePath = object.value(kSourceKey).toString();
    const QJsonArray rows = object.value(kRowsKey).toArray();
    snapshot.markedRow = object.value(kMarkedKey).toInt(-1);
    // A marker that names no row is dropped rather than failing the file: with 3 rows, a Marked of
    // 3 or -2 becomes -1.
    if (snapshot.markedRow < -1 || snapshot.markedRow >= rows.size()) snapshot.markedRow = -1;
    snapshot.rows.reserve(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonArray cells = rows.at(r).toArray();
        // A row that is not an array gives empty cells and fails; the message counts rows from 1.
        bool texts = rows.at(r).isArray() && cells.size() == 6;
        for (int c = 0; texts && c < 6; ++c)
            texts = cells.at(c).isString();
        if (!texts) return fail(QStringLiteral("row %1 is not six texts").arg(r + 1));
        snapshot.rows.append({cells.at(0).toString(), cells.at(1).toString(),
                              cells.at(2).toString(), cells.at(3).toString(),
                              cells.at(4).toString(), cells.at(5).toString()});
    }
    return snapshot;
}

QString defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/recovery");
}

} // namespace Recovery
