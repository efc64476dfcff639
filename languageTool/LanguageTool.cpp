#include "LanguageTool.h"

#include "Console.h"
#include "Utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#ifdef Q_OS_LINUX
#include <climits>
#include <unistd.h>
#endif

LanguageTool::Table LanguageTool::cnList;
LanguageTool::Table LanguageTool::enList;

namespace {

// Empty until first use or an override; from then on every lookup of a file starts here.
QString s_resourceDirectory;

// Diagnostics go where every other line of the program goes, so tests can capture them.
void printLine(const QString &line) {
    Console::printLine(line);
}

// The folder of the running executable, or the empty text where it cannot be told. The tables
// are loaded before the application object exists, so QCoreApplication::applicationDirPath()
// cannot be asked yet.
QString executableDirectory() {
#ifdef Q_OS_LINUX
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length > 0 && static_cast<size_t>(length) < sizeof buffer)
        return QFileInfo(QString::fromLocal8Bit(buffer, static_cast<int>(length))).absolutePath();
#endif
    return {};
}

// The installed data folder, or the empty text when the executable does not run from an
// installed tree (the build folder, the tests). It is found from the executable's folder by the
// install's own layout rather than by the configured prefix, so a tree unpacked somewhere else
// (a package extracted into a scratch folder, a moved prefix) finds its data as well.
QString installedDataDirectory() {
    const QString programDir = executableDirectory();
    if (programDir.isEmpty()) return {};
    const QDir data(programDir + QLatin1Char('/') + QStringLiteral(KESTRO_DATA_DIR_FROM_PROGRAM));
    if (!data.exists(QStringLiteral("language"))) return {};
    return QDir::cleanPath(data.absolutePath());
}

QString defaultResourceDirectory() {
    const QString installed = installedDataDirectory();
    return installed.isEmpty() ? QDir::currentPath() : installed;
}

QString resourceDirectory() {
    if (s_resourceDirectory.isEmpty()) s_resourceDirectory = defaultResourceDirectory();
    return s_resourceDirectory;
}

// True when the bytes are one JSON value that is neither an object nor an array, such as a
// lone string or number: as the single element of an array they parse.
bool isJsonScalar(const QByteArray &bytes) {
    QJsonParseError error{};
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + bytes + ']', &error);
    return error.error == QJsonParseError::NoError && wrapped.array().size() == 1;
}

} // namespace

QString LanguageTool::resource_path(const QString &relativePath) {
    return QDir(resourceDirectory()).filePath(relativePath);
}

void LanguageTool::setResourceDirectory(const QString &dir) {
    // An empty folder brings back the rule for the installed and the uninstalled program.
    s_resourceDirectory = dir.isEmpty() ? QString() : QDir(dir).absolutePath();
}

// What a file yields, besides the failures named in the header:
//  - valid JSON whose top level is not an object: a reported line, an empty table;
//  - a member whose value is not a JSON string: that member is left out, with a reported line,
//    and the other members still make up the table.
LanguageTool::Parsed LanguageTool::parse(const QByteArray &bytes, const QString &path) {
    Parsed result;
    Utf8::Fault fault;
    if (!Utf8::decode(bytes, &fault)) {
        result.report.append(QStringLiteral("%1 is not UTF-8 text: invalid byte at offset %2")
                                 .arg(path)
                                 .arg(fault.start));
        return result;
    }
    if (bytes.trimmed().isEmpty()) {
        result.report.append(QStringLiteral("%1 is not JSON: the file is empty").arg(path));
        return result;
    }
    // The JSON reader would quietly skip a byte-order mark; the file format does not allow
    // one, so it fails here as it would in a strict reader.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        result.report.append(
            QStringLiteral("%1 is not JSON: unexpected byte-order mark at offset 0").arg(path));
        return result;
    }

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // The reader takes only an object or an array at the top; a lone string or number is
    // still JSON, just not a table, and is reported as such below.
    if (error.error != QJsonParseError::NoError && !isJsonScalar(bytes)) {
        result.report.append(QStringLiteral("%1 is not JSON: %2 at offset %3")
                                 .arg(path, error.errorString())
                                 .arg(error.offset));
        return result;
    }
    if (!document.isObject()) {
        result.report.append(
            QStringLiteral("%1 holds no JSON object of texts; no texts loaded").arg(path));
        return result;
    }

    const QJsonObject object = document.object();
    QJsonObject loaded;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isString()) {
            result.report.append(
                QStringLiteral("key \"%1\" skipped: its value is not a text").arg(it.key()));
            continue;
        }
        result.table.insert(it.key(), it.value().toString());
        loaded.insert(it.key(), it.value());
    }
    result.report.append(QString::fromUtf8(QJsonDocument(loaded).toJson(QJsonDocument::Compact)));
    result.accepted = true;
    return result;
}

LanguageTool::Table LanguageTool::initLanguage(const QString &lan) {
    const QString path = resource_path(QStringLiteral("language/") + lan + QStringLiteral(".json"));
    const QString name = QStringLiteral("language ") + lan + QStringLiteral(": ");
    if (!QFileInfo::exists(path)) return {};

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printLine(name + QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        printLine(name + QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return {};
    }

    const Parsed parsed = parse(bytes, path);
    for (const QString &line : parsed.report)
        printLine(name + line);
    return parsed.table;
}

void LanguageTool::loadAll() {
    cnList = initLanguage(QStringLiteral("cn"));
    enList = initLanguage(QStringLiteral("en"));
}

QString LanguageTool::getTranslateStr(const QString &lan, const QString &name) {
    if (lan == QLatin1String("cn")) return cnList.value(name);
    if (lan == QLatin1String("en")) return enList.value(name);
    return {};
}

QString LanguageTool::fill(const QString &text, const QString &value) {
    const int at = text.indexOf(QLatin1String("{}"));
    if (at < 0) return text;
    QString filled = text;
    return filled.replace(at, 2, value);
}
