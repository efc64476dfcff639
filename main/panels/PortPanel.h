#pragma once

#include "ArmTypes.h"
#include "PortEnumerator.h"

#include <QVector>
#include <QWidget>

class ComboBox;
class DemoArm;
class PanelContext;
class QLabel;

// The port selector and the connection picture: choosing, dropping and losing the serial port,
// the demo arm in the list, and the port that worked last time offered at start.
class PortPanel final : public QWidget {
    Q_OBJECT
public:
    explicit PortPanel(PanelContext &context, QWidget *parent = nullptr);

    // At start: the port that last connected and answered is selected (not opened) when it is
    // present, with a notice.
    void offerLastPort();

private:
    // The screenshot tool shows the permission message as a failed open shows it.
    friend class ScreenshotScenes;

    void refill();
    void portChosen(int index);
    // The list offers only "disconnect" while a port is open; closed without a choice, the box
    // shows the open port again.
    void showOpenPort();
    void showConnected(bool connected);
    void portLost(ArmWork ended);
    void noArmAnswers();
    // An arm answered on the port just opened: that is the port to offer next time.
    void armAnswered();
    void startDemoArm();
    void demoArmReady(const QString &location);
    void showOpenError(const QString &error, bool permissionDenied);
    // Sets the box's index without it counting as the user's choice.
    void setQuietly(int index);
    void relabel();

    PanelContext &m_context;
    ComboBox *m_box;
    QLabel *m_picture;
    DemoArm *m_demo;
    QVector<PortRecord> m_ports; // the entries of the list, in its order
    bool m_refilling = false;
    bool m_connected = false;
    // The port opened, until an arm answered on it (or none did).
    QString m_unanswered;
};
