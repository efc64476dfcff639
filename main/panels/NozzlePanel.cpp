/*
 * Builds the nozzle controls: a heading, a slider from -90 to 90 degrees with its value label and
 * two side labels, and a suction toggle button. User input passes the context's mode rule and goes
 * to the arm's motion object. The slider, value label and button change only when that object
 * reports back through nozzleAngleChanged and suctionChanged. So the panel always shows the arm's
 * own state, whoever changed it. Language changes rewrite every text through relabel.
 */
#include "NozzlePanel.h"

#include "Arm.h"
#include "Language.h"
#include "LayoutKit.h"
#include "PanelContext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace LayoutKit;

namespace {
// The slider box's usual width; fit switches to the narrower width below while the window is
// narrow.
constexpr int kSliderBoxWidth = 500;
constexpr int kNarrowSliderBoxWidth = 420;

// The wheel turns the nozzle only once the slider was chosen (clicked or tabbed to): a wheel
// that scrolls past it goes on to what holds it, as if the slider were not there.
class AngleSlider final : public QSlider {
public:
    using QSlider::QSlider;

protected:
    // An ignored wheel event is passed by Qt to the parent widget, so an unfocused slider lets the
    // surrounding area scroll instead of turning the nozzle.
    void wheelEvent(QWheelEvent *event) override {
        if (hasFocus())
            QSlider::wheelEvent(event);
        else
            event->ignore();
    }
};
} // namespace

NozzlePanel::NozzlePanel(PanelContext &context, QWidget *parent)
    : QWidget(parent), m_context(context) {
    named(this, "nozzleWidget");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(kPanelStyle); // reaches everything inside it
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->setContentsMargins(20, 10, 20, 10);
    m_heading = textLabel(this, QString(), kHeadingText, "nozzleLabel");
    layout->addWidget(m_heading, 0, Qt::AlignHCenter | Qt::AlignTop);

    m_sliderBox = cascadingPanel(this, "sliderWidget", kWhiteBoxStyle);
    m_sliderBox->setFixedSize(kSliderBoxWidth, 80);
    auto *sliderLayout = new QVBoxLayout(m_sliderBox);
    m_angle = textLabel(m_sliderBox, QStringLiteral("0"), kCaptionText, "sliderValueLabel");
    sliderLayout->addWidget(m_angle, 0, Qt::AlignHCenter);
    auto *sliderRow = new QHBoxLayout;
    m_left = textLabel(m_sliderBox, QString(), kCaptionText, "leftLabel");
    m_slider = named(new AngleSlider(Qt::Horizontal, m_sliderBox), "nozzleSlider");
    // The range matches the text "0" the value label starts with at the midpoint.
    m_slider->setRange(-90, 90);
    m_slider->setValue(0);
    // StrongFocus lets both a click and Tab give the slider focus, which the wheel handler
    // requires.
    m_slider->setFocusPolicy(Qt::StrongFocus);
#if defined(Q_OS_WIN)
    m_slider->setStyleSheet(kSliderStyle);
#else
    Q_UNUSED(kSliderStyle)
#endif
    connect(m_slider, &QSlider::valueChanged, this, &NozzlePanel::angleChanged);
    m_right = textLabel(m_sliderBox, QString(), kCaptionText, "rightLabel");
    sliderRow->addWidget(m_left);
    sliderRow->addWidget(m_slider);
    sliderRow->addWidget(m_right);
    sliderLayout->addLayout(sliderRow);
    layout->addWidget(m_sliderBox, 0, Qt::AlignHCenter);

    m_suction = named(new QPushButton(this), "suckUpBtn");
    m_suction->setFixedSize(150, 40);
    m_suction->setStyleSheet(suctionStyle(false));
    connect(m_suction, &QPushButton::clicked, this, &NozzlePanel::suctionClicked);
    layout->addWidget(m_suction, 0, Qt::AlignHCenter);

    // The nozzle is the arm's: the controls show it as it is set, by the user or by a row.
    ArmMotion &motion = context.arm().motion();
    connect(&motion, &ArmMotion::nozzleAngleChanged, this, &NozzlePanel::showAngle);
    connect(&motion, &ArmMotion::suctionChanged, this, &NozzlePanel::showSuction);
    connect(&context.language(), &Language::changed, this, &NozzlePanel::relabel);
    // The labels and button are created empty, so the first relabel fills every text.
    relabel();
}

QString NozzlePanel::suctionStyle(bool on) {
    return QStringLiteral("QPushButton{background:%1;border-style:solid;border-radius:10px;"
                          "color:white;font-family:'Microsoft YaHei';font-size:18px;"
                          "font-weight:bold;}")
        .arg(on ? QStringLiteral("rgb(231, 97, 32)") : QStringLiteral("rgb(249, 144, 0)"));
}

void NozzlePanel::fit(PanelFit fit) {
    // Only a change of the narrow flag resizes the box; this panel ignores the low flag.
    if (fit.narrow != m_fit.narrow)
        m_sliderBox->setFixedWidth(fit.narrow ? kNarrowSliderBoxWidth : kSliderBoxWidth);
    m_fit = fit;
}

// The slider has already moved when this runs. If the mode refuses the command, showAngle puts it
// back to the arm's angle: with the arm at 30 and a drag to 45, the slider returns to 30.
void NozzlePanel::angleChanged(int degrees) {
    ArmMotion &motion = m_context.arm().motion();
    if (m_context.refused(ArmModes::Command::NozzleAngle)) {
        showAngle(motion.nozzleAngle()); // the slider goes back without a statement
        return;
    }
    motion.setNozzleAngle(degrees); // the label follows the arm's report
}

void NozzlePanel::showAngle(int degrees) {
    m_angle->setText(QString::number(degrees));
    // Without the blocker, setValue would emit valueChanged, call angleChanged, and send the
    // reported angle back to the arm.
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(degrees);
}

void NozzlePanel::suctionClicked() {
    if (m_context.refused(ArmModes::Command::Suction)) return;
    ArmMotion &motion = m_context.arm().motion();
    // Asks for the opposite of the arm's current state; the button's look and text wait for
    // suctionChanged.
    motion.setSuction(!motion.suctionOn());
}

void NozzlePanel::showSuction(bool on) {
    // The button's text depends on the suction state, so it is rewritten along with its style.
    relabel();
    m_suction->setStyleSheet(suctionStyle(on));
}

void NozzlePanel::relabel() {
    const Language &language = m_context.language();
    m_heading->setText(language.text("nozzle_control"));
    m_left->setText(language.text("turn_left"));
    m_right->setText(language.text("turn_right"));
    // With suction on, the button offers release; with it off, it offers suction.
    const char *suction = m_context.arm().motion().suctionOn() ? "click_release" : "click_suck";
    m_suction->setText(language.text(suction));
    m_suction->setAccessibleName(language.text(suction));
    m_slider->setAccessibleName(language.text("nozzle_angle"));
}
