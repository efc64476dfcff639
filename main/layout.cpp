// Building the window: the frame, the title bar and the left column (connection, jog and
// nozzle panels).
#include "MainWindow.h"

#include "ComboBox.h"
#include "ContentFit.h"
#include "ControlView.h"
#include "Dialogs.h"
#include "LayoutKit.h"
#include "PictureLoader.h"
#include "ScreenWatcher.h"
#include "WorkspaceView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLocale>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QSlider>
#include <QUrl>
#include <QVBoxLayout>

using namespace LayoutKit;

// A fixed list of picture file names, among them the window icon and the title strip used below.
QStringList MainWindow::picturesAtStart() {
    return {QStringLiteral("robot.ico"),      QStringLiteral("title.png"),
            QStringLiteral("logo.png"),       QStringLiteral("minisize.png"),
            QStringLiteral("maxsize.png"),    QStringLiteral("close.png"),
            QStringLiteral("disconnect.png"), QStringLiteral("center.png"),
            QStringLiteral("up.png"),         QStringLiteral("down.png"),
            QStringLiteral("left.png"),       QStringLiteral("right.png"),
            QStringLiteral("hand.png"),       QStringLiteral("angle.png"),
            QStringLiteral("add.png"),        QStringLiteral("delete.png"),
            QStringLiteral("reset.png"),      QStringLiteral("insert.png"),
            QStringLiteral("open-file.png"),  QStringLiteral("save-file.png"),
            QStringLiteral("integ-file.png"), QStringLiteral("download.png"),
            QStringLiteral("erase.png"),      QStringLiteral("erase-all.png"),
            QStringLiteral("run.png"),        QStringLiteral("stop-run.png")};
}

void MainWindow::initWindow() {
    resize(kWindowWidth, kWindowHeight);
    setWindowTitle(QStringLiteral("Kestro"));
    setWindowIcon(PictureLoader::icon(QStringLiteral("robot.ico")));
    // Without the system frame the window has no native title bar; the bar built below gives it
    // minimise, maximise and close buttons.
    setWindowFlags(Qt::FramelessWindowHint);

    if (QLocale().language() == QLocale::Chinese) setLanguageCode(true);

    centralwidget = named(new QWidget, "centralwidget");
    setCentralWidget(centralwidget);
    auto *layout = new QVBoxLayout(centralwidget);
    // Only the bottom has a margin; the title bar reaches the top and side edges of the central
    // widget.
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(0);
    setObjectName(QStringLiteral("mainwindow"));
    // The id selector styles only the object named "mainwindow", so child widgets do not inherit
    // the border.
    setStyleSheet(QStringLiteral("#mainwindow{border:10px solid #2b2d31;border-radius:3px;}"));

    // The title bar is added straight to the window layout, outside the scroll area, so it never
    // scrolls away.
    layout->addWidget(buildTitleBar(centralwidget));

    // Everything below the title bar scrolls, as the last resort on a screen too small for
    // it; with room enough the area shows no scroll bar and looks as if it were not there.
    contentArea = named(new QScrollArea(centralwidget), "contentArea");
    contentArea->setFrameShape(QFrame::NoFrame);
    contentArea->setWidgetResizable(true);
    contentArea->setFocusPolicy(Qt::NoFocus); // Tab goes from control to control, as before
    // The content is parented to the viewport now but handed to the scroll area only at the end of
    // initWindow.
    auto *content = named(new QWidget(contentArea->viewport()), "contentWidget");
    layout->addWidget(contentArea);
    // ContentFit has to exist before the columns are built, because every builder registers
    // compact and short sizes with it.
    contentFit = new ContentFit(contentArea);
    contentFit->setObjectName(QStringLiteral("contentFit"));

    auto *mainContentLayout = new QGridLayout(content);
    mainContentLayout->setSpacing(10);
    mainContentLayout->setContentsMargins(20, 0, 20, 0);
    // The two columns get equal stretch, so spare width is split evenly between them.
    mainContentLayout->setColumnStretch(0, 1);
    mainContentLayout->setColumnStretch(1, 1);
    contentFit->addCompactMargins(mainContentLayout, QMargins(10, 0, 10, 0));
    QLayout *leftColumn = buildLeftColumn(content);
    QLayout *rightColumn = buildRightColumn(content);
    mainContentLayout->addLayout(leftColumn, 0, 0);
    mainContentLayout->addLayout(rightColumn, 0, 1);
    // This needs m_workspaceView, which buildLeftColumn creates, so it must come after both
    // columns are built.
    contentFit->setPictureRow({static_cast<QWidget *>(m_workspaceView)}, leftColumn, rightColumn);
    wireWorkspaceView();

    screenWatcher = new ScreenWatcher(this);
    connect(screenWatcher, &ScreenWatcher::areaChanged, this, &MainWindow::fitToArea);

    saveTipLabel->hide();
    // The animation moves the label's position inside saveTipWidget. It loops without end (count
    // -1) over a 10-second cycle: from x 0 out to the middle key and back.
    saveTipAnimation = new QPropertyAnimation(saveTipLabel, "pos", this);
    saveTipAnimation->setObjectName(QStringLiteral("saveTipAnimation"));
    saveTipAnimation->setKeyValueAt(0, QPoint(0, 0));
    // 500 matches kSaveTipTravel. setSaveTipTravel later replaces only this middle key, for
    // example when the column turns short.
    saveTipAnimation->setKeyValueAt(0.5, QPoint(500, 0));
    saveTipAnimation->setKeyValueAt(1, QPoint(0, 0));
    saveTipAnimation->setDuration(10000);
    saveTipAnimation->setLoopCount(-1);
    saveTipAnimation->setEasingCurve(QEasingCurve::Linear);
    // The animation starts while the label is hidden; saveTipStatus only toggles visibility, so
    // the motion is already running when the tip appears.
    saveTipAnimation->start();

    createRecording(); // before the switch to the start language, which relabels its button
    // For English, switching to index 1 emits currentIndexChanged, and languageChange relabels
    // everything, key tips included. For Chinese the index stays 0 and no signal fires, so only
    // the tips, which the layout builds without text, are set.
    if (language() == QLatin1String("en"))
        lanCombox->setCurrentIndex(1);
    else
        relabelKeyTips(); // new texts, with no Chinese built into the layout

    // The scroll area measures and polishes its content when it takes it: once, complete and
    // in the start language. (Taken while empty, the controls added later would be polished
    // only after their first layout, and keep sizes from before their style sheets.)
    contentArea->setWidget(content);
    // See-through, as the columns were before they scrolled: the window's own background and
    // border show around the panels.
    content->setAutoFillBackground(false);
    contentArea->viewport()->setAutoFillBackground(false);
}

QWidget *MainWindow::buildTitleBar(QWidget *parent) {
    titleWidget = new QWidget(parent);
    titleWidget->setObjectName(QStringLiteral("tiltewidget"));
    // The bar's height is fixed, so the background strip only has to match this height.
    titleWidget->setFixedHeight(65);
    // The background is a narrow strip as high as the bar that does not vary along the width,
    // repeated over the bar: the same pixels as one bar-wide picture at any width, for a
    // fraction of the decoding. Painted from the palette rather than named in a style sheet,
    // which would read it by asking every installed image plugin.
    QPalette background = titleWidget->palette();
    background.setBrush(QPalette::Window, PictureLoader::pixmap(QStringLiteral("title.png")));
    titleWidget->setPalette(background);
    // A plain QWidget paints its palette's Window brush only with auto-fill on; without it the
    // tiled picture would not show.
    titleWidget->setAutoFillBackground(true);
    auto *titleLayout = new QHBoxLayout(titleWidget);
    titleLayout->setSpacing(40);

    logoBtn = titleButton(titleWidget, QStringLiteral("logo.png"), QSize(185, 30), "logoBtn");
    connect(logoBtn, &QPushButton::clicked, this, &MainWindow::gotoWebsite);
    // The version macro joins the literal at compile time, so the title text is fixed in the
    // binary.
    titleLabel = textLabel(titleWidget, QStringLiteral("Kestro " KESTRO_VERSION),
                           QStringLiteral("font-weight:bold;font-size:30px;color:white;") + kFont,
                           "titleLabel");
    // Help, beside the minimise button and sized like it; its "?" is drawn as text, like the
    // window's other fixed marks.
    auto *helpBtn = named(new QPushButton(QStringLiteral("?"), titleWidget), "helpBtn");
    helpBtn->setFlat(true);
    helpBtn->setCursor(Qt::PointingHandCursor);
    // Sized to the 25 by 25 picture buttons next to it, so the right-hand group lines up.
    helpBtn->setFixedSize(25, 25);
    helpBtn->setStyleSheet(QStringLiteral("QPushButton{font-weight:bold;font-size:22px;"
                                          "color:white;border:none;%1}")
                               .arg(kFont));
    connect(helpBtn, &QPushButton::clicked, this, &MainWindow::showHelp);
    minimizeBtn =
        titleButton(titleWidget, QStringLiteral("minisize.png"), QSize(25, 25), "minimizeBtn");
    connect(minimizeBtn, &QPushButton::clicked, this, &MainWindow::showMinimized);
    maxsizeBtn =
        titleButton(titleWidget, QStringLiteral("maxsize.png"), QSize(25, 25), "maxsizeBtn");
    connect(maxsizeBtn, &QPushButton::clicked, this, &MainWindow::maxsizeChange);
    closeBtn = titleButton(titleWidget, QStringLiteral("close.png"), QSize(25, 25), "closeBtn");
    connect(closeBtn, &QPushButton::clicked, this, &MainWindow::close);

    // The logo goes at the left and the four buttons at the right. The title sits between two
    // equal stretches, so it is centred in the gap between them rather than on the whole bar.
    titleLayout->addWidget(logoBtn);
    titleLayout->addStretch();
    titleLayout->addWidget(titleLabel);
    titleLayout->addStretch();
    titleLayout->addWidget(helpBtn);
    titleLayout->addWidget(minimizeBtn);
    titleLayout->addWidget(maxsizeBtn);
    titleLayout->addWidget(closeBtn);
    return titleWidget;
}

// The layout has no parent; widgets are parented to the given widget, and initWindow places the
// returned layout in the grid.
QLayout *MainWindow::buildLeftColumn(QWidget *parent) {
    auto *leftLayout = new QVBoxLayout;
    leftLayout->setContentsMargins(10, 10, 10, 5);

    lanCombox = named(new QComboBox(parent), "lanCombox");
    lanCombox->setStyleSheet(kBoxText);
    lanCombox->addItems({QStringLiteral("简体"), QStringLiteral("English")});
    // Connected after addItems, so selecting item 0 while the box fills does not call
    // languageChange. Only later changes, including initWindow's switch to English, reach it.
    connect(lanCombox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWindow::languageChange);
    comCombox = named(new ComboBox(parent), "comCombox");
    comCombox->setStyleSheet(kBoxText);
    // Port names and the disconnect entry arrive after the first show: the box grows with them.
    comCombox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    comCombox->setMinimumContentsLength(8);
    connect(comCombox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWindow::comPortChange);
    // ComboBox's own clicked signal shows the serial ports each time the box is clicked.
    connect(comCombox, &ComboBox::clicked, this, &MainWindow::showSerialPort);
#if defined(Q_OS_WIN)
    // Windows and macOS fix both boxes' sizes. On other platforms no fixed size is set, and the
    // port box sizes to its contents with room for at least 8 characters.
    lanCombox->setFixedSize(90, 30);
    comCombox->setFixedSize(90, 30);
#elif defined(Q_OS_MACOS)
    lanCombox->setFixedSize(120, 50);
    comCombox->setFixedSize(180, 50);
#endif
    connectImg =
        pictureLabel(parent, QStringLiteral("disconnect.png"), QSize(30, 30), "connectImg");

    auto *lanLayout = new QHBoxLayout;
    lanLayout->addWidget(lanCombox);
    lanLayout->addWidget(buildWorkspaceToggle(parent));
    lanLayout->addStretch();
    lanLayout->addWidget(comCombox);
    lanLayout->addWidget(connectImg);
    leftLayout->addLayout(lanLayout);

    leftLayout->addWidget(buildWorkspaceView(parent));

    leftLayout->addWidget(buildJogPanel(parent));
    leftLayout->addWidget(buildNozzlePanel(parent));
    return leftLayout;
}

QWidget *MainWindow::buildJogPanel(QWidget *parent) {
    controlWidget = cascadingPanel(parent, "controlWidget", kPanelStyle);
    controlWidget->setMinimumSize(300, 350);
    auto *controlLayout = new QVBoxLayout(controlWidget);
    controlLayout->setContentsMargins(10, 10, 10, 15);

    controlLabel =
        textLabel(controlWidget, QStringLiteral("末端坐标控制"), kHeadingText, "controlLabel");
    controlLayout->addWidget(controlLabel, 0, Qt::AlignHCenter | Qt::AlignTop);
    // The stretches of 1 above and 2 below the pad split spare height one third over it and two
    // thirds under it.
    controlLayout->addStretch(1);

    auto *controlWidget2 = namedPanel(controlWidget, "controlwidget2", kWhiteBoxStyle);
    controlWidget2->setMinimumSize(300, 200);
    auto *padLayout = new QHBoxLayout(controlWidget2);
    controlView = named(new ControlView(controlWidget2), "controlView");
    connect(controlView, &ControlView::controlClickSignal, this, &MainWindow::handleControl);
    connect(controlView, &ControlView::controlPressedSignal, this,
            &MainWindow::handleControlPressed);
    connect(controlView, &ControlView::controlReleasedSignal, this,
            &MainWindow::handleControlReleased);
    padLayout->addWidget(controlView);
    auto *zLayout = new QVBoxLayout;
    zAddBtn = named(new QPushButton(QStringLiteral("Z+"), controlWidget2), "zAddBtn");
    zMinusBtn = named(new QPushButton(QStringLiteral("Z-"), controlWidget2), "zMinusBtn");
    // Z+ and Z- send jog indices 5 and 6 to the same three handlers that ControlView's signals
    // reach.
    const std::pair<QPushButton *, int> zButtons[] = {{zAddBtn, 5}, {zMinusBtn, 6}};
    for (const auto &[button, index] : zButtons) {
        button->setFixedSize(80, 35);
        button->setStyleSheet(kOrangeButton);
        // A lambda cannot capture a structured binding in C++17, so the index is copied into a
        // plain local first.
        const int jogIndex = index;
        // A Qt button emits pressed, released and clicked in that order, so one click reaches all
        // three handlers.
        connect(button, &QPushButton::clicked, this, [this, jogIndex] { handleControl(jogIndex); });
        connect(button, &QPushButton::pressed, this,
                [this, jogIndex] { handleControlPressed(jogIndex); });
        connect(button, &QPushButton::released, this,
                [this, jogIndex] { handleControlReleased(jogIndex); });
        zLayout->addWidget(button);
    }
    padLayout->addLayout(zLayout);
    controlLayout->addWidget(controlWidget2, 0, Qt::AlignTop);
    controlLayout->addStretch(2);

    auto *stepLayout = new QHBoxLayout;
    stepLayout->setSpacing(10);
    stepLayout->addStretch();
    stepLabel = textLabel(controlWidget, QStringLiteral("步长："), kCaptionText, "stepLabel");
    stepLayout->addWidget(stepLabel);
    const QString stepTexts[] = {QStringLiteral("2MM"), QStringLiteral("4MM"),
                                 QStringLiteral("6MM"), QStringLiteral("8MM"),
                                 QStringLiteral("10MM")};
    for (int position = 0; position < 5; ++position) {
        auto *button = new QPushButton(stepTexts[position], controlWidget);
        // The object names run from "stepBtns0" to "stepBtns4", in the same order as stepBtns.
        button->setObjectName(QStringLiteral("stepBtns%1").arg(position));
        button->setFixedSize(90, 30);
        // In compact mode each 90-pixel button shrinks to 72 pixels.
        contentFit->addCompactWidth(button, 72);
        button->setStyleSheet(kStepButton);
        connect(button, &QPushButton::clicked, this, [this, position] { stepChoose(position); });
        stepBtns.append(button);
        stepLayout->addWidget(button);
    }
    // The fourth button, "8MM", starts disabled; every other step button starts enabled.
    stepBtns.at(3)->setEnabled(false);
    stepLayout->addStretch();
    controlLayout->addLayout(stepLayout);

    auto *currentValueLayout = new QHBoxLayout;
    currentValueLayout->addStretch();
    valueLabel = textLabel(controlWidget, QStringLiteral("当前位置："), kCaptionText, "valueLabel");
    currentValueLayout->addWidget(valueLabel);
    auto *currentValueWidget = namedPanel(controlWidget, "currentvaluewidget",
                                          QStringLiteral("background:#666666;border-radius:10px;"));
    currentValueWidget->setFixedSize(450, 25);
    contentFit->addCompactWidth(currentValueWidget, 360);
    auto *valueGrid = new QGridLayout(currentValueWidget);
    valueGrid->setContentsMargins(0, 0, 0, 0);
    xValueLabel = textLabel(currentValueWidget, QStringLiteral("X:0mm"), kValueText, "xValueLabel");
    yValueLabel =
        textLabel(currentValueWidget, QStringLiteral("Y:-160mm"), kValueText, "yValueLabel");
    zValueLabel =
        textLabel(currentValueWidget, QStringLiteral("Z:210mm"), kValueText, "zValueLabel");
    // X, Y and Z go into columns 0, 1 and 2 of the dark bar, each at most 100 by 25.
    int column = 0;
    for (QLabel *label : {xValueLabel, yValueLabel, zValueLabel}) {
        label->setMaximumSize(100, 25);
        valueGrid->addWidget(label, 0, column++);
    }
    currentValueLayout->addWidget(currentValueWidget);
    currentValueLayout->addStretch();
    controlLayout->addLayout(currentValueLayout);

    xyzSetStatusLabel =
        named(new QLabel(QStringLiteral("    "), controlWidget), "xyzSetStatusLabel");
    controlLayout->addWidget(xyzSetStatusLabel, 0, Qt::AlignHCenter);
    return controlWidget;
}

QWidget *MainWindow::buildNozzlePanel(QWidget *parent) {
    nozzleWidget = cascadingPanel(parent, "nozzleWidget", kPanelStyle);
    auto *nozzleLayout = new QVBoxLayout(nozzleWidget);
    nozzleLayout->setSpacing(20);
    nozzleLayout->setContentsMargins(20, 10, 20, 10);
    nozzleLabel = textLabel(nozzleWidget, QStringLiteral("吸嘴控制"), kHeadingText, "nozzleLabel");
    nozzleLayout->addWidget(nozzleLabel, 0, Qt::AlignHCenter | Qt::AlignTop);

    sliderWidget = cascadingPanel(nozzleWidget, "sliderWidget", kWhiteBoxStyle);
    // In compact mode the box narrows from 500 to 420 pixels.
    sliderWidget->setFixedSize(500, 80);
    contentFit->addCompactWidth(sliderWidget, 420);
    auto *sliderLayout = new QVBoxLayout(sliderWidget);
    sliderValueLabel =
        textLabel(sliderWidget, QStringLiteral("0"), kCaptionText, "sliderValueLabel");
    sliderLayout->addWidget(sliderValueLabel, 0, Qt::AlignHCenter);
    auto *sliderRow = new QHBoxLayout;
    leftLabel = textLabel(sliderWidget, QStringLiteral("左转"), kCaptionText, "leftLabel");
    nozzleSlider = named(new QSlider(Qt::Horizontal, sliderWidget), "nozzleSlider");
    // The slider runs from -90 to 90 and starts at 0, the same value sliderValueLabel shows at
    // start.
    nozzleSlider->setRange(-90, 90);
    nozzleSlider->setValue(0);
#if defined(Q_OS_WIN)
    nozzleSlider->setStyleSheet(kSliderStyle);
#else
    // Q_UNUSED marks the constant as used on platforms that skip it, so those builds raise no
    // unused warning; there the slider keeps its native look.
    Q_UNUSED(kSliderStyle)
#endif
    connect(nozzleSlider, &QSlider::valueChanged, this, &MainWindow::nozzleValueChange);
    rightLabel = textLabel(sliderWidget, QStringLiteral("右转"), kCaptionText, "rightLabel");
    sliderRow->addWidget(leftLabel);
    sliderRow->addWidget(nozzleSlider);
    sliderRow->addWidget(rightLabel);
    sliderLayout->addLayout(sliderRow);
    nozzleLayout->addWidget(sliderWidget, 0, Qt::AlignHCenter);

    // The start text and suckButtonStyle(false) both describe suction off, the same state
    // changeLanguage reads to choose between "click_suck" and "click_release".
    suckUpBtn = named(new QPushButton(QStringLiteral("点击吸起"), nozzleWidget), "suckUpBtn");
    suckUpBtn->setFixedSize(150, 40);
    suckUpBtn->setStyleSheet(suckButtonStyle(false));
    connect(suckUpBtn, &QPushButton::clicked, this, &MainWindow::suckUpClick);
    nozzleLayout->addWidget(suckUpBtn, 0, Qt::AlignHCenter);
    return nozzleWidget;
}

void MainWindow::gotoWebsite() {
    // KESTRO_WEBSITE is a build-time macro; the link opens through Dialogs.
    dialogs().openUrl(QUrl(QStringLiteral(KESTRO_WEBSITE)));
}
