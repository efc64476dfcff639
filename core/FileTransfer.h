#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class SerialLink;
class StopSignal;

// Writes and removes files in the controller's file system by typing statements at its
// prompt: there is no transfer protocol, only fixed pauses between statements.
class FileTransfer final {
public:
    FileTransfer(SerialLink &link, StopSignal &stop);

    // Types the local file into targetName on the controller in pieces of 128 characters.
    // False on a failure the controller reports, a piece without any answer, a failed step, or when
    // the program is closing; nothing more is sent after a failure, so the controller's file stays
    // as far as it was written.
    bool upload(const QString &localPath, const QString &targetName);

    // Removes one file. True when the controller answered as text without reporting a
    // failure; false when the port was closed, or the answer was a failure, nothing, or not text.
    bool deleteOne(const QString &fileName);

    // Removes every file whose name holds ".rob". False when the listing could not be read.
    // Throws LinkError when the port is closed or gone.
    bool deleteAll();

    // The text as the controller must store it: every line break a single CR, cut into
    // pieces of at most 128 characters.
    static QStringList pieces(const QString &text);

private:
    bool pause(int ms);
    // What the controller printed after a piece; waits up to a second when nothing came yet.
    QByteArray readAnswer();

    SerialLink &m_link;
    StopSignal &m_stop;
};
