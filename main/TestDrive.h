#pragma once

#include <QObject>

class MainWindow;
class QSocketNotifier;

// Lets an end-to-end test drive the real program as a person would, when KESTRO_TEST_DRIVE is
// set: one command a line on standard input, "pick <port>" (the port selector), "click
// <objectName>" (a button), "close" (the title bar's close button) and "grab <file.png>" (the
// window as drawn, with its notice). Every message box is
// answered without a person (KESTRO_TEST_QUESTION: "yes" or "no"; KESTRO_TEST_UNSAVED:
// "save", "discard" or "cancel") and printed, and every change of the arm's mode is printed as
// "mode: <number>", so the test can follow the program on its standard output.
class TestDrive final : public QObject {
    Q_OBJECT
public:
    explicit TestDrive(MainWindow &window);
    // Whether the environment asks for it.
    static bool requested();

private:
    void readCommands();
    void run(const QString &command);

    MainWindow &m_window;
    QSocketNotifier *m_input = nullptr;
    QByteArray m_pending;
};
