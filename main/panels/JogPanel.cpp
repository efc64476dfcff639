/*
 * Builds the arm's jog panel: a pad of direction buttons with a home centre, Z+ and Z- buttons,
 * five step-size buttons, the X/Y/Z position and a status line. Clicks, holds and releases from
 * the pad, the Z buttons and the keyboard all end in jogClicked, jogPressed and jogReleased, which
 * check that Jog is allowed and hand the index to the JogController. Index 0 sends the arm home
 * instead. ArmMotion's signals come back to set the position labels and the status. A hold is cut
 * when the arm's mode leaves Idle or the window loses the focus. The chosen step is kept in the
 * settings.
 */
#include "JogPanel.h"

#include "Arm.h"
#include "Console.h"
#include "ControlButton.h"
#include "ControlView.h"
#include "JogController.h"
#include "KeyboardJog.h"
#include "Language.h"
#include "LanguageTool.h"
#include "LayoutKit.h"
#include "PanelContext.h"
#include "Settings.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

using namespace LayoutKit;
using ArmModes::Command;

namespace {
// Step button position p stands for 2p+2 mm, so positions 0 to 4 give 2, 4, 6, 8 and 10 mm.
constexpr int kStepCount = 5;
constexpr int kStepWidth = 90;
constexpr int kNarrowStepWidth = 72;
// The position box shrinks with the step buttons when the panel is fitted narrow.
constexpr int kPositionWidth = 450;
constexpr int kNarrowPositionWidth = 360;
} // namespace

JogPanel::JogPanel(PanelContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_jog(new JogController(context.arm(), this)),
      m_keys(new KeyboardJog(&context.window())) {
    // The widgets are built before any signal is connected, because the slots and the first
    // showPosition use m_x, m_steps and m_pad.
    build();
    Arm &arm = context.arm();
    ArmMotion &motion = arm.motion();
    // The labels show where the arm is, as far as it told: every position read or confirmed,
    // and after a refused move the last confirmed one, not the target.
    connect(&motion, &ArmMotion::positionConfirmed, this,
            [this] { showStatus(true, "set_success"); });
    connect(&motion, &ArmMotion::positionRefused, this, [this](const ArmPosition &confirmed) {
        showPosition(confirmed);
        showStatus(false, "pos_exceeded");
    });
    connect(&motion, &ArmMotion::positionUnanswered, this,
            [this] { showStatus(false, "pos_set_fail"); });
    connect(&motion, &ArmMotion::homeReached, this, &JogPanel::homeReached);
    connect(&motion, &ArmMotion::positionKnown, this, &JogPanel::showPosition);
    connect(&motion, &ArmMotion::teachingChanged, this, &JogPanel::showTeaching);
    connect(&arm, &Arm::portLost, this, &JogPanel::portLost);
    connect(&arm, &Arm::modeChanged, this, [this](ArmModes::Mode mode) {
        // A run, a transfer, a recording or a lost port ends a hold: its release is never
        // ignored.
        if (mode != ArmModes::Mode::Idle) m_jog->cut();
        // A port just opened: the arm starts again from its last confirmed position.
        if (mode == ArmModes::Mode::Idle) showPosition(m_context.arm().motion().working());
    });
    // A hold ends when the window loses the focus: its release may never reach it.
    connect(qApp, &QGuiApplication::focusWindowChanged, this,
            [this, hadFocus = false](QWindow *focus) mutable {
                const bool has = focus && focus == m_context.window().windowHandle();
                if (hadFocus && !has) m_jog->cut();
                hadFocus = has;
            });
    connect(m_keys, &KeyboardJog::jogPressed, this, &JogPanel::keyPressed);
    connect(m_keys, &KeyboardJog::jogReleased, this, &JogPanel::keyReleased);
    connect(m_keys, &KeyboardJog::jogClicked, this, &JogPanel::jogClicked);
    // Through the button, so a key does what a click on it does.
    connect(m_keys, &KeyboardJog::stepChosen, this,
            [this](int position) { m_steps.at(position)->click(); });
    connect(&context.language(), &Language::changed, this, &JogPanel::relabel);

    // m_jog->step() / 2 - 1 turns the controller's current step in mm back into a button position
    // (6 mm gives 2); it is the fallback when no stored position is used.
    const int step = context.settings().stepPosition(kStepCount, m_jog->step() / 2 - 1);
    // chooseStep also writes the position back to the settings.
    chooseStep(step);
    // relabel runs last, once every label, button and status key it fills exists.
    relabel();
}

void JogPanel::build() {
    named(this, "controlWidget");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(kPanelStyle); // reaches everything inside it
    setMinimumSize(300, 350);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 15);

    // Created empty: relabel sets the text, and sets it again at each language change.
    m_heading = textLabel(this, QString(), kHeadingText, "controlLabel");
    layout->addWidget(m_heading, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addStretch(1);

    auto *padBox = namedPanel(this, "controlwidget2", kWhiteBoxStyle);
    padBox->setMinimumSize(300, 200);
    auto *padLayout = new QHBoxLayout(padBox);
    m_pad = named(new ControlView(padBox), "controlView");
    connect(m_pad, &ControlView::controlClickSignal, this, &JogPanel::jogClicked);
    connect(m_pad, &ControlView::controlPressedSignal, this, &JogPanel::jogPressed);
    connect(m_pad, &ControlView::controlReleasedSignal, this, &JogPanel::jogReleased);
    padLayout->addWidget(m_pad);
    auto *zLayout = new QVBoxLayout;
    m_zUp = named(new QPushButton(QStringLiteral("Z+"), padBox), "zAddBtn");
    m_zDown = named(new QPushButton(QStringLiteral("Z-"), padBox), "zMinusBtn");
    // Indices 5 and 6 are the ones jogButton and the key handling use for Z+ and Z-; 1 to 4 come
    // from the pad.
    const std::pair<QPushButton *, int> zButtons[] = {{m_zUp, 5}, {m_zDown, 6}};
    for (const auto &[button, index] : zButtons) {
        button->setFixedSize(80, 35);
        button->setStyleSheet(kOrangeButton);
        // The index is copied out of the structured binding because, before C++20, a lambda cannot
        // capture a structured binding.
        const int jogIndex = index;
        connect(button, &QPushButton::clicked, this, [this, jogIndex] { jogClicked(jogIndex); });
        connect(button, &QPushButton::pressed, this, [this, jogIndex] { jogPressed(jogIndex); });
        connect(button, &QPushButton::released, this, [this, jogIndex] { jogReleased(jogIndex); });
        zLayout->addWidget(button);
    }
    padLayout->addLayout(zLayout);
    layout->addWidget(padBox, 0, Qt::AlignTop);
    layout->addStretch(2);

    auto *stepRow = new QHBoxLayout;
    stepRow->setSpacing(10);
    stepRow->addStretch();
    m_stepLabel = textLabel(this, QString(), kCaptionText, "stepLabel");
    stepRow->addWidget(m_stepLabel);
    for (int position = 0; position < kStepCount; ++position) {
        // The caption follows the same 2p+2 rule that chooseStep passes to setStep.
        auto *button = new QPushButton(QStringLiteral("%1MM").arg(2 * position + 2), this);
        button->setObjectName(QStringLiteral("stepBtns%1").arg(position));
        button->setFixedSize(kStepWidth, 30);
        button->setStyleSheet(kStepButton);
        connect(button, &QPushButton::clicked, this, [this, position] { chooseStep(position); });
        m_steps.append(button);
        stepRow->addWidget(button);
    }
    stepRow->addStretch();
    layout->addLayout(stepRow);

    auto *positionRow = new QHBoxLayout;
    positionRow->addStretch();
    m_positionLabel = textLabel(this, QString(), kCaptionText, "valueLabel");
    positionRow->addWidget(m_positionLabel);
    m_positionBox = namedPanel(this, "currentvaluewidget",
                               QStringLiteral("background:#666666;border-radius:10px;"));
    m_positionBox->setFixedSize(kPositionWidth, 25);
    auto *valueGrid = new QGridLayout(m_positionBox);
    valueGrid->setContentsMargins(0, 0, 0, 0);
    m_x = textLabel(m_positionBox, QString(), kValueText, "xValueLabel");
    m_y = textLabel(m_positionBox, QString(), kValueText, "yValueLabel");
    m_z = textLabel(m_positionBox, QString(), kValueText, "zValueLabel");
    int column = 0;
    for (QLabel *label : {m_x, m_y, m_z}) {
        label->setMaximumSize(100, 25);
        valueGrid->addWidget(label, 0, column++);
    }
    positionRow->addWidget(m_positionBox);
    positionRow->addStretch();
    layout->addLayout(positionRow);
    // Until the arm reports anything, the labels show the motion's working position.
    showPosition(m_context.arm().motion().working());

    m_status = named(new QLabel(QStringLiteral("    "), this), "xyzSetStatusLabel");
    layout->addWidget(m_status, 0, Qt::AlignHCenter);
}

void JogPanel::fit(PanelFit fit) {
    // Widths change only when narrowness changes; m_fit is stored every time, so a change in low
    // alone is kept too.
    if (fit.narrow != m_fit.narrow) {
        for (QPushButton *button : qAsConst(m_steps))
            button->setFixedWidth(fit.narrow ? kNarrowStepWidth : kStepWidth);
        m_positionBox->setFixedWidth(fit.narrow ? kNarrowPositionWidth : kPositionWidth);
    }
    m_fit = fit;
}

void JogPanel::jogClicked(int index) {
    if (m_context.refused(Command::Jog)) return;
    if (m_jog->takeCutClick()) return; // the release of a hold a mode change ended
    Console::printLine(QString::number(index));
    // Index 0 is the centre button: home, not a step.
    if (index == 0) {
        // The nozzle turns back too, when it was turned.
        ArmMotion &motion = m_context.arm().motion();
        // The nozzle is set back to 0 first, and only when its angle is not already 0.
        if (motion.nozzleAngle() != 0) motion.setNozzleAngle(0);
        motion.goHome();
        return;
    }
    // Indices 1 to 6 step once by the chosen step size.
    m_jog->stepOnce(index);
}

void JogPanel::jogPressed(int index) {
    // Refused like a click: a hold without a port would pile up steps that nothing confirms.
    if (m_context.refused(Command::Jog)) return;
    Console::printLine(QStringLiteral("index:%1  pressed").arg(index));
    m_jog->press(index);
}

void JogPanel::jogReleased(int index) {
    // A hold always ends.
    m_jog->release();
    Console::printLine(QStringLiteral("index:%1  released").arg(index));
}

// The chosen step's button is disabled to mark it; all are enabled first so that only one is ever
// disabled.
void JogPanel::chooseStep(int position) {
    for (QPushButton *button : qAsConst(m_steps))
        button->setEnabled(true);
    m_steps.at(position)->setEnabled(false);
    m_jog->setStep(2 * position + 2);
    m_context.settings().setStepPosition(position);
    m_context.settingsWritten();
}

// Maps a jog index to its on-screen button so a key can show it as held; any index outside 0 to 6
// gives nullptr, and both callers check for that.
QAbstractButton *JogPanel::jogButton(int index) const {
    switch (index) {
    case 0:
        return m_pad->centerBtn;
    case 1:
        return m_pad->upBtn;
    case 2:
        return m_pad->downBtn;
    case 3:
        return m_pad->leftBtn;
    case 4:
        return m_pad->rightBtn;
    case 5:
        return m_zUp;
    case 6:
        return m_zDown;
    default:
        return nullptr;
    }
}

void JogPanel::keyPressed(int index) {
    // setDown only changes how the button looks; the jog itself is started by the call below.
    if (QAbstractButton *button = jogButton(index)) button->setDown(true);
    if (index != 0) jogPressed(index); // the centre reports clicks only
}

void JogPanel::keyReleased(int index) {
    if (QAbstractButton *button = jogButton(index)) button->setDown(false);
    if (index != 0) jogReleased(index);
}

// When the home position was not read, the error is told, but the reported position is still
// shown.
void JogPanel::homeReached(const ArmPosition &position, bool read) {
    if (read)
        showStatus(true, "set_success");
    else
        m_context.tellError(m_context.language().text("read_angle_fail"));
    showPosition(position);
}

void JogPanel::showPosition(const ArmPosition &at) {
    m_x->setText(QStringLiteral("X:%1mm").arg(at.x));
    m_y->setText(QStringLiteral("Y:%1mm").arg(at.y));
    m_z->setText(QStringLiteral("Z:%1mm").arg(at.z));
}

void JogPanel::showStatus(bool good, const char *key) {
    // The key is kept so relabel can show the same status in a new language; it must be a string
    // that outlives the panel, as every literal passed here is.
    m_statusKey = key;
    m_status->setText(m_context.language().text(key));
    m_status->setStyleSheet(QStringLiteral("font-family:'Microsoft YaHei';font-size:14px;color:%1;")
                                .arg(good ? QStringLiteral("green") : QStringLiteral("red")));
}

// Teach mode shows, with a note, until the next motion ends it.
void JogPanel::showTeaching(bool on) {
    if (on) {
        showStatus(true, "teach_note");
    } else if (m_statusKey && qstrcmp(m_statusKey, "teach_note") == 0) {
        m_statusKey = nullptr;
        m_status->clear();
    }
}

void JogPanel::portLost(ArmWork ended) {
    // Only a lost port during motion work concerns this panel; other work that ended is left to
    // others.
    if (ended != ArmWork::Motion) return;
    // The last status was of a step before: this one has none.
    m_statusKey = nullptr;
    m_status->clear();
    m_context.tellError(m_context.language().text("motion_port_lost"));
}

void JogPanel::relabel() {
    const Language &language = m_context.language();
    m_heading->setText(language.text("xyz_control"));
    m_stepLabel->setText(language.text("step"));
    m_positionLabel->setText(language.text("cur_pos"));
    // A cleared status (null key) stays blank instead of being filled with a stale text.
    if (m_statusKey) m_status->setText(language.text(m_statusKey));
    m_pad->setResetText(language.text("reset"));
    m_pad->setAccessibleName(language.text("pad_name"));

    // The tooltips name the keys; the names say what each button does.
    const QString hold = language.text("key_tip_hold");
    const QString once = language.text("key_tip");
    // Pairs each direction button with its axis name and the key that jogs it: up and down jog Y,
    // left and right jog X+ and X-, and Page Up and Page Down jog Z.
    const struct {
        QAbstractButton *button;
        const char *axis;
        const char *key;
    } jogs[] = {{m_pad->upBtn, "Y+", "key_up"},     {m_pad->downBtn, "Y-", "key_down"},
                {m_pad->leftBtn, "X+", "key_left"}, {m_pad->rightBtn, "X-", "key_right"},
                {m_zUp, "Z+", "key_page_up"},       {m_zDown, "Z-", "key_page_down"}};
    for (const auto &jog : jogs) {
        // The hold template is filled with the key's name for the tooltip; the accessible name
        // comes from the axis.
        jog.button->setToolTip(LanguageTool::fill(hold, language.text(jog.key)));
        jog.button->setAccessibleName(language.text("jog_name", QLatin1String(jog.axis)));
    }
    m_pad->centerBtn->setToolTip(LanguageTool::fill(once, language.text("key_home")));
    m_pad->centerBtn->setAccessibleName(language.text("home_name"));
    for (int position = 0; position < m_steps.size(); ++position) {
        QPushButton *step = m_steps.at(position);
        // A step button's tooltip shows position+1, the number its key has; its accessible name
        // gives the size in mm.
        step->setToolTip(LanguageTool::fill(once, QString::number(position + 1)));
        step->setAccessibleName(language.text("step_name", QString::number(2 * position + 2)));
    }
}
