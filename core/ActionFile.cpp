/*
 * Turns a list of actions into JSON text with a fixed layout, reads such text back as rows of cell
 * texts, and saves bytes to disk. write builds the text by hand, member by member, so indentation
 * and line breaks come out exactly as given. read parses with QJsonDocument, then checks each
 * member through readAction and wholeNumberText. It stops at the first problem with a message
 * naming the action (counted from 1) and the member; a parse error is placed by a line and column
 * derived from the parser's byte offset. saveAtomically takes any bytes and depends on neither.
 */
#include "ActionFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSaveFile>

#include <cmath>
#include <limits>

namespace ActionFile {

namespace {

// The order matches the targets array in readAction, since one index k picks both key and field;
// reordering only one of them would put values into the wrong Row fields.
const char *const kValueKeys[] = {"x", "y", "z", "nozzle", "suck"};

// Writes one line `"key": value` indented 4 blanks per level, with a comma unless it is the
// object's last member; level 4, key "x", value 12, not last, break "\n" gives 16 blanks then
// `"x": 12,` and the break.
void member(QByteArray &out, int level, const char *key, int value, bool last,
            const QByteArray &lineBreak) {
    out.append(4 * level, ' ');
    out += '"';
    out += key;
    out += "\": ";
    out += QByteArray::number(value);
    if (!last) out += ',';
    out += lineBreak;
}

// Line and column (both from 1) of a byte offset; CR LF, lone CR and lone LF each end a line.
void lineAndColumn(const QByteArray &text, int offset, int *line, int *column) {
    // The parser's offset can point past the text's end; clamping keeps the loop and the column
    // count inside the buffer.
    offset = qBound(0, offset, text.size());
    *line = 1;
    int lineStart = 0;
    for (int i = 0; i < offset; ++i) {
        const char c = text[i];
        if (c == '\r' || (c == '\n' && (i == 0 || text[i - 1] != '\r'))) ++*line;
        if (c == '\r' || c == '\n') lineStart = i + 1;
    }
    // Columns count characters, not bytes, so a name in Chinese does not shift them.
    *column = QString::fromUtf8(text.constData() + lineStart, offset - lineStart).size() + 1;
}

// Renders a value for error messages: strings quoted and cut to 40 characters, numbers with 17
// significant digits so distinct doubles never print alike. Undefined, which value() returns for
// an absent key, becomes "nothing".
QString shown(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::String:
        return QLatin1Char('"') + value.toString().left(40) + QLatin1Char('"');
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// The decimal text of a whole number in int range, or an error naming the member.
bool wholeNumberText(const QJsonValue &value, const QString &name, QString *text, QString *error) {
    if (!value.isDouble()) {
        *error = QStringLiteral("%1 is not a number: %2").arg(name, shown(value));
        return false;
    }
    const double d = value.toDouble();
    // Rejects NaN, infinities and fractions: 2.5 fails here, while JSON 3.0 parses to the double 3
    // and passes.
    if (!std::isfinite(d) || d != std::trunc(d)) {
        *error = QStringLiteral("%1 is not a whole number: %2").arg(name, shown(value));
        return false;
    }
    // The range is checked before the int cast, because casting a double outside int range is
    // undefined; 3e9 is refused here.
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
        *error = QStringLiteral("%1 is out of range: %2").arg(name, shown(value));
        return false;
    }
    *text = QString::number(int(d));
    return true;
}

QString quotedKey(const char *key) {
    return QLatin1Char('"') + QLatin1String(key) + QLatin1Char('"');
}

// Reads one action object; false with error set when a member is missing or bad.
bool readAction(const QJsonObject &action, Row *row, QString *error) {
    const QString durationName = quotedKey("Duration");
    // The contains check tells an absent member from a present null, which wholeNumberText would
    // report as "not a number: null".
    if (!action.contains(QLatin1String("Duration"))) {
        *error = durationName + QStringLiteral(" is missing");
        return false;
    }
    if (!wholeNumberText(action.value(QLatin1String("Duration")), durationName, &row->duration,
                         error))
        return false;
    if (!action.contains(QLatin1String("Values"))) {
        *error = quotedKey("Values") + QStringLiteral(" is missing");
        return false;
    }
    const QJsonValue valuesValue = action.value(QLatin1String("Values"));
    if (!valuesValue.isObject()) {
        *error = quotedKey("Values") + QStringLiteral(" is not an object: ") + shown(valuesValue);
        return false;
    }
    const QJsonObject values = valuesValue.toObject();
    // Values are written straight into row, so on failure it is left half filled; read then drops
    // it.
    QString *const targets[] = {&row->x, &row->y, &row->z, &row->nozzle, &row->suck};
    for (int k = 0; k < 5; ++k) {
        // Gives messages such as `"nozzle" in "Values" is missing`.
        const QString name =
            quotedKey(kValueKeys[k]) + QStringLiteral(" in ") + quotedKey("Values");
        if (!values.contains(QLatin1String(kValueKeys[k]))) {
            *error = name + QStringLiteral(" is missing");
            return false;
        }
        if (!wholeNumberText(values.value(QLatin1String(kValueKeys[k])), name, targets[k], error))
            return false;
    }
    return true;
}

} // namespace

QByteArray platformLineBreak() {
#ifdef Q_OS_WIN
    return QByteArrayLiteral("\r\n");
#else
    return QByteArrayLiteral("\n");
#endif
}

QByteArray write(const QVector<ActionInfo> &actions, const QByteArray &lineBreak) {
    QByteArray out;
    // Only a capacity hint from an estimated size per action; the text may grow past it.
    out.reserve(64 + actions.size() * (300 + 15 * lineBreak.size()));
    out += '{';
    out += lineBreak;
    // An empty list is written as `"Actions": []` on one line, which read accepts and turns into
    // no rows.
    if (actions.isEmpty()) {
        out += "    \"Actions\": []";
        out += lineBreak;
        out += '}';
        return out;
    }
    out += "    \"Actions\": [";
    out += lineBreak;
    for (int i = 0; i < actions.size(); ++i) {
        const ActionInfo &a = actions[i];
        out += "        {";
        out += lineBreak;
        member(out, 3, "Duration", a.duration, false, lineBreak);
        out += "            \"Values\": {";
        out += lineBreak;
        member(out, 4, "x", a.xValue, false, lineBreak);
        member(out, 4, "y", a.yValue, false, lineBreak);
        member(out, 4, "z", a.zValue, false, lineBreak);
        member(out, 4, "nozzle", a.nozzleValue, false, lineBreak);
        member(out, 4, "suck", a.suck, true, lineBreak);
        out += "            }";
        out += lineBreak;
        // Each action object but the last takes a comma, as JSON allows no trailing comma.
        out += i + 1 < actions.size() ? "        }," : "        }";
        out += lineBreak;
    }
    out += "    ]";
    out += lineBreak;
    // No line break follows the closing brace.
    out += '}';
    return out;
}

ReadResult read(const QByteArray &text) {
    ReadResult result;
    if (text.trimmed().isEmpty()) {
        result.error = QStringLiteral("the file is empty");
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        int line = 0;
        int column = 0;
        lineAndColumn(text, parseError.offset, &line, &column);
        result.error = QStringLiteral("not valid JSON at line %1, column %2: %3")
                           .arg(line)
                           .arg(column)
                           .arg(parseError.errorString());
        return result;
    }
    if (!document.isObject()) {
        result.error = QStringLiteral("the top level is not an object");
        return result;
    }
    const QJsonObject top = document.object();
    if (!top.contains(QLatin1String("Actions"))) {
        result.error = QStringLiteral("there is no \"Actions\" member");
        return result;
    }
    const QJsonValue actionsValue = top.value(QLatin1String("Actions"));
    if (!actionsValue.isArray()) {
        result.error = QStringLiteral("\"Actions\" is not an array: ") + shown(actionsValue);
        return result;
    }
    const QJsonArray actions = actionsValue.toArray();
    QVector<Row> rows;
    rows.reserve(actions.size());
    // Messages number actions from 1; the first bad one ends the read with result.rows still
    // empty.
    for (int i = 0; i < actions.size(); ++i) {
        const QJsonValue action = actions.at(i);
        if (!action.isObject()) {
            result.error =
                QStringLiteral("action %1 is not an object: %2").arg(i + 1).arg(shown(action));
            return result;
        }
        Row row;
        QString error;
        if (!readAction(action.toObject(), &row, &error)) {
            result.error = QStringLiteral("action %1: %2").arg(i + 1).arg(error);
            return result;
        }
        rows.append(row);
    }
    // Rows are handed over only once every action has been read.
    result.rows = rows;
    return result;
}

// QSaveFile writes to a temporary file and commit() renames it over path. The failure lambda falls
// back to a generic message when the file reports no reason.
QString saveAtomically(const QString &path, const QByteArray &content) {
    const auto failure = [](const QSaveFile &file) {
        const QString message = file.errorString();
        return message.isEmpty() ? QStringLiteral("the file could not be written") : message;
    };
    QSaveFile file(path);
    // Unbuffered, so a refused write reports the system's reason at once rather than an
    // unspecific error from the final flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return failure(file);
    // A short write carries no reason; writing the rest again makes the system give it.
    for (qint64 done = 0; done < content.size();) {
        // write may take only part of the data, so the loop resends the rest from done on.
        const qint64 written = file.write(content.constData() + done, content.size() - done);
        if (written <= 0) {
            const QString message = failure(file);
            // The message is taken first; cancelWriting then makes commit fail, so the previous
            // file is kept.
            file.cancelWriting();
            return message;
        }
        done += written;
    }
    // commit() performs the rename; on failure the earlier file stays as it was.
    if (!file.commit()) return failure(file);
    return QString();
}

} // namespace ActionFile
