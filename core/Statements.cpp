/*
 * Builds the text of each statement sent to the arm's controller, one QString per statement in
 * Python syntax. File names always pass through pythonString(), which quotes and escapes them. The
 * file statements share the device-side names fp, _b and _c. So openForWrite, writeBytes and
 * closeFile belong together in that order, and so do crcOpen, crcLoop, endBlock and crcPrint.
 */
#include "Statements.h"

#include "BytesLiteral.h"

// setPosition(10, -20, 150, 1000) gives "arm.set_position((10,-20,150),1000)".
QString Statements::setPosition(int x, int y, int z, int durationMs) {
    return QStringLiteral("arm.set_position((%1,%2,%3),%4)").arg(x).arg(y).arg(z).arg(durationMs);
}

QString Statements::readPosition() {
    return QStringLiteral("arm.read_position()");
}
QString Statements::origin() {
    return QStringLiteral("arm.ORIGIN");
}
QString Statements::goHome() {
    return QStringLiteral("arm.go_home(1500)");
}
QString Statements::teachingMode() {
    return QStringLiteral("arm.teaching_mode()");
}
QString Statements::nozzleOn() {
    return QStringLiteral("nozzle.on()");
}
QString Statements::nozzleOff() {
    return QStringLiteral("nozzle.off()");
}

QString Statements::setNozzleAngle(int angle) {
    return QStringLiteral("nozzle.set_angle(%1,1000)").arg(angle);
}

// runActionGroup("wave") gives "robot.runActionGroup('wave',1)".
QString Statements::runActionGroup(const QString &name) {
    return QStringLiteral("robot.runActionGroup(") + pythonString(name) + QStringLiteral(",1)");
}

QString Statements::stopActionGroup() {
    return QStringLiteral("robot.stopActionGroup()");
}
QString Statements::importOs() {
    return QStringLiteral("import os");
}

QString Statements::openForWrite(const QString &fileName) {
    return QStringLiteral("fp = open(") + pythonString(fileName) + QStringLiteral(",'w')");
}

QString Statements::writeBytes(const QByteArray &bytes) {
    // The literal is pure ASCII, so Latin-1 carries it over unchanged.
    return QStringLiteral("fp.write(") + QString::fromLatin1(BytesLiteral::encode(bytes)) +
           QLatin1Char(')');
}

QString Statements::closeFile() {
    return QStringLiteral("fp.close()");
}

QString Statements::removeFile(const QString &fileName) {
    return QStringLiteral("os.remove(") + pythonString(fileName) + QLatin1Char(')');
}

QString Statements::fileSize(const QString &fileName) {
    // Item 6 of the tuple os.stat returns is the file's size in bytes.
    return QStringLiteral("os.stat(") + pythonString(fileName) + QStringLiteral(")[6]");
}

QString Statements::importBinascii() {
    return QStringLiteral("import binascii");
}

QString Statements::crcOpen(const QString &fileName) {
    // Reads the first 512-byte block into _b and starts the running checksum _c at 0, ready for
    // crcLoop().
    return QStringLiteral("fp = open(") + pythonString(fileName) +
           QStringLiteral(",'rb'); _b = fp.read(512); _c = 0");
}

QString Statements::crcLoop() {
    // Feeds each block into the running crc32 until read gives an empty block.
    return QStringLiteral("while _b: _c = binascii.crc32(_b, _c); _b = fp.read(512)");
}

QString Statements::endBlock() {
    // The empty line ends the compound statement that crcLoop() opens, so it must follow that
    // loop.
    return QString();
}

QString Statements::crcPrint() {
    // Masked: older firmware gives a signed checksum.
    return QStringLiteral("fp.close(); print(_c & 0xffffffff)");
}

QString Statements::renameFile(const QString &from, const QString &to) {
    return QStringLiteral("os.rename(") + pythonString(from) + QLatin1Char(',') + pythonString(to) +
           QLatin1Char(')');
}

QString Statements::openForRead(const QString &fileName) {
    return QStringLiteral("fp = open(") + pythonString(fileName) + QStringLiteral(",'rb')");
}

QString Statements::printChunk(int bytes) {
    // Prints the read bytes as a bytes value, at most the given count per statement.
    return QStringLiteral("print(fp.read(%1))").arg(bytes);
}

QString Statements::listDir() {
    return QStringLiteral("os.listdir()");
}
QString Statements::interrupt() {
    // The single character 0x03 (Ctrl-C), sent as a statement of its own.
    return QString(QChar(0x03));
}

QString Statements::pythonString(const QString &text) {
    QString out;
    // Room for the quotes and the text only; escapes may grow it further.
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\')) {
            out += QLatin1String("\\\\");
        } else if (c == QLatin1Char('\'')) {
            out += QLatin1String("\\'");
        } else if (c == QLatin1Char('\t')) {
            out += QLatin1String("\\t");
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
        } else if (c == QLatin1Char('\r')) {
            out += QLatin1String("\\r");
        } else if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) {
            // Any other control character could end the line the prompt reads.
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        } else if (u == 0x2028 || u == 0x2029) {
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        } else if (c.isSurrogate()) {
            // A proper pair, such as D83D DE00 for U+1F600, is copied unchanged and both halves
            // are consumed.
            const bool paired =
                c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
            if (paired) {
                out += c;
                out += text.at(++i);
            } else {
                // A lone half cannot be sent as UTF-8; spell it so the name stays exact.
                out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            }
        } else {
            out += c;
        }
    }
    out += QLatin1Char('\'');
    return out;
}
