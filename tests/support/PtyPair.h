#pragma once

#include <QByteArray>
#include <QString>

// A raw pseudo-terminal pair standing in for a serial device: the program opens slavePath()
// like a port, the test plays the device on the master side. Closing the master is how a
// test pulls the cable.
class PtyPair final {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString errorString() const { return m_error; }
    QString slavePath() const { return m_slavePath; }

    // Bytes the device sends; true when all of them were taken.
    bool write(const QByteArray &bytes);
    // What the device received: up to count bytes, returning early once count arrived, or
    // whatever came before timeoutMs ran out.
    QByteArray read(int count, int timeoutMs);
    // Everything that arrives within ms milliseconds.
    QByteArray readFor(int ms);

    // The device vanishes: every open end of the slave is hung up.
    void closeMaster();

private:
    int m_master = -1;
    int m_slave = -1; // held open so the line stays usable before and between opens
    QString m_slavePath;
    QString m_error;
};
