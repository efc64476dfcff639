#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class SerialLink;
class StopSignal;

// What a transfer came to. A failure carries the line that says why, for the caller to print
// once; a transfer cut short because the program is closing has nothing to report.
struct TransferResult {
    enum class Outcome { Done, Failed, Stopped };
    Outcome outcome = Outcome::Done;
    QString reason;

    static TransferResult done() { return {}; }
    static TransferResult failed(const QString &why) { return {Outcome::Failed, why}; }
    static TransferResult stopped() { return {Outcome::Stopped, {}}; }
    explicit operator bool() const { return outcome == Outcome::Done; }
};

// Writes and removes files in the controller's file system by typing statements at its
// prompt: there is no transfer protocol, only fixed pauses between statements. No failure
// escapes as an exception: every one comes back as a result with its reason.
class FileTransfer final {
public:
    FileTransfer(SerialLink &link, StopSignal &stop);

    // Types the local file into targetName on the controller in pieces of 128 characters.
    // Fails on a failure the controller reports, a piece without any answer, or a failed step;
    // nothing more is sent after a failure, so the controller's file stays as far as it was
    // written.
    TransferResult upload(const QString &localPath, const QString &targetName);

    // Removes one file. Done when the controller answered as text without reporting a
    // failure; fails when the port is closed, or the answer was a failure, nothing, or not text.
    TransferResult deleteOne(const QString &fileName);

    // Removes every file whose name holds ".rob". Fails when the port is closed or lost, or
    // the listing could not be read.
    TransferResult deleteAll();

    // The text as the controller must store it: every line break a single CR, cut into
    // pieces of at most 128 characters.
    static QStringList pieces(const QString &text);

private:
    bool pause(int ms);
    // A failure caught as an exception: stopped when the program is closing, else failed.
    TransferResult caught(const QString &reason) const;
    // What the controller printed after a piece; waits up to a second when nothing came yet.
    QByteArray readAnswer();

    SerialLink &m_link;
    StopSignal &m_stop;
};
