#include "TitleBar.h"

#include "Language.h"
#include "LayoutKit.h"
#include "PictureLoader.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace LayoutKit;

namespace {
constexpr int kHeight = 65;
} // namespace

TitleBar::TitleBar(Language &language, QWidget *parent)
    : QWidget(parent), m_language(language),
      m_logo(titleButton(this, QStringLiteral("logo.png"), QSize(185, 30), "logoBtn")),
      m_title(textLabel(this, QStringLiteral("Kestro " KESTRO_VERSION),
                        QStringLiteral("font-weight:bold;font-size:30px;color:white;") + kFont,
                        "titleLabel")),
      m_languages(named(new QComboBox(this), "lanCombox")),
      m_console(named(new QPushButton(QStringLiteral(">_"), this), "consoleToggle")),
      // Help, beside the minimise button and sized like it; its "?" is drawn as text, like
      // the window's other fixed marks.
      m_help(named(new QPushButton(QStringLiteral("?"), this), "helpBtn")),
      m_minimize(titleButton(this, QStringLiteral("minisize.png"), QSize(25, 25), "minimizeBtn")),
      m_maximize(titleButton(this, QStringLiteral("maxsize.png"), QSize(25, 25), "maxsizeBtn")),
      m_close(titleButton(this, QStringLiteral("close.png"), QSize(25, 25), "closeBtn")),
      m_connectionRow(new QHBoxLayout) {
    setObjectName(QStringLiteral("tiltewidget"));
    setFixedHeight(kHeight);
    // The background is a narrow strip as high as the bar that does not vary along the width,
    // repeated over the bar: the same pixels as one bar-wide picture at any width, for a
    // fraction of the decoding. Painted from the palette rather than named in a style sheet,
    // which would read it by asking every installed image plugin.
    QPalette background = palette();
    background.setBrush(QPalette::Window, PictureLoader::pixmap(QStringLiteral("title.png")));
    setPalette(background);
    setAutoFillBackground(true);

    // A long file name must not widen the window: the title gives way first.
    m_title->setMinimumWidth(0);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setAlignment(Qt::AlignCenter);

    m_languages->setStyleSheet(kBoxText);
    m_languages->addItems({QStringLiteral("简体"), QStringLiteral("English")});
    m_languages->setCurrentIndex(language.isChinese() ? 0 : 1);
#if defined(Q_OS_WIN)
    m_languages->setFixedSize(90, 30);
#elif defined(Q_OS_MACOS)
    m_languages->setFixedSize(120, 50);
#endif
    connect(m_languages, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) {
                m_language.setCode(index == 0 ? QStringLiteral("cn") : QStringLiteral("en"));
            });

    m_help->setFlat(true);
    m_help->setCursor(Qt::PointingHandCursor);
    m_help->setFixedSize(25, 25);
    m_help->setStyleSheet(QStringLiteral("QPushButton{font-weight:bold;font-size:22px;"
                                         "color:white;border:none;%1}")
                              .arg(kFont));
    // The console's switch is drawn like help, as text; orange while the console shows.
    m_console->setCheckable(true);
    m_console->setFlat(true);
    m_console->setCursor(Qt::PointingHandCursor);
    m_console->setFixedSize(34, 25);
    m_console->setStyleSheet(QStringLiteral("QPushButton{font-weight:bold;font-size:18px;"
                                            "color:white;border:none;background:transparent;%1}"
                                            "QPushButton:checked{color:rgb(249,144,0);}")
                                 .arg(kFont));
    connect(m_console, &QPushButton::clicked, this, &TitleBar::consoleRequested);
    connect(m_logo, &QPushButton::clicked, this, &TitleBar::websiteRequested);
    connect(m_help, &QPushButton::clicked, this, &TitleBar::helpRequested);
    connect(m_minimize, &QPushButton::clicked, this, &TitleBar::minimizeRequested);
    connect(m_maximize, &QPushButton::clicked, this, &TitleBar::maximizeRequested);
    connect(m_close, &QPushButton::clicked, this, &TitleBar::closeRequested);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(40);
    layout->addWidget(m_logo);
    layout->addWidget(m_title, 1);
    // The language and the connection sit together, apart from the window's buttons.
    m_connectionRow->setSpacing(10);
    m_connectionRow->addWidget(m_languages);
    layout->addLayout(m_connectionRow);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(24);
    for (QPushButton *button : {m_console, m_help, m_minimize, m_maximize, m_close})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    connect(&language, &Language::changed, this, &TitleBar::relabel);
    relabel();
}

void TitleBar::addConnection(QWidget *connection) {
    m_connectionRow->addWidget(connection);
}

void TitleBar::setTitle(const QString &title) {
    m_title->setText(title);
    m_title->setToolTip(title);
}

void TitleBar::showConsoleShown(bool shown) {
    m_console->setChecked(shown);
}

void TitleBar::relabel() {
    const QSignalBlocker quiet(m_languages); // following the language, not choosing it
    m_languages->setCurrentIndex(m_language.isChinese() ? 0 : 1);
    m_languages->setAccessibleName(m_language.text("language_box"));
    m_logo->setAccessibleName(m_language.text("website_name"));
    m_console->setToolTip(m_language.text("console_toggle_tip"));
    m_console->setAccessibleName(m_language.text("console_toggle_name"));
    m_help->setToolTip(m_language.text("help_tip"));
    m_help->setAccessibleName(m_language.text("help_tip"));
    m_minimize->setAccessibleName(m_language.text("minimize_name"));
    m_maximize->setAccessibleName(m_language.text("maximize_name"));
    m_close->setAccessibleName(m_language.text("close_name"));
}
