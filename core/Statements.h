#pragma once

#include <QByteArray>
#include <QString>

// Every statement the program types at the controller's Python prompt is built here and
// nowhere else.
namespace Statements {
QString setPosition(int x, int y, int z, int durationMs); // arm.set_position((x,y,z),ms)
QString readPosition();                                   // arm.read_position()
QString origin();                                         // arm.ORIGIN
QString goHome();                                         // arm.go_home(1500)
QString teachingMode();                                   // arm.teaching_mode()
QString nozzleOn();
QString nozzleOff();
QString setNozzleAngle(int angle); // nozzle.set_angle(angle,1000)
QString runActionGroup(const QString &name);
QString stopActionGroup();
QString importOs();
QString openForWrite(const QString &fileName); // fp = open('name','w')
QString writeBytes(const QByteArray &bytes);   // fp.write(b'...')
QString closeFile();                           // fp.close()
QString removeFile(const QString &fileName);   // os.remove('name')
QString listDir();                             // os.listdir()
QString fileSize(const QString &fileName);     // os.stat('name')[6]: the size in bytes
QString importBinascii();                      // import binascii
// The CRC-32 of a stored file, computed on the controller a chunk at a time so that a large
// file never sits in its memory whole. Sent in this order; the loop is a compound statement,
// ended by an empty line, and the last prints the checksum.
QString crcOpen(const QString &fileName); // fp = open('name','rb'); _b = fp.read(512); _c = 0
QString crcLoop();                        // while _b: _c = binascii.crc32(_b, _c); _b = ...
QString endBlock();                       // the empty line
QString crcPrint();                       // fp.close(); print(_c & 0xffffffff)
QString interrupt();                      // the single byte 3, as Ctrl-C at the prompt
// os.rename('from','to'): a verified copy takes the group's own name in one step.
QString renameFile(const QString &from, const QString &to);
// Reading a stored file back where the controller cannot compute a checksum: opened, then
// printed a chunk at a time as a bytes literal (an empty one at the end), then closed.
QString openForRead(const QString &fileName); // fp = open('name','rb')
QString printChunk(int bytes);                // print(fp.read(bytes))

// A Python string literal in apostrophes holding text exactly, so that a file name can
// never end the literal and change what the statement does.
QString pythonString(const QString &text);
} // namespace Statements
