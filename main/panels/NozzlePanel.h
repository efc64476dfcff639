#pragma once

#include "PanelFit.h"

#include <QWidget>

class PanelContext;
class QLabel;
class QPushButton;
class QSlider;

// The nozzle's angle and suction, nothing else.
class NozzlePanel final : public QWidget {
    Q_OBJECT
public:
    explicit NozzlePanel(PanelContext &context, QWidget *parent = nullptr);

    void fit(PanelFit fit);

    // The suction button's look: orange while off, deeper orange while suction is on.
    static QString suctionStyle(bool on);

private:
    void angleChanged(int degrees);
    // The angle the arm's nozzle was set to, on the slider and its label.
    void showAngle(int degrees);
    void suctionClicked();
    void showSuction(bool on);
    void relabel();

    PanelContext &m_context;
    QLabel *m_heading;
    QWidget *m_sliderBox;
    QLabel *m_angle;
    QLabel *m_left;
    QSlider *m_slider;
    QLabel *m_right;
    QPushButton *m_suction;
    PanelFit m_fit;
};
